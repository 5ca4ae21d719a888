/*
 * Registers a handful of embedded items in their possible stored forms and opens them through the
 * locator that CreateResourceLocator returns. TestItem builds the stored bytes, and Open collects
 * what the locator reports: the result, the rewritten path, the time, the content and the file.
 * The items are globals, so they exist before the first test runs. The last test drives
 * ResourceDecoder directly.
 */
#include "framework/core/file/ResourceLocator.h"

#include "framework/core/Compression.h"
#include "framework/core/Constants.h"
#include "framework/core/Scrambler.h"
#include "framework/core/resources/Item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantor::File {
namespace {

const std::string kContent = "#propertysheet\ncolour: 'red';\nsize: 12, 14;\n";

/// An embedded file in one of its stored forms, registered on first use.
struct TestItem {
  // The item is given a pointer to the stored bytes, not to the array made in Store, so stored has
  // to live as long as the item and stay unchanged. An unpacked size of 0 marks an item that is
  // not packed.
  TestItem(const wchar_t* name, bool packed, unsigned int seed, bool damaged = false)
      : stored(Store(packed, seed, damaged)),
        item(Key32(WStringView(name)), stored.data(), static_cast<unsigned int>(stored.size()),
             packed ? static_cast<unsigned int>(kContent.size()) : 0, seed) {}

  static std::vector<unsigned char> Store(bool packed, unsigned int seed, bool damaged) {
    const ArrayViewOfType<const unsigned char> content(reinterpret_cast<const unsigned char*>(kContent.data()),
                                                       static_cast<unsigned int>(kContent.size()));
    Array<unsigned char> bytes = packed ? Data::Compress(Data::kLZO, content) : Array<unsigned char>(content);
    // A frame cut short no longer unpacks to the size the descriptor gives.
    if (damaged) bytes.SetSize(bytes.GetSize() / 2);
    // Scrambling comes last, over the packed bytes, so reading has to unscramble before it
    // unpacks. A seed of 0 means the bytes are stored as they are.
    if (seed) Data::EncryptDecrypt32(seed, bytes);
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
  }

  // Has to be declared before item: members are initialized in this order, and item takes the
  // address and size of these bytes.
  std::vector<unsigned char> stored;
  Resources::Item item;
};

TestItem gPlain(L"locator-plain.txt", false, 0);
TestItem gPacked(L"locator-packed.txt", true, 0);
TestItem gScrambled(L"locator-scrambled.txt", false, 0x9E3779B9u);
TestItem gPackedScrambled(L"locator-both.txt", true, 0x12345678u);
TestItem gDamaged(L"locator-damaged.txt", true, 0, true);
TestItem gWide(L"locator-\u263A.txt", false, 0);

struct Opened {
  bool found = false;
  std::wstring path;
  std::uint64_t time = 0;
  std::string content;
  Reference<System::File> file;
};

Opened Open(const wchar_t* name) {
  Reference<FileSystem::Locator> locator = CreateResourceLocator();
  Opened opened;
  WString path(name);
  InStream stream;
  // The path goes in as the caller wrote it and may come out changed, so it is copied into the
  // result after this call.
  opened.found = locator->OnOpen(path, stream, opened.time);
  opened.path.assign(path.GetData(), path.GetSize());
  opened.content.resize(static_cast<std::size_t>(stream.remaining));
  stream.Read(opened.content.data(), static_cast<unsigned int>(opened.content.size()));
  opened.file = stream.file;
  return opened;
}

TEST(ResourceLocator, EveryStoredFormOpensToItsContentUnderTheBareName) {
  // Just the plain item can be served from its stored bytes. The packed or scrambled ones need a
  // decoded copy, which shows as a ResourceDecoder behind the stream.
  const struct {
    const wchar_t* path;
    const wchar_t* name;
    bool decoded;
  } cases[] = {
      {L"styles/locator-plain.txt", L"locator-plain.txt", false},
      {L"/any/where/locator-packed.txt", L"locator-packed.txt", true},
      {L"locator-scrambled.txt", L"locator-scrambled.txt", true},
      {L"a/locator-both.txt", L"locator-both.txt", true},
  };
  for (const auto& test : cases) {
    const Opened opened = Open(test.path);
    EXPECT_TRUE(opened.found) << opened.path;
    EXPECT_EQ(opened.path, std::wstring(test.name));
    EXPECT_EQ(opened.time, static_cast<std::uint64_t>(kBuildTime));
    EXPECT_EQ(opened.content, kContent) << opened.path;
    EXPECT_TRUE(opened.file->Status());
    EXPECT_FALSE(opened.file->IsWritable());
    EXPECT_EQ(dynamic_cast<ResourceDecoder*>(opened.file.Get()) != nullptr, test.decoded) << opened.path;
  }
}

TEST(ResourceLocator, ADamagedItemIsNotOpened) {
  // It used to open as an empty file, so the pool took a resource that was
  // there but broken for one that was simply empty.
  const Opened opened = Open(L"locator-damaged.txt");
  EXPECT_FALSE(opened.found);
  EXPECT_EQ(opened.path, L"locator-damaged.txt");
  EXPECT_EQ(opened.time, 0u);
}

TEST(ResourceLocator, UnknownAndEmptyNamesOpenNothing) {
  // Names that end in a slash have nothing left once the folder is taken off. A failed open has to
  // hand the path back unshortened.
  for (const wchar_t* name : {L"locator-absent.txt", L"", L"styles/", L"/"}) {
    const Opened opened = Open(name);
    EXPECT_FALSE(opened.found) << name;
    EXPECT_EQ(opened.path, std::wstring(name));
  }
}

TEST(ResourceLocator, WideNamesHashTheirFullCodePoints) {
  EXPECT_TRUE(Open(L"locator-\u263A.txt").found);
  // The same name cut to bytes: 0x263A becomes 0x3A.
  EXPECT_FALSE(Open(L"locator-:.txt").found);
}

TEST(ResourceDecoder, ReadsAndPositionsWithinItsContent) {
  Array<unsigned char> content = {1, 2, 3, 4, 5};
  ResourceDecoder decoder(std::move(content));
  EXPECT_EQ(decoder.GetSize(), 5u);
  decoder.SetPosition(3);
  unsigned char bytes[2] = {};
  EXPECT_EQ(decoder.Read(bytes, 2), 2u);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(bytes[1], 5);
  EXPECT_EQ(decoder.GetPosition(), 5u);
  // The position is 5, so a write that took effect would grow the content to 7 bytes. The decoder
  // ignores it and stays at 5.
  decoder.Write(bytes, 2);
  decoder.Truncate();
  EXPECT_EQ(decoder.GetSize(), 5u);
}

}  // namespace
}  // namespace Vantor::File
