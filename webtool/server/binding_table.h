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

// One server-side binding. `inputs` holds the triggering inputs, then the read-only ones, in
// their listed order (null for an absent value); there are always `input_count` of them.
struct Binding {
  std::string_view name;
  size_t input_count;
  size_t output_count;
  std::function<BindingAnswer(const std::vector<Json>& inputs, BindingContext& context)> run;
  // An input that may be a text of hundreds of megabytes (an upload's data URL), which the
  // server then hands over in BindingContext::long_text instead of copying it.
  std::optional<size_t> long_text_input = std::nullopt;
};

// The four bindings of the page: toggle_theme, update_app_theme, update_columns, update_graph.
const std::vector<Binding>& binding_table();
const Binding* find_binding(std::string_view name);

}  // namespace trelmor::web
