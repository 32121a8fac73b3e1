#pragma once

#include <functional>
#include <string>

#include "common/io/detail/xlsx_xml.h"
#include "common/io/detail/xlsx_zip.h"
#include "common/io/detail/xml_fast_scan.h"

namespace trelmor {

// Streams the part into the handler that `read` gives it; the quick scanner also offers the
// markup to the shortcut, when one is given.
using PartParse = std::function<void(XmlHandler&, XmlShortcut*)>;

// Reads a large part with the quick scanner for plain XML (when the archive's pipeline allows
// it), else with expat. `read(parse, reader)` makes its handler, has `parse` stream the part
// into it and keeps the result. Where the quick scanner declines part-way, `read` runs once
// more with expat from the start of the part, so what its first run built must be dropped:
// a fresh handler each run.
void read_part(
    ZipArchive& archive, const std::string& part,
    const std::function<void(const PartParse& parse, const ZipPartReader& reader)>& read);

}  // namespace trelmor
