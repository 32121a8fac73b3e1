// Feeds arbitrary bytes as an XML document to the quick scanner, cut into pieces, and to
// expat. Where the scanner finishes, expat must accept the document and see the same events;
// where it declines, what it delivered before must be how expat's events begin.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/io/detail/xml_fast_scan.h"
#include "common/io/read_error.h"
#include "tests/support/xml_event_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the piece size, the rest is the document.
  const size_t piece = 1 + data[0] % 16;
  const std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);

  trelmor::test_support::XmlEventLog quick;
  trelmor::XmlFastScanner scanner(quick);
  bool finished = true;
  for (size_t at = 0; at < document.size() && finished; at += piece)
    finished = scanner.feed(document.substr(at, std::min(piece, document.size() - at)));
  if (finished) finished = scanner.finish();

  trelmor::test_support::XmlEventLog slow;
  bool expat_accepts = true;
  try {
    trelmor::parse_xml_text(document, "fuzz.xml", slow);
  } catch (const trelmor::ReadError&) {
    expat_accepts = false;
  }
  if (finished && (!expat_accepts || quick.events != slow.events)) __builtin_trap();
  if (!trelmor::test_support::events_begin_with(slow.events, quick.events)) __builtin_trap();
  return 0;
}
