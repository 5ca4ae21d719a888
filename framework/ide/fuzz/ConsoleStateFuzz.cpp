// The console's stored state and undocked rectangle over any bytes: an entry
// is used only when it is long enough and its rectangle is finite, and then
// it holds exactly the first bytes.

#include "framework/core/fuzz/FuzzCheck.h"
#include "framework/ide/Console.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  if (size > 4096) return 0;
  const ArrayViewOfType<const unsigned char> bytes(data, static_cast<unsigned int>(size));

  IDE::Detail::ConsoleState state{};
  if (IDE::Detail::DecodeConsoleState(bytes, state)) {
    Fuzz::Check(size >= sizeof state, "a used state is a whole entry");
    Fuzz::Check(std::memcmp(&state, data, sizeof state) == 0, "it holds the entry's bytes");
    for (float value : state.rect) Fuzz::Check(std::isfinite(value), "its rectangle is finite");
  } else {
    bool finite = size >= sizeof state;
    for (unsigned int i = 0; finite && i < 4; ++i) {
      float value;
      std::memcpy(&value, data + 4 * i, sizeof value);
      finite = std::isfinite(value);
    }
    Fuzz::Check(!finite, "only a short entry or one not finite is refused");
  }

  GLX::Rect rect{1, 2, 3, 4};
  if (IDE::Detail::DecodeUndockedRect(bytes, rect)) {
    Fuzz::Check(size >= 16, "a used rectangle is 16 bytes");
    Fuzz::Check(std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                    std::isfinite(rect.height),
                "it is finite");
  } else {
    Fuzz::Check(rect.x == 1 && rect.y == 2 && rect.width == 3 && rect.height == 4, "a refused one changes nothing");
  }
  return 0;
}
