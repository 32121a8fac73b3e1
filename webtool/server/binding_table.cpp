/*
 * Connects page properties to the functions that compute them. Each table entry names the
 * properties a binding reads and writes and the function to run; the function converts its JSON
 * inputs to plain types, calls the theme, upload or chart code and returns one value per output.
 * Inputs and outputs are matched by position alone, so the order in the table and the order in the
 * functions must agree. Wrongly typed upload and chart inputs raise BindingInputError.
 */
#include "webtool/server/binding_table.h"

#include "webtool/hierarchy/update_graph.h"
#include "webtool/page/theme_bindings.h"
#include "webtool/upload/update_columns.h"

namespace trelmor::web {

namespace {

// Null means nothing was picked and gives no value; `what` names the input in the error text.
std::optional<std::string> optional_text(const Json& value, std::string_view what) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) throw BindingInputError(std::string(what) + ": expected text or null");
  return value.get<std::string>();
}

// For inputs where null and an empty text mean the same.
std::string text_or_empty(const Json& value, std::string_view what) {
  return optional_text(value, what).value_or(std::string());
}

// One wrong item rejects the whole list: ["a", 3] throws, while null gives an empty list.
std::vector<std::string> text_list(const Json& value, std::string_view what) {
  if (value.is_null()) return {};
  if (!value.is_array()) throw BindingInputError(std::string(what) + ": expected a list or null");
  std::vector<std::string> texts;
  for (const Json& item : value) {
    if (!item.is_string())
      throw BindingInputError(std::string(what) + ": expected a list of texts");
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

// The column name serves as both the shown label and the picked value, so a pick comes back as the
// exact column name.
Json option_list(const std::vector<std::string>& columns) {
  Json options = Json::array();
  for (const std::string& name : columns) options.push_back({{"label", name}, {"value", name}});
  return options;
}

BindingAnswer run_toggle_theme(const std::vector<Json>& inputs, BindingContext&) {
  return std::vector<Json>{toggle_theme(inputs[0])};
}

BindingAnswer run_update_app_theme(const std::vector<Json>& inputs, BindingContext&) {
  return update_app_theme(inputs[0]);
}

BindingAnswer run_update_columns(const std::vector<Json>& inputs, BindingContext& context) {
  // The file name is checked first: a request with both inputs wrong names the file name.
  const std::optional<std::string> filename = optional_text(inputs[1], "upload-data filename");
  // Declared outside the if because contents may point into it until the update call is done.
  std::optional<std::string> copied_contents;
  std::optional<std::span<char>> contents = context.long_text;
  // Without a long text in the context, the contents come from the inputs. These are const, while
  // the in-place update needs writable characters, hence the copy.
  if (!contents) {
    copied_contents = optional_text(inputs[0], "upload-data contents");
    if (copied_contents) contents = std::span<char>(*copied_contents);
  }
  const std::optional<UploadOutcome> outcome =
      update_columns_in_place(contents, filename, context.table, context.log);
  // No outcome becomes an empty answer, so the page keeps its current options and status.
  if (!outcome) return std::nullopt;
  Json options = option_list(outcome->columns);
  // The same options go to the level picker and the value picker, followed by the status line.
  return std::vector<Json>{options, options, outcome->status};
}

BindingAnswer run_update_graph(const std::vector<Json>& inputs, BindingContext& context) {
  ChartRequest request;
  // The indexes follow the input order of the update_graph entry in binding_table; reordering one
  // without the other would swap values, often without an error, since most are plain text.
  request.levels = text_list(inputs[0], "level-dropdown value");
  request.value_column = optional_text(inputs[1], "value-dropdown value");
  request.chart = text_or_empty(inputs[2], "chart-type value");
  request.aggregate = text_or_empty(inputs[3], "agg-type value");
  request.preset = text_or_empty(inputs[4], "palette-preset value");
  request.theme = text_or_empty(inputs[5], "theme-store data");
  // The current table is fetched once, so every step of this figure works on the same one.
  return std::vector<Json>{update_graph(request, context.table.get(), context.log)};
}

// The theme's outputs, in the order of update_app_theme's answer.
std::vector<PageProperty> themed_properties() {
  std::vector<PageProperty> outputs = {{"main-container", "style"},
                                       {"app-title", "className"},
                                       {"controls-card", "className"},
                                       {"upload-data", "style"},
                                       {"uploaded-filename", "style"}};
  // The six labels and five pickers must match kLabelCount and kDropdownCount in
  // theme_bindings.cpp. A label added here alone would shift the picker styles by one place.
  for (std::string_view label :
       {"upload-label", "level-label", "value-label", "chart-label", "agg-label", "palette-label"})
    outputs.push_back({label, "style"});
  for (std::string_view picker :
       {"level-dropdown", "value-dropdown", "chart-type", "agg-type", "palette-preset"})
    outputs.push_back({picker, "style"});
  return outputs;
}

}  // namespace

const std::vector<Binding>& binding_table() {
  // Built on the first call and not changed afterwards, so pointers into it stay valid. A
  // binding's inputs are its first property list followed by its second: update_columns gets the
  // contents at 0 and the file name at 1. Its closing 0 marks the contents as the long text.
  static const std::vector<Binding> table = {
      {"toggle_theme",
       {{"theme-switch", "value"}},
       {},
       {{"theme-store", "data"}},
       run_toggle_theme},
      {"update_app_theme",
       {{"theme-store", "data"}},
       {},
       themed_properties(),
       run_update_app_theme},
      {"update_columns",
       {{"upload-data", "contents"}},
       {{"upload-data", "filename"}},
       {{"level-dropdown", "options"},
        {"value-dropdown", "options"},
        {"uploaded-filename", "children"}},
       run_update_columns,
       0},
      {"update_graph",
       {{"level-dropdown", "value"},
        {"value-dropdown", "value"},
        {"chart-type", "value"},
        {"agg-type", "value"},
        {"palette-preset", "value"},
        {"theme-store", "data"}},
       {},
       {{"graph", "figure"}},
       run_update_graph},
  };
  return table;
}

// Names are compared exactly, case included; nullptr means there is no such binding.
const Binding* find_binding(std::string_view name) {
  for (const Binding& binding : binding_table())
    if (binding.name == name) return &binding;
  return nullptr;
}

}  // namespace trelmor::web
