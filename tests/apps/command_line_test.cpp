/*
 * Feeds literal arguments and script text to two parsers and checks what they return, with no game
 * started. ParseOptions gives back an empty optional when it refuses and leaves the reason in err,
 * so accepted cases assert the result before reading fields through it. The tables of refused
 * cases mostly compare the full message, so rewording one in the parser means changing it here
 * too. ParseInputScript instead fills a vector of events and returns whether it succeeded; ByFrame
 * then groups those events by frame number.
 */
#include <gtest/gtest.h>

#include "puzzle/input_script.h"
#include "puzzle/options.h"

TEST(CommandLine, ParsesTheOptions) {
  std::string err;
  auto o = ParseOptions({"--headless", "--screen", "720x1600", "--frames", "30", "--seed", "9",
                         "--rows", "12", "--rotate", "--dump-state", "d.json", "--screenshot",
                         "s.png", "--data-dir", "/tmp/x", "--input", "in.txt"},
                        &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->headless);
  // --headless by itself must not switch real-time pacing on; that takes its own flag.
  EXPECT_FALSE(o->realtime);
  EXPECT_EQ(o->screenWidth, 720);
  EXPECT_EQ(o->screenHeight, 1600);
  EXPECT_EQ(o->frames, 30);
  EXPECT_EQ(o->seed, 9u);
  EXPECT_EQ(o->rows, 12);
  EXPECT_TRUE(o->rotate);
  EXPECT_EQ(o->dumpState, "d.json");
  EXPECT_EQ(o->inputScript, "in.txt");
}

TEST(CommandLine, RefusesWrongArguments) {
  // The row counts 1 and 21 lie just outside what is allowed at either end (20 is accepted further
  // down). "100" has no height and "0x50" has a zero width. In the pair "--rows", "--headless" the
  // next option must not pass for the count. --rotate and --realtime are known flags, refused here
  // because what they depend on is absent.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames"},     {"--frames", "-1"},  {"--frames", "ten"},  {"--rows", "1"},
      {"--rows", "21"}, {"--screen", "100"}, {"--screen", "0x50"}, {"--rotate"},
      {"--bogus"},      {"--seed", "x"},     {"--dump-state"},     {"--rows", "--headless"},
      {"--realtime"},
  };
  for (const auto& args : bad) {
    std::string err;
    // Here it is enough that some reason is given; the exact wording is compared in the tests
    // below.
    EXPECT_FALSE(ParseOptions(args, &err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
}

TEST(CommandLine, RealtimeGoesWithHeadless) {
  std::string err;
  // The same flag is refused when it stands alone, so this pair shows that --headless is what
  // makes it acceptable.
  auto o = ParseOptions({"--headless", "--realtime"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->realtime);
  EXPECT_NE(UsageText().find("--realtime"), std::string::npos);
}

TEST(CommandLine, ValuesJoinedWithEqualsAndTheAutoplayMode) {
  std::string err;
  // Both spellings are mixed on purpose: "--rows=12" followed by "--rows", "14" must end as 14, so
  // the order decides and not the spelling. Zero is a valid frame count.
  auto o = ParseOptions({"--rows=12", "--frames=0", "--autoplay=merge", "--rows", "14"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->rows, 14);  // the last one given wins
  EXPECT_EQ(o->frames, 0);
  EXPECT_TRUE(o->autoplay && o->autoplayMerge);
  // Without a value the bot is on but not in merge mode. The result is a fresh one, so nothing
  // carries over from the parse above.
  o = ParseOptions({"--autoplay"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->autoplay && !o->autoplayMerge);

  // The mode of --autoplay counts only when joined with "=", so a separate "merge" is an argument
  // of its own and unknown. A bad value is refused even if a later one is good: "ten" fails
  // although "3" follows. 9x9 is below the smallest side of 16.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--autoplay", "merge"}, "unknown argument 'merge' (see --help)"},
      {{"--autoplay=fast"}, "unknown argument '--autoplay=fast' (see --help)"},
      {{"--frames", "ten", "--frames", "3"}, "--frames needs a count of 0 or more"},
      {{"--screen=9x9"}, "--screen: '9x9' is not a size WxH between 16 and 16384"},
      {{"--link", "ftp://host/a.jpg", "--rows", "6"},
       "--link: only http and https links are played"},
  };
  for (const Case& c : cases) {
    // err is shared by the whole table; clearing it keeps the message of the previous case from
    // being taken for this one's.
    err.clear();
    EXPECT_FALSE(ParseOptions(c.args, &err)) << c.args[0];
    EXPECT_EQ(err, c.message);
  }
}

TEST(CommandLine, TheSceneAndItsOptions) {
  std::string err;
  // 20 is the largest row count, and --assembled is accepted because the scene is MeshDemo.
  auto o = ParseOptions({"--scene", "MeshDemo", "--rows", "20", "--assembled"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->scene, "MeshDemo");
  EXPECT_EQ(o->rows, 20);
  EXPECT_TRUE(o->assembled);
  o = ParseOptions({"--scene=Gameplay", "--rows", "6"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->scene, "Gameplay");

  // Scene and board options are checked against each other: Gameplay must be told where its board
  // comes from, MainMenu must not be given one, and MeshDemo takes rows but no rotation. With
  // Gameplay and --assembled together, the valid "--rows 4" leaves --assembled as the thing to
  // complain about.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--scene", "Board"}, "--scene: 'Board' is none of MainMenu, Gameplay, MeshDemo"},
      {{"--assembled"}, "--assembled needs --scene MeshDemo"},
      {{"--scene", "Gameplay", "--assembled", "--rows", "4"}, "--assembled needs --scene MeshDemo"},
      {{"--scene", "MeshDemo", "--rows", "4", "--rotate"},
       "--scene MeshDemo takes --rows N and --assembled, no board options"},
      {{"--scene", "Gameplay"}, "--scene Gameplay needs --rows N or --link"},
      {{"--scene", "MainMenu", "--rows", "6"},
       "--scene MainMenu starts without a board: leave out --rows and --link"},
  };
  for (const Case& c : cases) {
    err.clear();
    EXPECT_FALSE(ParseOptions(c.args, &err)) << c.message;
    EXPECT_EQ(err, c.message);
  }
}

TEST(CommandLine, AdvertSettings) {
  std::string err;
  // With no arguments the advert settings hold their defaults. online stays unset, which is a
  // third state beside true and false.
  auto o = ParseOptions({}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_DOUBLE_EQ(o->ads.fillRate, 1.0);
  EXPECT_DOUBLE_EQ(o->ads.loadDelaySeconds, 0.5);
  EXPECT_DOUBLE_EQ(o->ads.countdownSeconds, 5.0);
  EXPECT_FALSE(o->ads.online.has_value());
  EXPECT_NE(UsageText().find("--ads fill=F,delay=S,countdown=S,online=0|1"), std::string::npos);

  // Keys that are not given are expected at their defaults of 1, 0.5 and 5. So
  // "countdown=0.5,fill=0" yields 0, 0.5 and 0.5: the order of keys is free, and a fill of 0 is in
  // range.
  struct Accepted {
    std::vector<std::string> args;
    double fill, delay, countdown;
    std::optional<bool> online;
  } accepted[] = {
      {{"--ads", "fill=0.25,delay=2,countdown=30,online=0"}, 0.25, 2, 30, false},
      {{"--ads=online=1"}, 1, 0.5, 5, true},
      {{"--ads", "countdown=0.5,fill=0"}, 0, 0.5, 0.5, std::nullopt},
      // Each one given sets its keys over the ones before.
      {{"--ads", "fill=0.5,online=0", "--ads", "delay=1"}, 0.5, 1, 5, false},
  };
  for (const Accepted& c : accepted) {
    o = ParseOptions(c.args, &err);
    ASSERT_TRUE(o) << c.args[1] << ": " << err;
    EXPECT_DOUBLE_EQ(o->ads.fillRate, c.fill) << c.args[1];
    EXPECT_DOUBLE_EQ(o->ads.loadDelaySeconds, c.delay) << c.args[1];
    EXPECT_DOUBLE_EQ(o->ads.countdownSeconds, c.countdown) << c.args[1];
    EXPECT_EQ(o->ads.online, c.online) << c.args[1];
  }

  // The message quotes the offending part, whether that is the value, the unknown key or the whole
  // item without "=".
  struct Refused {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"--ads"}, "--ads: empty; expected fill=F,delay=S,countdown=S,online=0|1"},
      {{"--ads", "fill=2"}, "--ads: fill must be a number from 0 to 1, not \"2\""},
      {{"--ads=online=yes"}, "--ads: online must be 0 or 1, not \"yes\""},
      {{"--ads", "delay=-1"}, "--ads: delay must be seconds (0 or more), not \"-1\""},
      {{"--ads", "speed=3"},
       "--ads: unknown key \"speed\"; expected fill, delay, countdown or online"},
      {{"--ads", "fill"}, "--ads: \"fill\" is not key=value"},
  };
  for (const Refused& c : refused) {
    err.clear();
    EXPECT_FALSE(ParseOptions(c.args, &err)) << c.args.back();
    EXPECT_EQ(err, c.message);
  }
}

TEST(CommandLine, DateOption) {
  std::string err;
  auto o = ParseOptions({}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_FALSE(o->date);
  EXPECT_NE(UsageText().find("--date YYYY-MM-DD"), std::string::npos);

  o = ParseOptions({"--date", "2024-02-29"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->date, (engine::LocalDate{2024, 2, 29}));
  // 2000 is a leap year because it divides by 400, whereas 1900, refused below, divides by 100 but
  // not by 400.
  o = ParseOptions({"--date=2023-12-31", "--date", "2000-02-29"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->date, (engine::LocalDate{2000, 2, 29}));  // the last one given wins

  // A missing value and an empty one after "=" give the same message. The others fail on the
  // calendar (April has 30 days) or on the form: a one-digit month, or a time following a valid
  // date.
  struct Refused {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"--date"}, "--date: empty; expected a date YYYY-MM-DD"},
      {{"--date="}, "--date: empty; expected a date YYYY-MM-DD"},
      {{"--date", "2023-02-29"}, "--date: '2023-02-29' is not a real date YYYY-MM-DD"},
      {{"--date", "1900-02-29"}, "--date: '1900-02-29' is not a real date YYYY-MM-DD"},
      {{"--date", "2024-04-31"}, "--date: '2024-04-31' is not a real date YYYY-MM-DD"},
      {{"--date", "2024-1-05"}, "--date: '2024-1-05' is not a real date YYYY-MM-DD"},
      {{"--date=2024-01-05T10:00:00"},
       "--date: '2024-01-05T10:00:00' is not a real date YYYY-MM-DD"},
      {{"--date", "today"}, "--date: 'today' is not a real date YYYY-MM-DD"},
  };
  for (const Refused& c : refused) {
    err.clear();
    EXPECT_FALSE(ParseOptions(c.args, &err)) << c.args.back();
    EXPECT_EQ(err, c.message);
  }
}

TEST(InputScript, ParsesEveryEventKind) {
  std::vector<ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(
      ParseInputScript("# a comment\n"
                       "3 down 0 540 300.5\n"
                       "4 move 0 541 320   # trailing comment\n"
                       "\n"
                       "5 up 0\n"
                       "6 tap MoveInPuzzle\n"
                       "7 dump out.json\n"
                       "7 screenshot out.png\n"
                       "9 quit\n",
                       ev, &err))
      << err;
  // Nine lines give seven events, since the comment line and the blank line produce none.
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(ev[0].kind, ScriptEvent::Kind::Down);
  EXPECT_EQ(ev[0].frame, 3);
  EXPECT_FLOAT_EQ(ev[0].y, 300.5f);
  EXPECT_EQ(ev[3].kind, ScriptEvent::Kind::Tap);
  EXPECT_EQ(ev[3].text, "MoveInPuzzle");
  EXPECT_EQ(ev[6].kind, ScriptEvent::Kind::Quit);
  auto byFrame = ByFrame(ev);
  // dump and screenshot share frame 7, and grouping must keep both.
  EXPECT_EQ(byFrame.count(7), 2u);
}

TEST(InputScript, TapNamesTheRestOfTheLine) {
  // A name may contain blanks, so the text is not split into words. Blanks around it, a carriage
  // return and a trailing comment are dropped: "\ttap  Main Camera \r\n" gives "Main Camera".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 tap MainButton(2)\n", "MainButton(2)"},
      {"1 tap FreeCoinButton/close   # the close control\n", "FreeCoinButton/close"},
      {"1\ttap  Main Camera \r\n", "Main Camera"},
  };
  for (const auto& [line, name] : cases) {
    std::vector<ScriptEvent> ev;
    std::string err;
    ASSERT_TRUE(ParseInputScript(line, ev, &err)) << err;
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].text, name) << line;
  }
}

TEST(InputScript, NamesTheMalformedLine) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"1 down 0 5\n", "line 1"},
      {"x down 0 1 2\n", "line 1"},
      {"1 up\n", "line 1"},
      {"ok\n", "line 1"},
      {"1 down 0 1 2\n2 jump\n", "line 2"},
      {"1 down 12 1 2\n", "line 1"},
      {"1 tap\n", "line 1"},
      {"1 tap   # nobody\n", "line 1"},
      {"1 dump a b\n", "line 1"},
      {"-1 quit\n", "line 1"},
      {"1 move 0 nan 2\n", "line 1"},
  };
  for (const auto& [text, where] : bad) {
    std::vector<ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(ParseInputScript(text, ev, &err)) << text;
    // Only the place is looked for, which leaves the rest of the wording free.
    EXPECT_NE(err.find(where), std::string::npos) << err;
  }
}
