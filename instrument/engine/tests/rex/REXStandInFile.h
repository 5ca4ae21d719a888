#pragma once

#include "audio/dsp/tests/SampleTesting.h"

#include <string>
#include <vector>

namespace Plexa::Testing {

/// A file the stand-in REX library reads: channels, tempo (thousandths of a
/// BPM), length in ticks, slice starts; with failingCall, the library's call
/// of that place answers failure instead of success.
inline std::string StandInREXFile(int channels, int tempo, int length, const std::vector<int>& slices,
                                  int failingCall = -1, int failure = 1) {
  using DSP::Testing::Little32;
  std::string file = "RXSI" + Little32(channels) + Little32(tempo) + Little32(length) + Little32(slices.size());
  for (const int start : slices) file += Little32(start);
  if (failingCall >= 0) file += Little32(failingCall) + Little32(failure);
  return file;
}

/// A loop of four beats at 120 BPM, a slice a beat.
inline std::string StandInREXLoop(int channels) {
  return StandInREXFile(channels, 120000, 4 * 15360, {0, 15360, 30720, 46080});
}

}  // namespace Plexa::Testing
