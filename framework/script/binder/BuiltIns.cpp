/*
 * Defines the script language's arithmetic, comparison, bit and conversion natives and registers
 * them with a Bindings. Row pairs a native's ordinary entry with its direct one at compile time,
 * and the rows form one table per operand type. RegisterBuiltIns walks these tables and binds the
 * few natives that belong to none. RegisterSet finds each row's description by name, so the types
 * share one text. A native with a direct entry must be noexcept, because DirectBinder refuses any
 * other at compile time. Integer overflow and integer division by zero get defined results here.
 */
#include "framework/script/binder/BuiltIns.h"

#include "framework/core/Random.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Vantor::VM::Detail {
namespace {

using Byte = unsigned char;

// The integer-indefinite value x86 gives for NaN and out-of-range values;
// written out so no conversion is undefined.
int TruncateToInt32(float x) noexcept {
  // NaN fails both comparisons, so the negated test catches it too. The lower bound rounds to
  // -2147483648.0f as a float, so exactly -2147483648 also returns here, with the same number.
  if (!(x > -2147483649.0f && x < 2147483648.0f)) return std::numeric_limits<int>::min();
  return static_cast<int>(x);
}

// Two ordered comparisons instead of x != 0, which would be true for NaN: here NaN counts as
// false, as 0 does.
bool Truth(float x) noexcept { return x < 0.0f || x > 0.0f; }
template <class T>
bool Truth(T x) noexcept {
  return x != 0;
}

// Wrapping Int32 arithmetic without signed overflow.
int Wrap(std::int64_t value) noexcept { return static_cast<int>(static_cast<std::uint32_t>(value)); }

// The natives by the names the script language's tables give them; one
// template per name, specialised where a type computes otherwise.

template <class T>
T Clip(T x, T low, T high) noexcept {
  // The upper bound is applied last and so wins when the bounds cross: Clip(5, 10, 3) raises 5 to
  // 10, then returns 3. A NaN x fails this comparison and becomes low.
  const T r = x > low ? x : low;
  return r < high ? r : high;
}
// With a NaN on either side the comparison is false and x comes back, so argument order matters:
// Min(NaN, 1) is NaN, Min(1, NaN) is 1. Max falls back to y instead.
template <class T>
T Min(T x, T y) noexcept {
  return y < x ? y : x;
}
template <class T>
T Max(T x, T y) noexcept {
  return x > y ? x : y;
}

template <class T>
Byte Inside(T x, T start, T size) noexcept {
  // For bytes the sum is an int and does not wrap: start 200 and size 100 end at 300, so 250 is
  // inside.
  return x >= start && x < start + size;
}
// The end wraps like any Int32 sum: start 2147483647 with size 1 ends at -2147483648, and then no
// x is inside.
template <>
Byte Inside(int x, int start, int size) noexcept {
  return x >= start && x < Wrap(std::int64_t{start} + size);
}

// -2147483648 by -1 has no quotient: its remainder is 0 and its quotient wraps.
int RemainderI(int x, int m) noexcept { return m == -1 ? 0 : x % m; }

template <class T>
T Modulo(T x, T m) noexcept {
  return m == 0 ? 0 : x % m;
}
template <>
float Modulo(float x, float m) noexcept {
  // A NaN m is answered like a zero one; a NaN x is not caught here and comes out as NaN.
  if (m == 0.0f || std::isnan(m)) return 0.0f;
  // The quotient is floored, not truncated, so a negative x counts up from the multiple below it:
  // x = -1 and m = 3 floor to -1, and r is -1 + 3 = 2.
  const float r = x - std::floor(x / m) * m;
  return r < 0.0f ? r + m : r;
}
template <>
int Modulo(int x, int m) noexcept {
  if (m == 0) return 0;
  // A C++ remainder has the sign of x, hence the step up by m that follows: -7 by 3 leaves -1, and
  // -1 + 3 gives 2.
  const int r = RemainderI(x, m);
  return r < 0 ? Wrap(std::int64_t{r} + m) : r;
}

template <class T>
T imod(T x, T m) noexcept {
  return m == 0 ? 0 : x % m;
}
// Keeps the remainder's sign where Modulo shifts it: -7 by 3 stays -1.
template <>
int imod(int x, int m) noexcept {
  return m == 0 ? 0 : RemainderI(x, m);
}

template <class T>
T div(T x, T y) noexcept {
  return y == 0 ? 0 : x / y;
}
template <>
float div(float x, float y) noexcept {
  return y == 0.0f || std::isnan(y) ? 0.0f : x / y;
}
template <>
int div(int x, int y) noexcept {
  // Both tests guard the plain division. Dividing -2147483648 by -1 would overflow, so that
  // divisor negates in 64 bits: 2147483648 wraps back to -2147483648.
  return y == 0 ? 0 : y == -1 ? Wrap(-std::int64_t{x}) : x / y;
}

// Taking x by reference makes this a parameter passed by address (Slot<T&>), though x is only
// read.
template <class T>
T invert(T& x) noexcept {
  return -x;
}
template <>
int invert(int& x) noexcept {
  return Wrap(-std::int64_t{x});
}

float Round(float x) noexcept {
  // The range test keeps the cast to int below defined; NaN and values out of range get the same
  // number as in TruncateToInt32.
  if (!(x > -2147483649.0f && x < 2147483648.0f)) return -2147483648.0f;
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4. The trip through int also turns a -0.0, as from -0.3, into 0.0.
  return static_cast<float>(static_cast<int>(std::nearbyint(x)));
}
float RoundDown(float x) noexcept { return std::floor(x); }
float RoundUp(float x) noexcept { return std::ceil(x); }
int Truncate(float x) noexcept { return TruncateToInt32(x); }
// 0 and NaN are not below 0 and give 1, so the result is never 0.
float Sign(float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }
float Abs(float x) noexcept { return std::fabs(x); }
float Pow(float x, float y) noexcept { return std::pow(x, y); }
float Square(float x) noexcept { return x * x; }
float Cubic(float x) noexcept { return x * x * x; }
float Quadratic(float x) noexcept { return (x * x) * (x * x); }
// t is not held to 0..1: t = 2 with a = 10 and b = 20 gives 30.
float LinearInterpolate(float t, float a, float b) noexcept { return (b - a) * t + a; }
float Normalise(float x, float a, float b) noexcept { return (x - a) / (b - a); }
float Sin(float x) noexcept { return std::sin(x); }
float Cos(float x) noexcept { return std::cos(x); }
float Random() noexcept { return static_cast<float>(Vantor::Random()) * 0x1p-31f; }

template <class T>
Byte and_(T x, T y) noexcept {
  return Truth(x) && Truth(y);
}
template <class T>
Byte or_(T x, T y) noexcept {
  return Truth(x) || Truth(y);
}
template <class T>
Byte not_(T x) noexcept {
  return !Truth(x);
}

// Int32 wraps without signed overflow; UInt8 wraps by its narrowing.
template <class T>
T add(T x, T y) noexcept {
  // Bytes add as int, and the cast keeps the low 8 bits: 200 + 100 is 300, which becomes 44.
  return static_cast<T>(x + y);
}
template <>
int add(int x, int y) noexcept {
  return Wrap(std::int64_t{x} + y);
}
template <class T>
T sub(T x, T y) noexcept {
  return static_cast<T>(x - y);
}
template <>
int sub(int x, int y) noexcept {
  return Wrap(std::int64_t{x} - y);
}
template <class T>
T mul(T x, T y) noexcept {
  return static_cast<T>(x * y);
}
template <>
int mul(int x, int y) noexcept {
  // The 64-bit product of two Int32 values cannot overflow; Wrap keeps its low 32 bits, so 65536 *
  // 65536 gives 0.
  return Wrap(std::int64_t{x} * y);
}

// NaN makes the two "less" comparisons true and the two "greater" false.
template <class T>
Byte opLessThan(T x, T y) noexcept {
  return x < y;
}
template <>
Byte opLessThan(float x, float y) noexcept {
  return !(x >= y);
}
template <class T>
Byte opLessThanOrEqual(T x, T y) noexcept {
  return x <= y;
}
template <>
Byte opLessThanOrEqual(float x, float y) noexcept {
  return !(x > y);
}
template <class T>
Byte opGreaterThan(T x, T y) noexcept {
  return x > y;
}
template <class T>
Byte opGreaterThanOrEqual(T x, T y) noexcept {
  return x >= y;
}

template <class T>
T bor(T x, T y) noexcept {
  return x | y;
}
template <class T>
T bxor(T x, T y) noexcept {
  return x ^ y;
}
template <class T>
T band(T x, T y) noexcept {
  return x & y;
}
template <class T>
T bshl(T x, Byte n) noexcept {
  // Shifting a 32-bit value by 32 or more is undefined, hence the modulo: n = 33 shifts by 1. For
  // a byte the cast drops what passes bit 7, so n from 8 to 31 gives 0.
  return static_cast<T>(static_cast<std::uint32_t>(x) << (n % 32));
}
template <class T>
T bshr(T x, Byte n) noexcept {
  return static_cast<T>(static_cast<std::uint32_t>(x) >> (n % 32));
}
// Shifts the signed value, so copies of the sign bit come in: -8 by 1 is -4, where the unsigned
// shift of the general template would give 2147483644.
template <>
int bshr(int x, Byte n) noexcept {
  return x >> (n % 32);
}

// These four write through the address the script passed and wrap at the byte's ends: on 255,
// PreInc stores and returns 0, while PostInc stores 0 and returns 255. A byte suits any address,
// so StackVariable hands out the variable itself, not a copy.
Byte PreInc(Byte& x) noexcept { return ++x; }
Byte PreDec(Byte& x) noexcept { return --x; }
Byte PostInc(Byte& x) noexcept { return x++; }
Byte PostDec(Byte& x) noexcept { return x--; }

Byte object_eq(Object& a, Object& b) noexcept { return &a == &b; }
// Beyond 2^24 not every int has its own float: 16777217 becomes 16777216.
float IntToFloat(int x) noexcept { return static_cast<float>(x); }
template <class T>
int ToInt32(T x) noexcept {
  return x;
}
template <>
int ToInt32(float x) noexcept {
  return TruncateToInt32(x);
}
Byte ToUInt8(int x) noexcept { return static_cast<Byte>(x); }

// The factor 33u makes the arithmetic unsigned, so overflow wraps. Order matters: values 5 and 7
// merge to 172, 7 and 5 to 236.
Key32 MergeHash(Key32 a, Key32 b) noexcept { return Key32(a.GetValue() * 33u + b.GetValue()); }

// Both entries come from the same F, so a row cannot pair one native's entry with another's direct
// call.
template <auto F>
constexpr BuiltIn Row(const char* name) noexcept {
  return {name, NativeOf<F>::kEntry, &DirectBinder<F>::Call};
}

/// Registers a native over values that may also be called directly.
template <auto F>
void BindDirect(Bindings& bindings, const char* name, const Description& description) {
  // Bind returns a const record, so the cast is what lets the direct entry be added after
  // registration.
  const_cast<ExternalFunction&>(Bind<F>(bindings, name, description)).direct = &DirectBinder<F>::Call;
}

/// What each name of the sets below does, whatever the type of its set.
struct Named {
  const char* name;
  Description description;
};
// Searched from the top by exact, case-sensitive name. A text must hold for every set that uses
// its name, and a name without a row here still registers, with an empty description.
constexpr Named kDescriptions[] = {
    {"Clip", {"x, lo, hi", "x held within lo and hi: lo below it, hi above it (hi when the bounds cross)."}},
    {"Min", {"a, b", "The smaller of a and b."}},
    {"Max", {"a, b", "The larger of a and b."}},
    {"Inside", {"x, start, length", "1 when x lies from start up to start + length (the end left out), else 0."}},
    {"Modulo", {"x, m", "x modulo m, counted from 0 towards m whatever the sign of x; 0 when m is 0."}},
    {"mod", {"x, m", "The remainder of x divided by m, with the sign of x; 0 when m is 0."}},
    {"round", {"x", "x rounded to the nearest whole number, a half to the even one."}},
    {"floor", {"x", "x rounded down to a whole number."}},
    {"ceil", {"x", "x rounded up to a whole number."}},
    {"truncate", {"x", "x cut towards zero to an Int32; -2147483648 for NaN or a value out of range."}},
    {"sign", {"x", "-1 for a negative x, else 1."}},
    {"abs", {"x", "x without its sign."}},
    {"Pow", {"x, y", "x to the power y."}},
    {"Square", {"x", "x * x."}},
    {"Cubic", {"x", "x * x * x."}},
    {"Quadratic", {"x", "x to the fourth power."}},
    {"LinearInterpolate", {"t, a, b", "The point t of the way from a to b: (b - a) * t + a."}},
    {"Normalise", {"x, a, b", "Where x lies from a (0) to b (1): (x - a) / (b - a)."}},
    {"Sin", {"x", "The sine of the angle x, in radians."}},
    {"Cos", {"x", "The cosine of the angle x, in radians."}},
    {"Random", {"", "A random number from -1 to 1."}},
    {"invert", {"v", "-v; v itself is left as it is."}},
    {"and", {"a, b", "1 when a and b are both non-zero (and no NaN), else 0."}},
    {"or", {"a, b", "1 when a or b is non-zero (and no NaN), else 0."}},
    {"not", {"a", "1 when a is 0 (or NaN), else 0."}},
    {"bor", {"a, b", "The bits set in a or in b."}},
    {"bxor", {"a, b", "The bits set in exactly one of a and b."}},
    {"band", {"a, b", "The bits set in both a and b."}},
    {"bshl", {"x, n", "x shifted left by n bits (n modulo 32)."}},
    {"bshr", {"x, n", "x shifted right by n bits (n modulo 32); an Int32 keeps its sign."}},
    {"opDivide", {"a, b", "a / b; 0 when b is 0."}},
    {"opAdd", {"a, b", "a + b."}},
    {"opSubtract", {"a, b", "a - b."}},
    {"opMultiply", {"a, b", "a * b."}},
    {"opLessThan", {"a, b", "a < b."}},
    {"opLessThanOrEqual", {"a, b", "a <= b."}},
    {"opGreaterThan", {"a, b", "a > b."}},
    {"opGreaterThanOrEqual", {"a, b", "a >= b."}},
    {"opPreInc", {"v", "++v."}},
    {"opPreDec", {"v", "--v."}},
    {"opPostInc", {"v", "v++."}},
    {"opPostDec", {"v", "v--."}},
};

Description DescriptionOf(const char* name) noexcept {
  for (const Named& named : kDescriptions)
    if (std::strcmp(named.name, name) == 0) return named.description;
  return {};
}

constexpr BuiltIn kFloat32Set[] = {
    Row<&Clip<float>>("Clip"),
    Row<&Min<float>>("Min"),
    Row<&Max<float>>("Max"),
    Row<&Inside<float>>("Inside"),
    Row<&Modulo<float>>("Modulo"),
    Row<&Round>("round"),
    Row<&RoundDown>("floor"),
    Row<&RoundUp>("ceil"),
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
    Row<&div<float>>("opDivide"),
    Row<&invert<float>>("invert"),
    Row<&and_<float>>("and"),
    Row<&or_<float>>("or"),
    Row<&not_<float>>("not"),
    Row<&add<float>>("opAdd"),
    Row<&sub<float>>("opSubtract"),
    Row<&mul<float>>("opMultiply"),
    Row<&opLessThan<float>>("opLessThan"),
    Row<&opLessThanOrEqual<float>>("opLessThanOrEqual"),
    Row<&opGreaterThan<float>>("opGreaterThan"),
    Row<&opGreaterThanOrEqual<float>>("opGreaterThanOrEqual"),
    Row<&Random>("Random"),
};

// The explicit specialisations for int must stay declared above these rows, since naming a
// template here instantiates it.
constexpr BuiltIn kInt32Set[] = {
    Row<&Clip<int>>("Clip"),
    Row<&Min<int>>("Min"),
    Row<&Max<int>>("Max"),
    Row<&Inside<int>>("Inside"),
    Row<&Modulo<int>>("Modulo"),
    Row<&bor<int>>("bor"),
    Row<&bxor<int>>("bxor"),
    Row<&band<int>>("band"),
    Row<&bshl<int>>("bshl"),
    Row<&bshr<int>>("bshr"),
    Row<&imod<int>>("mod"),
    Row<&div<int>>("opDivide"),
    Row<&invert<int>>("invert"),
    Row<&and_<int>>("and"),
    Row<&or_<int>>("or"),
    Row<&not_<int>>("not"),
    Row<&add<int>>("opAdd"),
    Row<&sub<int>>("opSubtract"),
    Row<&mul<int>>("opMultiply"),
    Row<&opLessThan<int>>("opLessThan"),
    Row<&opLessThanOrEqual<int>>("opLessThanOrEqual"),
    Row<&opGreaterThan<int>>("opGreaterThan"),
    Row<&opGreaterThanOrEqual<int>>("opGreaterThanOrEqual"),
};

constexpr BuiltIn kUInt8Set[] = {
    Row<&Clip<Byte>>("Clip"),
    Row<&Min<Byte>>("Min"),
    Row<&Max<Byte>>("Max"),
    Row<&Inside<Byte>>("Inside"),
    Row<&Modulo<Byte>>("Modulo"),
    Row<&bor<Byte>>("bor"),
    Row<&bxor<Byte>>("bxor"),
    Row<&band<Byte>>("band"),
    Row<&bshl<Byte>>("bshl"),
    Row<&bshr<Byte>>("bshr"),
    Row<&imod<Byte>>("mod"),
    Row<&PreInc>("opPreInc"),
    Row<&PreDec>("opPreDec"),
    Row<&PostInc>("opPostInc"),
    Row<&PostDec>("opPostDec"),
    Row<&div<Byte>>("opDivide"),
    Row<&and_<Byte>>("and"),
    Row<&or_<Byte>>("or"),
    Row<&not_<Byte>>("not"),
    Row<&add<Byte>>("opAdd"),
    Row<&sub<Byte>>("opSubtract"),
    Row<&mul<Byte>>("opMultiply"),
    Row<&opLessThan<Byte>>("opLessThan"),
    Row<&opLessThanOrEqual<Byte>>("opLessThanOrEqual"),
    Row<&opGreaterThan<Byte>>("opGreaterThan"),
    Row<&opGreaterThanOrEqual<Byte>>("opGreaterThanOrEqual"),
};

// A name found in several sets is registered once for each, with that set's operand type. The
// entry goes in first, because the record this returns is what carries the direct pointer.
void RegisterSet(Bindings& bindings, ArrayViewOfType<const BuiltIn> set) {
  for (const BuiltIn& row : set)
    const_cast<ExternalFunction&>(Bind(bindings, row.entry, kGlobalNamespace, row.name, DescriptionOf(row.name)))
        .direct = row.direct;
}

}  // namespace

// These views own nothing; they point into the static tables above, which last as long as the
// program.
const ArrayViewOfType<const BuiltIn> kFloat32BuiltIns = ViewOf(kFloat32Set);
const ArrayViewOfType<const BuiltIn> kInt32BuiltIns = ViewOf(kInt32Set);
const ArrayViewOfType<const BuiltIn> kUInt8BuiltIns = ViewOf(kUInt8Set);

void RegisterBuiltIns(Bindings& bindings) {
  Bind<&object_eq>(bindings, "opEqual", {"a, b", "1 when a and b are the same object."});
  // No native function supplies the parameter types of "opInequal", so its descriptors are built
  // by hand: two objects in, a bool out.
  const Argument object(bindings.GetObject());
  const Argument objects[] = {object, object};
  bindings.RegisterIntrinsic(Opcode::intrinsicObjectInequal, 0, 0, "opInequal", Argument(bindings.GetBool()),
                             ViewOf(objects), {});
  BindDirect<&IntToFloat>(bindings, "ToFloat32", {"x", "The Float32 nearest x."});
  // "ToInt32" is bound twice, and the parameter type, byte or float, tells the two apart.
  BindDirect<&ToInt32<Byte>>(bindings, "ToInt32", {"x", "x as a number: a byte from 0 to 255."});
  BindDirect<&ToInt32<float>>(bindings, "ToInt32",
                              {"x", "x cut towards zero; -2147483648 for NaN or a value out of range."});
  BindDirect<&ToUInt8>(bindings, "ToUInt8", {"x", "The low 8 bits of x: x modulo 256."});
  RegisterSet(bindings, kFloat32BuiltIns);
  RegisterSet(bindings, kInt32BuiltIns);
  RegisterSet(bindings, kUInt8BuiltIns);
  // The receiver's keyed call, a method of "Object".
  BindMethod<&Object::operator()>(bindings, "opInvoke",
                                  {"key, argument", "What the object's keyed call answers for key and argument."});
  BindDirect<&MergeHash>(bindings, "Merge",
                         {"a, b", "The key a * 33 + b: one step of a name's hash, with the whole key b as its step."});
}

}  // namespace Vantor::VM::Detail
