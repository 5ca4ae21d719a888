#include "framework/system/linux/Clipboard.h"

#include "framework/core/UTF8.h"
#include "framework/system/Services.h"
#include "framework/system/tests/DesktopPrograms.h"
#include "framework/system/tests/WindowFixture.h"

#include <string>

namespace Vantor::System::Linux {
namespace {

/// Plain text, accents, CJK, a symbol and a character beyond 16 bits.
constexpr wchar_t kWideText[] = L"Gr\u00fc\u00dfe, \u4e16\u754c \u2014 \u2603 \U0001D11E";
constexpr char kUTF8Text[] =
    "Gr\xC3\xBC\xC3\x9F"
    "e, \xE4\xB8\x96\xE7\x95\x8C \xE2\x80\x94 \xE2\x98\x83 \xF0\x9D\x84\x9E";

std::wstring Text(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// The clipboard against xclip, the other program on the same server.
class ClipboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    mClipboard = XInternAtom(mPeer, "CLIPBOARD", False);
    // Start from an empty clipboard, whoever had it before.
    XSetSelectionOwner(mPeer, mClipboard, None, CurrentTime);
    XSync(mPeer, False);
  }

  void TearDown() override {
    if (mPeer && Clipboard::IsAwake()) {
      // Another program taking the clipboard is what lets ours go.
      XSetSelectionOwner(mPeer, mClipboard, None, CurrentTime);
      XSync(mPeer, False);
      EXPECT_TRUE(RunUntil([] { return !Clipboard::IsAwake(); })) << "the clipboard kept itself after losing it";
    }
    WindowTest::TearDown();
  }

  /// Starts xclip serving bytes as target and waits until it owns the clipboard.
  bool Offer(DesktopProgram& xclip, const std::string& bytes, const char* target, const char* loops = "1") {
    const ::Window before = XGetSelectionOwner(mPeer, mClipboard);
    if (!xclip.Start({"xclip", "-selection", "clipboard", "-i", "-quiet", "-loops", loops, "-target", target}, bytes))
      return false;
    for (int attempt = 0; attempt < 300; ++attempt) {
      const ::Window owner = XGetSelectionOwner(mPeer, mClipboard);
      if (owner != None && owner != before) return true;
      usleep(10000);
    }
    return false;
  }

  /// What xclip reads from the clipboard as target, while the main loop
  /// serves it.
  std::string Read(const char* target = "UTF8_STRING") {
    DesktopProgram xclip;
    if (!xclip.Start({"xclip", "-selection", "clipboard", "-o", "-target", target})) return "(xclip did not start)";
    EXPECT_TRUE(RunUntil([&] { return xclip.HasExited(); })) << "xclip never got its answer";
    return xclip.ReadOutput();
  }

  Atom mClipboard = 0;
};

// Fault mended: the clipboard was read as ASCII, so every other character
// was lost; it is UTF-8 both ways now.
TEST_F(ClipboardTest, TextWeSetReachesOtherProgramsAsUTF8) {
  SetClipboard(kWideText);
  EXPECT_EQ(Read(), kUTF8Text);
  EXPECT_EQ(Read("text/plain;charset=utf-8"), kUTF8Text);
  const std::string targets = Read("TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("TARGETS"), std::string::npos) << targets;
  EXPECT_EQ(Text(GetClipboard()), kWideText) << "our own text comes back without asking the server";
}

TEST_F(ClipboardTest, TextAnotherProgramSetComesBackAsWideText) {
  DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, kUTF8Text, "UTF8_STRING"));
  EXPECT_EQ(Text(GetClipboard()), kWideText);
}

TEST_F(ClipboardTest, SettingTheClipboardTakesItFromTheOtherProgramAndLosingItLetsGo) {
  DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, "theirs", "UTF8_STRING"));
  SetClipboard(L"ours");
  ASSERT_TRUE(Clipboard::IsAwake());
  EXPECT_TRUE(Clipboard::GetInstance().IsOwner());
  EXPECT_EQ(Read(), "ours");
  DesktopProgram again;
  ASSERT_TRUE(Offer(again, "theirs again", "UTF8_STRING"));
  EXPECT_TRUE(RunUntil([] { return !Clipboard::IsAwake(); })) << "the clipboard lets go on the tick after losing it";
  EXPECT_EQ(Text(GetClipboard()), L"theirs again");
}

TEST_F(ClipboardTest, LargeTextArrivesInPieces) {
  // Larger than xclip sends in one piece, so it comes as INCR.
  std::string bytes;
  std::wstring wide;
  for (int i = 0; bytes.size() < 3u << 20; ++i) {
    bytes += "line " + std::to_string(i) + " \xC3\xA9\n";
    wide += L"line " + std::to_wstring(i) + L" \u00e9\n";
  }
  DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, bytes, "UTF8_STRING"));
  const WString text = GetClipboard();
  EXPECT_EQ(text.GetSize(), wide.size());
  EXPECT_TRUE(Text(text) == wide) << "the pieces join into the whole text";
}

TEST_F(ClipboardTest, TextOnlyOfferedAsLatin1IsWidenedByteForByte) {
  DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, "caf\xE9", "STRING", "2"));
  EXPECT_EQ(Text(GetClipboard()), L"caf\u00e9");
}

TEST_F(ClipboardTest, IllFormedOrMissingTextComesBackEmpty) {
  EXPECT_TRUE(GetClipboard().Empty()) << "nobody owns the clipboard";
  DesktopProgram xclip;
  ASSERT_TRUE(Offer(xclip, "ab\xFF\xFE", "UTF8_STRING"));
  EXPECT_TRUE(GetClipboard().Empty());
}

}  // namespace
}  // namespace Vantor::System::Linux
