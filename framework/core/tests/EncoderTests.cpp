/*
 * Checks the binary stream form of values by encoding them into a byte array, comparing the bytes
 * with literal tables, and decoding them again. Numbers are stored low byte first, and strings,
 * arrays and sequences carry a count before their content. Small helpers build wide strings and
 * sequences, run a round trip and compare results, so most tests are a table plus one loop. The
 * later tests feed the decoder cut or damaged streams and expect a lasting failure state, with
 * zero or empty values from then on. The tests share the global allocator, whose block count the
 * fixture compares before and after each one.
 */
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Vantor::Data {
namespace {

using Bytes = std::vector<unsigned char>;
using ByteArray = Array<unsigned char>;

// Copies into a standard vector, so results can be compared with brace-written expectations and
// outlive the array they came from.
Bytes BytesOf(const ByteArray& array) { return Bytes(array.begin(), array.end()); }

// Writes the values back to back into one stream with nothing between them. An encoder failure is
// reported as a test failure, but the bytes written so far are still returned.
template <class... T>
Bytes EncodeAll(const T&... values) {
  ByteArray target;
  Encoder encoder(target);
  Detail::EncodeArgumentsR(encoder, values...);
  EXPECT_FALSE(encoder.IsFailed());
  return BytesOf(target);
}

// Stores one wchar_t per code point, so the tests that pass values above 0xFFFF need a wchar_t
// wider than 16 bits; a narrower one would lose the high bits in the cast.
WString WideOf(std::initializer_list<unsigned int> codePoints) {
  WString text;
  for (unsigned int codePoint : codePoints) text.Append(static_cast<wchar_t>(codePoint));
  return text;
}

/// Every test here ends with the standard allocator holding what it held before.
class EncoderTest : public ::testing::Test {
 protected:
  // The count is compared with its own earlier value, not with zero, so blocks that were already
  // held before the test do not matter.
  void SetUp() override { mBlocks = Vantor::Detail::GetGlobalAllocator().GetAllocationCount(); }
  // Runs after the test body has ended its local objects, so a block still counted here outlived
  // them. Anything a test allocates must therefore be owned by one of its locals.
  void TearDown() override { EXPECT_EQ(Vantor::Detail::GetGlobalAllocator().GetAllocationCount(), mBlocks); }

 private:
  unsigned int mBlocks = 0;
};

/// A class that streams itself through its members.
struct Point {
  int x = 0;
  float y = 0;

  // The stream holds no member names, so Encode and Decode must list the same members in the same
  // order.
  void Encode(Encoder& encoder) const { Detail::EncodeArgumentsR(encoder, x, y); }
  void Decode(Decoder& decoder) { Detail::DecodeArgumentsR(decoder, x, y); }
  bool operator==(const Point&) const = default;
};

TEST_F(EncoderTest, EveryFormHasItsDocumentedBytes) {
  // The encoding is held as a function and run inside the loop, so a failure in it is reported
  // under the name of its case.
  struct Case {
    const char* name;
    std::function<Bytes()> encode;
    Bytes expected;
  };
  // The length is part of the array type, which is why this form is written without a count.
  const unsigned char digest[3] = {0xAA, 0xBB, 0xCC};
  Sequence<Key32, bool> flags;
  // Inserted as 2, then 1, while the expected bytes have key 1 first: the order in the stream
  // comes from the keys, not from the calls.
  flags.Insert(Key32(2u), true);
  flags.Insert(Key32(1u), false);
  // With Null as the value type an element adds only its key to the stream, so two keys take 4 + 2
  // * 4 = 12 bytes.
  Sequence<unsigned int, Vantor::Detail::Null> set;
  set.Insert(7u);
  set.Insert(3u);
  // The box comes from the allocator the fixture counts, and the reference must give it back
  // before TearDown. On the stream a box looks just like the byte array inside it.
  Reference<ObjectOf<ByteArray>> box(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<ByteArray>(ByteArray{9, 8}));
  const Case cases[] = {
      {"tuple of int, string, bool",
       [] { return EncodeAll(Tuple<int, CString, bool>(5, CString("abc"), true)); },
       {0x05, 0x00, 0x00, 0x00, 0x03, 0x00, 0x61, 0x62, 0x63, 0x01}},
      {"8-bit integers",
       [] { return EncodeAll(static_cast<signed char>(-2), static_cast<unsigned char>(7), 'z'); },
       {0xFE, 0x07, 'z'}},
      {"16-bit integer", [] { return EncodeAll(static_cast<unsigned short>(0x1234)); }, {0x34, 0x12}},
      {"64-bit integer", [] { return EncodeAll(0x0102030405060708ull); }, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"keys",
       [] { return EncodeAll(Key32(0xA1B2C3D4u), Key64(0x1122ull)); },
       {0xD4, 0xC3, 0xB2, 0xA1, 0x22, 0x11, 0, 0, 0, 0, 0, 0}},
      {"float as its bits", [] { return EncodeAll(1.0f, -2.5f); }, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}},
      {"bools", [] { return EncodeAll(false, true); }, {0x00, 0x01}},
      {"empty narrow string", [] { return EncodeAll(CString()); }, {0x00, 0x00}},
      {"narrow string view", [] { return EncodeAll(CStringView("hi")); }, {0x02, 0x00, 'h', 'i'}},
      {"empty byte array", [] { return EncodeAll(ByteArray()); }, {0x00, 0x00, 0x00, 0x00}},
      {"byte array",
       [] {
         // The count of a byte array takes four bytes, while that of a plain string takes two, so
         // three elements make 4 + 3 = 7 bytes.
         return EncodeAll(ByteArray{1, 2, 3});
       },
       {0x03, 0, 0, 0, 1, 2, 3}},
      {"wide string of U+00E9", [] { return EncodeAll(WideOf({0xE9})); }, {0x01, 0x00, 0xE9, 0x00}},
      {"wide string above U+FFFF as a surrogate pair",
       [] { return EncodeAll(WideOf({0x1F600})); },
       {0x02, 0x00, 0x3D, 0xD8, 0x00, 0xDE}},
      {"array of 16-bit integers",
       [] {
         return EncodeAll(Array<unsigned short>{1, 0x203});
       },
       {0x02, 0, 0, 0, 0x01, 0x00, 0x03, 0x02}},
      {"array of strings",
       [] {
         // Each string brings its own two-byte count, and the empty one is nothing but that count:
         // 4 + (2 + 1) + 2 = 9 bytes.
         return EncodeAll(Array<CString>{CString("a"), CString("")});
       },
       {0x02, 0, 0, 0, 0x01, 0x00, 'a', 0x00, 0x00}},
      {"array of a class",
       [] {
         // Elements of class type go through their own Encode. Here that gives four bytes for x =
         // 3 and four for the bits of 1.0f, 0x3F800000.
         return EncodeAll(Array<Point>{Point{3, 1.0f}});
       },
       {0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F}},
      {"fixed bytes without count", [&] { return EncodeAll(digest); }, {0xAA, 0xBB, 0xCC}},
      {"empty sequence", [] { return EncodeAll(Sequence<Key32, CString>()); }, {0x00, 0x00, 0x00, 0x00}},
      {"sequence in key order", [&] { return EncodeAll(flags); }, {0x02, 0, 0, 0, 1, 0, 0, 0, 0x00, 2, 0, 0, 0, 0x01}},
      {"sorted set as keys only", [&] { return EncodeAll(set); }, {0x02, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0}},
      {"boxed byte array", [&] { return EncodeAll(box); }, {0x02, 0, 0, 0, 9, 8}},
      {"legacy narrow string",
       [] { return EncodeAll(Legacy<CString>(CString("ab"))); },
       {0x02, 0, 0, 0, 'a', 'b', 0x00}},
      {"legacy wide string",
       [] { return EncodeAll(Legacy<WString>(WString(L"ab"))); },
       {0x02, 0, 0, 0, 'a', 0x00, 'b', 0x00, 0x00, 0x00}},
      {"arguments at their own widths",
       [] { return EncodeAll(Key32(0x01020304u), static_cast<unsigned short>(5)); },
       {0x04, 0x03, 0x02, 0x01, 0x05, 0x00}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.encode(), test.expected);
  }
}

// The template argument is the index of the first member to stream. With 1, the int at index 0 is
// neither written nor read: 0x0302 gives 02 03, true gives 01, and the decoded tuple keeps its 9
// in front.
TEST_F(EncoderTest, TupleStreamerStartsAtTheGivenMember) {
  const Tuple<int, unsigned short, bool> tuple(1, static_cast<unsigned short>(0x0302), true);
  ByteArray target;
  Encoder encoder(target);
  Detail::TupleStreamer<1>::Encode(encoder, tuple);
  EXPECT_EQ(BytesOf(target), (Bytes{0x02, 0x03, 0x01}));

  Tuple<int, unsigned short, bool> decoded(9, static_cast<unsigned short>(9), false);
  Decoder decoder(target.GetView());
  Detail::TupleStreamer<1>::Decode(decoder, decoded);
  EXPECT_EQ(decoded, (Tuple<int, unsigned short, bool>(9, static_cast<unsigned short>(0x0302), true)));
  EXPECT_TRUE(decoder.AtEnd());
}

// Picks a comparison by the shape of the type, falling back to operator== for the rest. The order
// of the branches matters, since the first one that fits is the one compiled.
template <class T>
bool Same(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    // Compares bits, because a NaN is unequal to itself and would fail a correct round trip under
    // ==.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
  } else if constexpr (std::is_array_v<T>) {
    // Built-in arrays would compare by address with ==, so their bytes are compared instead.
    return std::memcmp(a, b, sizeof(T)) == 0;
  } else if constexpr (requires { a->GetValue(); }) {
    // Decoding creates a new box, so the two references differ by address even when the contents
    // agree.
    return a->GetValue() == b->GetValue();
  } else if constexpr (requires { a.GetDepth(); }) {
    // Sizes are checked first so that the loop never indexes past the shorter sequence. Values go
    // back through Same, which lets a sequence hold types that need one of the other branches,
    // Null included.
    if (a.GetSize() != b.GetSize()) return false;
    for (unsigned int i = 0; i < a.GetSize(); ++i)
      if (!(a[i].key == b[i].key) || !Same(a[i].value, b[i].value)) return false;
    return true;
  } else if constexpr (std::is_same_v<T, Vantor::Detail::Null>) {
    return true;
  } else {
    return a == b;
  }
}

// Taking the value by reference keeps T an array type for fixed byte arrays, where passing by
// value would turn it into a pointer.
template <class T>
void ExpectRoundTrip(const char* name, const T& value) {
  SCOPED_TRACE(name);
  ByteArray bytes;
  Encoder encoder(bytes);
  Encode(encoder, value);
  // This ends only the helper, not the calling test, so the remaining types are still tried after
  // one fails.
  ASSERT_FALSE(encoder.IsFailed());
  T decoded{};
  Decoder decoder(bytes.GetView());
  Decode(decoder, decoded);
  EXPECT_FALSE(decoder.IsFailed());
  // Reaching the end shows that the reader took exactly as many bytes as the writer produced;
  // equal values alone would not show that.
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_TRUE(Same(value, decoded));
}

// Callers name K and V themselves, because the compiler cannot deduce them from nested braces.
// Pairs are inserted in the order given.
template <class K, class V>
Sequence<K, V> SequenceOf(std::initializer_list<std::pair<K, V>> pairs) {
  Sequence<K, V> sequence;
  for (const auto& [key, value] : pairs) sequence.Insert(key, value);
  return sequence;
}

template <class K>
Sequence<K, Vantor::Detail::Null> SetOf(std::initializer_list<K> keys) {
  Sequence<K, Vantor::Detail::Null> set;
  for (const K& key : keys) set.Insert(key);
  return set;
}

TEST_F(EncoderTest, EveryTypeReadsBackWhatWasWritten) {
  using Strings = Tuple<CString, CString>;
  // Twenty different nonzero bytes, so a skipped, repeated or swapped byte changes the result, as
  // the target starts out zeroed.
  const unsigned char digest[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  ExpectRoundTrip("int8", static_cast<signed char>(-100));
  ExpectRoundTrip("uint8", static_cast<unsigned char>(200));
  ExpectRoundTrip("char", 'q');
  ExpectRoundTrip("int16", static_cast<short>(-30000));
  ExpectRoundTrip("uint16", static_cast<unsigned short>(60000));
  // The lowest value has just its top bit set, so it fails to come back if the highest byte or the
  // sign is lost.
  ExpectRoundTrip("int32", std::numeric_limits<int>::min());
  ExpectRoundTrip("uint32", 0xDEADBEEFu);
  ExpectRoundTrip("int64", std::numeric_limits<long long>::min());
  ExpectRoundTrip("uint64", 0xFEDCBA9876543210ull);
  ExpectRoundTrip("float", 3.25f);
  ExpectRoundTrip("float NaN", std::numeric_limits<float>::quiet_NaN());
  ExpectRoundTrip("double", -1.0e300);
  ExpectRoundTrip("bool", true);
  ExpectRoundTrip("Key32", Key32("name"));
  ExpectRoundTrip("Key64", Key64(0x123456789ull));
  ExpectRoundTrip("narrow string", CString("a narrow string"));
  // Covers both sides of the limit where a character needs two units: 0xFFFF is the last to take
  // one, 0x10000 the first to take two, and 0x10FFFF the last code point.
  ExpectRoundTrip("wide string", WideOf({'w', 0xE9, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF}));
  ExpectRoundTrip("byte array", ByteArray{0, 255, 7});
  ExpectRoundTrip("floats", Array<float>{0.5f, -1.0f});
  ExpectRoundTrip("keys", Array<Key32>{Key32("a"), Key32("b")});
  ExpectRoundTrip("16-bit integers", Array<unsigned short>{1, 2, 65535});
  ExpectRoundTrip("bools", Array<bool>{true, false, true});
  ExpectRoundTrip("narrow strings", Array<CString>{CString("x"), CString("yz")});
  ExpectRoundTrip("wide strings", Array<WString>{WString(L"x"), WideOf({0x1F600})});
  ExpectRoundTrip("points", Array<Point>{Point{1, 2.0f}, Point{-3, 0.25f}});
  ExpectRoundTrip("digest", digest);
  ExpectRoundTrip("tuple", Tuple<int, CString, bool>(5, CString("abc"), true));
  ExpectRoundTrip("nested tuple",
                  Tuple<Tuple<unsigned char, WString>, Key32>(
                      Tuple<unsigned char, WString>(static_cast<unsigned char>(1), WString(L"in")), Key32("out")));
  ExpectRoundTrip("legacy narrow", Legacy<CString>(CString("old")));
  ExpectRoundTrip("legacy wide", Legacy<WString>(WideOf({'o', 0x1F600})));
  ExpectRoundTrip("class", Point{7, -7.5f});
  ExpectRoundTrip("boxed bytes", Reference<ObjectOf<ByteArray>>(new (Vantor::Detail::GetGlobalAllocator())
                                                                    ObjectOf<ByteArray>(ByteArray{4, 5})));
  ExpectRoundTrip("key to bool", SequenceOf<Key32, bool>({{Key32("a"), true}, {Key32("b"), false}}));
  ExpectRoundTrip("key to narrow", SequenceOf<Key32, CString>({{Key32("a"), CString("x")}}));
  ExpectRoundTrip("key to wide", SequenceOf<Key32, WString>({{Key32("a"), WString(L"x")}}));
  ExpectRoundTrip("key to bytes", SequenceOf<Key32, ByteArray>({{Key32("a"), ByteArray{1}}}));
  ExpectRoundTrip("key to key", SequenceOf<Key32, Key32>({{Key32("a"), Key32("b")}}));
  ExpectRoundTrip("key set", SetOf<Key32>({Key32("a"), Key32("b")}));
  ExpectRoundTrip("key to uint32", SequenceOf<Key32, unsigned int>({{Key32("a"), 1u}, {Key32("c"), 2u}}));
  ExpectRoundTrip("uint16 to uint32", SequenceOf<unsigned short, unsigned int>({{static_cast<unsigned short>(4), 5u}}));
  ExpectRoundTrip("uint32 to uint32", SequenceOf<unsigned int, unsigned int>({{1u, 2u}, {3u, 4u}}));
  // Given out of order; the comparison runs against the sequence as built, so both sides must hold
  // the same element order.
  ExpectRoundTrip("uint32 set", SetOf<unsigned int>({9u, 1u, 5u}));
  ExpectRoundTrip("uint32 to string pair",
                  SequenceOf<unsigned int, Strings>({{1u, Strings(CString("a"), CString("b"))}}));
  // The key has only bit 40 set and would become 0 if it were cut to 32 bits.
  ExpectRoundTrip("uint64 to bytes", SequenceOf<unsigned long long, ByteArray>({{1ull << 40, ByteArray{1, 2}}}));
  ExpectRoundTrip("uint64 to legacy narrow",
                  SequenceOf<unsigned long long, Legacy<CString>>({{2ull, Legacy<CString>(CString("n"))}}));
  ExpectRoundTrip("uint64 to legacy wide",
                  SequenceOf<unsigned long long, Legacy<WString>>({{3ull, Legacy<WString>(WString(L"w"))}}));
  ExpectRoundTrip("wide set", SetOf<WString>({WString(L"b"), WString(L"a")}));
  ExpectRoundTrip("legacy wide to bytes",
                  SequenceOf<Legacy<WString>, ByteArray>({{Legacy<WString>(WString(L"p")), ByteArray{3}}}));
}

// A decoded view owns nothing and points into the stream it was read from. The byte array must
// stay alive and unchanged in place for as long as the decoded views are used.
TEST_F(EncoderTest, ByteViewsDecodeInPlace) {
  using Views = Sequence<unsigned long long, ArrayViewOfType<const unsigned char>>;
  const ByteArray first{1, 2, 3};
  Views views;
  views.Insert(10ull, first.GetView());
  // An empty view still writes its count, so it comes back as an element of size 0 and is not
  // dropped.
  views.Insert(20ull, ArrayViewOfType<const unsigned char>());
  ByteArray bytes;
  Encoder encoder(bytes);
  Encode(encoder, views);

  Views decoded;
  Decoder decoder(bytes.GetView());
  Decode(decoder, decoded);
  ASSERT_FALSE(decoder.IsFailed());
  ASSERT_EQ(decoded.GetSize(), 2u);
  const ArrayViewOfType<const unsigned char> view = decoded[0].value;
  ASSERT_EQ(view.GetSize(), 3u);
  // Both ends of the view must lie within the encoded bytes, which a view of copied data would not
  // satisfy.
  EXPECT_GE(view.GetData(), bytes.begin());
  EXPECT_LE(view.end(), bytes.end());
  EXPECT_EQ(first, view);
  EXPECT_EQ(decoded[1].value.GetSize(), 0u);
}

// Bytes other than 0 and 1 are accepted without failing, and only bit 0 decides: 0x02 and 0xFE
// read as false, 0x03 and 0xFF as true.
TEST_F(EncoderTest, BoolReadsOnlyTheLowestBit) {
  const struct {
    unsigned char byte;
    bool value;
  } cases[] = {{0x00, false}, {0x01, true}, {0x02, false}, {0x03, true}, {0xFE, false}, {0xFF, true}};
  for (const auto& test : cases) {
    // Starts as the opposite of the expected result, so a decoder that leaves the target alone is
    // noticed.
    bool value = !test.value;
    Decoder decoder(&test.byte, &test.byte + 1);
    Decode(decoder, value);
    EXPECT_EQ(value, test.value) << int(test.byte);
    EXPECT_FALSE(decoder.IsFailed());
  }
}

TEST_F(EncoderTest, LegacyWideStringSkipsItsTerminator) {
  const Bytes bytes = EncodeAll(Legacy<WString>(WString(L"ab")), static_cast<unsigned char>(0x5A));
  // Four bytes of count, two units of two bytes, a two-byte terminator and the trailing 0x5A make
  // 4 + 4 + 2 + 1 = 11. The count is 2 and leaves the terminator out.
  ASSERT_EQ(bytes.size(), 11u);
  Legacy<WString> text;
  unsigned char after = 0;
  Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  Decode(decoder, text);
  // The cursor must stand behind the terminator, at 4 + 4 + 2 = 10. Stopping at 8 would make the
  // next read take a terminator byte instead of 0x5A.
  EXPECT_EQ(decoder.GetCursor(), bytes.data() + 10);
  Decode(decoder, after);
  EXPECT_EQ(text, WString(L"ab"));
  EXPECT_EQ(text.GetData()[text.GetSize()], L'\0');
  EXPECT_EQ(after, 0x5A);
}

TEST_F(EncoderTest, DecodingReplacesTheTargetContent) {
  // One old key is absent from the stream and the other appears there with a new value, so merging
  // with the old content would show up as a wrong size or a wrong value.
  Sequence<Key32, unsigned int> sequence = SequenceOf<Key32, unsigned int>({{Key32("old"), 1u}, {Key32("b"), 9u}});
  CString text("a much longer old string");
  Array<float> floats{1, 2, 3, 4};
  const Bytes bytes = EncodeAll(SequenceOf<Key32, unsigned int>({{Key32("b"), 2u}}), CString("new"), Array<float>{5});

  Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  Detail::DecodeArgumentsR(decoder, sequence, text, floats);
  ASSERT_FALSE(decoder.IsFailed());
  ASSERT_EQ(sequence.GetSize(), 1u);
  EXPECT_EQ(sequence[0].key, Key32("b"));
  EXPECT_EQ(sequence[0].value, 2u);
  EXPECT_EQ(text, CString("new"));
  // The new text is shorter than the old one, so its terminator has to be written at index 3 and
  // not left where the old text ended.
  EXPECT_EQ(text.GetData()[3], '\0');
  EXPECT_EQ(floats, (Array<float>{5}));
}

TEST_F(EncoderTest, DecodingABoxMakesANewOne) {
  Reference<ObjectOf<ByteArray>> original(new (Vantor::Detail::GetGlobalAllocator()) ObjectOf<ByteArray>(ByteArray{1}));
  // Both references share one box. Decoding into that box would change the value seen through
  // original as well, so target has to be given a box of its own.
  Reference<ObjectOf<ByteArray>> target(original);
  const Bytes bytes = EncodeAll(ByteArray{7, 7});
  Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  Decode(decoder, target);
  EXPECT_NE(target.Get(), original.Get());
  EXPECT_EQ(target->GetValue(), (ByteArray{7, 7}));
  EXPECT_EQ(original->GetValue(), (ByteArray{1}));
}

// Capacity changes only when the needed length does not fit. Four bytes give (4 * 2) | 4 = 12, the
// next eight fill those 12 exactly without growing, and the thirteenth gives 26 | 4 = 30.
TEST_F(EncoderTest, EncoderGrowsByDoubleTheNeededLengthWithBitTwoSet) {
  ByteArray target;
  Encoder encoder(target);
  Encode(encoder, 1u);
  EXPECT_EQ(target.GetCapacity(), (4u * 2u) | 4u);
  Encode(encoder, 2ull);
  EXPECT_EQ(target.GetCapacity(), 12u);
  Encode(encoder, static_cast<unsigned char>(3));
  EXPECT_EQ(target.GetCapacity(), (13u * 2u) | 4u);
  EXPECT_EQ(target.GetSize(), 13u);
}

// Writers used to store the low 16 bits of the length and then every byte,
// so the reader took the wrong number of bytes and lost the rest of the stream.
TEST_F(EncoderTest, StringTooLongForItsCountIsRefused) {
  const struct {
    const char* name;
    std::function<void(Encoder&)> write;
    bool refused;
    Bytes count;
    // Payload bytes expected after the count, including a terminator where the form has one.
    unsigned int size;
  } cases[] = {
      {"65535 bytes", [](Encoder& e) { Encode(e, CString(65535u)); }, false, {0xFF, 0xFF}, 65535},
      {"65536 bytes", [](Encoder& e) { Encode(e, CString(65536u)); }, true, {}, 0},
      {"65535 units, with pairs",
       [](Encoder& e) {
         // 32767 characters of two units each plus one single unit make 65535 units, the largest
         // number a 16-bit count can hold.
         WString text(32767u);
         text.Fill(static_cast<wchar_t>(0x1F600));
         text.Append(L'a');
         Encode(e, text);
       },
       false,
       {0xFF, 0xFF},
       2 * 65535},
      {"32768 characters needing 65536 units",
       [](Encoder& e) {
         // The limit applies to units, not characters: 32768 characters would pass as a character
         // count but need 65536 units, one too many.
         WString text(32768u);
         text.Fill(static_cast<wchar_t>(0x1F600));
         Encode(e, text);
       },
       true,
       {},
       0},
      {"65536 wide characters", [](Encoder& e) { Encode(e, WString(65536u)); }, true, {}, 0},
      {"legacy form has a 32-bit count",
       [](Encoder& e) { Encode(e, Legacy<CString>(CString(70000u))); },
       false,
       {0x70, 0x11, 0x01, 0x00},
       70000 + 1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ByteArray target;
    Encoder encoder(target);
    // Written ahead of the value under test, so the two leading bytes show that a refusal leaves
    // earlier output in place.
    Encode(encoder, static_cast<unsigned short>(0xABCD));
    test.write(encoder);
    Encode(encoder, 0x11111111u);
    EXPECT_EQ(encoder.IsFailed(), test.refused);
    // A refused value writes nothing, and nothing after it is written either.
    const unsigned int written = test.refused ? 0 : static_cast<unsigned int>(test.count.size()) + test.size + 4;
    // For 65535 narrow bytes this is 2 + 2 + 65535 + 4 = 65543. After a refusal just the two
    // leading bytes remain, because the encoder stays failed and ignores the integer written last.
    ASSERT_EQ(target.GetSize(), 2u + written);
    EXPECT_EQ(Bytes(target.begin() + 2, target.begin() + 2 + test.count.size()), test.count);
  }
}

// A refused Pack returns false and also empties the output, so the caller's earlier bytes do not
// pass for a result.
TEST_F(EncoderTest, PackerRefusesWhatEncodeRefuses) {
  ByteArray bytes{1, 2};
  EXPECT_FALSE(Detail::Packer<CString>::Pack(CString(65536u), bytes));
  EXPECT_TRUE(bytes.Empty());
}

TEST_F(EncoderTest, CharactersAboveTheBasicPlaneSurviveWhole) {
  const struct {
    const char* name;
    WString text;
    std::vector<unsigned int> units;
    // What reading back yields. It differs from the text only where a value is beyond the last
    // code point and is replaced by 0xFFFD on writing.
    WString decoded;
  } cases[] = {
      {"lowest pair", WideOf({0x10000}), {0xD800, 0xDC00}, WideOf({0x10000})},
      {"highest code point", WideOf({0x10FFFF}), {0xDBFF, 0xDFFF}, WideOf({0x10FFFF})},
      {"mixed", WideOf({'a', 0x1F600, 'b'}), {'a', 0xD83D, 0xDE00, 'b'}, WideOf({'a', 0x1F600, 'b'})},
      {"basic plane only, one unit each",
       WideOf({0x41, 0xE9, 0xFFFF}),
       {0x41, 0xE9, 0xFFFF},
       WideOf({0x41, 0xE9, 0xFFFF})},
      {"lone surrogates kept", WideOf({0xD800, 'x', 0xDC00}), {0xD800, 'x', 0xDC00}, WideOf({0xD800, 'x', 0xDC00})},
      {"no code point", WideOf({0x110000}), {0xFFFD}, WideOf({0xFFFD})},
  };
  // A value above 0xFFFF has 0x10000 taken off, and the remaining 20 bits are split in two. For
  // 0x1F600 that leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200,
  // give 0xDE00.
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const Bytes bytes = EncodeAll(test.text);
    // The count is in units, not characters, and the cases here are short enough for it to fit the
    // low byte.
    Bytes expected{static_cast<unsigned char>(test.units.size()), 0};
    for (unsigned int unit : test.units) {
      expected.push_back(static_cast<unsigned char>(unit));
      expected.push_back(static_cast<unsigned char>(unit >> 8));
    }
    EXPECT_EQ(bytes, expected);

    WString decoded(L"junk");
    Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    Decode(decoder, decoded);
    EXPECT_EQ(decoded, test.decoded);
    EXPECT_TRUE(decoder.AtEnd());

    ByteArray packed;
    ASSERT_TRUE(Detail::Packer<WString>::Pack(test.text, packed));
    // Packing a lone wide string leaves out the two-byte count, so Unpack has to take the length
    // from the size of the view.
    EXPECT_EQ(BytesOf(packed), Bytes(expected.begin() + 2, expected.end()));
    WString unpacked;
    EXPECT_TRUE(Detail::Packer<WString>::Unpack(packed.GetView(), unpacked));
    EXPECT_EQ(unpacked, test.decoded);
  }
}

TEST_F(EncoderTest, PackerOfOtherTypesUsesTheEncodeForm) {
  const Array<WString> names{WString(L"ab"), WString(L"c")};
  // Starts with a stray byte, which must be gone afterwards: Pack replaces the output and does not
  // append to it.
  ByteArray packed{0xEE};
  ASSERT_TRUE(Detail::Packer<Array<WString>>::Pack(names, packed));
  // Unlike a lone wide string, an array keeps its counts, four bytes for the elements and two for
  // each string, since the string boundaries could not be found without them.
  EXPECT_EQ(BytesOf(packed), (Bytes{2, 0, 0, 0, 2, 0, 'a', 0, 'b', 0, 1, 0, 'c', 0}));
  Array<WString> unpacked;
  EXPECT_TRUE(Detail::Packer<Array<WString>>::Unpack(packed.GetView(), unpacked));
  EXPECT_EQ(unpacked, names);

  // Removes the high byte of the last unit, so the final string is announced with one unit but has
  // half of it left.
  packed.Pop();
  EXPECT_FALSE(Detail::Packer<Array<WString>>::Unpack(packed.GetView(), unpacked));
}

// Five bytes hold two whole units and one spare byte. Unpack returns false but keeps the two
// characters it could read, so callers must look at the result and not only at the text.
TEST_F(EncoderTest, WidePackerReportsAnOddByte) {
  const Bytes bytes{'h', 0, 'i', 0, 0x7F};
  WString text;
  EXPECT_FALSE(Detail::Packer<WString>::Unpack({bytes.data(), 5}, text));
  EXPECT_EQ(text, WString(L"hi"));
}

/// The fields of a record as they read back from a cut stream.
struct Record {
  unsigned int number = 0;
  CString name;
  WString title;
  Array<float> levels;
  bool enabled = false;
  Legacy<WString> path;
  Key64 id;
  unsigned short tail = 0;

  // Gives either the values to be encoded or different ones to be overwritten. The flag is true in
  // both sets because a failed read must yield false, which a flag already false could not show.
  void Fill(bool junk) {
    number = junk ? 99u : 0x11223344u;
    name = junk ? "junk" : "name";
    title = junk ? WString(L"junk") : WideOf({'t', 0x1F600});
    levels = junk ? Array<float>{9} : Array<float>{0.5f, 2.0f};
    enabled = true;
    path = junk ? WString(L"junk") : WString(L"ab");
    id = Key64(junk ? 99ull : 0x0102030405060708ull);
    tail = junk ? 99 : 0xBEEF;
  }
  // Visits the fields in stream order. Writing and reading both go through here, so a new field
  // takes the same place in each; it also needs its own check in the cut stream test.
  template <class Stream>
  void Each(Stream&& stream) {
    stream(number);
    stream(name);
    stream(title);
    stream(levels);
    stream(enabled);
    stream(path);
    stream(id);
    stream(tail);
  }
};

// Readers had no bounds: a cut or damaged stream made them read past the buffer.
TEST_F(EncoderTest, CutStreamFailsAndYieldsZerosWithoutReadingPastTheEnd) {
  Record record;
  record.Fill(false);
  ByteArray bytes;
  Encoder encoder(bytes);
  // Offset just behind each field: 4, 10, 18, 30, 31, 41, 49 and 51. A cut at 20 bytes therefore
  // leaves the first three fields whole and falls inside the count of the fourth.
  std::vector<unsigned int> ends;
  record.Each([&](const auto& field) {
    Encode(encoder, field);
    ends.push_back(bytes.GetSize());
  });

  // Stops one short of the full size, so at least the last field is cut in each round and a
  // failure is always due.
  for (unsigned int length = 0; length < bytes.GetSize(); ++length) {
    SCOPED_TRACE(length);
    // Exactly length bytes on the heap, so a read past them is caught.
    std::unique_ptr<unsigned char[]> cut(new unsigned char[length ? length : 1]);
    std::memcpy(cut.get(), bytes.GetData(), length);
    Record decoded;
    // Without junk in the target, a field the decoder never touched would look the same as one it
    // had set to zero.
    decoded.Fill(true);
    Decoder decoder(cut.get(), cut.get() + length);
    decoded.Each([&](auto& field) { Decode(decoder, field); });
    EXPECT_TRUE(decoder.IsFailed());
    // A failure moves the decoder to the end even when bytes were left, so later fields cannot be
    // read from the middle of a broken one.
    EXPECT_TRUE(decoder.AtEnd());

    // Fields wholly inside the cut read back; the rest, the one cut included, are zero or empty.
    const Record fresh;
    const Record& original = record;
    unsigned int field = 0;
    const std::function<bool()> same[] = {
        [&] { return decoded.number == (ends[0] <= length ? original.number : fresh.number); },
        [&] { return decoded.name == (ends[1] <= length ? original.name : fresh.name); },
        [&] { return decoded.title == (ends[2] <= length ? original.title : fresh.title); },
        [&] { return decoded.levels == (ends[3] <= length ? original.levels : fresh.levels); },
        [&] { return decoded.enabled == (ends[4] <= length ? original.enabled : fresh.enabled); },
        [&] { return decoded.path == (ends[5] <= length ? original.path : fresh.path); },
        [&] { return decoded.id == (ends[6] <= length ? original.id : fresh.id); },
        [&] { return decoded.tail == (ends[7] <= length ? original.tail : fresh.tail); },
    };
    for (const auto& check : same) EXPECT_TRUE(check()) << "field " << field++;
  }
}

TEST_F(EncoderTest, DamagedCountsFailBeforeAllocating) {
  const struct {
    const char* name;
    Bytes bytes;
    // Decodes into a target and tells whether it ended up empty. The owning targets start with
    // content, so the decoder has to clear them.
    std::function<bool(Decoder&)> decodeIsEmpty;
  } cases[] = {
      {"byte array",
       {0xFF, 0xFF, 0xFF, 0xFF, 1, 2},
       [](Decoder& d) {
         ByteArray value{5};
         Decode(d, value);
         return value.Empty();
       }},
      {"array of strings",
       {0xFF, 0xFF, 0xFF, 0x7F, 0, 0},
       [](Decoder& d) {
         Array<CString> value{CString("x")};
         Decode(d, value);
         return value.Empty();
       }},
      {"array of floats",
       {0x02, 0, 0, 0, 1, 2, 3, 4, 5},
       [](Decoder& d) {
         // Two floats need 8 bytes and 5 are left. The first float is complete, yet the array ends
         // up empty and does not keep it.
         Array<float> value{1};
         Decode(d, value);
         return value.Empty();
       }},
      {"narrow string",
       {0xFF, 0xFF, 'a', 'b', 'c'},
       [](Decoder& d) {
         CString value("x");
         Decode(d, value);
         return value.Empty() && value.GetData()[0] == '\0';
       }},
      {"wide string",
       {0x03, 0x00, 'a', 0, 'b', 0, 'c'},
       [](Decoder& d) {
         // Three units need 6 bytes and 5 are left, so the count has to be turned into bytes
         // before it is compared with what remains.
         WString value(L"x");
         Decode(d, value);
         return value.Empty();
       }},
      {"legacy narrow string without its terminator",
       {0x02, 0, 0, 0, 'a', 'b'},
       [](Decoder& d) {
         // Both characters are there and only the terminator is missing, which is enough to refuse
         // the whole string.
         Legacy<CString> value(CString("x"));
         Decode(d, value);
         return value.Empty();
       }},
      {"legacy wide string",
       {0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 0, 0},
       [](Decoder& d) {
         // In 32-bit arithmetic the byte length with terminator, (0xFFFFFFFF + 1) * 2, wraps to 0
         // and would seem to fit, so the check must not rely on that product.
         Legacy<WString> value(WString(L"x"));
         Decode(d, value);
         return value.Empty();
       }},
      {"sequence",
       {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0},
       [](Decoder& d) {
         Sequence<unsigned int, unsigned int> value = SequenceOf<unsigned int, unsigned int>({{1u, 1u}});
         Decode(d, value);
         return value.Empty();
       }},
      {"byte view",
       {0x09, 0, 0, 0, 1},
       [](Decoder& d) {
         ArrayViewOfType<const unsigned char> value;
         Decode(d, value);
         return value.Empty();
       }},
      {"count field itself cut",
       {0x01, 0x00},
       [](Decoder& d) {
         ByteArray value{5};
         Decode(d, value);
         return value.Empty();
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    // Allocated at the exact size, so that a memory checker can notice a read past the last byte.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[test.bytes.size()]);
    std::memcpy(bytes.get(), test.bytes.data(), test.bytes.size());
    Decoder decoder(bytes.get(), bytes.get() + test.bytes.size());
    EXPECT_TRUE(test.decodeIsEmpty(decoder));
    EXPECT_TRUE(decoder.IsFailed());
    EXPECT_TRUE(decoder.AtEnd());
    // Starts nonzero to show that a read after the failure sets its target to zero and does not
    // skip it.
    unsigned int after = 7;
    Decode(decoder, after);
    EXPECT_EQ(after, 0u);
  }
}

// A sequence holds at most 2^24 elements and adding one more ends the
// program, so a stream claiming more must fail instead of reaching that.
TEST_F(EncoderTest, SequenceCountBeyondItsLimitFails) {
  const unsigned int count = Vantor::Detail::SequenceCore::kMaxSize + 1;
  // One-byte keys without values need one byte per element, so the buffer really holds as many as
  // it claims. The failure must then come from the limit and not from running out of data.
  Bytes bytes(4 + count, 0);
  // Copies the count in the byte order of the machine, which matches the stream on a little-endian
  // one.
  std::memcpy(bytes.data(), &count, 4);
  Sequence<unsigned char, Vantor::Detail::Null> set;
  Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  Decode(decoder, set);
  EXPECT_TRUE(decoder.IsFailed());
  EXPECT_TRUE(set.Empty());
}

TEST_F(EncoderTest, SequenceCutInAPairKeepsTheWholePairsBeforeIt) {
  const Bytes whole = EncodeAll(SequenceOf<unsigned int, unsigned int>({{1u, 10u}, {2u, 20u}}));
  // The full stream is 4 + 2 * 8 = 20 bytes. Without the last one, the second value has three of
  // its four bytes, so the second pair is dropped while the first stays. Arrays and strings end up
  // empty in such a case.
  const Bytes bytes(whole.begin(), whole.end() - 1);
  Sequence<unsigned int, unsigned int> decoded;
  Decoder decoder(bytes.data(), bytes.data() + bytes.size());
  Decode(decoder, decoded);
  EXPECT_TRUE(decoder.IsFailed());
  ASSERT_EQ(decoded.GetSize(), 1u);
  EXPECT_EQ(decoded[0].key, 1u);
  EXPECT_EQ(decoded[0].value, 10u);
}

// Found by fuzzing: every decoded pair went in before the equal keys already
// there, so equal keys came back in reverse and every save reordered them.
TEST_F(EncoderTest, EqualKeysKeepTheirStreamOrderSoADecodedSequenceEncodesAlike) {
  Sequence<unsigned int, unsigned int> sequence;
  sequence.Insert(1u, 10u);
  sequence.Insert(1u, 11u);
  sequence.Insert(0u, 5u);
  const Bytes first = EncodeAll(sequence);
  Sequence<unsigned int, unsigned int> decoded;
  Decoder decoder(first.data(), first.data() + first.size());
  Decode(decoder, decoded);
  ASSERT_FALSE(decoder.IsFailed());
  ASSERT_EQ(decoded.GetSize(), 3u);
  // Compared with the source sequence and not with literals, so the test holds whichever order
  // Insert gives to equal keys, as long as decoding keeps it.
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(decoded[i].value, sequence[i].value) << i;
  EXPECT_EQ(EncodeAll(decoded), first);
  // A stream out of order is still sorted on the way in.
  const Bytes unsorted = EncodeAll(2u, 2u, 20u, 1u, 10u);
  Decoder other(unsorted.data(), unsorted.data() + unsorted.size());
  // The stream was put together by hand: count 2, then the pairs 2 to 20 and 1 to 10. The target
  // still holds three pairs from before, so a size of 2 also shows that they were replaced.
  Decode(other, decoded);
  ASSERT_EQ(decoded.GetSize(), 2u);
  EXPECT_EQ(decoded[0].key, 1u);
}

// Having no data is not a failure in itself, and skipping zero bytes succeeds. The state changes
// when the string asks for its two-byte count.
TEST_F(EncoderTest, EmptyDecoderFailsOnFirstRead) {
  Decoder decoder;
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_FALSE(decoder.IsFailed());
  EXPECT_TRUE(decoder.Skip(0));
  CString text("x");
  Decode(decoder, text);
  EXPECT_TRUE(text.Empty());
  EXPECT_TRUE(decoder.IsFailed());
}

}  // namespace
}  // namespace Vantor::Data
