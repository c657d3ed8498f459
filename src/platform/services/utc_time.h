#pragma once

#include <chrono>
#include <string>

namespace engine {

// ISO-8601 in UTC with milliseconds, "2024-06-01T09:05:03.042Z": sorts as text in time order.
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

}  // namespace engine
