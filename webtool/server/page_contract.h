#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace trelmor::web {

// What the page's script takes from the server's own tables rather than repeating them: the
// bindings with their wiring (binding_table), the choices of the chart, aggregate and preset
// pickers, and the pickers' style before the first theme answer.
nlohmann::ordered_json page_contract();

// page_contract() as a script that sets window.pallomirContract, built into the page.
std::string page_contract_script();

}  // namespace trelmor::web
