#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The whole-game state as JSON (docs/state-dump.md): what tests and scripts check from outside.
nlohmann::json BuildStateDump();
bool WriteStateDump(const std::string& path, std::string* error);
