/*
 * Defines a small streamable format over the unsigned ints of a dynamic object and drives it
 * through the base interfaces. Packing and unpacking wrap the two OnStream overloads, which write
 * and read a count followed by that many key and value pairs. The tests cover the class records, a
 * round trip, nesting inside a longer stream, truncated input, and Copy, which relies on the
 * format to reset and refill only its own type.
 */
#include "framework/core/file/StreamableFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::File {
namespace {

using Count = Data::Detail::Setter<unsigned int>;

/// A minimal streamable format: the unsigned ints of a dynamic object as a
/// count and (key, value) pairs.
class CountsFormat final : public StreamableFormat {
 public:
  // This filter decides what gets packed; together with OnReset naming the same type, it lets
  // values of other types in the same dynamic object survive a Copy.
  bool SupportsType(unsigned int typeIndex) const override {
    return typeIndex == RunTimeTypeIndex<ObjectOf<unsigned int>>::value;
  }
  void OnReset(Data::Dynamic& target) const override {
    target.RemoveAll(RunTimeTypeIndex<ObjectOf<unsigned int>>::value);
  }
  // Adds to the target without clearing it, so a caller who wants replacement calls OnReset first.
  // After a failure the pairs decoded before the cut remain in the target.
  bool OnUnpack(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& target,
                const ErrorHandler& errors) const override {
    Data::Decoder decoder(bytes);
    if (OnStream(decoder, target)) return true;
    const char message[] = "truncated";
    // The size less one leaves out the terminating zero, so the handler receives nine characters.
    errors.OnError({reinterpret_cast<const unsigned char*>(message), sizeof message - 1});
    return false;
  }
  bool OnPack(Data::Dynamic& source, Array<unsigned char>& bytes) const override {
    // Packing starts afresh, while OnStream appends to whatever the encoder already holds.
    bytes.Clear();
    Data::Encoder encoder(bytes);
    OnStream(encoder, source);
    return !encoder.IsFailed();
  }
  // The addresses are gathered first because the count has to precede the pairs, and the size of
  // the source would also count entries of other types. With a = 1 and b = 2 the stream holds 2,
  // then each key followed by its value.
  void OnStream(Data::Encoder& encoder, Data::Dynamic& source) const override {
    Array<Address> addresses;
    for (const auto& entry : source.GetEntries())
      if (SupportsType(entry.key.GetTypeIndex())) addresses.Append(entry.key);
    Data::Encode(encoder, static_cast<unsigned int>(addresses.GetSize()));
    for (Address address : addresses) {
      Data::Encode(encoder, address.GetKey());
      Data::Encode(encoder, Count::Get(source, address.GetKey(), 0));
    }
  }
  bool OnStream(Data::Decoder& decoder, Data::Dynamic& target) const override {
    unsigned int count = 0;
    Data::Decode(decoder, count);
    // The failure check keeps a count larger than the data from running on: if 5 pairs are
    // promised and the first is cut, the loop ends after one pass.
    for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
      Key32 key;
      unsigned int value = 0;
      Data::Decode(decoder, key);
      Data::Decode(decoder, value);
      // A pair is stored only once both halves were read, so a cut value never appears as 0 under
      // a real key.
      if (!decoder.IsFailed()) Count::Set(target, key, value);
    }
    return !decoder.IsFailed();
  }
};

class Collector final : public ErrorHandler {
 public:
  void OnError(ArrayViewOfType<const unsigned char> message) const override {
    messages.emplace_back(message.begin(), message.end());
  }
  // Mutable because OnError is const in the interface. The text is copied, since the view may
  // point at a local array of the reporting function.
  mutable std::vector<std::string> messages;
};

TEST(Format, ClassRecordsNameTheInterfacesAndTheirParents) {
  EXPECT_STREQ(Format::kObjectType.GetName(), "Format");
  EXPECT_EQ(Format::kObjectType.GetKey(), Key32("Format"));
  EXPECT_EQ(Format::kObjectType.GetParent(), &Object::kObjectType);
  EXPECT_STREQ(StreamableFormat::kObjectType.GetName(), "StreamableFormat");
  EXPECT_EQ(StreamableFormat::kObjectType.GetKey(), Key32("StreamableFormat"));
  EXPECT_EQ(StreamableFormat::kObjectType.GetParent(), &Format::kObjectType);

  CountsFormat format;
  Object& object = format;
  // CountsFormat declares no class record of its own, yet it must still be recognised through a
  // plain Object reference.
  EXPECT_EQ(&Cast<StreamableFormat>(object), &format);
  EXPECT_TRUE(object.IsA<Format>());
}

TEST(Format, PacksUnpacksAndNestsThroughTheBaseInterfaces) {
  const CountsFormat counts;
  const StreamableFormat& format = counts;
  Data::Dynamic source;
  Count::Set(source, Key32("a"), 1);
  Count::Set(source, Key32("b"), 2);

  Array<unsigned char> bytes;
  ASSERT_TRUE(format.OnPack(source, bytes));
  Data::Dynamic target;
  Count::Set(target, Key32("stale"), 9);
  format.OnReset(target);
  ASSERT_TRUE(format.OnUnpack(bytes.GetView(), target, ErrorHandler()));
  // Two, not three: the stale entry went in OnReset, as OnUnpack alone would have kept it.
  EXPECT_EQ(target.GetSize(), 2u);
  EXPECT_EQ(Count::Get(target, Key32("b"), 0), 2u);

  // Nested between other values of a running encoder.
  Array<unsigned char> outer;
  Data::Encoder encoder(outer);
  // The values on either side act as markers. If OnStream cleared the bytes, or read one more or
  // fewer than it wrote, before or after would come out wrong.
  Data::Encode(encoder, 0xABCDu);
  format.OnStream(encoder, source);
  Data::Encode(encoder, 0x1234u);
  Data::Decoder decoder(outer.GetView());
  unsigned int before = 0, after = 0;
  Data::Dynamic nested;
  Data::Decode(decoder, before);
  EXPECT_TRUE(format.OnStream(decoder, nested));
  Data::Decode(decoder, after);
  EXPECT_EQ(before, 0xABCDu);
  EXPECT_EQ(after, 0x1234u);
  EXPECT_EQ(Count::Get(nested, Key32("a"), 0), 1u);
}

TEST(Format, ReportsMalformedInputToTheErrorHandler) {
  const CountsFormat format;
  // Promises five pairs but carries a single byte after the count.
  const unsigned char cut[] = {5, 0, 0, 0, 1};
  Data::Dynamic target;
  Collector errors;
  EXPECT_FALSE(format.OnUnpack({cut, sizeof cut}, target, errors));
  EXPECT_EQ(errors.messages, std::vector<std::string>{"truncated"});
  // The default handler swallows errors.
  EXPECT_FALSE(format.OnUnpack({cut, sizeof cut}, target, ErrorHandler()));
}

TEST(Format, CopyReplacesTheFormatsValuesAndKeepsTheOthers) {
  const CountsFormat format;
  Data::Dynamic source;
  Count::Set(source, Key32("a"), 1);
  Count::Set(source, Key32("b"), 2);
  Data::Dynamic destination;
  Count::Set(destination, Key32("stale"), 9);
  // An int is a type the format does not support, so neither the reset nor the packing may touch
  // it.
  Data::Detail::Setter<int>::Set(destination, Key32("other"), -4);
  ASSERT_TRUE(Copy(format, source, destination));
  EXPECT_EQ(Count::Get(destination, Key32("a"), 0), 1u);
  EXPECT_EQ(Count::Get(destination, Key32("b"), 0), 2u);
  EXPECT_EQ(Count::Get(destination, Key32("stale"), 0), 0u) << "reset before the copy";
  EXPECT_EQ(Data::Detail::Setter<int>::Get(destination, Key32("other"), 0), -4) << "not the format's type";
  Count::Set(source, Key32("a"), 7);
  EXPECT_EQ(Count::Get(destination, Key32("a"), 0), 1u) << "a copy, not a share";
  // A copy onto itself packs before it resets.
  ASSERT_TRUE(Copy(format, source, source));
  EXPECT_EQ(Count::Get(source, Key32("a"), 0), 7u);
  EXPECT_EQ(Count::Get(source, Key32("b"), 0), 2u);
}

}  // namespace
}  // namespace Vantor::File
