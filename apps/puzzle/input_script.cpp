/*
 * Turns the text of an input script into timed events, and finds the screen point for a named
 * node. ParseInputScript cuts comments, splits each line into words, checks them against the shape
 * its verb needs and stops at the first bad line. ByFrame then indexes the events by frame. A tap
 * event carries only a name; TapPoint resolves it against the nodes that exist when it is called,
 * not when the script is parsed.
 */
#include "puzzle/input_script.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_query.h"

namespace {

// The whole word must be the number: from_chars stops at the first character it can't use, so
// "12x" leaves p short of the end and is refused. It skips no leading blanks or plus sign, and
// reports overflow through ec.
bool ToLong(const std::string& s, long& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

bool ToFloat(const std::string& s, float& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // from_chars also reads "inf" and "nan" as floats, so isfinite is what keeps them out of the
  // coordinates.
  return !s.empty() && ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// What follows the first two words, without the blanks around it.
std::string RestAfterTwoWords(const std::string& line) {
  // Works on the line itself, not on the split words, so that a run of blanks inside a name is
  // kept as written.
  std::istringstream in(line);
  std::string skip, rest;
  in >> skip >> skip;
  std::getline(in, rest);
  // Stripping '\r' matters for scripts saved with CRLF line ends, since getline leaves it at the
  // end of the line.
  const auto first = rest.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return rest.substr(first, rest.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

// Appends to `out` without clearing it. On a failure the events of the lines before the bad one
// are already in it, so callers must go by the result. `error` may be null.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Captures by reference, so each message carries the current line number and the line as read,
  // its comment included.
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why + " (\"" + raw + "\")";
    return false;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // Without a '#', find gives npos and substr takes the whole line. The cut is made before the
    // verb is known, so a tap name can't contain a '#'.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    // Blank and comment-only lines are skipped after lineNo has counted them, so reported numbers
    // match the file.
    if (w.empty()) continue;
    ScriptEvent e;
    e.line = lineNo;
    if (!ToLong(w[0], e.frame) || e.frame < 0) return fail("the frame number must come first");
    if (w.size() < 2) return fail("an event name must follow the frame");
    const std::string& verb = w[1];
    if (verb == "down" || verb == "move") {
      long id = 0;
      // The word count is tested first; the later operands index up to w[4] and rely on it.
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
    } else if (verb == "tap") {
      // The rest of the line: a name may hold spaces, parentheses and slashes.
      e.text = RestAfterTwoWords(line);
      if (e.text.empty()) return fail("expected 'F tap NAME'");
      e.kind = ScriptEvent::Kind::Tap;
    } else if (verb == "dump" || verb == "screenshot") {
      if (w.size() != 3) return fail("expected 'F " + verb + " FILE'");
      e.kind = verb == "dump" ? ScriptEvent::Kind::Dump : ScriptEvent::Kind::Screenshot;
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

// A multimap inserts an equal key after the ones it already has, which keeps file order within a
// frame. The script's lines need not be sorted by frame.
std::multimap<long, ScriptEvent> ByFrame(const std::vector<ScriptEvent>& events) {
  std::multimap<long, ScriptEvent> m;
  for (const auto& e : events) m.emplace(e.frame, e);
  return m;
}

// A node of the right name whose centre UiScreenCenter can't give is passed over, and the search
// goes on to the next one. The second loop runs only when no pressable node matched.
bool TapPoint(const std::string& name, engine::Vector2& at) {
  for (const engine::PressableNode& n : engine::PressableNodes())
    if (n.node->name == name && engine::UiScreenCenter(*n.node, at)) return true;
  for (const auto& go : engine::Engine::Current().objects())
    if (!go->IsDestroyed() && go->name == name && engine::UiScreenCenter(*go, at)) return true;
  return false;
}
