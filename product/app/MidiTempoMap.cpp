#include "product/app/MidiTempoMap.h"

#include <algorithm>

namespace Kerf {

namespace {

constexpr unsigned int kTimeCode = 0x8000;
constexpr double kDefaultMicrosecondsPerQuarter = 500000;
constexpr double kMicrosecond = 1e-6;
/// The drop-frame rate the header writes as -29.
constexpr unsigned int kDropFrameCode = 29;
constexpr double kDropFrameRate = 30000.0 / 1001.0;

/// The seconds a tick of a time-code division lasts, or 0 when it is none.
double TimeCodeTick(unsigned int division) {
  if (!(division & kTimeCode)) return 0;
  const unsigned int frames = (0x100 - (division >> 8 & 0xFF)) & 0xFF;
  const unsigned int ticks = division & 0xFF;
  if (frames == 0 || ticks == 0) return 0;
  const double rate = frames == kDropFrameCode ? kDropFrameRate : frames;
  return 1.0 / (rate * ticks);
}

}  // namespace

MidiTempoMap::MidiTempoMap(unsigned int division,
                           Vantor::ArrayViewOfType<const Plexa::MidiFileReport::Tempo> tempos) {
  if (const double tick = TimeCodeTick(division)) {
    mSegments.Append(Segment{0, 0, tick});
    return;
  }
  const double perQuarter = kMicrosecond / static_cast<double>(division);
  mSegments.Append(Segment{0, 0, kDefaultMicrosecondsPerQuarter * perQuarter});
  for (const Plexa::MidiFileReport::Tempo& tempo : tempos) {
    Segment& last = mSegments[mSegments.GetSize() - 1];
    const double secondsPerTick = tempo.microsecondsPerQuarter * perQuarter;
    // A later event at the same tick replaces the earlier.
    if (tempo.tick == last.tick) {
      last.secondsPerTick = secondsPerTick;
      continue;
    }
    const double seconds = last.seconds + (tempo.tick - last.tick) * last.secondsPerTick;
    mSegments.Append(Segment{tempo.tick, seconds, secondsPerTick});
  }
}

double MidiTempoMap::GetSeconds(unsigned int tick) const noexcept {
  // The last segment that starts at or before tick; the first starts at 0.
  const Segment* segment =
      std::upper_bound(mSegments.begin(), mSegments.end(), tick,
                       [](unsigned int at, const Segment& next) { return at < next.tick; }) - 1;
  return segment->seconds + (tick - segment->tick) * segment->secondsPerTick;
}

}  // namespace Kerf
