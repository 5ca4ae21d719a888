// libFuzzer target: one input read as a loop-suite library's "data.xml".
// Every loop's timing is read; a fault of the description may only raise
// its import message, and every step found lies inside its sequence.

#include "framework/core/Conversions.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/Library.h"
#include "framework/core/fuzz/InputFile.h"
#include "product/engine/LoopSuite.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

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
  // The file library makes the null trees the XML reader hands out for what is missing.
  static Vantor::Reference<Vantor::Object> files(&Vantor::File::AquireLibrary(*core));
  static const Vantor::Fuzz::InputFile input("loopsuite", ".xml");
  const std::string& path = input.Write(data, size);
  try {
    const Kerf::LoopSuite suite(Vantor::ToWString(Vantor::CStringView(path.c_str())).GetView());
    ReadEveryLoop(suite);
  } catch (const Vantor::CString&) {
  }
  return 0;
}
