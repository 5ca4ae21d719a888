// libFuzzer target: any bytes through the MIDI file reader, at the
// framework's resolution, at the file's own ticks and at a resolution that
// pushes ticks out of range. The
// reader must never read past the input (AddressSanitizer), must return
// sequences that are well formed and that the report describes, and every
// sequence it returns must pack and read back as it was.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/engine/MidiFile.h"

#include <cstddef>

namespace {

using namespace Plexa;
using Vantor::Fuzz::Check;

constexpr unsigned int kResolution = 384;
/// Below this tick, rescaling 384 to 384 in single precision is exact.
constexpr unsigned int kExactTicks = 1u << 22;

bool HasOneDataByte(unsigned int status) { return status >= 0xC0 && status <= 0xDF; }

void CheckSequence(const TimedMessages& sequence, const MidiFileReport::Source& source) {
  Check(!sequence.Empty(), "a returned sequence holds messages");
  for (unsigned int i = 0; i < sequence.GetSize(); ++i) {
    const TimedMessages::Item& entry = sequence[i];
    Check(i == 0 || sequence[i - 1].key < entry.key, "ticks ascend, each once");
    Check(!entry.value.Empty(), "every tick holds a message");
    for (const unsigned int message : entry.value) {
      const unsigned int status = message & 0xFF;
      Check(message >> 24 == 0, "the reader leaves the byte count 0");
      Check(status >= 0x80 && status != 0xF0 && status != 0xF7 && status != 0xFF, "messages start with a status");
      Check((status & 0x0F) == source.channel, "a message sits in its channel's sequence");
      Check(!HasOneDataByte(status) || (message >> 16) == 0, "one data byte leaves the second 0");
    }
  }
}

/// sequence with byte counts, packed at the resolution and read back.
void CheckRoundTrip(const TimedMessages& sequence, const MidiFileReport::Source& source) {
  if (sequence[sequence.GetSize() - 1].key >= kExactTicks) return;
  TimedMessages counted(sequence);
  for (TimedMessages::Item& entry : counted)
    for (unsigned int& message : entry.value) message |= (HasOneDataByte(message & 0xFF) ? 2u : 3u) << 24;
  const Vantor::Array<unsigned char> file = PackMidiFile(kResolution, counted);
  Check(!file.Empty(), "what was read packs");
  MidiFileReport report;
  const Vantor::Array<TimedMessages> back = UnpackMidiFile(file.GetView(), kResolution, report);
  Check(report.IsWhole() && back.GetSize() == 1, "a packed sequence reads whole as one");
  Check(report.sources[0].channel == source.channel && report.sources[0].track == 0, "in its channel, track 0");
  Check(back[0].GetSize() == sequence.GetSize(), "as many ticks");
  for (unsigned int i = 0; i < sequence.GetSize(); ++i)
    Check(back[0][i].key == sequence[i].key && back[0][i].value == sequence[i].value, "the same ticks and messages");
}

void Read(const unsigned char* data, std::size_t size, unsigned int target) {
  MidiFileReport report;
  const Vantor::Array<TimedMessages> sequences =
      UnpackMidiFile({data, static_cast<unsigned int>(size)}, target, report);
  Check(report.sources.GetSize() == sequences.GetSize(), "one source per sequence");
  Check(report.IsWhole() == report.Describe().Empty(), "damage is described, a whole file is not");
  if (report.damage != MidiFileReport::kNone && report.damage <= MidiFileReport::kNoTracks)
    Check(sequences.Empty(), "an unusable file gives nothing");
  for (unsigned int i = 0; i < sequences.GetSize(); ++i) {
    const MidiFileReport::Source& source = report.sources[i];
    Check(source.channel < 16 && source.track < report.tracks, "sources name a channel and a counted track");
    Check(i == 0 || (report.sources[i - 1].channel << 16 | report.sources[i - 1].track) <
                        (source.channel << 16 | source.track),
          "channel first, then track, each pair once");
    CheckSequence(sequences[i], source);
    if (target == kResolution && report.division == kResolution) CheckRoundTrip(sequences[i], source);
  }
  for (unsigned int i = 0; i < report.tempos.GetSize(); ++i) {
    const MidiFileReport::Tempo& tempo = report.tempos[i];
    Check(tempo.microsecondsPerQuarter != 0 && tempo.microsecondsPerQuarter >> 24 == 0, "a tempo of three bytes, not 0");
    Check(i == 0 || report.tempos[i - 1].tick <= tempo.tick, "the tempo map in tick order");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  Read(data, size, kResolution);
  Read(data, size, kFileTicks);
  Read(data, size, 0xFFFFFFFF);
  return 0;
}
