/*
 * Turns timed messages into the bytes of a one-track MIDI file, and a reading report into text for
 * the user. The track is built in its own buffer first, because its length has to be written in
 * front of it. One message that cannot be written makes the whole result empty.
 */
#include "instrument/engine/MidiFile.h"

#include "framework/core/Conversions.h"

namespace Plexa {

using namespace Vantor;

namespace {

// Stops after the track count; the division that completes the header is appended by PackMidiFile.
constexpr unsigned char kHeader[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
constexpr unsigned char kTrackChunk[] = {'M', 'T', 'r', 'k'};
// The leading 0x00 is the event's delta, so the track ends at the tick of its last message.
constexpr unsigned char kEndOfTrack[] = {0x00, 0xFF, 0x2F, 0x00};
/// Four groups of 7 bits: the longest quantity a file may hold.
constexpr unsigned int kLongestDelta = (1u << 28) - 1;
constexpr unsigned int kLongestMessage = 3;

template <unsigned int N>
ArrayViewOfType<const unsigned char> ViewOf(const unsigned char (&bytes)[N]) {
  return {bytes, N};
}

void AppendBigEndian(Array<unsigned char>& bytes, unsigned int value, unsigned int size) {
  while (size-- > 0) bytes.Append(static_cast<unsigned char>(value >> (8 * size)));
}

/// value below 2^28 as a variable-length quantity.
void AppendQuantity(Array<unsigned char>& bytes, unsigned int value) {
  unsigned char groups[4];
  unsigned int count = 0;
  do {
    // Groups come out lowest first and are written in reverse: 480 gives 0x60, then 0x03, and is
    // stored as 83 60. The do loop makes 0 one byte.
    groups[count++] = static_cast<unsigned char>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (--count > 0) bytes.Append(static_cast<unsigned char>(groups[count] | 0x80));
  bytes.Append(groups[0]);
}

/// The track's events before end-of-track; false when a message cannot be written.
bool AppendEvents(Array<unsigned char>& track, const TimedMessages& sequence) {
  unsigned int lastTick = 0;
  for (const TimedMessages::Item& entry : sequence) {
    unsigned int delta = entry.key - lastTick;
    for (const unsigned int message : entry.value) {
      const unsigned int count = message >> 24;
      if (count == 0 || count > kLongestMessage || delta > kLongestDelta) return false;
      AppendQuantity(track, delta);
      // The lowest byte goes first: 0x03643C90 has count 3 and is written as 90 3C 64.
      for (unsigned int i = 0; i < count; ++i) track.Append(static_cast<unsigned char>(message >> (8 * i)));
      delta = 0;
    }
    // A tick without messages writes no delta, so the next one must still count from the last
    // written tick.
    if (!entry.value.Empty()) lastTick = entry.key;
  }
  return true;
}

}  // namespace

Array<unsigned char> PackMidiFile(unsigned int division, const TimedMessages& sequence) {
  Array<unsigned char> track;
  if (!AppendEvents(track, sequence)) return Array<unsigned char>();
  track.Append(ViewOf(kEndOfTrack));

  Array<unsigned char> file;
  // 14 bytes of header chunk plus 8 of track identifier and length.
  file.Reserve(22 + track.GetSize());
  file.Append(ViewOf(kHeader));
  AppendBigEndian(file, division & 0xFFFF, 2);
  file.Append(ViewOf(kTrackChunk));
  AppendBigEndian(file, track.GetSize(), 4);
  file.Append(track.GetView());
  return file;
}

WString MidiFileReport::Describe() const {
  // One per Damage, in its order; the file-wide ones are whole sentences.
  static constexpr const wchar_t* kWhat[] = {
      L"",
      L"Not a Standard MIDI File",
      L"The MIDI file's header is damaged",
      L"The MIDI file gives no time division",
      L"The MIDI file holds no tracks",
      L"the file ends before this track",
      L"the file ends inside a chunk",
      L"a data byte comes before any status byte",
      L"a number is longer than four bytes",
      L"an event runs past the end of its track",
      L"an event lies too far from the start of its track",
  };
  // Checks the number of texts, not their order.
  static_assert(sizeof kWhat / sizeof kWhat[0] == kTickOutOfRange + 1, "a text for every damage");
  // Relies on the file-wide values coming first in Damage; kNone gives the empty text.
  if (damage <= kNoTracks) return WString(kWhat[damage]);
  WString text(L"Track ");
  text.Append(ToWString(track + 1).GetView());
  text.Append(WStringView(L", byte "));
  text.Append(ToWString(offset).GetView());
  text.Append(WStringView(L": "));
  text.Append(WStringView(kWhat[damage]));
  return text;
}

}  // namespace Plexa
