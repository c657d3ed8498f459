#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/core/math.h"

// A timed list of player actions (docs/input-script.md): one event a line, '#' comments.
struct ScriptEvent {
  enum class Kind { Down, Move, Up, Tap, Dump, Screenshot, Quit };
  long frame = 0;
  Kind kind = Kind::Down;
  int id = 0;
  float x = 0, y = 0;
  std::string text;  // node name for tap, file for dump/screenshot
  int line = 0;
};

// Parses a whole script; on a malformed line returns false with "line N: reason" in *error.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string* error);

// Events by frame, in file order within a frame.
std::multimap<long, ScriptEvent> ByFrame(const std::vector<ScriptEvent>& events);

// Where `F tap NAME` presses, in screen pixels: the centre of the node of that name that a press
// reaches now (engine::PressableNodes, the first back to front), else of the first active UI node
// of that name whose centre is on the screen, whatever lies over it. False when there is none.
bool TapPoint(const std::string& name, engine::Vector2& at);
