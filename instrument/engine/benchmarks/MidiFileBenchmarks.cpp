#include "instrument/engine/MidiFile.h"

#include <benchmark/benchmark.h>

#include <vector>

// Reading a 5 MB Standard MIDI File (16 tracks of notes, controllers and
// meta events, with running status) at the framework's 384 ticks per
// quarter note, and packing one of its sequences back. An import runs on
// the main thread while the user waits: the budget is 100 ms.

namespace Plexa {
namespace {

constexpr double kImportBudget = 0.100;
constexpr unsigned int kFileBytes = 5 * 1024 * 1024;
constexpr unsigned int kTracks = 16;

void AppendBig(std::vector<unsigned char>& bytes, unsigned int value, unsigned int size) {
  while (size-- > 0) bytes.push_back(static_cast<unsigned char>(value >> (8 * size)));
}

/// One track of about bytes bytes: a note every 48 ticks with its release
/// 24 ticks later on running status, a controller every 8 notes and a text
/// event every 64.
std::vector<unsigned char> Track(unsigned int channel, unsigned int bytes) {
  std::vector<unsigned char> events;
  for (unsigned int note = 0; events.size() < bytes; ++note) {
    const unsigned char pitch = static_cast<unsigned char>(36 + note % 48);
    events.insert(events.end(), {0x18, static_cast<unsigned char>(0x90 | channel), pitch, 100, 0x18, pitch, 0});
    if (note % 8 == 0) events.insert(events.end(), {0x00, static_cast<unsigned char>(0xB0 | channel), 1, 64});
    if (note % 64 == 0) events.insert(events.end(), {0x00, 0xFF, 0x01, 0x04, 'b', 'a', 'r', '!'});
  }
  events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
  return events;
}

std::vector<unsigned char> MakeFile() {
  std::vector<unsigned char> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  AppendBig(file, kTracks, 2);
  AppendBig(file, 480, 2);
  for (unsigned int channel = 0; channel < kTracks; ++channel) {
    const std::vector<unsigned char> events = Track(channel, kFileBytes / kTracks - 8);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    AppendBig(file, static_cast<unsigned int>(events.size()), 4);
    file.insert(file.end(), events.begin(), events.end());
  }
  return file;
}

const std::vector<unsigned char>& File() {
  static const std::vector<unsigned char> file = MakeFile();
  return file;
}

void BM_UnpackMidiFile(benchmark::State& state) {
  const std::vector<unsigned char>& file = File();
  unsigned int messages = 0;
  for (auto _ : state) {
    const Vantor::Array<TimedMessages> sequences =
        UnpackMidiFile({file.data(), static_cast<unsigned int>(file.size())}, 384);
    messages = 0;
    for (const TimedMessages& sequence : sequences)
      for (const TimedMessages::Item& entry : sequence) messages += entry.value.GetSize();
    benchmark::DoNotOptimize(messages);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["messages"] = messages;
  state.counters["of100ms"] = benchmark::Counter(kImportBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnpackMidiFile)->Unit(benchmark::kMillisecond);

void BM_PackMidiFile(benchmark::State& state) {
  const std::vector<unsigned char>& file = File();
  TimedMessages sequence = UnpackMidiFile({file.data(), static_cast<unsigned int>(file.size())}, 384)[0];
  for (TimedMessages::Item& entry : sequence)
    for (unsigned int& message : entry.value) message |= 3u << 24;
  for (auto _ : state) benchmark::DoNotOptimize(PackMidiFile(384, sequence));
  state.counters["of100ms"] = benchmark::Counter(kImportBudget, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_PackMidiFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Plexa
