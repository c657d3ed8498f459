#pragma once

#include <cstdint>

// Named constants of the game. Floats are the single-precision values the game stores.
// The advert ids name units of the game's own advert network substitute.
class GameConfig {
 public:
  static constexpr int VERTICAL_PUZZLE_SIZE = 390;
  static constexpr int PUZZLE_TOTAL_DEFAULT = 36;
  static constexpr float PUZZLE_DEFAULT_SCALE = 2.25f;
  static constexpr float PUZZLE_DEFAULT_SCALE_IN_SCROLL = 432.0f;
  static constexpr float PUZZLE_DEFAULT_OFFSET = 0.66f;
  static constexpr float PUZZLE_DEFAULT_WIDTH_WORLDPOS = 1.3f;
  // Distances on the board are in r (CommonUltilities::GetPuzzleRatio), so they scale with the
  // cells. Snap radius, under the board node where a cell is 0.74 r: 30 % of a cell, so a drop
  // roughly in place goes home and one beside it stays where it fell.
  static constexpr float PUZZLE_DISTANCE_RIGHTPOS_DEFAULT = 0.22f;
  static constexpr float PUZZLE_BOX_DEFAULT_SIZE = 0.33f;
  // Side of the neighbour search box: with a neighbour's cell it reaches past the merge
  // windows' outer bounds (1.0 r), so no neighbour in a window is missed.
  static constexpr float PUZZLE_BOX_RAY_DEFAULT_SIZE = 1.9f;
  static constexpr float PUZZLE_MAIN_AXIS_DISTANCE_MERGE_DEFAULT = 0.53f;
  // Merge tolerance across the joining side: about a quarter of a cell out of line still joins.
  static constexpr float PUZZLE_SUB_AXIS_DISTANCE_MERGE_DEFAULT = 0.18f;
  static constexpr float PUZZLE_ROW_DEFAULT = 6.0f;
  static constexpr float PUZZLE_SCALE_SMALL = 0.81f;
  static constexpr float CAMERA_DEFUALT_ORTHOGRAPHIC = 5.0f;
  static constexpr float CAMERA_LIMIT_DRAG_DISTANCE_LEFT = -12.0f;
  static constexpr float CAMERA_LIMIT_DRAG_DISTANCE_RIGHT = -7.0f;
  static constexpr float CAMERA_LIMIT_DRAG_DISTANCE_UP = 2.0f;
  static constexpr float CAMERA_LIMIT_DRAG_DISTANCE_DOWN = -0.6f;
  static constexpr float NEW_PUZZLE_DEFAULT_SCALE_INIT = 51.0f;
  static constexpr float NEW_PUZZLE_DEFAULT_SCALE_IN_WORLD = 42.5f;
  static constexpr float NEW_PUZZLE_SCALE_IN_SCROLL = 5376.0f;
  static constexpr float NEW_PUZZLE_SCALE_IN_SCROLL_WORLD = 8160.0f;
  static constexpr float NEW_PUZZLE_DEFAULT_OFFSET = 0.66f;
  // Outer bounds of the merge windows, in r: the neighbours' spacing (0.67 r in the world) lies
  // between these and the inner bounds (0.62 r across, 0.57 r up and down).
  static constexpr float NEW_PUZZLE_LEFT_DISTANCE = 1.0f;
  static constexpr float NEW_PUZZLE_RIGHT_DISTANCE = -1.0f;
  static constexpr float NEW_PUZZLE_UP_DISTANCE = -0.95f;
  static constexpr float NEW_PUZZLE_DOWN_DISTANCE = 0.95f;
  static constexpr float TRANSLATE_X_NOT_IN_SCROLL = 0.1306694f;
  static constexpr float TRANSLATE_Y_NOT_IN_SCROLL = 0.903778076171875f;
  static constexpr float TRANSLATE_X_IN_SCROLL = -0.1306694f;
  static constexpr float TRANSLATE_Y_IN_SCROLL = 0.902778f;
  static constexpr int HINT_SKILL_COST = 30;
  static constexpr const char* ADS_APP_ID = "puzzle-app";
  static constexpr const char* BANNER_UNIT = "banner-bottom";
  static constexpr const char* NATIVE_ADS_UNIT = "native-card";
  static constexpr const char* REWARDED_VIDEO_UNIT = "rewarded-video";
  static constexpr const char* INTERSTITIAL_UNIT = "interstitial-full";
  static constexpr float OFFSET_DAILY_Y = 350.0f;
  static constexpr float CATEGORIES_OFFSET_Y = 400.0f;
  static constexpr const char* PREF_COIN = "coin";
  static constexpr const char* PREF_BACKGROUND = "background";
  static constexpr const char* PREF_LAST_LOG_IN = "loginTime";
  static constexpr const char* PREF_TODAY_LINK = "todayPuzzleLink";
  static constexpr const char* PREF_EDITOR_CHOICE_LINK = "editorLink";
  static constexpr const char* FB_LEVEL_PIECES = "level_pieces";
  static constexpr const char* FB_EVENT_OPEN_SCENE = "open_scene";
  static constexpr const char* FB_EVENT_OPEN_CATEGORIES = "open_categories";
  static constexpr const char* FB_EVENT_USE_HINT = "use_hint";
  static constexpr const char* FB_EVENT_COMPLETE_PUZZLE = "complete_puzzle";
  static constexpr const char* FB_EVENT_GAME_MODE = "game_mode";
  static constexpr const char* FB_EVENT_BACKGROUND_INDEX = "background_index";
  static constexpr const char* FB_EVENT_OPEN_PLAYING_SCENE = "playing_scene";
  static constexpr const char* FB_EVENT_OPEN_HOME_SCENE = "home_scene";
  static constexpr const char* FB_EVENT_CLICK_START_BUTTON = "on_btn_clicked_start_game";
  static constexpr const char* FB_EVENT_RATE_STAR = "rate_star";
  static constexpr const char* PREF_BACK_TO_MENU_COUNT = "back_to_menu_count";
  static constexpr const char* PREF_POP_UP_MAX_SHOW = "pop_up_max_show";
  static constexpr const char* PREF_POP_UP_SHOW = "pop_up_show";
  static constexpr const char* PREF_ALREADY_RATE = "already_rate";

  enum class IngameButton : int32_t {
    HOME = 0,
    LOCK = 1,
    CHANGE_BACKGROUND = 2,
    HINT = 3,
    PREVIEW = 4
  };
};

enum class SoundEffect : int32_t {
  DAT_PUZZLE_1 = 0,
  DAT_PUZZLE_2 = 1,
  POP_UP = 2,
  VICTORY_SOUND = 3
};

enum class MainMusic : int32_t {
  THEME_SONG_1 = 0,
  THEME_SONG_2 = 1,
  THEME_SONG_3 = 2,
  THEME_SONG_4 = 3
};
