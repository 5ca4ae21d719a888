// The number conversions: the narrow and wide parsers agree, an integer
// read back from its own text is itself, and the buffer form of the
// fixed-point text stays inside its buffer and matches the allocating one
// where the value and the decimals fit.

#include "framework/core/Conversions.h"
#include "framework/core/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  const CStringView text(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  const WString wide = ToWString(text);

  const int value = ToInt(text);
  Fuzz::Check(ToInt(wide.GetView()) == value, "ToInt narrow and wide agree");
  Fuzz::Check(ToInt(ToCString(value).GetView()) == value, "an int reads back from its text");

  const float real = ToFloat(text);
  const float wideReal = ToFloat(wide.GetView());
  Fuzz::Check(std::memcmp(&real, &wideReal, sizeof real) == 0 || (std::isnan(real) && std::isnan(wideReal)),
              "ToFloat narrow and wide agree");

  // The first bytes choose a buffer size and decimals for the fixed-point forms.
  if (size < 2) return 0;
  const unsigned int bufferSize = data[0] % 32;
  const unsigned int decimals = data[1] % 12;
  char buffer[40];
  std::memset(buffer, 'x', sizeof buffer);
  const CStringView written = FloatToString(real, decimals, buffer, bufferSize);
  Fuzz::Check(bufferSize == 0 || written.GetSize() < bufferSize, "the text and its zero fit the buffer");
  for (unsigned int i = bufferSize; i < sizeof buffer; ++i) Fuzz::Check(buffer[i] == 'x', "nothing past the buffer");
  // The buffer form takes at most 8 decimals before the step is chosen.
  if (bufferSize >= 24 && decimals <= 8 && std::fabs(real) < 1e6f)
    Fuzz::Check(ToCString(static_cast<double>(real), decimals) == written, "both fixed-point forms agree");
  return 0;
}
