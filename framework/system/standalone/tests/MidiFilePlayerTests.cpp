/*
 * Plays short message lists through MidiFilePlayer in blocks at 1000 Hz, where one millisecond is
 * one frame, and compares the offset and status byte of each event returned. The player keeps its
 * position between calls, so successive Block calls on one player cover consecutive stretches of
 * time.
 */
#include "framework/system/standalone/linux/MidiFilePlayer.h"

#include "framework/system/AudioPlugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Vantor::System::Linux {
namespace {

using EventBuffer = AudioPlugin::EventBuffer;

constexpr float kRate = 1000;

/// The events of one block, as offset and status byte.
std::vector<std::pair<unsigned int, unsigned int>> Block(MidiFilePlayer& player, unsigned int frames,
                                                         unsigned int room = 8) {
  // Holds 8 events, so room must not exceed 8.
  std::uint64_t events[8] = {};
  const unsigned int count = player.Play(frames, kRate, 0, events, room);
  std::vector<std::pair<unsigned int, unsigned int>> found;
  for (unsigned int i = 0; i < count; ++i)
    found.emplace_back(EventBuffer::GetOffset(events[i]), static_cast<unsigned int>(events[i] >> 32) & 0xFF);
  return found;
}

MidiFilePlayer Player(std::vector<MidiFileMessage> messages) {
  Array<MidiFileMessage> array;
  for (const MidiFileMessage& message : messages) array.Append(message);
  return MidiFilePlayer(std::move(array));
}

TEST(MidiFilePlayerTest, EachMessageLandsOnItsFrameInTheBlockThatHoldsIt) {
  // At 1000 Hz: frames 0, 99, 100 and 250; blocks of 100 frames.
  MidiFilePlayer player = Player({{0.0, 0x90}, {0.099, 0x80}, {0.1, 0x91}, {0.25, 0x81}});
  using Found = std::vector<std::pair<unsigned int, unsigned int>>;
  EXPECT_EQ(Block(player, 100), (Found{{0, 0x90}, {99, 0x80}}));
  EXPECT_EQ(Block(player, 100), (Found{{0, 0x91}}));
  EXPECT_FALSE(player.Empty());
  // Frame 250 falls in the third block, which starts at frame 200, so its offset is 50.
  EXPECT_EQ(Block(player, 100), (Found{{50, 0x81}}));
  EXPECT_TRUE(player.Empty());
  EXPECT_EQ(Block(player, 100), Found{});
}

TEST(MidiFilePlayerTest, AMessageWithoutRoomComesAtTheStartOfTheNextBlock) {
  MidiFilePlayer player = Player({{0.01, 0x90}, {0.02, 0x91}, {0.03, 0x92}});
  using Found = std::vector<std::pair<unsigned int, unsigned int>>;
  EXPECT_EQ(Block(player, 100, 2), (Found{{10, 0x90}, {20, 0x91}}));
  // The third message was due at frame 30, but there was room for two; it is kept rather than
  // dropped and, being late, gets offset 0.
  EXPECT_EQ(Block(player, 100, 2), (Found{{0, 0x92}}));
}

}  // namespace
}  // namespace Vantor::System::Linux
