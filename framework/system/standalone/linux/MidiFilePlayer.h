#pragma once

#include "framework/system/standalone/MidiFile.h"

#include <cstdint>

namespace Vantor::System::Linux {

/// Plays the messages of a MIDI file into the host's blocks, timed by the
/// frames the host processed, so that each message lands on its own frame
/// whatever the device's clock does.
class MidiFilePlayer {
 public:
  MidiFilePlayer() = default;
  explicit MidiFilePlayer(Array<MidiFileMessage> messages) : mMessages(std::move(messages)) {}

  bool Empty() const noexcept { return mNext >= mMessages.GetSize(); }

  /// Writes the event words of the messages due in the next frames at rate
  /// (offsets within the block, port in bits 16-31) to events, at most room
  /// of them, and moves on by frames; a message that finds no room comes at
  /// the start of the next block. Returns how many it wrote. Audio thread:
  /// no allocation, no lock, no system call.
  unsigned int Play(unsigned int frames, float rate, std::uint16_t port, std::uint64_t* events,
                    unsigned int room) noexcept;

 private:
  Array<MidiFileMessage> mMessages;
  unsigned int mNext = 0;
  /// Frames processed before the coming block.
  std::uint64_t mFrame = 0;
};

}  // namespace Vantor::System::Linux
