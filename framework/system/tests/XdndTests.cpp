/*
 * Checks drags in both directions against what the client recorded and what the peer received. For
 * drags in, Drop returns once XdndFinished has come, so the results can be checked straight away.
 * For drags out, XDoTool moves the real pointer and RunUntil waits between steps, because the
 * press must have reached the client before DragFiles is called.
 */
#include "framework/system/tests/XdndFixture.h"

namespace Vantor::System::Linux {
namespace {

TEST_F(XdndTest, FilesDroppedByAnotherProgramReachTheClientAsPaths) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  // Covers the cases of a uri-list: %20 becomes a space, the line starting with # is skipped, the
  // localhost host is left out of the path, and the UTF-8 bytes C3 A9 become the single character
  // U+00E9.
  Drop(window, "text/uri-list", "file:///tmp/a%20b.txt\r\n# a comment\r\nfile://localhost/tmp/%C3%A9.wav\r\n", 20, 30);
  EXPECT_EQ(mStatus.data.l[1] & 1, 1) << "files are accepted";
  EXPECT_EQ(static_cast<::Atom>(mStatus.data.l[4]), Intern("XdndActionCopy"));
  EXPECT_EQ(mFinished.data.l[1] & 1, 1) << "the drop was taken";
  EXPECT_EQ(mClient.droppedPaths, (std::vector<std::wstring>{L"/tmp/a b.txt", L"/tmp/\u00e9.wav"}));
  // The client hears where the drop happened before what was dropped.
  const auto move = std::find(mClient.events.begin(), mClient.events.end(), "move 20 30");
  const auto drop = std::find(mClient.events.begin(), mClient.events.end(), "drop files");
  // Also fails when the move is missing, as move is then end() and can't come before drop.
  EXPECT_LT(move, drop);
  EXPECT_EQ(App::GetInstance().GetButtonMask(), 0);
}

TEST_F(XdndTest, TheDataIsDroppedWhereTheSourceSaidThoughThePointerLeftMeanwhile) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  mPointerLeavesBeforeAnswer = true;
  Drop(window, "text/uri-list", "file:///tmp/a.wav\r\n", 20, 30);
  const auto drop = std::find(mClient.events.begin(), mClient.events.end(), "drop files");
  ASSERT_NE(drop, mClient.events.end());
  ASSERT_NE(std::find(mClient.events.begin(), drop, "leave"), drop) << "the pointer left before the data came";
  // Walks back from the drop to the nearest move or leave. If the place weren't reported again
  // after the pointer left, this would find "leave" and the check below would fail.
  const auto lastMove = std::find_if(std::make_reverse_iterator(drop), mClient.events.rend(),
                                     [](const std::string& event) { return event.rfind("move", 0) == 0 || event == "leave"; });
  ASSERT_NE(lastMove, mClient.events.rend());
  EXPECT_EQ(*lastMove, "move 20 30") << "the client hears the drop's place again just before the data";
}

TEST_F(XdndTest, LargeDropArrivingInPiecesIsJoined) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  std::string list;
  std::vector<std::wstring> expected;
  for (int i = 0; i < 300; ++i) {
    list += "file:///tmp/sample-" + std::to_string(i) + ".wav\r\n";
    expected.push_back(L"/tmp/sample-" + std::to_wstring(i) + L".wav");
  }
  // The list is 8290 bytes, so it goes out as four full pieces, one of 98 bytes and an empty one.
  // The first cut falls inside the line for sample-76, so lines must be joined across pieces.
  mPieceSize = 2048;
  Drop(window, "text/uri-list", list, 5, 5);
  EXPECT_GT(mPieces, 2u);
  EXPECT_EQ(mClient.droppedPaths, expected);
}

TEST_F(XdndTest, DroppedTextReachesTheClientAsANarrowString) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  // The literal is split before the e, which would otherwise be read as another digit of the \x9f
  // escape.
  Drop(window, "UTF8_STRING",
       "Gr\xc3\xbc\xc3\x9f"
       "e",
       10, 10);
  EXPECT_EQ(mClient.droppedText,
            "Gr\xfc\xdf"
            "e")
      << "characters above 255 would be dropped, these are kept";
  EXPECT_EQ(mClient.Count("drop"), 1u);
}

TEST_F(XdndTest, DragOfAnUnknownTypeIsRefused) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  Drop(window, "image/png", "\x89PNG", 10, 10);
  // Bit 0 clear is a refusal, in the status as in the finished message.
  EXPECT_EQ(mStatus.data.l[1] & 1, 0);
  EXPECT_EQ(mFinished.data.l[1] & 1, 0);
  EXPECT_EQ(mClient.Count("drop"), 0u);
}

TEST_F(XdndTest, FilesDraggedOutReachAnotherProgram) {
  // A long, because Xlib takes format 32 data as an array of longs even where they are 64 bits
  // wide.
  const long version = 5;
  XChangeProperty(mPeer, mPeerWindow, Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&version), 1);
  XMapWindow(mPeer, mPeerWindow);
  XSync(mPeer, False);
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  ASSERT_TRUE(XDoTool({"mousemove", "--window", std::to_string(GetXWindow(window)), "100", "100", "mousedown", "1"}));
  ASSERT_TRUE(RunUntil([&] { return mClient.Has("down 0 0"); }));
  Array<WString> paths;
  paths.Append(WString(L"/tmp/one.wav"));
  paths.Append(WString(L"/tmp/tw\u00f6 words.txt"));
  window.DragFiles(paths);
  // The middle of the peer's window, which is 200 by 150 at (600, 400).
  ASSERT_TRUE(XDoTool({"mousemove", "700", "475"}));
  // The button is held until the peer has been entered, so that the release counts as a drop on
  // it.
  ASSERT_TRUE(RunUntil([&] { return mEnteredFrom != 0; }));
  ASSERT_TRUE(XDoTool({"mouseup", "1"}));
  EXPECT_TRUE(RunUntil([&] { return !mReceived.empty() && mClient.Has("up 0"); }));
  EXPECT_EQ(mEnteredFrom, GetXWindow(window));
  EXPECT_EQ(mEnteredType, Intern("text/uri-list"));
  EXPECT_EQ(mReceived, "file:///tmp/one.wav\r\nfile:///tmp/tw%C3%B6%20words.txt\r\n");
  EXPECT_EQ(App::GetInstance().GetButtonMask(), 0) << "the drag's release ends the press";
  EXPECT_EQ(mClient.Count("drop"), 0u);
}

// The slices dragged out of the editor and let go over it again used to come
// back as a drop, which replaced the loop they had been cut from.
TEST_F(XdndTest, FilesDraggedOutAreDroppedOnAnyWindowButTheirOwn) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  // The windows span x 50 to 350 and 500 to 800, so 250 and 650 at height 160 each fall inside one
  // of them. The peer's window isn't mapped here and can't get in the way.
  MakeWindow(kWindowStyleTitled, {500, 60, 300, 200});
  const struct {
    const char* over;
    const char* x;
    std::size_t drops;
  } cases[] = {{"the window the drag started from", "250", 0}, {"another window of the program", "650", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.over);
    // The client's record carries over from one case to the next, so each case compares against
    // the counts it started with.
    const std::size_t downs = mClient.Count("down"), ups = mClient.Count("up"), drops = mClient.Count("drop");
    ASSERT_TRUE(XDoTool({"mousemove", "--window", std::to_string(GetXWindow(window)), "100", "100", "mousedown", "1"}));
    ASSERT_TRUE(RunUntil([&] { return mClient.Count("down") > downs; }));
    Array<WString> paths;
    paths.Append(WString(L"/tmp/one.wav"));
    window.DragFiles(paths);
    ASSERT_TRUE(GetView(window).IsDragging());
    ASSERT_TRUE(XDoTool({"mousemove", c.x, "160", "mouseup", "1"}));
    EXPECT_TRUE(RunUntil([&] { return mClient.Count("up") > ups && !GetView(window).IsDragging(); }));
    EXPECT_EQ(mClient.Count("drop") - drops, c.drops);
    EXPECT_EQ(App::GetInstance().GetButtonMask(), 0) << "the drag's release ends the press";
  }
}

TEST_F(XdndTest, DragFilesWithoutAPressDoesNothing) {
  System::Window& window = MakeWindow(kWindowStyleTitled, {50, 60, 300, 200});
  Array<WString> paths;
  paths.Append(WString(L"/tmp/one.wav"));
  window.DragFiles(paths);
  SyncServer();
  // An XDND source owns this selection during its drag, so a window that doesn't own it has
  // started none.
  EXPECT_NE(XGetSelectionOwner(mPeer, mSelection), GetXWindow(window));
}

}  // namespace
}  // namespace Vantor::System::Linux
