// The board's cloths woven ahead: the first frame does not wait for them.
#include "scenes/board_art.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/engine.h"

namespace {

bool Flat(const engine::Texture& t) {
  for (size_t i = 4; i < t.pixels.size(); ++i)
    if (t.pixels[i] != t.pixels[i % 4]) return false;
  return true;
}

TEST(BoardArt, AClothAskedAheadIsASheetOfItsColourUntilAFrameStartBringsItWoven) {
  engine::Engine engine;
  engine.SetScreenSize(200, 400);
  board_art::SetWeaveAhead(true);
  auto now = board_art::Background(4, true);  // woven before the call returns
  auto ahead = board_art::Background(7);
  board_art::SetWeaveAhead(false);
  ASSERT_TRUE(now && ahead);
  EXPECT_FALSE(Flat(*now));
  if (!Flat(*ahead)) GTEST_SKIP() << "woven earlier in this process";
  const uint32_t version = ahead->version;
  const uint8_t flat[3] = {ahead->pixels[0], ahead->pixels[1], ahead->pixels[2]};
  // The same texture fills in: sprites made from it show the cloth without being told.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ahead->version == version && std::chrono::steady_clock::now() < end) {
    engine.Frame(1.0 / 60, 1.0 / 60);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_NE(ahead->version, version);
  EXPECT_EQ(board_art::Background(7), ahead);
  EXPECT_FALSE(Flat(*ahead));
  EXPECT_EQ(ahead->pixels.size(), 512u * 1024u * 4u);
  // The sheet was the cloth's mean colour.
  double sum[3] = {0, 0, 0};
  for (size_t i = 0; i < ahead->pixels.size(); i += 4)
    for (int c = 0; c < 3; ++c) sum[c] += ahead->pixels[i + c];
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(sum[c] / (ahead->pixels.size() / 4), flat[c], 6.0) << "channel " << c;
}

}  // namespace
