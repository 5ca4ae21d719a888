#include "framework/script/binder/BuiltIns.h"

#include "framework/core/Random.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

// The integer-indefinite value x86 gives for NaN and out-of-range values;
// written out so no conversion is undefined.
int TruncateToInt32(float x) noexcept {
  if (!(x > -2147483649.0f && x < 2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

bool Truth(float x) noexcept { return x < 0.0f || x > 0.0f; }
template <class T>
bool Truth(T x) noexcept {
  return x != 0;
}

// Wrapping Int32 arithmetic without signed overflow.
int Wrap(std::int64_t value) noexcept { return static_cast<int>(static_cast<std::uint32_t>(value)); }

template <class T>
T Clip(T x, T low, T high) noexcept {
  const T r = x > low ? x : low;
  return r < high ? r : high;
}
template <class T>
T Min(T x, T y) noexcept {
  return y < x ? y : x;
}
template <class T>
T Max(T x, T y) noexcept {
  return x > y ? x : y;
}
Byte InsideF(float x, float start, float size) noexcept { return x >= start && x < start + size; }
Byte InsideI(int x, int start, int size) noexcept { return x >= start && x < Wrap(std::int64_t{start} + size); }
Byte InsideB(Byte x, Byte start, Byte size) noexcept { return x >= start && x < start + size; }

float ModuloF(float x, float m) noexcept {
  if (m == 0.0f || std::isnan(m)) return 0.0f;
  const float r = x - std::floor(x / m) * m;
  return r < 0.0f ? r + m : r;
}
// -2147483648 by -1 has no quotient: its remainder is 0 and its quotient wraps.
int RemainderI(int x, int m) noexcept { return m == -1 ? 0 : x % m; }
int ModuloI(int x, int m) noexcept {
  if (m == 0) return 0;
  const int r = RemainderI(x, m);
  return r < 0 ? Wrap(std::int64_t{r} + m) : r;
}
int ModI(int x, int m) noexcept { return m == 0 ? 0 : RemainderI(x, m); }
Byte ModB(Byte x, Byte m) noexcept { return m == 0 ? 0 : x % m; }

float Round(float x) noexcept {
  if (!(x > -2147483649.0f && x < 2147483648.0f)) return -2147483648.0f;
  return static_cast<float>(static_cast<int>(std::nearbyint(x)));
}
float Floor(float x) noexcept { return std::floor(x); }
float Ceil(float x) noexcept { return std::ceil(x); }
int Truncate(float x) noexcept { return TruncateToInt32(x); }
float Sign(float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }
float Abs(float x) noexcept { return std::fabs(x); }
float Pow(float x, float y) noexcept { return std::pow(x, y); }
float Square(float x) noexcept { return x * x; }
float Cubic(float x) noexcept { return x * x * x; }
float Quadratic(float x) noexcept { return (x * x) * (x * x); }
float LinearInterpolate(float t, float a, float b) noexcept { return (b - a) * t + a; }
float Normalise(float x, float a, float b) noexcept { return (x - a) / (b - a); }
float Sin(float x) noexcept { return std::sin(x); }
float Cos(float x) noexcept { return std::cos(x); }
float Random() noexcept { return static_cast<float>(Vantor::Random()) * 0x1p-31f; }

float DivideF(float x, float y) noexcept { return y == 0.0f || std::isnan(y) ? 0.0f : x / y; }
int DivideI(int x, int y) noexcept { return y == 0 ? 0 : y == -1 ? Wrap(-std::int64_t{x}) : x / y; }
Byte DivideB(Byte x, Byte y) noexcept { return y == 0 ? 0 : x / y; }

float InvertF(float& x) noexcept { return -x; }
int InvertI(int& x) noexcept { return Wrap(-std::int64_t{x}); }

template <class T>
Byte And(T x, T y) noexcept {
  return Truth(x) && Truth(y);
}
template <class T>
Byte Or(T x, T y) noexcept {
  return Truth(x) || Truth(y);
}
template <class T>
Byte Not(T x) noexcept {
  return !Truth(x);
}

float AddF(float x, float y) noexcept { return x + y; }
float SubtractF(float x, float y) noexcept { return x - y; }
float MultiplyF(float x, float y) noexcept { return x * y; }
int AddI(int x, int y) noexcept { return Wrap(std::int64_t{x} + y); }
int SubtractI(int x, int y) noexcept { return Wrap(std::int64_t{x} - y); }
int MultiplyI(int x, int y) noexcept { return Wrap(std::int64_t{x} * y); }
Byte AddB(Byte x, Byte y) noexcept { return static_cast<Byte>(x + y); }
Byte SubtractB(Byte x, Byte y) noexcept { return static_cast<Byte>(x - y); }
Byte MultiplyB(Byte x, Byte y) noexcept { return static_cast<Byte>(x * y); }

// NaN makes the two "less" comparisons true and the two "greater" false.
Byte LessThanF(float x, float y) noexcept { return !(x >= y); }
Byte LessThanOrEqualF(float x, float y) noexcept { return !(x > y); }
template <class T>
Byte LessThan(T x, T y) noexcept {
  return x < y;
}
template <class T>
Byte LessThanOrEqual(T x, T y) noexcept {
  return x <= y;
}
template <class T>
Byte GreaterThan(T x, T y) noexcept {
  return x > y;
}
template <class T>
Byte GreaterThanOrEqual(T x, T y) noexcept {
  return x >= y;
}

template <class T>
T Bor(T x, T y) noexcept {
  return x | y;
}
template <class T>
T Bxor(T x, T y) noexcept {
  return x ^ y;
}
template <class T>
T Band(T x, T y) noexcept {
  return x & y;
}
int ShlI(int x, Byte n) noexcept { return static_cast<int>(static_cast<std::uint32_t>(x) << (n % 32)); }
int ShrI(int x, Byte n) noexcept { return x >> (n % 32); }
Byte ShlB(Byte x, Byte n) noexcept { return static_cast<Byte>(std::uint32_t{x} << (n % 32)); }
Byte ShrB(Byte x, Byte n) noexcept { return static_cast<Byte>(std::uint32_t{x} >> (n % 32)); }

Byte PreInc(Byte& x) noexcept { return ++x; }
Byte PreDec(Byte& x) noexcept { return --x; }
Byte PostInc(Byte& x) noexcept { return x++; }
Byte PostDec(Byte& x) noexcept { return x--; }

Byte EqualObjects(Object& a, Object& b) noexcept { return &a == &b; }
float IntToFloat(int x) noexcept { return static_cast<float>(x); }
int ByteToInt(Byte x) noexcept { return x; }
int FloatToInt(float x) noexcept { return TruncateToInt32(x); }
Byte IntToByte(int x) noexcept { return static_cast<Byte>(x); }

Key32 MergeKeys(Key32 a, Key32 b) noexcept { return Key32(a.GetValue() * 33u + b.GetValue()); }

template <auto F>
constexpr BuiltIn Row(const char* name) noexcept {
  return {name, NativeOf<F>::kEntry};
}

constexpr BuiltIn kFloat32Set[] = {
    Row<&Clip<float>>("Clip"),
    Row<&Min<float>>("Min"),
    Row<&Max<float>>("Max"),
    Row<&InsideF>("Inside"),
    Row<&ModuloF>("Modulo"),
    Row<&Round>("round"),
    Row<&Floor>("floor"),
    Row<&Ceil>("ceil"),
    Row<&Truncate>("truncate"),
    Row<&Sign>("sign"),
    Row<&Abs>("abs"),
    Row<&Pow>("Pow"),
    Row<&Square>("Square"),
    Row<&Cubic>("Cubic"),
    Row<&Quadratic>("Quadratic"),
    Row<&LinearInterpolate>("LinearInterpolate"),
    Row<&Normalise>("Normalise"),
    Row<&Sin>("Sin"),
    Row<&Cos>("Cos"),
    Row<&DivideF>("opDivide"),
    Row<&InvertF>("invert"),
    Row<&And<float>>("and"),
    Row<&Or<float>>("or"),
    Row<&Not<float>>("not"),
    Row<&AddF>("opAdd"),
    Row<&SubtractF>("opSubtract"),
    Row<&MultiplyF>("opMultiply"),
    Row<&LessThanF>("opLessThan"),
    Row<&LessThanOrEqualF>("opLessThanOrEqual"),
    Row<&GreaterThan<float>>("opGreaterThan"),
    Row<&GreaterThanOrEqual<float>>("opGreaterThanOrEqual"),
    Row<&Random>("Random"),
};

constexpr BuiltIn kInt32Set[] = {
    Row<&Clip<int>>("Clip"),
    Row<&Min<int>>("Min"),
    Row<&Max<int>>("Max"),
    Row<&InsideI>("Inside"),
    Row<&ModuloI>("Modulo"),
    Row<&Bor<int>>("bor"),
    Row<&Bxor<int>>("bxor"),
    Row<&Band<int>>("band"),
    Row<&ShlI>("bshl"),
    Row<&ShrI>("bshr"),
    Row<&ModI>("mod"),
    Row<&DivideI>("opDivide"),
    Row<&InvertI>("invert"),
    Row<&And<int>>("and"),
    Row<&Or<int>>("or"),
    Row<&Not<int>>("not"),
    Row<&AddI>("opAdd"),
    Row<&SubtractI>("opSubtract"),
    Row<&MultiplyI>("opMultiply"),
    Row<&LessThan<int>>("opLessThan"),
    Row<&LessThanOrEqual<int>>("opLessThanOrEqual"),
    Row<&GreaterThan<int>>("opGreaterThan"),
    Row<&GreaterThanOrEqual<int>>("opGreaterThanOrEqual"),
};

constexpr BuiltIn kUInt8Set[] = {
    Row<&Clip<Byte>>("Clip"),
    Row<&Min<Byte>>("Min"),
    Row<&Max<Byte>>("Max"),
    Row<&InsideB>("Inside"),
    Row<&ModB>("Modulo"),
    Row<&Bor<Byte>>("bor"),
    Row<&Bxor<Byte>>("bxor"),
    Row<&Band<Byte>>("band"),
    Row<&ShlB>("bshl"),
    Row<&ShrB>("bshr"),
    Row<&ModB>("mod"),
    Row<&PreInc>("opPreInc"),
    Row<&PreDec>("opPreDec"),
    Row<&PostInc>("opPostInc"),
    Row<&PostDec>("opPostDec"),
    Row<&DivideB>("opDivide"),
    Row<&And<Byte>>("and"),
    Row<&Or<Byte>>("or"),
    Row<&Not<Byte>>("not"),
    Row<&AddB>("opAdd"),
    Row<&SubtractB>("opSubtract"),
    Row<&MultiplyB>("opMultiply"),
    Row<&LessThan<Byte>>("opLessThan"),
    Row<&LessThanOrEqual<Byte>>("opLessThanOrEqual"),
    Row<&GreaterThan<Byte>>("opGreaterThan"),
    Row<&GreaterThanOrEqual<Byte>>("opGreaterThanOrEqual"),
};

void RegisterSet(Bindings& bindings, ArrayViewOfType<const BuiltIn> set) {
  for (const BuiltIn& row : set) Bind(bindings, row.entry, kGlobalNamespace, row.name);
}

}  // namespace

const ArrayViewOfType<const BuiltIn> kFloat32BuiltIns = ViewOf(kFloat32Set);
const ArrayViewOfType<const BuiltIn> kInt32BuiltIns = ViewOf(kInt32Set);
const ArrayViewOfType<const BuiltIn> kUInt8BuiltIns = ViewOf(kUInt8Set);

void RegisterBuiltIns(Bindings& bindings) {
  Bind<&EqualObjects>(bindings, "opEqual");
  const Argument object(bindings.GetObject());
  const Argument objects[] = {object, object};
  bindings.RegisterIntrinsic(Opcode::intrinsicObjectInequal, 0, 0, "opInequal", Argument(bindings.GetBool()),
                             ViewOf(objects), {});
  Bind<&IntToFloat>(bindings, "ToFloat32");
  Bind<&ByteToInt>(bindings, "ToInt32");
  Bind<&FloatToInt>(bindings, "ToInt32");
  Bind<&IntToByte>(bindings, "ToUInt8");
  RegisterSet(bindings, kFloat32BuiltIns);
  RegisterSet(bindings, kInt32BuiltIns);
  RegisterSet(bindings, kUInt8BuiltIns);
  // The receiver's keyed call, a method of "Object".
  BindMethod<&Object::operator()>(bindings, "opInvoke");
  Bind<&MergeKeys>(bindings, "Merge");
}

}  // namespace Vantor::VM::Detail
