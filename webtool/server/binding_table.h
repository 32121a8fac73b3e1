#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webtool/upload/current_table.h"

namespace trelmor::web {

using Json = nlohmann::ordered_json;

// An input of the wrong kind (a number where a column name belongs, ...): the request is bad.
class BindingInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a binding sees of the server: the shared table and the standard-output log.
struct BindingContext {
  CurrentTable& table;
  std::ostream& log;
  // The binding's long text input (Binding::long_text_input) when the server left it in the
  // request body, already unescaped; `inputs` then holds null in its place. The binding may
  // overwrite it.
  std::optional<std::span<char>> long_text = std::nullopt;
};

// No value: "no update", the page changes nothing.
using BindingAnswer = std::optional<std::vector<Json>>;

// A property of one of the page's components, by the component's element id: the value of
// "level-dropdown", the style of "app-title", ...
struct PageProperty {
  std::string_view component;
  std::string_view property;
};

// One server-side binding and its wiring into the page. A change of a trigger runs it with
// the current values of the triggers, then of the read-only inputs, in their listed order
// (null for an absent value; always input_count() of them); its answer sets the outputs in
// order. The page takes this
// wiring from the table (page_contract.h), so the two cannot disagree.
struct Binding {
  std::string_view name;
  std::vector<PageProperty> triggers;
  std::vector<PageProperty> read_only;
  std::vector<PageProperty> outputs;
  std::function<BindingAnswer(const std::vector<Json>& inputs, BindingContext& context)> run;
  // An input that may be a text of hundreds of megabytes (an upload's data URL), which the
  // server then hands over in BindingContext::long_text instead of copying it.
  std::optional<size_t> long_text_input = std::nullopt;

  size_t input_count() const { return triggers.size() + read_only.size(); }
  size_t output_count() const { return outputs.size(); }
};

// The four bindings of the page: toggle_theme, update_app_theme, update_columns, update_graph.
const std::vector<Binding>& binding_table();
const Binding* find_binding(std::string_view name);

}  // namespace trelmor::web
