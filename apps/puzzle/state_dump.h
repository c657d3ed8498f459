#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The whole-game state as JSON (docs/state-dump.md): what tests and scripts check from outside.
nlohmann::json BuildStateDump();
bool WriteStateDump(const std::string& path, std::string* error);
