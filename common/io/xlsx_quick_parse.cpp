#include "common/io/detail/xlsx_quick_parse.h"

#include "common/io/detail/xlsx_part_stream.h"
#include "common/io/detail/xml_fast_scan.h"

namespace trelmor {

namespace {

// The quick scanner gave the part up part-way.
struct QuickScanDeclined {};

// A fault of reading is left to expat as well: it may meet malformed XML before the point
// where the fault shows.
void scan_quickly(ZipPartReader& reader, XmlHandler& handler, XmlShortcut* shortcut) {
  XmlFastScanner scanner(handler, shortcut);
  bool handler_failed = false;
  try {
    stream_part(reader, [&](std::string_view piece) {
      bool going = false;
      try {
        going = piece.empty() ? scanner.finish() : scanner.feed(piece);
      } catch (...) {
        handler_failed = true;
        throw;
      }
      if (!going) throw QuickScanDeclined{};
    });
  } catch (const QuickScanDeclined&) {
    throw;
  } catch (...) {
    if (handler_failed) throw;
    throw QuickScanDeclined{};
  }
}

}  // namespace

void read_part(
    ZipArchive& archive, const std::string& part,
    const std::function<void(const PartParse& parse, const ZipPartReader& reader)>& read) {
  if (archive.pipeline().quick_scan) {
    ZipPartReader reader = archive.open(part);
    try {
      return read([&](XmlHandler& handler,
                      XmlShortcut* shortcut) { scan_quickly(reader, handler, shortcut); },
                  reader);
    } catch (const QuickScanDeclined&) {
      reader.discount_inflated();  // the part is read again from the start
    }
  }
  ZipPartReader reader = archive.open(part);
  read([&](XmlHandler& handler, XmlShortcut*) { parse_xml_part(reader, handler); }, reader);
}

}  // namespace trelmor
