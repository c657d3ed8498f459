// The state dump against the project's own schema (docs/state-dump.schema.json), checked by a
// small validator of the schema keywords that file uses, so the check runs on a plain clone.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keywords: type, enum, required, properties, additionalProperties, items, oneOf, $ref to $defs.
// Any other keyword fails the check, so the schema cannot quietly use one that is not enforced.
class SchemaCheck {
 public:
  // Problems can be called again and again on one checker, because the schema stays in root_ and
  // each call starts with an empty list.
  explicit SchemaCheck(json schema) : root_(std::move(schema)) {}

  // An empty result means the value fits the schema. The list is returned as a copy, so a later
  // call does not change what a caller already holds.
  std::vector<std::string> Problems(const json& value) {
    problems_.clear();
    Check(root_, value, "root");
    return problems_;
  }

 private:
  // A whole number passes as both "integer" and "number", while 1.5 passes as "number" alone. A
  // type name not listed here matches nothing, so the value is reported instead of let through.
  static bool HasType(const json& v, const std::string& type) {
    if (type == "object") return v.is_object();
    if (type == "array") return v.is_array();
    if (type == "string") return v.is_string();
    if (type == "boolean") return v.is_boolean();
    if (type == "null") return v.is_null();
    if (type == "integer") return v.is_number_integer();
    if (type == "number") return v.is_number();
    return false;
  }

  // Walks schema and value together, calling itself for members and elements, and adds what it
  // finds to problems_. `where` grows on the way down, as in root.pieces[0].place, so that a
  // problem names its spot. It returns void because ASSERT_EQ can stand only in a function that
  // does.
  void Check(const json& schema, const json& v, const std::string& where) {
    static const std::set<std::string> known = {
        "$schema",  "$id",   "title",      "description",          "$defs", "type", "enum",
        "required", "items", "properties", "additionalProperties", "oneOf", "$ref"};
    // Runs for the schema nodes the value leads to, so an unknown keyword under a property the
    // dump lacks is not reported.
    for (const auto& [key, _] : schema.items()) {
      if (!known.count(key)) problems_.push_back(where + ": schema keyword " + key + " unchecked");
    }
    // The target is looked up from the top of the schema, so a reference works at any depth:
    // "#/$defs/x" loses its 8-character prefix and leaves "x". The keywords beside $ref are still
    // checked afterwards.
    if (schema.contains("$ref")) {
      const std::string ref = schema["$ref"];
      const std::string prefix = "#/$defs/";
      ASSERT_EQ(ref.rfind(prefix, 0), 0u) << ref;
      Check(root_["$defs"][ref.substr(prefix.size())], v, where);
    }
    if (schema.contains("type")) {
      // A single type name becomes a list of one, so the loop and the message below handle both
      // spellings alike.
      const json types = schema["type"].is_array() ? schema["type"] : json::array({schema["type"]});
      bool any = false;
      for (const auto& t : types) any = any || HasType(v, t.get<std::string>());
      if (!any) {
        problems_.push_back(where + ": " + std::string(v.type_name()) + ", not " + types.dump());
        // A value of the wrong type is not looked into further, which spares the reader follow-up
        // problems about its enum, options or members.
        return;
      }
    }
    if (schema.contains("enum")) {
      bool found = false;
      for (const auto& e : schema["enum"]) found = found || e == v;
      if (!found)
        problems_.push_back(where + ": " + v.dump() + " not one of " + schema["enum"].dump());
    }
    if (schema.contains("oneOf")) {
      int matches = 0;
      for (const auto& option : schema["oneOf"]) {
        // Each option gets its own checker, so the problems of options that do not fit stay out of
        // this list. It is given the whole schema, since an option may hold a $ref.
        SchemaCheck inner(root_);
        inner.Check(option, v, where);
        matches += inner.problems_.empty();
      }
      // No match and two matches are both wrong. Only the count is reported, not why each option
      // failed.
      if (matches != 1)
        problems_.push_back(where + ": matches " + std::to_string(matches) + " of oneOf");
    }
    // Required and properties say nothing about a value that is not an object; refusing such a
    // value is the job of the type keyword.
    if (v.is_object()) {
      for (const auto& key : schema.value("required", json::array())) {
        if (!v.contains(key.get<std::string>()))
          problems_.push_back(where + ": missing " + key.get<std::string>());
      }
      const json properties = schema.value("properties", json::object());
      for (const auto& [key, member] : v.items()) {
        // A named property is checked by its own schema and the others by additionalProperties. A
        // key covered by neither passes without a problem.
        if (properties.contains(key)) {
          Check(properties[key], member, where + "." + key);
        } else if (schema.contains("additionalProperties")) {
          Check(schema["additionalProperties"], member, where + "." + key);
        }
      }
    }
    if (v.is_array() && schema.contains("items")) {
      for (size_t i = 0; i < v.size(); ++i)
        Check(schema["items"], v[i], where + "[" + std::to_string(i) + "]");
    }
  }

  // Kept whole even while a small part of it is being checked, because $ref is resolved from here.
  json root_;
  std::vector<std::string> problems_;
};

// A missing or broken file makes json::parse throw, and GoogleTest reports that as a failure of
// the test.
json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

class DumpSchema : public ::testing::Test {
 protected:
  // Runs the real game through the shell and reads back the dump it wrote. Because args goes in
  // unquoted, one string can carry several options. Runs within one test share the data folder and
  // overwrite the same dump.json.
  json Dump(const std::string& args) {
    const fs::path out = dir_ / "dump.json";
    const std::string cmd = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ") +
                            PUZZLE_BINARY + " --headless --data-dir " + (dir_ / "data").string() +
                            " " + args + " --dump-state " + out.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // This is an EXPECT because ASSERT cannot be used in a function that returns a value. The
    // command is printed since the game's own output is thrown away.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return ReadJson(out);
  }

  // Must stay declared before dir_, which is initialized from its path.
  engine::TempFolder tmp_{"puzzle-schema"};
  const fs::path dir_{tmp_.path()};
  SchemaCheck schema_{ReadJson(PUZZLE_SOURCE_DIR "/docs/state-dump.schema.json")};
};

// Comparing this text with "" makes a failing test print the problems themselves, where empty()
// would print just false.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return all;
}

}  // namespace

TEST_F(DumpSchema, BoardsAndTheMenuCarryEveryDocumentedKey) {
  for (const char* args : {"--rows 3 --frames 3", "--rows 4 --rotate --frames 3", "--frames 3",
                           "--frames 3 --ads online=0,fill=0.5"}) {
    const json dump = Dump(args);
    EXPECT_EQ(Joined(schema_.Problems(dump)), "") << args;
    // The menu's own record comes with the menu scene only.
    EXPECT_EQ(dump.contains("menu"), dump["scene"] == "MainMenu") << args;
  }
}

// The calendar's and the profile's records once their pages were shown.
TEST_F(DumpSchema, TheCalendarAndTheProfileCarryTheirDocumentedKeys) {
  const fs::path script = dir_ / "pages.txt";
  // The stream is a temporary, so the script is written out and closed at the end of this
  // statement, before the game starts.
  std::ofstream(script) << "2 tap MainButton(1)\n10 tap MainButton(3)\n";
  // A fixed date keeps the calendar's title and number of tiles the same on whatever day the test
  // runs.
  const json dump = Dump("--frames 20 --date 2024-03-05 --input " + script.string());
  EXPECT_EQ(Joined(schema_.Problems(dump)), "");
  // Stops the test here if the record is missing, since looking up a key in something that is not
  // an object would throw.
  ASSERT_TRUE(dump["menu"]["daily"].is_object());
  EXPECT_EQ(dump["menu"]["daily"]["title"], "MARCH, 2024");
  EXPECT_EQ(dump["menu"]["daily"]["tiles"].size(), 5u);
  ASSERT_TRUE(dump["menu"]["profile"].is_object());
  EXPECT_EQ(dump["menu"]["profile"]["tab"], "inProgress");
}

// Tests the checker itself: one spot of a valid dump is spoiled and the matching problem must
// appear. Both dumps are first shown to have no problems, so what is found later comes from the
// change.
TEST_F(DumpSchema, ACheckThatCanFail) {
  const json good = Dump("--rows 3 --frames 2");
  ASSERT_TRUE(schema_.Problems(good).empty());
  struct Case {
    const char* pointer;
    json value;  // null: remove the key
    // The start of the message is enough: "root.score.currentScore: boolean" is followed by the
    // list of allowed types.
    const char* expected;
  };
  // The wording shows which check must catch the change: "floor" is a string, so it passes the
  // type and fails at the enum, while 3 for currClickPuzzle already fails at the type. A toast is
  // given as a whole object because writing to index 0 also works on an empty list.
  const std::vector<Case> cases = {
      {"/board/totalCorner", nullptr, "root.board: missing totalCorner"},
      {"/score/currentScore", true, "root.score.currentScore: boolean"},
      {"/pieces/0/place", "floor", "root.pieces[0].place: \"floor\" not one of"},
      {"/controller/currClickPuzzle", 3, "root.controller.currClickPuzzle: number"},
      {"/camera/position/1", "up", "root.camera.position[1]: string"},
      {"/game/notification", json::object({{"text", "x"}}), "root.game.notification: matches 0"},
      {"/game/toolbar/lockOn", "yes", "root.game.toolbar.lockOn: string"},
      {"/game/toolbar/panels", json::array({"Drawer"}),
       "root.game.toolbar.panels[0]: \"Drawer\" not one of"},
      {"/game/hintButton/price", 1.5, "root.game.hintButton.price: number"},
      {"/game/hintButton/showsPrice", nullptr, "root.game.hintButton: missing showsPrice"},
      {"/audio/effectsPlayed/POP_UP", 0.5, "root.audio.effectsPlayed.POP_UP: number"},
      {"/ads/bannerRect", "bottom", "root.ads.bannerRect: matches 0"},
      {"/ads/showing", "banner", "root.ads.showing: matches 0"},
      {"/ads/interstitialsShown/start_game", "1", "root.ads.interstitialsShown.start_game: string"},
      {"/ads/initialized", nullptr, "root.ads: missing initialized"},
      {"/toasts/0", json::object({{"text", "x"}, {"long", 1}, {"frame", 2}}),
       "root.toasts[0].long: number"},
      {"/toasts", nullptr, "root: missing toasts"},
      {"/ui/0/interactable", "yes", "root.ui[0].interactable: string"},
      {"/ui/0/rect/0", "left", "root.ui[0].rect[0]: string"},
      {"/ui", nullptr, "root: missing ui"},
  };
  const json menu = Dump("--frames 2");
  ASSERT_TRUE(schema_.Problems(menu).empty());
  const std::vector<Case> menuCases = {
      {"/menu/page", "home", "root.menu.page: string"},
      {"/menu/panels", json::array({"sofa"}), "root.menu.panels[0]: \"sofa\" not one of"},
      {"/menu/handoff/isLoad", 1, "root.menu.handoff: matches 0"},
      {"/menu/cards/0/ready", nullptr, "root.menu.cards[0]: missing ready"},
      {"/menu/category", 2, "root.menu.category: number"},
  };
  for (const Case& c : menuCases) {
    // A fresh copy for each case keeps the changes from piling up.
    json bad = menu;
    const json::json_pointer at(c.pointer);
    if (c.value.is_null()) {
      // Erasing by name works on objects only, so a case with a null value has to point at an
      // object's key, not at an array element.
      bad[at.parent_pointer()].erase(at.back());
    } else {
      bad[at] = c.value;
    }
    const std::string problems = Joined(schema_.Problems(bad));
    EXPECT_NE(problems.find(c.expected), std::string::npos) << c.pointer << ":\n" << problems;
  }
  for (const Case& c : cases) {
    json bad = good;
    const json::json_pointer at(c.pointer);
    if (c.value.is_null()) {
      bad[at.parent_pointer()].erase(at.back());
    } else {
      bad[at] = c.value;
    }
    const std::string problems = Joined(schema_.Problems(bad));
    EXPECT_NE(problems.find(c.expected), std::string::npos) << c.pointer << ":\n" << problems;
  }
}
