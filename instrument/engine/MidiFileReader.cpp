#include "instrument/engine/MidiFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Plexa {

using namespace Vantor;

namespace {

using Damage = MidiFileReport::Damage;

constexpr unsigned int kShortestFile = 16;
constexpr unsigned int kChunkHeader = 8;
/// Format, track count and division.
constexpr unsigned int kHeaderFields = 6;
constexpr unsigned int kLongestQuantity = 4;
constexpr unsigned int kChannels = 16;
/// The first tick past what a sequence's 32-bit tick holds.
constexpr float kTickLimit = 4294967296.0f;
constexpr std::uint64_t kLastTick = 0xFFFFFFFFu;
constexpr unsigned char kSetTempo = 0x51;
/// Microseconds per quarter note, big-endian.
constexpr unsigned int kTempoBytes = 3;

unsigned int LoadBigEndian(const unsigned char* bytes, unsigned int size) {
  unsigned int value = 0;
  for (unsigned int i = 0; i < size; ++i) value = value << 8 | bytes[i];
  return value;
}

bool IsChunk(const unsigned char* at, const char (&identifier)[5]) { return std::memcmp(at, identifier, 4) == 0; }

/// Program change and channel pressure carry one data byte, every other status two.
bool HasOneDataByte(unsigned int status) { return status >= 0xC0 && status <= 0xDF; }

/// One reading of a file: the header, then chunk by chunk, every position
/// checked against the end of the chunk being read, which never lies past
/// the data.
class Reader {
 public:
  Reader(ArrayViewOfType<const unsigned char> bytes, unsigned int target, MidiFileReport& report)
      : mData(bytes.GetData()),
        mSize(bytes.GetSize()),
        mTarget(static_cast<float>(target)),
        mKeepTicks(target == kFileTicks),
        mReport(report) {}

  Array<TimedMessages> Read() {
    mReport = MidiFileReport();
    unsigned int position = 0;
    if (!ReadHeader(position)) return Array<TimedMessages>();
    ReadChunks(position);
    // Tracks come one after the other; stable, so a later event at one tick wins.
    std::stable_sort(mReport.tempos.begin(), mReport.tempos.end(),
                     [](const MidiFileReport::Tempo& a, const MidiFileReport::Tempo& b) { return a.tick < b.tick; });
    return Collect();
  }

 private:
  /// Sequences by channel << 16 | track: channel first, then track.
  using Collection = Sequence<unsigned int, TimedMessages>;

  void Stop(Damage damage, unsigned int offset) {
    if (mReport.damage != MidiFileReport::kNone) return;
    mReport.damage = damage;
    mReport.track = mTrack;
    mReport.offset = offset;
  }
  bool Fail(Damage damage, unsigned int offset) {
    Stop(damage, offset);
    return false;
  }

  /// position becomes the first chunk's; false when the file is unusable.
  bool ReadHeader(unsigned int& position) {
    if (mSize < kShortestFile || !IsChunk(mData, "MThd")) return Fail(MidiFileReport::kNotMidiFile, 0);
    mReport.tracks = LoadBigEndian(mData + 10, 2);
    mReport.division = LoadBigEndian(mData + 12, 2);
    const unsigned int length = LoadBigEndian(mData + 4, 4);
    if (length < kHeaderFields || length > mSize - kChunkHeader) return Fail(MidiFileReport::kDamagedHeader, 4);
    if (mReport.division == 0) return Fail(MidiFileReport::kNoDivision, 12);
    if (mReport.tracks == 0) return Fail(MidiFileReport::kNoTracks, 10);
    mScale = 1.0f / static_cast<float>(mReport.division);
    position = kChunkHeader + length;
    return true;
  }

  /// Tracks until the header's count; other chunks are passed over.
  void ReadChunks(unsigned int position) {
    for (mTrack = 0; mTrack < mReport.tracks;) {
      if (mSize - position < kChunkHeader) return Stop(MidiFileReport::kMissingTrack, position);
      const unsigned char* chunk = mData + position;
      const unsigned int start = position + kChunkHeader;
      const unsigned int length = LoadBigEndian(chunk + 4, 4);
      const bool whole = length <= mSize - start;
      // Before the track's own damage: the cut is why its last event is short.
      if (!whole) Stop(MidiFileReport::kChunkPastData, position);
      const unsigned int end = whole ? start + length : mSize;
      if (IsChunk(chunk, "MTrk")) {
        ReadTrack(start, end);
        ++mTrack;
      }
      if (!whole) return;
      position = end;
    }
  }

  void ReadTrack(unsigned int start, unsigned int end) {
    mPosition = start;
    mEnd = end;
    for (TimedMessages*& channel : mChannels) channel = nullptr;
    std::uint64_t tick = 0;
    unsigned char running = 0;
    while (mPosition < mEnd) {
      const unsigned int event = mPosition;
      const Damage damage = ReadEvent(tick, running);
      if (damage != MidiFileReport::kNone) return Stop(damage, event);
    }
  }

  Damage ReadEvent(std::uint64_t& tick, unsigned char& running) {
    std::uint32_t delta = 0;
    if (const Damage damage = ReadQuantity(delta)) return damage;
    tick += delta;
    unsigned char first = 0;
    if (!ReadByte(first)) return MidiFileReport::kEventPastChunk;
    if (first == 0xFF) return ReadMeta(tick);
    std::uint32_t length = 0;
    if (first == 0xF0 || first == 0xF7) return SkipBlock(length);
    // A data byte, 0 included (note 0, bank select 0), continues the running status.
    unsigned char status = running;
    if (first >= 0x80) {
      status = running = first;
      if (!ReadByte(first)) return MidiFileReport::kEventPastChunk;
    } else if (running == 0) {
      return MidiFileReport::kNoRunningStatus;
    }
    unsigned char second = 0;
    if (!HasOneDataByte(status) && !ReadByte(second)) return MidiFileReport::kEventPastChunk;
    return Store(tick, static_cast<unsigned int>(status | first << 8 | second << 16));
  }

  bool ReadByte(unsigned char& value) {
    if (mPosition == mEnd) return false;
    value = mData[mPosition++];
    return true;
  }

  Damage ReadQuantity(std::uint32_t& value) {
    value = 0;
    for (unsigned int count = 0; count < kLongestQuantity; ++count) {
      unsigned char byte = 0;
      if (!ReadByte(byte)) return MidiFileReport::kEventPastChunk;
      value = value << 7 | (byte & 0x7F);
      if (!(byte & 0x80)) return MidiFileReport::kNone;
    }
    return MidiFileReport::kLongQuantity;
  }

  /// A length, then that many bytes passed over.
  Damage SkipBlock(std::uint32_t& length) {
    if (const Damage damage = ReadQuantity(length)) return damage;
    if (length > mEnd - mPosition) return MidiFileReport::kEventPastChunk;
    mPosition += length;
    return MidiFileReport::kNone;
  }

  /// The rest of a meta event after its 0xFF: type, length, data. A Set
  /// Tempo joins the tempo map; every other meta event is passed over.
  Damage ReadMeta(std::uint64_t tick) {
    unsigned char type = 0;
    if (!ReadByte(type)) return MidiFileReport::kEventPastChunk;
    std::uint32_t length = 0;
    if (const Damage damage = SkipBlock(length)) return damage;
    if (type != kSetTempo || length < kTempoBytes) return MidiFileReport::kNone;
    const unsigned int microseconds = LoadBigEndian(mData + mPosition - length, kTempoBytes);
    // No time would pass after it.
    if (microseconds == 0) return MidiFileReport::kNone;
    unsigned int at = 0;
    if (const Damage damage = Rescale(tick, at)) return damage;
    mReport.tempos.Append(MidiFileReport::Tempo{at, microseconds});
    return MidiFileReport::kNone;
  }

  /// tick in target ticks: trunc(tick * target * (1 / division)) in single
  /// precision, or tick as it is for kFileTicks.
  Damage Rescale(std::uint64_t tick, unsigned int& at) const {
    if (mKeepTicks) {
      if (tick > kLastTick) return MidiFileReport::kTickOutOfRange;
      at = static_cast<unsigned int>(tick);
      return MidiFileReport::kNone;
    }
    const float scaled = static_cast<float>(tick) * mTarget * mScale;
    if (!(scaled < kTickLimit)) return MidiFileReport::kTickOutOfRange;
    at = static_cast<unsigned int>(scaled);
    return MidiFileReport::kNone;
  }

  Damage Store(std::uint64_t tick, unsigned int message) {
    unsigned int at = 0;
    if (const Damage damage = Rescale(tick, at)) return damage;
    const unsigned int channel = message & 0x0F;
    TimedMessages*& sequence = mChannels[channel];
    if (!sequence) sequence = &mSequences.Retrieve(channel << 16 | mTrack);
    // Ticks never fall within a track, so each message goes at the end.
    const unsigned int size = sequence->GetSize();
    if (size != 0 && (*sequence)[size - 1].key == at)
      (*sequence)[size - 1].value.Append(message);
    else
      sequence->Push(at)->Append(message);
    return MidiFileReport::kNone;
  }

  Array<TimedMessages> Collect() {
    Array<TimedMessages> sequences;
    sequences.Reserve(mSequences.GetSize());
    mReport.sources.Reserve(mSequences.GetSize());
    for (Collection::Item& entry : mSequences) {
      sequences.Append(std::move(entry.value));
      mReport.sources.Append(MidiFileReport::Source{entry.key >> 16, entry.key & 0xFFFF});
    }
    return sequences;
  }

  const unsigned char* mData;
  unsigned int mSize;
  float mTarget;
  bool mKeepTicks;
  float mScale = 0;
  MidiFileReport& mReport;
  /// The track due or being read, counting track chunks only.
  unsigned int mTrack = 0;
  /// The reading position and the end of the chunk being read.
  unsigned int mPosition = 0;
  unsigned int mEnd = 0;
  /// The current track's sequence of each channel once it holds a message;
  /// the collection's nodes stay put as it grows.
  TimedMessages* mChannels[kChannels] = {};
  Collection mSequences;
};

}  // namespace

Array<TimedMessages> UnpackMidiFile(ArrayViewOfType<const unsigned char> bytes, unsigned int target,
                                    MidiFileReport& report) {
  return Reader(bytes, target, report).Read();
}

Array<TimedMessages> UnpackMidiFile(ArrayViewOfType<const unsigned char> bytes, unsigned int target) {
  MidiFileReport report;
  return UnpackMidiFile(bytes, target, report);
}

}  // namespace Plexa
