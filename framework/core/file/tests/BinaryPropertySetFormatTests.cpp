/*
 * Checks the binary encoding of trees whose nodes hold blobs and child nodes, in both directions.
 * Valid input comes from packing a tree or is put together field by field with Put16 and Put32,
 * which pins the layout independently of the writer. Refusals of bad input go through
 * ExpectRefused or the random damage test, which compare the target before and after the read.
 * Further tests cover the legacy layout, which merges into its target instead of replacing it, and
 * the limits on depth and counts that hold for writing too.
 */
#include "framework/core/file/BinaryPropertySetFormat.h"

#include "framework/core/file/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::File {
namespace {

using Blob = BinaryPropertySetFormat::Blob;
using Bytes = std::vector<unsigned char>;
using BlobSetter = Data::Detail::Setter<Blob>;
using ChildSetter = Data::Detail::Setter<Data::Dynamic>;
using Count = Data::Detail::Setter<unsigned int>;

constexpr unsigned int kDepth = BinaryPropertySetFormat::kMaxDepth;

// The new blob has no owner yet; callers hand it to a setter at once, which files it in a node.
Blob& NewBlob(const Bytes& bytes) {
  return *new (Vantor::Heap{})
      Blob(ArrayViewOfType<const unsigned char>(bytes.data(), static_cast<unsigned int>(bytes.size())));
}

Data::Dynamic& NewNode() { return *new (Vantor::Heap{}) Data::Dynamic(); }

void PutBlob(Data::Dynamic& node, Key32 key, const Bytes& bytes) { BlobSetter::Set(node, key, NewBlob(bytes)); }

// A missing blob and an empty one both give empty Bytes. Tests that need to tell them apart
// compare BlobSetter::Get with nullptr.
Bytes BlobOf(Data::Dynamic& node, Key32 key) {
  const Blob* blob = BlobSetter::Get(node, key);
  return blob ? Bytes(blob->GetValue().begin(), blob->GetValue().end()) : Bytes{};
}

// For trees that are expected to be writable: a refused write fails the calling test. Refusals are
// tested by calling OnPack directly.
Bytes Pack(Data::Dynamic& source) {
  Array<unsigned char> bytes;
  EXPECT_TRUE(ibinary.OnPack(source, bytes));
  return Bytes(bytes.begin(), bytes.end());
}

// Borrows bytes, which must outlive the view. size may be smaller than the vector, which is how
// truncated input is made, but never larger.
ArrayViewOfType<const unsigned char> ViewOf(const Bytes& bytes, std::size_t size) {
  return {bytes.data(), static_cast<unsigned int>(size)};
}

/// Little-endian fields, for encodings written by hand from the layout.
void Put16(Bytes& bytes, unsigned int value) {
  bytes.push_back(static_cast<unsigned char>(value));
  bytes.push_back(static_cast<unsigned char>(value >> 8));
}
void Put32(Bytes& bytes, unsigned int value) {
  // Low half first: 0x11223344 gives 0x3344 and then 0x1122, so the bytes are 44 33 22 11.
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

/// Which objects sit at which addresses: equal snapshots mean the node was not touched.
using Snapshot = std::vector<std::pair<std::uint64_t, const Object*>>;
// Covers the node's direct entries only, by address: an equal copy in place of an object shows up,
// a change inside a child does not. ExpectRefused therefore compares the packed bytes as well.
Snapshot Take(const Data::Dynamic& node) {
  Snapshot snapshot;
  for (const auto& entry : node.GetEntries()) snapshot.emplace_back(entry.key.GetValue(), entry.value.Get());
  return snapshot;
}

/// Three levels of children with blobs of several sizes (one empty, one large).
void FillTree(Data::Dynamic& root) {
  PutBlob(root, Key32("volume"), {0x00, 0x00, 0x80, 0x3F});
  PutBlob(root, Key32("empty"), {});
  Data::Dynamic& zones = NewNode();
  // The setter files the node itself, not a copy, so what is put into zones afterwards is part of
  // the tree.
  ChildSetter::Set(root, Key32("zones"), zones);
  // 70000 does not fit in 16 bits, so this blob needs the full width of the length field. The
  // pattern repeats only every 256 bytes, which makes shifted data differ.
  Bytes large(70000);
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<unsigned char>(i * 7);
  PutBlob(zones, Key32("samples"), large);
  Data::Dynamic& zone = NewNode();
  ChildSetter::Set(zones, Key32("zone 1"), zone);
  PutBlob(zone, Key32("root"), {60});
  ChildSetter::Set(zones, Key32("zone 2"), NewNode());
}

TEST(BinaryPropertySetFormat, EmptySetEncodesAsMagicAndTwoZeroCounts) {
  Data::Dynamic empty;
  // Eight bytes: four of magic, two for the child count and two for the blob count.
  EXPECT_EQ(Pack(empty), (Bytes{0xEC, 0x08, 0x90, 0x2B, 0x00, 0x00, 0x00, 0x00}));

  // Values of other types are not the format's: not written, not read, not reset.
  Data::Dynamic numbers;
  Count::Set(numbers, Key32("count"), 5);
  Data::Detail::Setter<WString>::Set(numbers, Key32("name"), WString(L"kick"));
  EXPECT_EQ(Pack(numbers), Pack(empty));
  PutBlob(numbers, Key32("stale"), {1, 2});
  const Bytes encoded = Pack(empty);
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(encoded, encoded.size()), numbers, ErrorHandler()));
  // The two left are count and name; stale is a blob, so the read removed it although the encoding
  // holds no blobs.
  EXPECT_EQ(numbers.GetSize(), 2u);
  EXPECT_EQ(Count::Get(numbers, Key32("count"), 0), 5u);
  EXPECT_EQ(BlobSetter::Get(numbers, Key32("stale")), nullptr);
}

TEST(BinaryPropertySetFormat, SmallSetMatchesTheLayoutByteForByte) {
  Data::Dynamic root;
  // Filed with the higher key first, so the order expected below cannot come from the order of
  // insertion.
  PutBlob(root, Key32{0x20u}, {0xAA});
  PutBlob(root, Key32{0x10u}, {0x01, 0x02, 0x03});
  Data::Dynamic& child = NewNode();
  // Four different key bytes make the byte order visible in the encoding.
  ChildSetter::Set(root, Key32{0x11223344u}, child);
  PutBlob(child, Key32{0x05u}, {});

  // clang-format off
  const Bytes expected = {
      0xEC, 0x08, 0x90, 0x2B,                          // magic
      0x01, 0x00,                                      // one child
      0x44, 0x33, 0x22, 0x11,                          //   its key
      0xEC, 0x08, 0x90, 0x2B,                          //   its magic
      0x00, 0x00,                                      //   no children
      0x01, 0x00,                                      //   one blob
      0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //     key 5, length 0
      0x02, 0x00,                                      // two blobs, in key order
      0x10, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03,
      0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xAA,
  };
  // clang-format on
  EXPECT_EQ(Pack(root), expected);
}

TEST(BinaryPropertySetFormat, NestedSetsAndBlobsSurviveARoundTrip) {
  Data::Dynamic source;
  FillTree(source);
  const Bytes encoded = Pack(source);

  Data::Dynamic target;
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(encoded, encoded.size()), target, ErrorHandler()));
  EXPECT_EQ(Pack(target), encoded);
  EXPECT_EQ(BlobOf(target, Key32("volume")), (Bytes{0x00, 0x00, 0x80, 0x3F}));
  // Checked by pointer, since BlobOf would give the same result for a lost blob.
  ASSERT_NE(BlobSetter::Get(target, Key32("empty")), nullptr);
  Data::Dynamic* zones = ChildSetter::Get(target, Key32("zones"));
  ASSERT_NE(zones, nullptr);
  // The read has to build nodes of its own, not share those of the source.
  EXPECT_NE(zones, ChildSetter::Get(source, Key32("zones")));
  EXPECT_EQ(BlobOf(*zones, Key32("samples")), BlobOf(*ChildSetter::Get(source, Key32("zones")), Key32("samples")));
  Data::Dynamic* zone = ChildSetter::Get(*zones, Key32("zone 1"));
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(BlobOf(*zone, Key32("root")), Bytes{60});
  EXPECT_NE(ChildSetter::Get(*zones, Key32("zone 2")), nullptr);

  // Nested in a running stream between other values.
  Array<unsigned char> outer;
  // The values around the set act as markers: if reading the set took one byte too many or too
  // few, the value after it would decode wrongly.
  Data::Encoder encoder(outer);
  Data::Encode(encoder, 0x12345678u);
  ibinary.OnStream(encoder, source);
  Data::Encode(encoder, 0x9ABCu);
  // Made after the last Encode, because the view covers outer as it is at this point.
  Data::Decoder decoder(outer.GetView());
  unsigned int before = 0;
  unsigned short after = 0;
  Data::Dynamic nested;
  Data::Decode(decoder, before);
  EXPECT_TRUE(ibinary.OnStream(decoder, nested));
  Data::Decode(decoder, after);
  EXPECT_EQ(before, 0x12345678u);
  EXPECT_EQ(after, 0x9ABCu);
  EXPECT_EQ(Pack(nested), encoded);
}

TEST(BinaryPropertySetFormat, ResetRemovesChildrenAndBlobsOnly) {
  Data::Dynamic node;
  FillTree(node);
  Count::Set(node, Key32("kept"), 3);
  ibinary.OnReset(node);
  EXPECT_EQ(node.GetSize(), 1u);
  EXPECT_EQ(Count::Get(node, Key32("kept"), 0), 3u);
}

TEST(BinaryPropertySetFormat, AChildsMagicIsNotChecked) {
  Bytes bytes;
  Put32(bytes, BinaryPropertySetFormat::kMagic);
  Put16(bytes, 1);
  Put32(bytes, 7);           // child key
  Put32(bytes, 0xDEADBEEF);  // not a magic
  // From here to the 0x42 the fields belong to the child: no children, then one blob with key 8
  // and length 1.
  Put16(bytes, 0);
  Put16(bytes, 1);
  Put32(bytes, 8);
  Put32(bytes, 1);
  bytes.push_back(0x42);
  // The root's own blob count follows the whole of its children.
  Put16(bytes, 0);

  Data::Dynamic target;
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(bytes, bytes.size()), target, ErrorHandler()));
  Data::Dynamic* child = ChildSetter::Get(target, Key32{7u});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(BlobOf(*child, Key32{8u}), Bytes{0x42});
}

struct Captured {
  Debug::LogType type = 0;
  std::string text;
};
// Global because SetOutput is given a plain function, which has no other place to leave its
// result. It holds the last message only.
Captured gCaptured;

void Capture(Key32, Debug::LogType type, CStringView text) {
  gCaptured.type = type;
  // Copies the characters, so the test can look at them after the logging call has returned.
  gCaptured.text.assign(text.GetData(), text.GetSize());
}

/// The older layout: header of the table, then the entries.
Bytes Legacy(unsigned int version, unsigned int flags, const std::vector<std::pair<unsigned int, Bytes>>& entries) {
  Bytes bytes;
  Put32(bytes, BinaryPropertySetFormat::kLegacyMagic);
  Put32(bytes, 0xFFFFFFFF);
  Put16(bytes, version);
  Put16(bytes, flags);
  Put32(bytes, 0xFFFFFFFF);
  // The count field the version does not use holds a decoy.
  Put16(bytes, version == 1 ? static_cast<unsigned int>(entries.size()) : 0x7777);
  Put16(bytes, version == 0 ? static_cast<unsigned int>(entries.size()) : 0x7777);
  for (const auto& [key, value] : entries) {
    Put32(bytes, key);
    // Flag bit 2 puts one more word between the key and the length of each entry.
    if (flags & 2) Put32(bytes, 0xFFFFFFFF);
    Put32(bytes, static_cast<unsigned int>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
  }
  return bytes;
}

TEST(BinaryPropertySetFormat, LegacyLayoutMergesItsBlobsIntoTheTarget) {
  gCaptured = Captured();
  log.SetOutput(&Capture);
  Data::Dynamic target;
  PutBlob(target, Key32{9u}, Bytes(10, 0xEE));
  PutBlob(target, Key32{4u}, {4});
  Count::Set(target, Key32("count"), 2);
  // Kept to show that the read changes the value inside the blob already filed under key 9 and
  // does not file a new one. Its ten bytes must shrink to three.
  Blob* existing = BlobSetter::Get(target, Key32{9u});

  const Bytes bytes = Legacy(1, 0, {{9, {1, 2, 3}}});
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(bytes, bytes.size()), target, ErrorHandler()));
  log.SetOutput(&Debug::Namespace::Discard);

  EXPECT_EQ(BlobSetter::Get(target, Key32{9u}), existing);
  EXPECT_EQ(BlobOf(target, Key32{9u}), (Bytes{1, 2, 3}));
  // Key 4 is not in the input and stays, unlike in the current layout, where a read first removes
  // the target's blobs.
  EXPECT_EQ(BlobOf(target, Key32{4u}), Bytes{4});
  EXPECT_EQ(Count::Get(target, Key32("count"), 0), 2u);
  // The message is logged with the failure type even though the read succeeds.
  EXPECT_EQ(gCaptured.text, "LEGACY DECODING #V2");
  EXPECT_EQ(gCaptured.type, Debug::kLogFailure);
}

TEST(BinaryPropertySetFormat, LegacyVersionZeroWithExtraWordsReadsEveryEntry) {
  Data::Dynamic target;
  const Bytes bytes = Legacy(0, 2, {{1, {0xA1}}, {2, {}}, {3, {0xC1, 0xC2}}});
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(bytes, bytes.size()), target, ErrorHandler()));
  EXPECT_EQ(target.GetSize(), 3u);
  EXPECT_EQ(BlobOf(target, Key32{1u}), Bytes{0xA1});
  ASSERT_NE(BlobSetter::Get(target, Key32{2u}), nullptr);
  EXPECT_EQ(BlobOf(target, Key32{3u}), (Bytes{0xC1, 0xC2}));

  // A table without entries is valid and, as the legacy layout merges, leaves the three blobs in
  // place.
  const Bytes none = Legacy(1, 0, {});
  EXPECT_TRUE(ibinary.OnUnpack(ViewOf(none, none.size()), target, ErrorHandler()));
  EXPECT_EQ(target.GetSize(), 3u);
}

/// Decodes input into a target holding a tree and expects a refusal that
/// left the target's objects and bytes as they were and the decoder failed.
void ExpectRefused(const Bytes& input, std::size_t size, const std::string& what) {
  SCOPED_TRACE(what);
  Data::Dynamic target;
  FillTree(target);
  Count::Set(target, Key32("count"), 1);
  // Two records of the state: the addresses also cover count, which Pack does not write, and the
  // packed bytes also cover what lies inside the children.
  const Snapshot objects = Take(target);
  const Bytes before = Pack(target);

  // Uses OnStream with a decoder of its own instead of OnUnpack, so that the failed state can be
  // checked.
  Data::Decoder decoder(ViewOf(input, size));
  EXPECT_FALSE(ibinary.OnStream(decoder, target));
  EXPECT_TRUE(decoder.IsFailed());
  EXPECT_EQ(Take(target), objects);
  EXPECT_EQ(Pack(target), before);
}

// A damaged chunk used to be decoded after the target was emptied, and
// counts or lengths running past the end were not checked.
TEST(BinaryPropertySetFormat, EveryTruncationIsRefusedAndLeavesTheTargetAlone) {
  Data::Dynamic source;
  FillTree(source);
  PutBlob(source, Key32("samples"), Bytes(40, 1));  // keep the loop short: no 70000-byte blob at the top
  // Drops the 70000-byte blob inside zones too, as the loop below runs once per byte of the
  // encoding.
  ChildSetter::Get(source, Key32("zones"))->RemoveAll(RunTimeTypeIndex<Blob>::value);
  const Bytes current = Pack(source);
  const Bytes legacy = Legacy(1, 2, {{1, {1, 2, 3}}, {2, {4, 5}}});

  // size stops one short of the whole input, which is valid. The legacy input has 20 + 15 + 14 =
  // 49 bytes and so is cut to each length from 0 to 48.
  for (const Bytes* input : {&current, &legacy})
    for (std::size_t size = 0; size < input->size(); ++size)
      ExpectRefused(*input, size, "truncated to " + std::to_string(size) + " of " + std::to_string(input->size()));
}

TEST(BinaryPropertySetFormat, ImpossibleCountsLengthsAndMagicsAreRefused) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  auto level = [](unsigned int children, unsigned int blobs) {
    Bytes bytes;
    Put32(bytes, BinaryPropertySetFormat::kMagic);
    Put16(bytes, children);
    // With children announced, the blob count would come only after them, so it is left out and
    // the bytes that follow stand for the children.
    if (children == 0) Put16(bytes, blobs);
    return bytes;
  };
  cases.push_back({"just a magic", level(0, 0)});
  cases.back().bytes.resize(4);
  cases.push_back({"65535 children in a few bytes", level(0xFFFF, 0)});
  // The zeros themselves decode: each 12 of them make an empty child, as a child's magic is not
  // checked. The 34 zeros give two whole children before the input ends, so only the count is
  // wrong.
  cases.back().bytes.resize(40, 0);
  cases.push_back({"65535 blobs in a few bytes", level(0, 0xFFFF)});
  // Here the 32 zeros after the header read as four empty blobs of 8 bytes each, out of 65535
  // announced.
  cases.back().bytes.resize(40, 0);
  Bytes huge = level(0, 1);
  Put32(huge, 1);
  // The data would start at offset 16 of 32 bytes. Added in 32 bits, 16 + 0xFFFFFFFF wraps to 15
  // and would seem to lie inside the input, so a check of the end offset alone is not enough.
  Put32(huge, 0xFFFFFFFF);
  huge.resize(huge.size() + 16, 0);
  cases.push_back({"blob length beyond the input", huge});
  cases.push_back({"unknown magic", Bytes{0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0}});
  cases.push_back({"legacy version 2", Legacy(2, 0, {{1, {1}}})});
  Bytes legacyCount = Legacy(1, 0, {});
  // Offsets 16 and 17 are the count that version 1 uses.
  legacyCount[16] = 0xFF;
  legacyCount[17] = 0xFF;
  cases.push_back({"legacy count beyond the input", legacyCount});

  for (const Case& c : cases) ExpectRefused(c.bytes, c.bytes.size(), c.what);
}

/// A chain of depth nested children, innermost holding one blob.
Bytes Chain(unsigned int depth) {
  Bytes bytes;
  Put32(bytes, BinaryPropertySetFormat::kMagic);
  for (unsigned int i = 0; i < depth; ++i) {
    Put16(bytes, 1);
    Put32(bytes, i);
    Put32(bytes, BinaryPropertySetFormat::kMagic);
  }
  Put16(bytes, 0);
  Put16(bytes, 1);
  Put32(bytes, 1);
  Put32(bytes, 1);
  bytes.push_back(0x5A);
  // One blob count for each level around the innermost, which has written its own above.
  for (unsigned int i = 0; i < depth; ++i) Put16(bytes, 0);
  return bytes;
}

TEST(BinaryPropertySetFormat, NestingBeyondTheDepthLimitIsRefusedBothWays) {
  // The limit is inclusive: exactly kDepth nested children still read, and write back to the same
  // bytes.
  const Bytes deepest = Chain(kDepth);
  Data::Dynamic target;
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(deepest, deepest.size()), target, ErrorHandler()));
  EXPECT_EQ(Pack(target), deepest);

  const Bytes tooDeep = Chain(kDepth + 1);
  ExpectRefused(tooDeep, tooDeep.size(), "one level too deep");

  // A tree one level deeper than can be read back is not written.
  Data::Dynamic root;
  Data::Dynamic* node = &root;
  // Runs kDepth + 1 times, one nested child more than the limit allows.
  for (unsigned int i = 0; i <= kDepth; ++i) {
    Data::Dynamic& child = NewNode();
    ChildSetter::Set(*node, Key32{i}, child);
    node = &child;
  }
  Array<unsigned char> bytes;
  // A byte already in the array shows that a refused write empties it, instead of merely adding
  // nothing.
  bytes.Append(0x77);
  EXPECT_FALSE(ibinary.OnPack(root, bytes));
  EXPECT_EQ(bytes.GetSize(), 0u);
}

TEST(BinaryPropertySetFormat, ASetThatHoldsItselfIsRefusedOnWrite) {
  Data::Dynamic& node = NewNode();
  // Keeps the node alive through Clear, which drops the reference the node holds to itself.
  const Reference<Data::Dynamic> held(node);
  ChildSetter::Set(node, Key32("self"), node);
  Array<unsigned char> bytes;
  EXPECT_FALSE(ibinary.OnPack(node, bytes));
  node.Clear();  // breaks the cycle
}

// Counts used to be written as their low 16 bits, so the encoding disagreed
// with what followed it.
TEST(BinaryPropertySetFormat, CountsBeyondSixteenBitsAreRefusedOnWrite) {
  Data::Dynamic full;
  // Exactly kMaxCount blobs, the most a node may have. They are empty, so each takes only its key
  // and length, 8 bytes.
  for (unsigned int key = 0; key < BinaryPropertySetFormat::kMaxCount; ++key) PutBlob(full, Key32{key}, {});
  const Bytes encoded = Pack(full);
  Data::Dynamic target;
  ASSERT_TRUE(ibinary.OnUnpack(ViewOf(encoded, encoded.size()), target, ErrorHandler()));
  EXPECT_EQ(target.GetSize(), BinaryPropertySetFormat::kMaxCount);

  // A key not used above, so this adds one blob too many instead of replacing one.
  PutBlob(full, Key32{BinaryPropertySetFormat::kMaxCount}, {});
  Array<unsigned char> bytes;
  EXPECT_FALSE(ibinary.OnPack(full, bytes));
  EXPECT_EQ(bytes.GetSize(), 0u);

  // Nested in a running stream: the encoder fails and keeps what came before.
  Data::Dynamic holder;
  ChildSetter::Set(holder, Key32("full"), full);
  Array<unsigned char> outer;
  Data::Encoder encoder(outer);
  Data::Encode(encoder, 0xCAFEu);
  ibinary.OnStream(encoder, holder);
  EXPECT_TRUE(encoder.IsFailed());
  // The four bytes are the value encoded first. Nothing of holder remains, although the failure
  // lies in its child.
  EXPECT_EQ(outer.GetSize(), 4u);
}

TEST(BinaryPropertySetFormat, RandomDamageIsEitherReadWholeOrRefusedCleanly) {
  Data::Dynamic source;
  FillTree(source);
  ChildSetter::Get(source, Key32("zones"))->RemoveAll(RunTimeTypeIndex<Blob>::value);
  const Bytes current = Pack(source);
  const Bytes legacy = Legacy(0, 2, {{1, {1, 2, 3}}, {2, {4, 5}}, {3, {}}});

  // A fixed seed, so a failing round comes up again in the next run.
  std::mt19937 random(20240229);
  for (const Bytes* input : {&current, &legacy}) {
    for (int round = 0; round < 20000; ++round) {
      Bytes damaged = *input;
      // One to four single-bit flips. Two may hit the same bit and cancel out, so a round can also
      // see undamaged input.
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i)
        damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1u << (random() % 8));

      Data::Dynamic target;
      PutBlob(target, Key32("before"), {1});
      const Snapshot objects = Take(target);
      Data::Decoder decoder(ViewOf(damaged, damaged.size()));
      // Either outcome is allowed, since a flip inside blob data or a key still gives a valid
      // encoding. What must hold is that the result, the decoder's state and the target agree.
      if (ibinary.OnStream(decoder, target)) {
        EXPECT_FALSE(decoder.IsFailed());
        // Whatever was accepted is a tree the format can write again.
        Array<unsigned char> again;
        EXPECT_TRUE(ibinary.OnPack(target, again));
      } else {
        EXPECT_TRUE(decoder.IsFailed());
        EXPECT_EQ(Take(target), objects);
      }
    }
  }
}

}  // namespace
}  // namespace Vantor::File
