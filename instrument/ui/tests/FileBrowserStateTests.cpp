/*
 * Builds session state by hand, feeds it to the browser's Decode and compares the levels, scrolls,
 * shown level and re-encoded bytes with what went in. The layout is a level count, then for each
 * level a name length, the name in 16-bit units and a float scroll, and at the end the index of
 * the shown level. Some tests restore a state that another browser wrote. The last one feeds
 * broken input and expects names, scrolls, level, path and even the list object to stay the same.
 */
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/tests/FileBrowserTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The browser's levels written into a session and read back: the layout
// byte for byte, round trips, and damaged input that must leave the browser
// as it was.

namespace Plexa::Testing {
namespace {

using Bytes = std::vector<unsigned char>;

/// A blob in the stored layout, built field by field.
class Blob {
 public:
  // Values are copied in the byte order of the host. The literal bytes expected further down have
  // the low byte first, so they hold on a little-endian machine.
  Blob& U16(std::uint16_t value) { return Raw(&value, 2); }
  Blob& U32(std::uint32_t value) { return Raw(&value, 4); }
  Blob& F32(float value) { return Raw(&value, 4); }
  // A level takes 2 bytes for the length, 2 for each character and 4 for the scroll: "Drums" is 2
  // + 10 + 4 = 16 bytes.
  Blob& Level(const std::wstring& name, float scroll) {
    U16(static_cast<std::uint16_t>(name.size()));
    for (wchar_t c : name) U16(static_cast<std::uint16_t>(c));
    return F32(scroll);
  }
  Bytes bytes;

 private:
  Blob& Raw(const void* value, std::size_t size) {
    const auto* at = static_cast<const unsigned char*>(value);
    bytes.insert(bytes.end(), at, at + size);
    return *this;
  }
};

/// /Samples/Drums/ at level 2, scrolls untouched.
Bytes SamplesDrums() {
  // The sizes add up to 4 + 6 + 20 + 16 + 6 + 4 = 56 bytes. The shown level 2 is "Drums"; the
  // empty level after it is part of the list but is not the one shown.
  return Blob().U32(4).Level(L"", 0).Level(L"Samples", 0).Level(L"Drums", 0).Level(L"", 0).U32(2).bytes;
}

class FileBrowserStateTest : public FileBrowserTest {
 protected:
  Bytes Encoded() const {
    Vantor::Array<unsigned char> target;
    Vantor::Data::Encoder encoder(target);
    browser->Encode(encoder);
    EXPECT_FALSE(encoder.IsFailed());
    return Bytes(target.GetData(), target.GetData() + target.GetSize());
  }
  /// Decodes bytes into the browser; whether the decoder read them all unfailed.
  bool Decode(const Bytes& bytes) {
    Vantor::Data::Decoder decoder(bytes.data(), bytes.data() + bytes.size());
    browser->Decode(decoder);
    // Input left over counts as a failure too, so a true result means the stored length matched
    // exactly what Decode read.
    return !decoder.IsFailed() && decoder.AtEnd();
  }
  std::vector<float> Scrolls() const {
    std::vector<float> scrolls;
    for (const FileBrowser::DirState& level : browser->GetLevels()) scrolls.push_back(level.scroll);
    return scrolls;
  }
};

TEST_F(FileBrowserStateTest, SamplesDrumsAtLevelTwoIsFiftySixBytesAndReadsBackAsWritten) {
  MakeBrowser();
  const Bytes stored = SamplesDrums();
  ASSERT_EQ(stored.size(), 56u);
  // Count 4, then the empty first name (length 0) with its four scroll bytes, then length 7 and
  // the "S" of "Samples".
  const Bytes start = {0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x07, 0, 0x53, 0};
  ASSERT_TRUE(std::equal(start.begin(), start.end(), stored.begin()));

  ASSERT_TRUE(Decode(stored));
  EXPECT_EQ(LevelNames(), (std::vector<std::wstring>{L"", L"Samples", L"Drums", L""}));
  EXPECT_EQ(browser->GetLevel(), 2u);
  EXPECT_EQ(Std(browser->GetPath()), L"/Samples/Drums/");
  EXPECT_EQ(Std(browser->GetDirectory().GetPath()), L"/Samples/Drums/") << "that folder's list is shown";
  EXPECT_EQ(Encoded(), stored);
}

TEST_F(FileBrowserStateTest, ScrollOriginsComeBackAndTheNewListSlidesInFromTheRight) {
  MakeBrowser();
  // Taken before decoding, so this number is also the index of the slot that the restored list
  // will enter.
  const unsigned int entries = browser->GetPane().GetEntryCount();
  const Bytes stored =
      Blob().U32(5).Level(L"", 0).Level(L"a", 12.5f).Level(L"b", 300).Level(L"c", 0).Level(L"", 0).U32(3).bytes;
  ASSERT_TRUE(Decode(stored));
  EXPECT_EQ(Scrolls(), (std::vector<float>{0, 12.5f, 300, 0, 0}));
  EXPECT_EQ(browser->GetLevel(), 3u);
  EXPECT_EQ(Encoded(), stored);
  const Detail::AniPane::Slot& entered = browser->GetPane().GetSlot(entries);
  EXPECT_EQ(entered.object.Get(), &browser->GetDirectory());
  EXPECT_GT(entered.start, 0) << "from the right";
}

TEST_F(FileBrowserStateTest, ANavigatedBrowserIsRestoredInAnother) {
  for (int i = 0; i < 40; ++i) Folder("a/f" + std::to_string(10 + i));
  Folder("a/b/c");
  MakeBrowser();
  browser->Open(Path("a/b/c/"), false);
  // Open leaves the browser at c, two levels below a.
  const unsigned int levelOfA = browser->GetLevel() - 2;
  browser->SetLevel(levelOfA);
  Land();
  browser->GetDirectory().GetView().SetOffset({0, 100});
  Layout();
  // Leaving a is what moves the list's offset of 100 into a's level, so this step must come before
  // the state is encoded.
  browser->SetLevel(levelOfA + 2);
  const Bytes stored = Encoded();
  const std::wstring path = Std(browser->GetPath());

  // Replaces the browser with a new one, so what follows can only come from the stored bytes.
  MakeBrowser();
  ASSERT_TRUE(Decode(stored));
  EXPECT_EQ(Std(browser->GetPath()), path);
  EXPECT_EQ(browser->GetLevels()[levelOfA].scroll, 100);
  EXPECT_EQ(Encoded(), stored);
  browser->SetLevel(levelOfA);
  Land();
  // The forty numbered folders and b.
  EXPECT_EQ(Rows().size(), 41u);
  EXPECT_EQ(browser->GetDirectory().GetView().GetOffset().y, 100) << "a's list at its saved scroll";
}

TEST_F(FileBrowserStateTest, TheEntryAtTheLevelShownBeforeTakesThatListsScroll) {
  for (int i = 0; i < 40; ++i) Folder("a/f" + std::to_string(10 + i));
  MakeBrowser();
  browser->Open(Path("a/"), false);
  Land();
  const unsigned int shown = browser->GetLevel();
  browser->GetDirectory().GetView().SetOffset({0, 100});
  Layout();
  Blob blob;
  // One empty level, shown + 1 levels named "x" and a closing empty one make shown + 3. If level 3
  // was shown, the blob holds 6 levels and selects level 4.
  blob.U32(shown + 3);
  blob.Level(L"", 7);
  for (unsigned int level = 1; level < shown + 2; ++level) blob.Level(L"x", 7);
  ASSERT_TRUE(Decode(blob.Level(L"", 0).U32(shown + 1).bytes));
  const std::vector<float> scrolls = Scrolls();
  // All these levels were stored with scroll 7. The list on screen is left during decoding, and
  // its offset of 100 goes to the entry with its old index, overwriting the 7 there.
  for (unsigned int level = 0; level < shown + 2; ++level) EXPECT_EQ(scrolls[level], level == shown ? 100 : 7) << level;
}

TEST_F(FileBrowserStateTest, ACharacterBeyondSixteenBitsComesBackAsItsLowSixteenBits) {
  // The four bytes are the UTF-8 form of U+1F600, whose low 16 bits are 0xF600.
  Folder("x\xF0\x9F\x98\x80");
  MakeBrowser();
  browser->Open(Path("x\xF0\x9F\x98\x80/"), false);
  const Bytes stored = Encoded();
  const unsigned int level = browser->GetLevel();
  MakeBrowser();
  ASSERT_TRUE(Decode(stored));
  const Vantor::WString& name = browser->GetLevels()[level].name;
  ASSERT_EQ(name.GetSize(), 2u);
  EXPECT_EQ(static_cast<std::uint32_t>(name[0]), std::uint32_t{'x'});
  // Read as a signed 16-bit value, 0xF600 is negative and would widen to 0xFFFFF600.
  EXPECT_EQ(static_cast<std::uint32_t>(name[1]), 0xF600u) << "widened without its sign";
}

TEST_F(FileBrowserStateTest, DamagedStateLeavesTheBrowserAsItWas) {
  Folder("a/b");
  MakeBrowser();
  browser->Open(Path("a/b/"), false);
  Layout();
  const std::vector<std::wstring> names = LevelNames();
  const std::vector<float> scrolls = Scrolls();
  const unsigned int level = browser->GetLevel();
  const std::wstring path = Std(browser->GetPath());
  // Kept for its address: an equal list rebuilt in its place would still fail the comparison
  // below.
  const FileBrowser::Directory* shown = &browser->GetDirectory();

  const Bytes whole = SamplesDrums();
  std::vector<std::pair<std::string, Bytes>> cases;
  // Cuts at every length from 0 to 55, so the input ends once inside or before each field.
  for (std::size_t size = 0; size < whole.size(); ++size)
    cases.emplace_back("cut at " + std::to_string(size), Bytes(whole.begin(), whole.begin() + size));
  Bytes huge = whole;
  std::memset(huge.data(), 0xFF, 4);
  cases.emplace_back("count 0xFFFFFFFF", huge);
  // With two levels only level 0 can be shown, since the last level is the empty one that closes
  // the list.
  cases.emplace_back("count 2 at level 1", Blob().U32(2).Level(L"", 0).Level(L"", 0).U32(1).bytes);
  Bytes deep = whole;
  // Byte 52 is the low byte of the final four-byte level index (56 - 4), which now names level 7
  // out of four.
  deep[52] = 7;
  cases.emplace_back("level 7", deep);
  Blob tooMany;
  // Complete and consistent apart from its size, so only the number of levels can cause it to be
  // refused.
  tooMany.U32(4097);
  for (int i = 0; i < 4097; ++i) tooMany.Level(L"", 0);
  cases.emplace_back("4097 levels", tooMany.U32(0).bytes);
  cases.emplace_back("no levels", Blob().U32(0).U32(0).bytes);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    // The result is ignored because a blob with a bad level can still be read to its end; what
    // counts is that the browser did not change.
    Decode(bytes);
    EXPECT_EQ(LevelNames(), names);
    EXPECT_EQ(Scrolls(), scrolls);
    EXPECT_EQ(browser->GetLevel(), level);
    EXPECT_EQ(Std(browser->GetPath()), path);
    EXPECT_EQ(&browser->GetDirectory(), shown);
  }
}

}  // namespace
}  // namespace Plexa::Testing
