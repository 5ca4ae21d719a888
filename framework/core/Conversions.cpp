#include "framework/core/Conversions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace Vantor {
namespace {

/// Zero padding asked for beyond this many digits is ignored.
constexpr unsigned int kMaxMinimumDigits = 20;
/// Fixed-point text shows at most this many decimals.
constexpr unsigned int kMaxDecimals = 8;
/// Fixed-point text shows at most 12 integer digits.
constexpr unsigned long long kMaxIntegerPart = 999999999999ull;

/// Rounding steps of the fixed-point form, by decimals mod 10.
constexpr double kSteps[10] = {1.0, 0.1, 0.01, 0.001, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};
constexpr unsigned long long kPowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};

/// The text of one number, built from its last character to its first in a
/// stack buffer, so formatting allocates nothing but the result.
class NumberText {
 public:
  /// The longest text: a sign and 20 digits, or a sign, 12 integer digits, a
  /// point and 8 decimals.
  static constexpr unsigned int kCapacity = 24;

  void Prepend(char c) noexcept { mCharacters[--mStart] = c; }
  void PrependDigits(unsigned long long value, unsigned int minimumDigits) noexcept {
    unsigned int end = mStart;
    do {
      Prepend(static_cast<char>('0' + value % 10));
      value /= 10;
    } while (value || end - mStart < minimumDigits);
  }

  const char* GetData() const noexcept { return mCharacters + mStart; }
  unsigned int GetSize() const noexcept { return kCapacity - mStart; }

  template <class C>
  Array<C> ToString() const {
    Array<C> text(GetSize());
    for (unsigned int i = 0; i < GetSize(); ++i) text[i] = static_cast<C>(GetData()[i]);
    return text;
  }

 private:
  char mCharacters[kCapacity];
  unsigned int mStart = kCapacity;
};

NumberText UnsignedText(unsigned long long value, unsigned int minimumDigits) noexcept {
  NumberText text;
  text.PrependDigits(value, std::min(minimumDigits, kMaxMinimumDigits));
  return text;
}

NumberText SignedText(long long value, unsigned int minimumDigits) noexcept {
  // The magnitude in unsigned arithmetic, so the most negative value keeps all its digits.
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  NumberText text = UnsignedText(magnitude, minimumDigits);
  if (value < 0) text.Prepend('-');
  return text;
}

/// Halves to even whatever the floating-point rounding mode.
double RoundHalfEven(double x) noexcept {
  if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x * 0.5);
  return std::round(x);
}

/// A value rounded to whole steps of 10^-scale, split into its integer part
/// and the scale digits behind the point.
struct RoundedValue {
  unsigned long long integerPart = 0;
  unsigned long long fraction = 0;
  bool negative = false;
};

RoundedValue FromSteps(double steps, unsigned int scale) noexcept {
  RoundedValue rounded;
  rounded.negative = steps < 0;
  // The digits come from the whole count of steps: taking them from the
  // rounded double instead would print 0.29 as 0.28.
  auto count = static_cast<unsigned long long>(std::fabs(steps));
  rounded.integerPart = count / kPowersOfTen[scale];
  rounded.fraction = count % kPowersOfTen[scale];
  return rounded;
}

/// Rounds only the part behind the point, which is exact however large the
/// value; the integer part is clamped to 12 digits.
RoundedValue RoundFraction(double value, unsigned int scale) noexcept {
  RoundedValue rounded;
  rounded.negative = value < 0;
  double magnitude = std::fabs(value);
  double whole = std::floor(magnitude);
  if (!(whole < static_cast<double>(kMaxIntegerPart))) {
    rounded.integerPart = kMaxIntegerPart;
    return rounded;
  }
  rounded.integerPart = static_cast<unsigned long long>(whole);
  rounded.fraction = static_cast<unsigned long long>(RoundHalfEven((magnitude - whole) / kSteps[scale]));
  if (rounded.fraction == kPowersOfTen[scale]) {
    rounded.fraction = 0;
    if (++rounded.integerPart > kMaxIntegerPart) rounded.integerPart = kMaxIntegerPart;
  }
  return rounded;
}

RoundedValue Round(double value, unsigned int scale) noexcept {
  double steps = value / kSteps[scale];
  if (std::isnan(steps)) return {};
  if (std::fabs(steps) < 0x1p31) return FromSteps(RoundHalfEven(steps), scale);
  // Past 32 bits of steps the quotient's own rounding error reaches the digits.
  return RoundFraction(value, scale);
}

NumberText FixedPointText(double value, unsigned int decimals) noexcept {
  unsigned int scale = decimals % 10;
  unsigned int shown = std::min(decimals, kMaxDecimals);
  RoundedValue rounded = Round(value, scale);
  NumberText text;
  // Decimals beyond the rounding step are zero; a ninth rounded digit is not shown.
  for (unsigned int position = shown; position > scale; --position) text.Prepend('0');
  for (unsigned int position = std::min(shown, scale); position > 0; --position)
    text.Prepend(static_cast<char>('0' + rounded.fraction / kPowersOfTen[scale - position] % 10));
  if (shown) text.Prepend('.');
  text.PrependDigits(rounded.integerPart, 1);
  if (rounded.negative) text.Prepend('-');
  return text;
}

/// What a caller buffer of n bytes (terminator included) can show.
struct BufferLimit {
  double largestMagnitude;
  unsigned int mostDecimals;
};

// clang-format off
constexpr BufferLimit kBufferLimits[] = {
    {0, 0},         {0, 0},          {0, 0},           {9, 0},            {9, 0},              //  0 to  4 bytes
    {9, 1},         {99, 1},         {99, 2},          {999, 2},          {999, 3},            //  5 to  9
    {9999, 3},      {9999, 4},       {99999, 4},       {99999, 5},        {999999, 5},         // 10 to 14
    {999999, 6},    {9999999, 6},    {9999999, 7},     {99999999, 7},     {99999999, 8},       // 15 to 19
    {999999999, 8}, {9999999999, 8}, {99999999999, 8}, {999999999999, 8}, {9999999999999, 8},  // 20 to 24
};
// clang-format on
constexpr unsigned int kLargestLimitedBuffer = sizeof(kBufferLimits) / sizeof(kBufferLimits[0]) - 1;
static_assert(kLargestLimitedBuffer == 24);

template <class C>
bool IsDigit(C c) noexcept {
  return c >= C('0') && c <= C('9');
}

template <class C>
int ParseInt(ArrayViewOfType<const C> text) noexcept {
  // Unsigned values written as decimal (keys, colours) come back as their
  // 32-bit pattern, so text up to 2^32 - 1 wraps; only a magnitude past 32
  // bits holds at a limit. The magnitude stops one past that.
  constexpr long long kCeiling = 1ll << 32;
  const C* c = text.begin();
  bool negative = c != text.end() && *c == C('-');
  if (negative) ++c;
  long long magnitude = 0;
  for (; c != text.end() && *c != C('.'); ++c)
    if (IsDigit(*c)) magnitude = std::min(magnitude * 10 + (*c - C('0')), kCeiling);
  if (negative) return magnitude > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<int>(-magnitude);
  if (magnitude == kCeiling) return INT_MAX;
  return static_cast<int>(static_cast<unsigned int>(magnitude));
}

/// A float weighs no more than 38 decimals (10^38 is near its largest value);
/// beyond that both the sum and the weight of the fraction would turn
/// infinite and their quotient NaN.
constexpr unsigned int kMaxFractionDigits = 38;

/// The digits of [first, last) read behind a point, summed from the last one
/// so short fractions come out exact.
template <class C>
float FractionValue(const C* first, const C* last) noexcept {
  unsigned int digits = 0;
  const C* end = first;
  for (; end != last && digits < kMaxFractionDigits; ++end) digits += IsDigit(*end);
  float sum = 0.0f;
  float weight = 1.0f;
  // Stepping back stops at first without moving before it (first may be null).
  for (const C* c = end; c != first;) {
    if (!IsDigit(*--c)) continue;
    sum += static_cast<float>(*c - C('0')) * weight;
    weight *= 10.0f;
  }
  return sum / weight;
}

/// value plus the digits of [first, last) read as an integer.
template <class C>
float AddIntegerValue(float value, const C* first, const C* last) noexcept {
  float weight = 1.0f;
  for (const C* c = last; c != first;) {
    if (!IsDigit(*--c)) continue;
    // Zeros add nothing; skipping them keeps an infinite weight from making NaN.
    if (*c != C('0')) value += static_cast<float>(*c - C('0')) * weight;
    weight *= 10.0f;
  }
  return value;
}

template <class C>
float ParseFloat(ArrayViewOfType<const C> text) noexcept {
  const C* first = text.begin();
  const C* last = text.end();
  bool negative = first != last && *first == C('-');
  if (negative) ++first;
  const C* point = std::find(first, last, C('.'));
  float value = point == last ? 0.0f : FractionValue(point + 1, last);
  value = AddIntegerValue(value, first, point);
  return negative ? -value : value;
}

}  // namespace

CString ToCString(WStringView text) {
  auto kept = [](wchar_t unit) {
    int value = static_cast<int>(unit);
    return value >= -128 && value <= 255;
  };
  unsigned int size = 0;
  for (wchar_t unit : text) size += kept(unit);
  CString narrow(size);
  char* out = narrow.GetData();
  for (wchar_t unit : text)
    if (kept(unit)) *out++ = static_cast<char>(static_cast<unsigned char>(unit & 0xFF));
  return narrow;
}

WString ToWString(CStringView text) {
  WString wide(text.GetSize());
  for (unsigned int i = 0; i < text.GetSize(); ++i) wide[i] = static_cast<wchar_t>(static_cast<signed char>(text[i]));
  return wide;
}

CString ToCString(unsigned int value) { return UnsignedText(value, 0).ToString<char>(); }
CString ToCString(unsigned long long value) { return UnsignedText(value, 0).ToString<char>(); }
CString ToCString(int value) { return SignedText(value, 0).ToString<char>(); }
CString ToCString(long long value) { return SignedText(value, 0).ToString<char>(); }

CString ToCString(unsigned int value, unsigned int minimumDigits) {
  return UnsignedText(value, minimumDigits).ToString<char>();
}
CString ToCString(unsigned long long value, unsigned int minimumDigits) {
  return UnsignedText(value, minimumDigits).ToString<char>();
}
CString ToCString(int value, unsigned int minimumDigits) { return SignedText(value, minimumDigits).ToString<char>(); }

CString ToCString(float value, unsigned int decimals) { return FixedPointText(value, decimals).ToString<char>(); }
CString ToCString(double value, unsigned int decimals) { return FixedPointText(value, decimals).ToString<char>(); }

WString ToWString(unsigned int value) { return UnsignedText(value, 0).ToString<wchar_t>(); }
WString ToWString(unsigned long long value) { return UnsignedText(value, 0).ToString<wchar_t>(); }
WString ToWString(int value) { return SignedText(value, 0).ToString<wchar_t>(); }
WString ToWString(long long value) { return SignedText(value, 0).ToString<wchar_t>(); }

WString CountText(unsigned int count, WStringView one, WStringView many) {
  WString text = ToWString(count);
  text.Append(L' ');
  text.Append(count == 1 ? one : many);
  return text;
}

WString ToWString(unsigned int value, unsigned int minimumDigits) {
  return UnsignedText(value, minimumDigits).ToString<wchar_t>();
}
WString ToWString(unsigned long long value, unsigned int minimumDigits) {
  return UnsignedText(value, minimumDigits).ToString<wchar_t>();
}
WString ToWString(int value, unsigned int minimumDigits) {
  return SignedText(value, minimumDigits).ToString<wchar_t>();
}
WString ToWString(long long value, unsigned int minimumDigits) {
  return SignedText(value, minimumDigits).ToString<wchar_t>();
}

WString ToWString(float value, unsigned int decimals) { return FixedPointText(value, decimals).ToString<wchar_t>(); }
WString ToWString(double value, unsigned int decimals) { return FixedPointText(value, decimals).ToString<wchar_t>(); }

CStringView FloatToString(double value, unsigned int decimals, char* buffer, unsigned int size) noexcept {
  if (size == 0) return {};
  // Not even "0" fits beside the terminator.
  if (size == 1) {
    buffer[0] = 0;
    return {buffer, 0};
  }
  const BufferLimit& limit = kBufferLimits[std::min(size, kLargestLimitedBuffer)];
  double bounded = std::clamp(value, -limit.largestMagnitude, limit.largestMagnitude);
  NumberText text = FixedPointText(bounded, std::min(decimals, limit.mostDecimals));
  std::memcpy(buffer, text.GetData(), text.GetSize());
  buffer[text.GetSize()] = 0;
  return {buffer, text.GetSize()};
}

int ToInt(CStringView text) noexcept { return ParseInt(text); }
int ToInt(WStringView text) noexcept { return ParseInt(text); }

float ToFloat(CStringView text) noexcept { return ParseFloat(text); }
float ToFloat(WStringView text) noexcept { return ParseFloat(text); }

}  // namespace Vantor
