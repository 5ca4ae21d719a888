/*
 * Places file messages into consecutive audio blocks: each message's time in seconds becomes an
 * absolute frame, compared with the running count of processed frames.
 */
#include "framework/system/standalone/linux/MidiFilePlayer.h"

#include "framework/system/AudioPlugin.h"

#include <cmath>

namespace Vantor::System::Linux {

unsigned int MidiFilePlayer::Play(unsigned int frames, float rate, std::uint16_t port, std::uint64_t* events,
                                  unsigned int room) noexcept {
  unsigned int written = 0;
  const std::uint64_t end = mFrame + frames;
  // Messages must be in time order, since the first one beyond the block ends the loop. At 48000,
  // 0.5 s is frame 24000; in a 256-frame block starting at 23808 its offset is 192.
  for (; mNext < mMessages.GetSize() && written < room; ++mNext) {
    const MidiFileMessage& message = mMessages[mNext];
    const auto frame = static_cast<std::uint64_t>(std::llround(message.seconds * rate));
    if (frame >= end) break;
    const unsigned int offset = frame > mFrame ? static_cast<unsigned int>(frame - mFrame) : 0;
    events[written++] = AudioPlugin::EventBuffer::MakeMidiEvent(offset, port, message.bytes);
  }
  mFrame = end;
  return written;
}

}  // namespace Vantor::System::Linux
