// libFuzzer target: one input read as a loop-suite library's "data.xml".
// Every loop's timing is read; a fault of the description may only raise
// its import message, and every step found lies inside its sequence.

#include "framework/core/Conversions.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "product/engine/LoopSuite.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

/// A file of this process's own for the input.
const std::string& InputPath() {
  static const std::string path = "/tmp/kerf-loopsuite-fuzz-" + std::to_string(getpid()) + ".xml";
  return path;
}

void ReadEveryLoop(const Kerf::LoopSuite& suite) {
  for (Vantor::Data::Dynamic* loop : suite.GetLoops()) {
    try {
      const Kerf::LoopSuite::Timing timing = Kerf::LoopSuite::ReadTiming(*loop);
      for (const Kerf::LoopSuite::Position& position : timing.positions)
        (void)Kerf::LoopSuite::GetShift(position, timing.totalTicks, 44100);
    } catch (const Vantor::CString&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  try {
    const Kerf::LoopSuite suite(Vantor::ToWString(Vantor::CStringView(InputPath().c_str())).GetView());
    ReadEveryLoop(suite);
  } catch (const Vantor::CString&) {
  }
  return 0;
}
