/*
 * Exercises PropertySet as a keyed store that signals its listeners. Values of types its format
 * supports are persistent: they are encoded, and storing or removing one sends kChanged, while
 * other values stay silent. Reset, Decode and assignment replace many values but send a single
 * summary code. Encoding announces itself before writing, and copying or assigning from a set
 * makes that source announce an encoding too. The tests store values through the Setter aliases,
 * log codes with Recorder and compare object addresses to tell a kept or shared value from a copy.
 */
#include "framework/core/file/PropertySet.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace Vantor::File {
namespace {

using Blob = BinaryPropertySetFormat::Blob;
using Bytes = std::vector<unsigned char>;
using BlobSetter = Data::Detail::Setter<Blob>;
using ChildSetter = Data::Detail::Setter<Data::Dynamic>;
using Count = Data::Detail::Setter<unsigned int>;
using Codes = std::vector<unsigned int>;

constexpr unsigned int kChanged = PropertySet::kPropertiesChanged;
constexpr unsigned int kReset = PropertySet::kPropertiesReset;
constexpr unsigned int kDecoded = PropertySet::kPropertiesDecoded;
constexpr unsigned int kEncoding = PropertySet::kPropertiesEncoding;

// Each call creates a new Blob, so an unchanged address later proves that the stored value was not
// replaced.
void PutBlob(Data::Dynamic& node, Key32 key, const Bytes& bytes) {
  BlobSetter::Set(node, key,
                  *new (Vantor::Heap{}) Blob(
                      ArrayViewOfType<const unsigned char>(bytes.data(), static_cast<unsigned int>(bytes.size()))));
}

// A missing key and an empty blob both give empty Bytes. Tests that need to prove absence compare
// BlobSetter::Get with nullptr instead.
Bytes BlobOf(Data::Dynamic& node, Key32 key) {
  const Blob* blob = BlobSetter::Get(node, key);
  return blob ? Bytes(blob->GetValue().begin(), blob->GetValue().end()) : Bytes{};
}

// The set is const here, yet Encode still signals kEncoding, and a listener may store further
// values during the call.
Array<unsigned char> EncodingOf(const PropertySet& set) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  set.Encode(encoder);
  EXPECT_FALSE(encoder.IsFailed());
  return bytes;
}

/// Records every code a set sends.
struct Recorder {
  // The callback captures this, so a Recorder has to stay at the address where it was built.
  explicit Recorder(PropertySet& set) : listener(set, [this](unsigned int code) { codes.push_back(code); }) {}
  // Declared before the listener, so it exists before the first code can arrive and is destroyed
  // after the listener.
  Codes codes;
  SignalListener<unsigned int> listener;
};

TEST(PropertySet, ClassRecordAndNullInstance) {
  EXPECT_STREQ(PropertySet::kObjectType.GetName(), "File::PropertySet");
  EXPECT_EQ(PropertySet::kObjectType.GetParent(), &Data::Dynamic::kObjectType);
  PropertySet* null = Vantor::Detail::NullInstance<PropertySet>::instance;
  ASSERT_NE(null, nullptr);
  EXPECT_EQ(null->GetSize(), 0u);
  // Compared by address: a default-built set refers to the shared ibinary object.
  EXPECT_EQ(&null->GetFormat(), &ibinary);
}

TEST(PropertySet, StoresAndRemovalsOfPersistentValuesNotifyChanged) {
  PropertySet set;
  Recorder recorder(set);
  PutBlob(set, Key32("gain"), {1});
  Count::Set(set, Key32("count"), 4);  // not the format's: silent
  ChildSetter::Set(set, Key32("zone"), *new (Vantor::Heap{}) Data::Dynamic());
  set.OnRemoveObject(BlobSetter::AddressOf(Key32("gain")));
  set.OnRemoveObject(BlobSetter::AddressOf(Key32("absent")));
  set.OnRemoveObject(Count::AddressOf(Key32("count")));
  // The three codes come from storing gain, storing zone and removing gain. Removing a key that is
  // not there sends nothing, nor does removing count, whose type the format does not support.
  EXPECT_EQ(recorder.codes, (Codes{kChanged, kChanged, kChanged}));
}

TEST(PropertySet, RebuildsSendOneSummaryInsteadOfPerValueChanges) {
  PropertySet source;
  PutBlob(source, Key32("a"), {1});
  PutBlob(source, Key32("b"), {2});
  const Array<unsigned char> bytes = EncodingOf(source);

  PropertySet set;
  PutBlob(set, Key32("old"), {9});
  Recorder recorder(set);
  set.Reset();
  EXPECT_EQ(recorder.codes, Codes{kReset});
  EXPECT_EQ(set.GetSize(), 0u);

  recorder.codes.clear();
  Data::Decoder decoder(bytes.GetView());
  EXPECT_TRUE(set.Decode(decoder));
  // Two blobs were stored by this decode, yet no kChanged arrives for either of them.
  EXPECT_EQ(recorder.codes, Codes{kDecoded});
  EXPECT_EQ(BlobOf(set, Key32("b")), Bytes{2});

  // Muting ends with the rebuild: single stores notify again.
  recorder.codes.clear();
  PutBlob(set, Key32("c"), {3});
  EXPECT_EQ(recorder.codes, Codes{kChanged});
}

TEST(PropertySet, EncodeNotifiesFirstSoListenersCanStoreTheirState) {
  PropertySet set;
  Codes codes;
  SignalListener<unsigned int> listener(set, [&](unsigned int code) {
    codes.push_back(code);
    // This store sends kChanged, which enters the same listener again; the check for kEncoding
    // keeps it from storing a second time.
    if (code == kEncoding) PutBlob(set, Key32("late"), {0x33});
  });
  const Array<unsigned char> bytes = EncodingOf(set);
  EXPECT_EQ(codes, (Codes{kEncoding, kChanged}));

  PropertySet decoded;
  Data::Decoder decoder(bytes.GetView());
  ASSERT_TRUE(decoded.Decode(decoder));
  // Finding the late blob in the bytes proves that the signal came before the values were written.
  EXPECT_EQ(BlobOf(decoded, Key32("late")), Bytes{0x33});
}

TEST(PropertySet, CopyOwnsItsPersistentValuesAndSharesTheRest) {
  PropertySet source;
  PutBlob(source, Key32("gain"), {1, 2});
  Count::Set(source, Key32("count"), 7);
  Recorder sourceRecorder(source);

  PropertySet copy(source);
  EXPECT_EQ(sourceRecorder.codes, Codes{kEncoding});
  EXPECT_TRUE(copy.IsEmpty());  // no listeners of its own
  EXPECT_EQ(&copy.GetFormat(), &source.GetFormat());
  EXPECT_EQ(BlobOf(copy, Key32("gain")), (Bytes{1, 2}));
  // Different objects with equal bytes: changing the blob in one set cannot reach the other. The
  // count below is one object held by both sets.
  EXPECT_NE(BlobSetter::Get(copy, Key32("gain")), BlobSetter::Get(source, Key32("gain")));
  EXPECT_EQ(Count::Find(copy, Count::AddressOf(Key32("count"))), Count::Find(source, Count::AddressOf(Key32("count"))));
}

TEST(PropertySet, AssignmentReplacesPersistentValuesAndKeepsTheRest) {
  PropertySet source;
  PutBlob(source, Key32("gain"), {5});
  Count::Set(source, Key32("count"), 1);

  PropertySet target;
  PutBlob(target, Key32("old"), {6});
  Count::Set(target, Key32("count"), 2);
  Recorder sourceRecorder(source);
  Recorder targetRecorder(target);

  target = source;
  EXPECT_EQ(sourceRecorder.codes, Codes{kEncoding});
  EXPECT_EQ(targetRecorder.codes, Codes{kDecoded});
  EXPECT_EQ(BlobOf(target, Key32("gain")), Bytes{5});
  EXPECT_EQ(BlobSetter::Get(target, Key32("old")), nullptr);
  // The source holds 1 here. Assignment carries over persistent values only, so the target keeps
  // its own 2.
  EXPECT_EQ(Count::Get(target, Key32("count"), 0), 2u);
  // IsEmpty speaks of listeners, not entries: the target's recorder is still connected after the
  // assignment.
  EXPECT_FALSE(target.IsEmpty());
}

TEST(PropertySet, MoveTakesTheEntriesWithoutNotifying) {
  PropertySet source;
  PutBlob(source, Key32("gain"), {5});
  Recorder recorder(source);
  PropertySet moved(std::move(source));
  // A move hands the entries over without encoding them, so not even kEncoding is sent, and the
  // source's listeners do not follow.
  EXPECT_TRUE(recorder.codes.empty());
  EXPECT_TRUE(moved.IsEmpty());
  EXPECT_EQ(BlobOf(moved, Key32("gain")), Bytes{5});
  EXPECT_EQ(source.GetSize(), 0u);
}

// Decode used to reset the set before reading, so a damaged state chunk left
// it empty and still announced the result as decoded.
TEST(PropertySet, DamagedInputLeavesTheSetUntouched) {
  PropertySet source;
  PutBlob(source, Key32("gain"), {1, 2, 3});
  Data::Dynamic& zone = *new (Vantor::Heap{}) Data::Dynamic();
  ChildSetter::Set(source, Key32("zone"), zone);
  PutBlob(zone, Key32("root"), {60});
  const Array<unsigned char> bytes = EncodingOf(source);

  PropertySet set;
  PutBlob(set, Key32("kept"), {7});
  const Blob* kept = BlobSetter::Get(set, Key32("kept"));
  Recorder recorder(set);
  // Tries every proper prefix, from no bytes to one byte short. A cut can fall inside the nested
  // zone, after gain was already read, so nothing may reach the set until the whole input has
  // proved good.
  for (unsigned int size = 0; size < bytes.GetSize(); ++size) {
    Data::Decoder decoder(ArrayViewOfType<const unsigned char>(bytes.GetData(), size));
    EXPECT_FALSE(set.Decode(decoder)) << size;
    EXPECT_TRUE(decoder.IsFailed());
  }
  EXPECT_TRUE(recorder.codes.empty());
  EXPECT_EQ(set.GetSize(), 1u);
  // The same address, not just equal bytes: the blob was never removed and put back.
  EXPECT_EQ(BlobSetter::Get(set, Key32("kept")), kept);
}

/// Supports blobs and throws while resetting.
class ThrowingFormat final : public StreamableFormat {
 public:
  // Blobs must count as persistent here, or the store after the exception would have no kChanged
  // to send.
  bool SupportsType(unsigned int typeIndex) const override { return typeIndex == RunTimeTypeIndex<Blob>::value; }
  void OnReset(Data::Dynamic&) const override { throw std::runtime_error("reset"); }
  bool OnUnpack(ArrayViewOfType<const unsigned char>, Data::Dynamic&, const ErrorHandler&) const override {
    return false;
  }
  bool OnPack(Data::Dynamic&, Array<unsigned char>&) const override { return false; }
  void OnStream(Data::Encoder&, Data::Dynamic&) const override {}
  bool OnStream(Data::Decoder&, Data::Dynamic&) const override { return false; }
};

TEST(PropertySet, NotificationsComeBackAfterAFormatThrows) {
  // Declared before the set, so it is destroyed after the set that was built with it.
  const ThrowingFormat format;
  PropertySet set(format);
  Recorder recorder(set);
  EXPECT_THROW(set.Reset(), std::runtime_error);
  PutBlob(set, Key32("gain"), {1});
  // Reset mutes single changes while it runs, and the mute has to end when the exception leaves
  // it. The failed reset sends no kReset, so the later store accounts for the only code.
  EXPECT_EQ(recorder.codes, Codes{kChanged});
}

TEST(PropertySet, DestroyingTheSetDisconnectsItsListeners) {
  Codes codes;
  // The optional lets the set be destroyed while the listener is still alive.
  std::optional<PropertySet> set(std::in_place);
  SignalListener<unsigned int> listener(*set, [&](unsigned int code) { codes.push_back(code); });
  PutBlob(*set, Key32("gain"), {1});
  set.reset();
  // The set's destruction clears the listener's link, so the listener, destroyed later, does not
  // refer to a dead set. It sends no code of its own.
  EXPECT_EQ(listener.GetList(), nullptr);
  EXPECT_EQ(codes, Codes{kChanged});
}

}  // namespace
}  // namespace Vantor::File
