/*
 * Builds, in one constructor, the set of cell formats the styled report writes with. Small helpers
 * each apply one group of properties, and the constructor combines them by role. The struct keeps
 * plain pointers to objects that the workbook owns and frees when it closes, so the set is usable
 * only while the document is open. Two roles can share one object, in which case changing its
 * properties changes both kinds of cell.
 */
#include "desktop/report/styled_formats.h"

#include "desktop/report/cell_measures.h"

namespace trelmor::report {

namespace {

constexpr lxw_color_t kWhite = 0xFFFFFF;
constexpr lxw_color_t kTitleBlue = 0x366092;
constexpr lxw_color_t kHeaderBlue = 0x4F81BD;
constexpr lxw_color_t kLinkBlue = 0x0563C1;
constexpr lxw_color_t kJumpGreen = 0x00B050;
constexpr lxw_color_t kEvenRowGrey = 0xF2F2F2;
constexpr lxw_color_t kBackLinkAmber = 0xFFC000;
constexpr lxw_color_t kTableTitleBlue = 0x1F497D;

void solid_fill(lxw_format* f, lxw_color_t colour) {
  format_set_pattern(f, LXW_PATTERN_SOLID);
  format_set_bg_color(f, colour);
}

void bold_white(lxw_format* f) {
  format_set_bold(f);
  format_set_font_color(f, kWhite);
}

// Horizontal and vertical alignment are separate properties in libxlsxwriter, so the second call
// adds to the first instead of replacing it.
void centred_both_ways(lxw_format* f) {
  format_set_align(f, LXW_ALIGN_CENTER);
  format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
}

lxw_format* bordered(XlsxDocument& document, bool shaded) {
  lxw_format* f = document.add_format();
  format_set_border(f, LXW_BORDER_THIN);
  if (shaded) solid_fill(f, kEvenRowGrey);
  return f;
}

}  // namespace

StyledFormats::StyledFormats(XlsxDocument& document) {
  title = document.add_format();
  format_set_font_size(title, 14);
  bold_white(title);
  solid_fill(title, kTitleBlue);
  centred_both_ways(title);

  header = document.add_format();
  bold_white(header);
  solid_fill(header, kHeaderBlue);
  centred_both_ways(header);
  format_set_border(header, LXW_BORDER_THIN);

  // The bool is the array index: false fills slot 0, true fills slot 1 with the grey background.
  for (const bool shaded : {false, true}) {
    number[shaded] = bordered(document, shaded);
    format_set_align(number[shaded], LXW_ALIGN_CENTER);
    sheet_link[shaded] = bordered(document, shaded);
    // A format passed with a link replaces libxlsxwriter's default link style, so the blue and the
    // underline have to be set here.
    format_set_font_color(sheet_link[shaded], kLinkBlue);
    format_set_underline(sheet_link[shaded], LXW_UNDERLINE_SINGLE);
    description[shaded] = bordered(document, shaded);
  }

  // The green is the same in every row, so one object serves shaded and unshaded entries alike.
  jump = bordered(document, false);
  bold_white(jump);
  solid_fill(jump, kJumpGreen);
  format_set_align(jump, LXW_ALIGN_CENTER);

  totals = document.add_format();
  format_set_bold(totals);

  back_link = document.add_format();
  bold_white(back_link);
  solid_fill(back_link, kBackLinkAmber);
  format_set_align(back_link, LXW_ALIGN_CENTER);

  table_title = document.add_format();
  format_set_font_size(table_title, 12);
  format_set_bold(table_title);
  format_set_font_color(table_title, kTableTitleBlue);

  // The same properties as an unshaded description: the writer would look a twin format up
  // by hashing all its properties on every cell, so the one object serves both.
  data.general = description[false];
  data.two_decimals = bordered(document, false);
  format_set_num_format(data.two_decimals, kTwoDecimalsFormat);
  data.thousands = bordered(document, false);
  format_set_num_format(data.thousands, kThousandsFormat);
  data.datetime = bordered(document, false);
  format_set_num_format(data.datetime, kDateTimeFormat);
  data.format_missing = true;
}

}  // namespace trelmor::report
