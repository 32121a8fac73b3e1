/*
 * Runs the same documents through XmlFastScanner, fed in pieces, and through parse_xml_text, and
 * compares the handler events that an XmlEventLog records from both. When the scanner finishes,
 * its events must equal the parser's; when it refuses, what it had already reported must be the
 * beginning of the parser's. Documents are therefore sorted into taken and declined lists, and
 * expect_scan checks them at many piece sizes. Separate tests cover tokens of up to several
 * thousand bytes and an exception thrown by the handler.
 */
#include "common/io/detail/xml_fast_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/io/read_error.h"
#include "tests/support/xml_event_log.h"

namespace trelmor {
namespace {

using test_support::events_begin_with;
using test_support::XmlEventLog;

struct ScanOutcome {
  bool finished;
  std::vector<std::string> events;
};

// Feeds until the document ends or feed returns false, and calls finish only when no piece was
// refused; an empty document goes straight to finish. The piece size must be above zero or the
// loop would not advance. With 7 bytes and pieces of 3 the offsets are 0, 3 and 6, and substr
// shortens the last piece to one byte.
ScanOutcome scan_in_pieces(const std::string& document, size_t piece) {
  XmlEventLog log;
  XmlFastScanner scanner(log);
  bool finished = true;
  for (size_t at = 0; at < document.size() && finished; at += piece)
    finished = scanner.feed(std::string_view(document).substr(at, piece));
  if (finished) finished = scanner.finish();
  return {finished, log.events};
}

std::vector<std::string> expat_events(const std::string& document, bool& accepted) {
  XmlEventLog log;
  accepted = true;
  try {
    parse_xml_text(document, "test.xml", log);
  } catch (const ReadError&) {
    // The log keeps what arrived before the error, which is what a refused scan is compared with.
    accepted = false;
  }
  return log.events;
}

// Every document is scanned whole and cut into pieces of every size up to 17 bytes, so that
// each token is also cut at each of its bytes.
void expect_scan(const std::string& document, bool taken) {
  bool expat_accepts = false;
  const std::vector<std::string> expected = expat_events(document, expat_accepts);
  if (taken) {
    ASSERT_TRUE(expat_accepts) << "expat refuses what the test expects taken";
  }
  // The empty document needs a size too: with 0 the loop below would not run and nothing would be
  // checked.
  const size_t longest = std::max<size_t>(document.size(), 1);
  for (size_t piece = 1; piece <= longest; piece = piece < 17 ? piece + 1 : longest) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const ScanOutcome outcome = scan_in_pieces(document, piece);
    EXPECT_EQ(outcome.finished, taken);
    if (outcome.finished)
      EXPECT_EQ(outcome.events, expected);
    else
      EXPECT_TRUE(events_begin_with(expected, outcome.events));
    // From 17 on the step yields longest again, so without this break a document of 17 bytes or
    // more would loop forever. One of 40 bytes is scanned with 1 to 17 and then 40.
    if (piece == longest) break;
  }
}

TEST(XmlFastScan, TakesPlainSpreadsheetXmlWithExpatsEvents) {
  const std::vector<std::string> documents = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<a/>",
      "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a></a>",
      "<?xml version=\"1.0\"?><a/>\n\t ",
      "<x:worksheet xmlns:x=\"m\"><x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c>"
      "</x:row></x:worksheet>",
      "<a b = \"1\"\n c='2' d=\"it's\" e='\"q\"'>t</a >",
      "<a v=\"&lt;&gt;&amp;&quot;&apos;\">x &amp; y &lt; z &gt; w</a>",
      "<a>Дата «кавычки» 😀 \xEF\xBF\xBD</a>",
      "<a>line one\nline\ttwo ] ]] >] </a>",
      "<a><b/><b></b><c_1.x-y z=\"\"/></a>",
      "<a>\n  <b>text</b>\n</a>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    expect_scan(document, true);
  }
}

TEST(XmlFastScan, DeclinesWhatItLeavesToExpat) {
  const std::vector<std::string> documents = {
      // Valid, but outside the scanner's subset.
      "<a><!-- note --></a>",
      "<a><![CDATA[x]]></a>",
      "<?xml-stylesheet href=\"s\"?><a/>",
      "<a><?pi x?></a>",
      "<!DOCTYPE a><a/>",
      "<a>&#65;</a>",
      "<a b=\"&#x41;\"/>",
      "<a>x\r\ny</a>",
      "<a b=\"1\t2\"/>",
      "<a b=\"1\n2\"/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
      "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
      "<Äb/>",
      "<a/><!-- after -->",
      // Not well-formed: expat's message is wanted.
      "",
      "   ",
      "text<a/>",
      "<a>",
      "<a></b>",
      "<a><b></a></b>",
      "<a/><b/>",
      "<a/>junk",
      "<a b=\"1\" b=\"2\"/>",
      "<a b=\"1\"c=\"2\"/>",
      "<a b=1/>",
      "<a b=\"<\"/>",
      "<a>&bogus;</a>",
      "<a>& x</a>",
      "<a>]]></a>",
      "<a>\x01</a>",
      "<a>\xC3</a>",
      "<a>\xC0\x80</a>",
      "<a>\xED\xA0\x80</a>",
      "<a>\xEF\xBF\xBE</a>",
      "<a>\xF4\x90\x80\x80</a>",
      "<1a/>",
      "<a:/>",
      "<a></a:>",
      "<a/ >",
      " <?xml version=\"1.0\"?><a/>",
      "<a><b>x</b>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    expect_scan(document, false);
  }
}

TEST(XmlFastScan, LongTokensCutByLargePieces) {
  // Tokens longer than what is first copied behind a cut one, cut at many places.
  std::string document = "<a>";
  for (int i = 0; i < 40; ++i) {
    // The lengths run from 50 to 50 + 39 * 97 = 3833 bytes, and the text serves as attribute
    // value, element content and text between elements, so cuts can fall in all three places.
    const std::string long_text(static_cast<size_t>(50 + i * 97), static_cast<char>('a' + i % 26));
    document += "<b v=\"" + long_text + "\">" + long_text + "</b><c>x</c>" + long_text;
  }
  document += "</a>";
  bool expat_accepts = false;
  const std::vector<std::string> expected = expat_events(document, expat_accepts);
  ASSERT_TRUE(expat_accepts);
  for (size_t piece : {200, 255, 256, 257, 300, 511, 1000, 1500, 4096}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const ScanOutcome outcome = scan_in_pieces(document, piece);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.events, expected);
  }
}

TEST(XmlFastScan, AHandlerFailurePassesThrough) {
  struct Refusing : XmlEventLog {
    void on_start(std::string_view name, const char** attributes) override {
      // Thrown before the base class logs the start, so the expected events end with the pair for
      // the empty element b.
      if (name == "bad") throw ReadError("bad cell");
      XmlEventLog::on_start(name, attributes);
    }
  } handler;
  XmlFastScanner scanner(handler);
  EXPECT_THROW(scanner.feed("<a><b/><bad/></a>"), ReadError);
  EXPECT_EQ(handler.events, (std::vector<std::string>{"<a", "<b", "</b"}));
}

}  // namespace
}  // namespace trelmor
