#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/io/detail/xlsx_xml.h"

namespace trelmor::test_support {

// Writes down the events of an XML parse, one line each: "<name a=v b=w", "</name", and
// "'text" with adjacent text pieces joined (parsers may cut text anywhere).
class XmlEventLog : public XmlHandler {
 public:
  std::vector<std::string> events;

  void on_start(std::string_view name, const char** attributes) override {
    std::string line = "<" + std::string(name);
    for (const char** a = attributes; a[0] != nullptr; a += 2)
      line += " " + std::string(a[0]) + "=" + std::string(a[1]);
    events.push_back(std::move(line));
    last_was_text_ = false;
  }
  void on_end(std::string_view name) override {
    events.push_back("</" + std::string(name));
    last_was_text_ = false;
  }
  void on_text(std::string_view text) override {
    if (!last_was_text_) events.push_back("'");
    events.back().append(text);
    last_was_text_ = true;
  }

 private:
  bool last_was_text_ = false;
};

// Whether `part` could be the start of `whole`: every event equal, except that the last may
// be a text that `whole` carries on.
inline bool events_begin_with(const std::vector<std::string>& whole,
                              const std::vector<std::string>& part) {
  if (part.size() > whole.size()) return false;
  for (size_t i = 0; i < part.size(); ++i) {
    const bool last_text = i + 1 == part.size() && part[i].starts_with("'");
    if (last_text ? !whole[i].starts_with(part[i]) : whole[i] != part[i]) return false;
  }
  return true;
}

}  // namespace trelmor::test_support
