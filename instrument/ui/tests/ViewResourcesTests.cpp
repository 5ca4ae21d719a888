/*
 * Checks the embedded files against the source files they were made from. Open runs a name through
 * a resource locator and returns whether it was found, the path the locator left behind and the
 * bytes; the tests compare these with SourceBytes, which reads the resource folder directly.
 * kEmbedded is both the list of names and the expected registration order, so a new or moved
 * resource must be entered at its proper place. Further tests run the artwork generator again and
 * look inside the bitmap and the fonts.
 */
#include "framework/core/Array.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/core/resources/Item.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"

#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

// The views' embedded files as the resource locator opens them by name.

namespace Plexa {
// Declared in Plexa itself, outside the unnamed namespace below, so that they name the real items,
// whose addresses the order test compares.
extern Vantor::Resources::Item arial_ttf;
extern Vantor::Resources::Item OpenSans_Light_ttf;
}  // namespace Plexa

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::WString;
using Vantor::File::FileSystem;

// The packed flag is what the item must report; the opened bytes equal the source either way.
struct Embedded {
  const wchar_t* name;
  bool packed;
};

// In the order they are registered.
constexpr Embedded kEmbedded[] = {
    {L"arial.ttf", true},          {L"OpenSans-Light.ttf", true},  {L"OpenSans-Regular.ttf", true},
    {L"OpenSans-Bold.ttf", true},  {L"OpenSans-Italic.ttf", true}, {L"images.png", false},
    {L"icons.dat", false},         {L"plexa-styles.txt", false},   {L"nimbus.dat", false},
    {L"nimbus-editor.txt", false}, {L"plexa-hints.txt", false},    {L"documentation-styles.txt", false},
};

// The result of one lookup; path is the locator's rewritten form, not the name asked for.
struct Opened {
  bool found = false;
  std::string path;
  std::string content;
};

// The path goes in and out: "x/y/plexa-styles.txt" comes back as "plexa-styles.txt".
Opened Open(const std::wstring& name) {
  const Reference<FileSystem::Locator> locator = Vantor::File::CreateResourceLocator();
  Opened opened;
  WString path(Vantor::WStringView(name.c_str()));
  Vantor::File::InStream stream;
  std::uint64_t time = 0;
  opened.found = locator->OnOpen(path, stream, time);
  opened.path = Narrow(path.GetView());
  // The buffer gets its size from the stream before the read, which fills it in one call.
  opened.content.resize(static_cast<std::size_t>(stream.remaining));
  stream.Read(opened.content.data(), static_cast<unsigned int>(opened.content.size()));
  return opened;
}

TEST(ViewResources, EachNameOpensToTheBytesOfItsSourceFile) {
  for (const Embedded& file : kEmbedded) {
    const std::string name = Narrow(Vantor::WStringView(file.name));
    const Opened opened = Open(file.name);
    ASSERT_TRUE(opened.found) << name;
    EXPECT_EQ(opened.path, name);
    const std::string source = SourceBytes(name);
    ASSERT_FALSE(source.empty()) << name;
    // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole binary
    // content.
    EXPECT_TRUE(opened.content == source) << name << ": " << opened.content.size() << " bytes";
    const Vantor::Resources::Item* item = Vantor::Resources::Item::Retrieve(Vantor::Key32(name.c_str()));
    ASSERT_NE(item, nullptr) << name;
    EXPECT_EQ(item->IsPacked(), file.packed) << name;
    if (file.packed) {
      // A packed item must be stored in fewer bytes than its source, although opening it gives the
      // full content.
      EXPECT_LT(item->GetData().GetSize(), source.size()) << name;
    }
    EXPECT_FALSE(item->IsScrambled()) << name;
  }
}

TEST(ViewResources, ItemsAreRegisteredInTheirTableOrder) {
  std::vector<const Vantor::Resources::Item*> order;
  for (const Embedded& file : kEmbedded) {
    order.push_back(Vantor::Resources::Item::Retrieve(Vantor::Key32(Narrow(Vantor::WStringView(file.name)).c_str())));
  }
  // Walks the registered list and moves on at each expected item, so other items may lie between.
  // If one is missing or comes too early, next stops at its index and never reaches the table's
  // size.
  std::size_t next = 0;
  for (const Vantor::Resources::Item* item = Vantor::Resources::Item::GetFirst(); item && next < order.size();
       item = item->GetNext())
    if (item == order[next]) ++next;
  EXPECT_EQ(next, order.size()) << "the first out of order: " << next;
  EXPECT_EQ(&Plexa::arial_ttf, order[0]);
  EXPECT_EQ(&Plexa::OpenSans_Light_ttf, order[1]);
}

TEST(ViewResources, APathReachesTheItemOfItsLastPart) {
  const Opened bare = Open(L"plexa-styles.txt");
  for (const wchar_t* path : {L"x/y/plexa-styles.txt", L"/plexa-styles.txt", L"resources/plexa-styles.txt"}) {
    const Opened opened = Open(path);
    EXPECT_TRUE(opened.found) << Narrow(Vantor::WStringView(path));
    EXPECT_EQ(opened.path, "plexa-styles.txt");
    EXPECT_TRUE(opened.content == bare.content) << Narrow(Vantor::WStringView(path));
  }
  // Names must match exactly, including case, and a path ending in a slash has an empty last part,
  // which matches no item.
  for (const wchar_t* path : {L"plexa-style.txt", L"plexa-styles.txt/", L"x/", L"", L"PLEXA-STYLES.TXT"})
    EXPECT_FALSE(Open(path).found) << Narrow(Vantor::WStringView(path));
}

/// A folder of its own under /tmp, removed with the test.
class ArtworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/kerf-plexa-artwork-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  void TearDown() override {
    // Taking an error code keeps remove_all from throwing during tear-down.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream file(mFolder + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string mFolder;
};

// Ties the committed files to the script: changing either without the other makes the bytes
// differ.
TEST_F(ArtworkTest, TheGeneratorWritesTheCommittedArtwork) {
  RunTool("python3 '" + kResourceFolder + "/make_artwork.py' '" + mFolder + "' 2>&1");
  for (const char* name : {"icons.dat", "nimbus.dat", "images.png"}) {
    const std::string made = Bytes(name);
    EXPECT_FALSE(made.empty()) << name;
    EXPECT_TRUE(made == SourceBytes(name)) << name << " differs from the generator's output";
  }
}

TEST(ViewResources, ThePlayerBitmapIsA40By40RGBAPicture) {
  const std::string bytes = SourceBytes("images.png");
  png_image image{};
  // libpng requires the version to be set in a zeroed image before reading begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << image.message;
  EXPECT_EQ(image.width, 40u);
  EXPECT_EQ(image.height, 40u);
  // Checked before the pixels are read, while format still describes the file; leaving it
  // unchanged gives 4 bytes a pixel, 40 * 40 * 4 = 6400 in all.
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
  std::string pixels(PNG_IMAGE_SIZE(image), '\0');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(pixels[3], 0) << "transparent in its corner";
  // Row 20, column 20 is pixel 820; its alpha is byte 820 * 4 + 3 = 3283. The cast is needed
  // because a signed char would hold 255 as -1.
  EXPECT_EQ(static_cast<unsigned char>(pixels[(20 * 40 + 20) * 4 + 3]), 255u) << "opaque in its middle";
}

TEST(ViewResources, EveryFontIsATrueTypeFace) {
  for (const char* name :
       {"arial.ttf", "OpenSans-Light.ttf", "OpenSans-Regular.ttf", "OpenSans-Bold.ttf", "OpenSans-Italic.ttf"}) {
    const std::string scan =
        RunTool("fc-scan --format '%{family}|%{fontformat}' '" + kResourceFolder + "/" + name + "'");
    // The family is read from inside the font, so every one of these files must report a DejaVu
    // Sans face whatever its file name says.
    EXPECT_EQ(scan.rfind("DejaVu Sans", 0), 0u) << name << ": " << scan;
    EXPECT_NE(scan.find("|TrueType"), std::string::npos) << name << ": " << scan;
  }
  EXPECT_FALSE(SourceBytes("DejaVu-LICENSE").empty());
}

}  // namespace
}  // namespace Plexa::Testing
