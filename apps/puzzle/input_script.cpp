#include "puzzle/input_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace {

bool ToLong(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why + " (\"" + raw + "\")";
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    ScriptEvent e;
    e.line = lineNo;
    if (!ToLong(w[0], e.frame) || e.frame < 0) return fail("the frame number must come first");
    if (w.size() < 2) return fail("an event name must follow the frame");
    const std::string& verb = w[1];
    if (verb == "down" || verb == "move") {
      long id = 0;
      if (w.size() != 5 || !ToLong(w[2], id) || id < 0 || id > 9 || !ToFloat(w[3], e.x) ||
          !ToFloat(w[4], e.y))
        return fail("expected 'F " + verb + " ID X Y' with a touch id 0 to 9");
      e.kind = verb == "down" ? ScriptEvent::Kind::Down : ScriptEvent::Kind::Move;
      e.id = static_cast<int>(id);
    } else if (verb == "up") {
      long id = 0;
      if (w.size() != 3 || !ToLong(w[2], id) || id < 0 || id > 9)
        return fail("expected 'F up ID' with a touch id 0 to 9");
      e.kind = ScriptEvent::Kind::Up;
      e.id = static_cast<int>(id);
    } else if (verb == "tap" || verb == "dump" || verb == "screenshot") {
      if (w.size() != 3)
        return fail("expected 'F " + verb + " " + (verb == "tap" ? "NAME" : "FILE") + "'");
      e.kind = verb == "tap"    ? ScriptEvent::Kind::Tap
               : verb == "dump" ? ScriptEvent::Kind::Dump
                                : ScriptEvent::Kind::Screenshot;
      e.text = w[2];
    } else if (verb == "quit") {
      if (w.size() != 2) return fail("expected 'F quit'");
      e.kind = ScriptEvent::Kind::Quit;
    } else {
      return fail("unknown event '" + verb + "'");
    }
    out.push_back(e);
  }
  return true;
}

std::multimap<long, ScriptEvent> ByFrame(const std::vector<ScriptEvent>& events) {
  std::multimap<long, ScriptEvent> m;
  for (const auto& e : events) m.emplace(e.frame, e);
  return m;
}
