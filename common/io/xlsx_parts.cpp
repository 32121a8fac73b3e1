/*
 * Finds the parts of an XLSX archive that are needed to read its first worksheet, and reads the
 * shared strings and the date styles. Relationships lead from the archive root to the workbook
 * part and from there to the sheet, strings and styles parts, whose targets are resolved to plain
 * archive paths. Small handlers collect entries while a part is parsed, each list under a bound,
 * and the functions then move or convert what was collected. The two readers at the end take part
 * names such as read_workbook_layout returns.
 */
#include "common/io/detail/xlsx_parts.h"

#include <unordered_map>

#include "common/io/detail/xlsx_quick_parse.h"
#include "common/io/detail/xlsx_xml.h"
#include "common/io/read_error.h"

namespace trelmor {

namespace {

// Counts the entries of one list in a part as they are read. A part of a few megabytes can
// hold hundreds of millions of empty entries, each costing memory and its parse.
class EntryBound {
 public:
  // The context is copied, but the word for the entries is kept as a pointer and has to outlive
  // this object; the callers here pass string literals.
  EntryBound(std::string context, uint64_t max_entries, const char* entries)
      : context_(std::move(context)), max_entries_(max_entries), entries_(entries) {}

  void count() {
    // Counts first and compares then: a limit of 3 lets three entries pass and throws at the
    // fourth.
    if (++count_ > max_entries_)
      throw ReadError(context_ + ": holds more than " + std::to_string(max_entries_) + " " +
                      entries_);
  }

 private:
  std::string context_;
  uint64_t max_entries_;
  const char* entries_;
  uint64_t count_ = 0;
};

// An attribute missing from the element leaves its field empty, or the target inside the archive.
struct Relationship {
  std::string id;
  std::string type;
  std::string target;
  bool external = false;
};

class RelationshipsHandler : public XmlHandler {
 public:
  std::vector<Relationship> relationships;

  RelationshipsHandler(const ZipPartReader& reader, const XlsxLimits& limits)
      : bound_(reader.context(), limits.max_list_entries, "relationships") {}

  void on_start(std::string_view name, const char** attributes) override {
    if (name != "Relationship") return;
    // Counted before the entry is built, so the one over the limit is never stored.
    bound_.count();
    Relationship r;
    if (const char* v = xml_attribute(attributes, "Id")) r.id = v;
    if (const char* v = xml_attribute(attributes, "Type")) r.type = v;
    if (const char* v = xml_attribute(attributes, "Target")) r.target = v;
    if (const char* v = xml_attribute(attributes, "TargetMode"))
      r.external = std::string_view(v) == "External";
    relationships.push_back(std::move(r));
  }
  void on_end(std::string_view) override {}
  void on_text(std::string_view) override {}

 private:
  EntryBound bound_;
};

std::vector<Relationship> read_relationships(ZipArchive& archive, const std::string& part) {
  ZipPartReader reader = archive.open(part);
  RelationshipsHandler handler(reader, archive.limits());
  parse_xml_part(reader, handler);
  return std::move(handler.relationships);
}

// Relationship types differ between the transitional and strict namespaces; the last
// path segment is the same.
bool has_type(const Relationship& r, std::string_view kind) {
  // The kind must be a whole last segment: a type ending in "/worksheet" matches "worksheet", one
  // ending in "/myworksheet" does not. The size must be strictly greater, or the index of the
  // character before the kind would wrap below zero.
  return r.type.size() > kind.size() && r.type.ends_with(kind) &&
         r.type[r.type.size() - kind.size() - 1] == '/';
}

std::string folder_of(std::string_view part) {
  const size_t slash = part.rfind('/');
  // Keeps the slash, so that a name can be appended directly: "xl/workbook.xml" gives "xl/", and a
  // part at the root gives an empty string.
  return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

std::string relationships_part_of(std::string_view part) {
  const size_t slash = part.rfind('/');
  const size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "workbook.xml" at the root gives
  // "_rels/workbook.xml.rels".
  return std::string(part.substr(0, name_at)) + "_rels/" + std::string(part.substr(name_at)) +
         ".rels";
}

struct SheetEntry {
  std::string name;
  std::string relationship_id;
};

// Keeps the sheets in the order of the part, which read_workbook_layout relies on to find the
// first worksheet.
class WorkbookHandler : public XmlHandler {
 public:
  std::vector<SheetEntry> sheets;
  bool date1904 = false;

  WorkbookHandler(const ZipPartReader& reader, const XlsxLimits& limits)
      : bound_(reader.context(), limits.max_list_entries, "sheets") {}

  void on_start(std::string_view name, const char** attributes) override {
    if (name == "sheet") {
      bound_.count();
      SheetEntry s;
      if (const char* v = xml_attribute(attributes, "name")) s.name = v;
      if (const char* v = xml_attribute(attributes, "id")) s.relationship_id = v;
      sheets.push_back(std::move(s));
    } else if (name == "workbookPr") {
      const char* v = xml_attribute(attributes, "date1904");
      // A missing attribute or another value leaves the 1900 date system in force.
      date1904 = v && (std::string_view(v) == "1" || std::string_view(v) == "true");
    }
  }
  void on_end(std::string_view) override {}
  void on_text(std::string_view) override {}

 private:
  EntryBound bound_;
};

// The part a relationship of the given kind points to, or the conventional part when no
// relationship names it but the archive holds it.
std::string related_part(ZipArchive& archive, const std::vector<Relationship>& relationships,
                         std::string_view folder, std::string_view kind,
                         const std::string& conventional) {
  // The first match decides, even when the archive lacks its target; the conventional name is
  // tried only when no relationship matches. An empty result means that the workbook has no such
  // part.
  for (const Relationship& r : relationships)
    if (has_type(r, kind) && !r.external) return resolve_part_target(folder, r.target);
  return archive.contains(conventional) ? conventional : std::string();
}

// Joins the text of all "t" elements within one "si", so the rich text runs "Net " and "total"
// become the single string "Net total". Text inside "rPh" is a pronunciation guide, not cell
// content, and is left out.
class SharedStringsHandler : public XmlHandler {
 public:
  SharedStrings strings;

  SharedStringsHandler(const ZipPartReader& reader, const XlsxLimits& limits)
      : bound_(reader.context(), limits.max_shared_strings, "shared strings") {}

  void on_start(std::string_view name, const char**) override {
    if (name == "si") {
      in_item_ = true;
      current_.clear();
    } else if (name == "rPh") {
      ++phonetic_depth_;
    } else if (name == "t") {
      // Decided once at the start of each "t", so on_text only has to look at one flag.
      collecting_ = in_item_ && phonetic_depth_ == 0;
    }
  }
  void on_end(std::string_view name) override {
    if (name == "t") {
      collecting_ = false;
    } else if (name == "rPh") {
      // The test keeps an unmatched end from taking the depth below zero, where no later text
      // would be collected.
      if (phonetic_depth_ > 0) --phonetic_depth_;
    } else if (name == "si") {
      // Every item is added, an empty one too: cells refer to shared strings by position, and
      // skipping one would shift all that follow.
      bound_.count();
      // Done on the joined text, because on_text may deliver an escape in two pieces.
      decode_xml_string_escapes(current_);
      strings.add(current_);
      in_item_ = false;
    }
  }
  void on_text(std::string_view text) override {
    if (collecting_) current_ += text;
  }

 private:
  EntryBound bound_;
  std::string current_;
  bool in_item_ = false;
  bool collecting_ = false;
  int phonetic_depth_ = 0;
};

// Collects two tables that read_date_styles joins: the number format id of each cell format, and
// whether each custom number format shows a date.
class StylesHandler : public XmlHandler {
 public:
  std::unordered_map<uint32_t, bool> custom_is_date;
  std::vector<uint32_t> cell_format_ids;

  StylesHandler(const ZipPartReader& reader, const XlsxLimits& limits)
      : context_(reader.context()),
        cell_formats_(context_, limits.max_list_entries, "cell formats"),
        number_formats_(context_, limits.max_list_entries, "number formats") {}

  void on_start(std::string_view name, const char** attributes) override {
    if (name == "cellXfs") {
      in_cell_xfs_ = true;
    } else if (name == "xf" && in_cell_xfs_) {
      cell_formats_.count();
      const char* id = xml_attribute(attributes, "numFmtId");
      // A format without an id still takes its place, with id 0, so that positions stay right.
      cell_format_ids.push_back(id ? format_id(id) : 0);
    } else if (name == "numFmt") {
      number_formats_.count();
      const char* id = xml_attribute(attributes, "numFmtId");
      const char* code = xml_attribute(attributes, "formatCode");
      // An entry lacking its id or its code is passed over; of two with the same id the later one
      // holds.
      if (id && code) custom_is_date[format_id(id)] = is_date_format_code(code);
    }
  }
  void on_end(std::string_view name) override {
    if (name == "cellXfs") in_cell_xfs_ = false;
  }
  void on_text(std::string_view) override {}

 private:
  uint32_t format_id(std::string_view text) const {
    uint64_t value = 0;
    // Nine digits give at most 999999999, which fits uint32_t, so neither the sum nor the cast
    // below can overflow.
    if (text.empty() || text.size() > 9)
      throw ReadError(context_ + ": number format id " + quote_excerpt(text) + " is not valid");
    for (char c : text) {
      if (c < '0' || c > '9')
        throw ReadError(context_ + ": number format id " + quote_excerpt(text) + " is not valid");
      value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return static_cast<uint32_t>(value);
  }

  // Declared ahead of the two bounds, which are constructed from it: members are initialised in
  // the order of declaration.
  std::string context_;
  EntryBound cell_formats_;
  EntryBound number_formats_;
  bool in_cell_xfs_ = false;
};

}  // namespace

// Gives the archive path without a leading slash. From the folder "xl/", "worksheets/sheet1.xml"
// becomes "xl/worksheets/sheet1.xml" and "../a.xml" becomes "a.xml", while "/xl/styles.xml"
// ignores the folder.
std::string resolve_part_target(std::string_view base_folder, std::string_view target) {
  std::string joined = target.starts_with('/') ? std::string(target.substr(1))
                                               : std::string(base_folder) + std::string(target);
  std::vector<std::string> segments;
  size_t begin = 0;
  // When no slash is left, end is the size and begin then becomes size + 1, which ends the loop
  // after the last segment.
  while (begin <= joined.size()) {
    size_t end = joined.find('/', begin);
    if (end == std::string::npos) end = joined.size();
    const std::string segment = joined.substr(begin, end - begin);
    if (segment == "..") {
      // A step above the root is dropped, so "../../a.xml" from "xl/" still gives "a.xml".
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    begin = end + 1;
  }
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

WorkbookLayout read_workbook_layout(ZipArchive& archive) {
  std::string workbook_part = "xl/workbook.xml";
  if (archive.contains("_rels/.rels")) {
    for (const Relationship& r : read_relationships(archive, "_rels/.rels")) {
      if (has_type(r, "officeDocument") && !r.external) {
        const std::string part = resolve_part_target("", r.target);
        // Only the first matching relationship is considered. When the archive lacks its part, the
        // conventional name set above stays.
        if (archive.contains(part)) workbook_part = part;
        break;
      }
    }
  }
  if (!archive.contains(workbook_part))
    throw ReadError(archive.source_name() + ": not an XLSX workbook: it has no part " +
                    workbook_part);

  std::vector<SheetEntry> sheets;
  bool date1904 = false;
  {
    // The block ends the reader and the handler before the relationships part is opened; only the
    // sheets and the date flag are carried out of it.
    ZipPartReader reader = archive.open(workbook_part);
    WorkbookHandler workbook(reader, archive.limits());
    parse_xml_part(reader, workbook);
    sheets = std::move(workbook.sheets);
    date1904 = workbook.date1904;
  }
  const std::string rels_part = relationships_part_of(workbook_part);
  const std::vector<Relationship> relationships = read_relationships(archive, rels_part);
  const std::string folder = folder_of(workbook_part);

  WorkbookLayout layout;
  layout.date_system = date1904 ? ExcelDateSystem::From1904 : ExcelDateSystem::From1900;
  std::unordered_map<std::string_view, const Relationship*> by_id;
  // The map's keys are views into these ids, so the vector must stay unchanged while the map is in
  // use. Of two relationships with the same id the first is kept.
  for (const Relationship& r : relationships) by_id.emplace(r.id, &r);
  for (const SheetEntry& sheet : sheets) {
    const auto it = by_id.find(sheet.relationship_id);
    const Relationship* found = it == by_id.end() ? nullptr : it->second;
    if (!found)
      throw ReadError(archive.source_name() + ": part " + workbook_part + ": sheet " +
                      quote_excerpt(sheet.name) + " refers to relationship " +
                      quote_excerpt(sheet.relationship_id) + ", which " + rels_part +
                      " does not define");
    // Other kinds of sheet, such as chart sheets, are passed over, but only after their
    // relationship was found: a dangling id ahead of the first worksheet is an error.
    if (!has_type(*found, "worksheet")) continue;
    if (found->external)
      throw ReadError(archive.source_name() + ": sheet " + quote_excerpt(sheet.name) +
                      " lies outside the workbook");
    layout.sheet_part = resolve_part_target(folder, found->target);
    layout.sheet_name = sheet.name;
    break;
  }
  if (layout.sheet_part.empty())
    throw ReadError(archive.source_name() + ": the workbook has no worksheet");
  if (!archive.contains(layout.sheet_part))
    throw ReadError(archive.source_name() + ": the workbook has no part " + layout.sheet_part +
                    " (sheet " + quote_excerpt(layout.sheet_name) + ")");
  // These two parts are optional, so a missing one is left as an empty name and is no error.
  layout.shared_strings_part =
      related_part(archive, relationships, folder, "sharedStrings", folder + "sharedStrings.xml");
  layout.styles_part =
      related_part(archive, relationships, folder, "styles", folder + "styles.xml");
  return layout;
}

SharedStrings read_shared_strings(ZipArchive& archive, const std::string& part) {
  // A workbook of many distinct texts has a shared strings part as large as its sheet.
  SharedStrings strings;
  // Each call makes a new handler and replaces the result as a whole, so nothing is carried over
  // from one parse to another.
  read_part(archive, part, [&](const PartParse& parse, const ZipPartReader& reader) {
    SharedStringsHandler handler(reader, archive.limits());
    parse(handler, nullptr);
    strings = std::move(handler.strings);
  });
  return strings;
}

// The result is indexed by a cell's style number. With cell format ids 0 and 164, where 164 is a
// custom date code, entry 1 is 1 and entry 0 is whatever the built-in table says of id 0.
std::vector<uint8_t> read_date_styles(ZipArchive& archive, const std::string& part) {
  ZipPartReader reader = archive.open(part);
  StylesHandler handler(reader, archive.limits());
  parse_xml_part(reader, handler);
  std::vector<uint8_t> is_date;
  is_date.reserve(handler.cell_format_ids.size());
  // Done after the whole parse, so it does not matter whether the number formats or the cell
  // formats come first in the part.
  for (uint32_t id : handler.cell_format_ids) {
    const auto custom = handler.custom_is_date.find(id);
    // A format defined in the workbook goes ahead of the built-in meaning of the same id.
    is_date.push_back(custom != handler.custom_is_date.end() ? custom->second
                                                             : is_builtin_date_format(id));
  }
  return is_date;
}

}  // namespace trelmor
