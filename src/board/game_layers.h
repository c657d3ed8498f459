#pragma once

// The game's physics layers: their numbers and names are written here and nowhere else. The
// engine names only 0 "Default", 2 "Ignore Raycast" and 5 "UI".
struct GameLayer {
  int index;
  const char* name;
  constexpr int mask() const { return 1 << index; }
};

struct GameLayers {
  static constexpr GameLayer PuzzleControl{8, "PuzzleControl"};     // the pieces
  static constexpr GameLayer PuzzleScroll{9, "PuzzleScroll"};       // the piece tray's strip
  static constexpr GameLayer ExtensionPanel{10, "ExtensionPanel"};  // panels that take presses
                                                                    // over the board
  // Names them in the engine's layer table (again is harmless); before the first scene.
  static void Register();
};
