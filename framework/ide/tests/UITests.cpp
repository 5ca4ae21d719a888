/*
 * Exercises the UI inspector panel without a display: headless windows stand in for real ones, and
 * the tests drive clicks, focus and clock ticks by hand. The fixture builds a small object tree in
 * an editor window, and OpenPanel puts the panel into a second window from which it inspects the
 * first. One settings object outlasts the panels, so a test can store raw bytes, open the panel,
 * act on it, close it and compare what it wrote back. Effects that wait for the desktop clock are
 * checked after Frame(), and stored state is read after ClosePanel(), since the panel writes it
 * when it goes.
 */
#include "framework/ide/UI.h"

#include "framework/core/Encoder.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/style/CachedBitmap.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/tests/HeadlessWindow.h"
#include "framework/ide/Console.h"
#include "framework/ide/ConsolePanel.h"
#include "framework/ide/PropertyEditorImpl.h"
#include "framework/ide/client/Client.h"
#include "framework/system/Window.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The inspector beside an editor window with a small tree:
//
//   editor window content "root"
//   ├ a
//   │ └ a1
//   └ b
//
// The panel sits in a window of its own, as in the console.

namespace Vantor::IDE {
namespace {

using Bytes = ObjectOf<Array<unsigned char>>;
using BytesSetter = Data::Detail::Setter<Array<unsigned char>>;
using Weak = Vantor::Detail::WeakReference<GLX::Core::Object>;

// Casts each character to char, so text outside the single-byte range is mangled; the labels,
// digits and hex addresses compared here stay within it.
std::string Narrow(const WString& text) {
  std::string out;
  for (unsigned int i = 0; i < text.GetSize(); ++i) out += static_cast<char>(text[i]);
  return out;
}

using TestWindow = GLX::Testing::HeadlessWindow;

// Holds both windows, the tree and the settings. The tree and the editor window exist before a
// test opens the panel, because the panel gathers its roots from the other windows.
class UITest : public GLX::Testing::HeldLibraryTest {
 protected:
  // The base set-up has to run first, since mPool is used right after it.
  void SetUp() override {
    HeldLibraryTest::SetUp();
    // Paired with the Release in TearDown; between the two the application object stays held.
    mApp.Retain();
    {
      // The lock lives for this block alone and is given back before the style sheet is acquired.
      const File::FileSystem::Lock lock(mPool->GetFileSystem());
      File::CreateResourceLocator()->Attach(lock, true);
    }
    sheet = Detail::AquireStylesheet().Get();
    root = new (Heap{}) GLX::Object();
    root->SetSize(GLX::Size{400, 300});
    a = Add(*root, {10, 20, 200, 100});
    // Positions count from the parent's corner: a1 at (5, 6) in a at (10, 20) ends up at (15, 26)
    // in the window. Tests of the overlays rely on these numbers.
    a1 = Add(*a, {5, 6, 50, 40});
    b = Add(*root, {10, 150, 120, 30});
    editor = std::make_unique<TestWindow>(*root);
  }
  // Takes things down from the outside in: the panel, which looks into the editor window, then
  // that window, then the objects it showed and the sheet they were styled with. The base class
  // comes last because it ends what SetUp built on.
  void TearDown() override {
    ClosePanel();
    editor = nullptr;
    a = a1 = b = nullptr;
    root = nullptr;
    sheet = nullptr;
    // A pending restart ends at the next tick.
    mApp.OnTimer();
    mApp.Release();
    HeldLibraryTest::TearDown();
  }

  // Adds a child whose place and size are fixed by rect. Absolute, near alignment measures the
  // position from the parent's top left corner, and passing the same size for both bounds keeps
  // layout from stretching or shrinking it.
  static GLX::Object* Add(GLX::Object& parent, const GLX::Rect& rect) {
    auto* child = new (Heap{}) GLX::Object();
    child->SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationNear, GLX::kOrientationNear);
    child->SetPosition(GLX::Point{rect.x, rect.y});
    GLX::SetBounds(*child, Key32(), GLX::Size{rect.width, rect.height}, GLX::Size{rect.width, rect.height});
    child->SetParent(parent);
    return child;
  }

  /// Builds the panel and shows it in its own window.
  UI& OpenPanel() {
    // This reference keeps the new panel alive until the member has taken a reference of its own.
    // One frame runs before returning, so callers see the panel after its first clock tick.
    Reference<GLX::Object> made = UI::Create(settings, *sheet);
    panel = &static_cast<UI&>(*made);
    own = std::make_unique<TestWindow>(*panel);
    Frame();
    return *panel;
  }
  // The window goes before the reference, so the panel is no longer shown when it ends and stores
  // its state. A second call finds both empty and does nothing, which lets TearDown call it after
  // a test already has.
  void ClosePanel() {
    own = nullptr;
    panel = nullptr;
  }
  // The window's own content node, which lies above the object handed to TestWindow. It is
  // therefore not the same node as root, and it is this one that the panel lists.
  GLX::Core::Object& EditorRoot() { return static_cast<GLX::Core::Window&>(*editor->window).GetContent(); }
  // Runs one desktop clock tick at once instead of waiting for a timer.
  static void Frame() { GLX::Core::Desktop::OnClock(nullptr); }
  // Plays press, release and one frame, so that whatever the click changed has been through a tick
  // on return. Button 0 is the left one and 1 the right one.
  void Click(GLX::Object& object, unsigned char buttons = 0) {
    object.OnMouseClick(buttons);
    object.OnMouseRelease();
    Frame();
  }
  // Puts raw bytes under the panel's state key, and must run before OpenPanel to have an effect on
  // it. The first four bytes are the page number, lowest byte first, and the fifth is the tracking
  // flag: {2, 0, 0, 0, 1} means page 2 with tracking on.
  void Store(std::vector<unsigned char> bytes) {
    BytesSetter::Set(settings, UI::kStateKey,
                     Array<unsigned char>(ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size())));
  }
  // Gives an empty vector when the key has no entry, so a missing entry and an empty one look
  // alike to the caller.
  std::vector<unsigned char> Stored(Key32 key) {
    const Bytes* stored = BytesSetter::Find(settings, BytesSetter::AddressOf(key));
    if (!stored) return {};
    return {stored->GetValue().GetData(), stored->GetValue().GetData() + stored->GetValue().GetSize()};
  }
  // The page accessors cast without a check. They need an open panel and rely on each page sitting
  // in the selector at its own enum position.
  UI::Objects& ObjectsPage() { return static_cast<UI::Objects&>(panel->GetSelector().GetItem(UI::kObjects)); }
  UI::Performance& PerformancePage() {
    return static_cast<UI::Performance&>(panel->GetSelector().GetItem(UI::kPerformance));
  }
  UI::Layers& LayersPage() { return static_cast<UI::Layers&>(panel->GetSelector().GetItem(UI::kLayers)); }

  System::Linux::App& mApp = System::Linux::App::Aquire();
  // Outlasts the panels of a test, so what one ClosePanel writes is what the next OpenPanel reads.
  Data::Dynamic settings;
  Reference<GLX::StyleSheet, false> sheet;
  Reference<GLX::Object, false> root, a, a1, b;
  std::unique_ptr<TestWindow> editor;
  Reference<UI, false> panel;
  std::unique_ptr<TestWindow> own;
};

TEST_F(UITest, ThePanelIsRegisteredAsUIAndKeepsItsTabIcon) {
  const Detail::ConsolePanelCtr* found = nullptr;
  // Walks the whole chain of registered panels without stopping at a match, so with two entries of
  // the same name the last one would count.
  for (const Detail::ConsolePanelCtr* entry = Detail::ConsolePanelCtr::GetFirst(); entry; entry = entry->GetNext())
    if (std::wstring(entry->GetName().GetData(), entry->GetName().GetSize()) == L"UI") found = entry;
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetOrder(), -2);
  EXPECT_EQ(found->GetCreate(), &UI::Create);
  UI& ui = OpenPanel();
  // A failed search returns the null instance passed as fallback, not a null pointer, so success
  // is told by comparing addresses.
  GLX::Style& icon = sheet->QueryChildByID(Key32("UI"), *Vantor::Detail::NullInstance<GLX::Style>::instance);
  EXPECT_NE(&icon, Vantor::Detail::NullInstance<GLX::Style>::instance) << "the sheet has the icon";
  EXPECT_EQ(Data::Detail::Setter<GLX::Style>::Get(ui, Key32()), &icon);
  for (unsigned int page = 0; page < 3; ++page)
    EXPECT_EQ(Narrow(GLX::GetText(ui.GetTab(page), Key32())),
              (std::vector<std::string>{"Objects", "Performance", "Layers"}[page]));
  EXPECT_EQ(Narrow(GLX::GetText(ui.GetTrackButton(), Key32())), "Track");
}

// Runs the panel in the real console instead of the fixture's own window, from finding its tab to
// the state left in the settings.
TEST_F(UITest, InTheConsoleThePanelInspectsTheEditorAndStoresItsStateWhenTheConsoleCloses) {
  Reference<Client> client(Client::Create(Global::Enable(settings, *mPool, WStringView()), WStringView()));
  Reference<Vantor::Object> owner(new (Heap{}) ObjectOf<int>(1));
  Reference<Console, false> console(&AquireDebugConsole(settings, *owner, [] {}));
  const Array<Detail::ConsolePanel>& panels = console->GetWindow().GetPanels();
  // The bounds test comes first in the loop condition, so a missing panel ends with tab equal to
  // the size and fails the assertion below instead of indexing past the end.
  unsigned int tab = 0;
  while (tab < panels.GetSize() && panels[tab].page->GetID() != Key32(WStringView(L"UI"))) ++tab;
  ASSERT_LT(tab, panels.GetSize());
  ASSERT_TRUE(panels[tab].page->IsA<UI>());
  UI& ui = static_cast<UI&>(*panels[tab].page);
  // The page is selected and a frame run before the roots are read, so the panel is looked at as
  // the shown page.
  console->GetWindow().GetTabs().GetPages().SetIndex(tab);
  Frame();
  ASSERT_EQ(ui.GetRoots().GetSize(), 1u) << "the editor, not the console";
  EXPECT_EQ(&*ui.GetRoots()[0], &EditorRoot());
  EXPECT_FALSE(ui.IsTracking());
  // Switches tracking on and off again. With the first page still showing, the stored state is
  // then page 0 and flag 0, five zero bytes.
  Click(ui.GetTrackButton());
  Click(ui.GetTrackButton());
  // Console and client are both released before the settings are read, as the state is written
  // during this shutdown.
  console = nullptr;
  client = Reference<Client>();
  EXPECT_EQ(Stored(UI::kStateKey), (std::vector<unsigned char>{0, 0, 0, 0, 0}));
}

TEST_F(UITest, TheCompiledStyleIsMadeOncePerStyleAndFindsEveryId) {
  // The address is compared, not the contents: a second call for the same sheet must hand back the
  // same object and not an equal copy.
  const UI::CStyle& compiled = UI::CStyle::Of(*sheet);
  EXPECT_EQ(&UI::CStyle::Of(*sheet), &compiled);
  // An id that the sheet lacks would leave the null instance in its member, so one unequal pointer
  // for each member shows that the id was found.
  GLX::Style* null = Vantor::Detail::NullInstance<GLX::Style>::instance;
  for (GLX::Style* style :
       {compiled.menu.Get(), compiled.bar.Get(), compiled.subGroup.Get(), compiled.button.Get(), compiled.popup.Get(),
        compiled.list.Get(), compiled.infoItem.Get(), compiled.rectangle.Get(), compiled.parentRectangle.Get()})
    EXPECT_NE(style, null);
  // Having the styles is not enough, so the widgets are checked to use these very objects as their
  // base styles.
  UI& ui = OpenPanel();
  EXPECT_EQ(&ui.GetHeader().GetBaseStyle(), compiled.bar.Get());
  EXPECT_EQ(&ui.GetToolbar().GetBaseStyle(), compiled.subGroup.Get());
  EXPECT_EQ(&ui.GetTrackButton().GetBaseStyle(), compiled.button.Get());
  EXPECT_EQ(&ui.GetObjectOverlay().GetBaseStyle(), compiled.rectangle.Get());
  EXPECT_EQ(&ui.GetParentOverlay().GetBaseStyle(), compiled.parentRectangle.Get());
  EXPECT_EQ(&PerformancePage().GetRow(UI::Performance::kFonts).GetBaseStyle(), compiled.infoItem.Get());
}

TEST_F(UITest, WithoutStateObjectsShowsAndTwoClicksOnTrackStoreZeroes) {
  UI& ui = OpenPanel();
  EXPECT_EQ(ui.GetSelector().GetIndex(), 0u);
  EXPECT_EQ(ui.GetPage(), &ObjectsPage());
  EXPECT_FALSE(ui.IsTracking());
  EXPECT_FALSE(ui.GetTrackButton().CheckState(GLX::kSelected));
  EXPECT_TRUE(ui.GetTab(0).CheckState(GLX::kSelected));
  Click(ui.GetTrackButton());
  EXPECT_TRUE(ui.IsTracking());
  EXPECT_TRUE(ui.IsListening());
  EXPECT_TRUE(ui.GetTrackButton().CheckState(GLX::kSelected));
  Click(ui.GetTrackButton());
  EXPECT_FALSE(ui.IsListening());
  ClosePanel();

  // Five bytes are a 32-bit page number followed directly by one flag byte, with no padding behind
  // it.
  const std::vector<unsigned char> state = Stored(UI::kStateKey);
  ASSERT_EQ(state.size(), 5u);
  // Read back as another program reads the entry.
  char path[] = "/tmp/ui-state-XXXXXX";
  // mkstemp writes the final name into path, so path must be a writable array and the command can
  // be put together after this call and not before.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, state.data(), state.size()), 5);
  close(fd);
  // The format '<IB' reads a little-endian 32-bit number and one byte, 4 + 1 = 5 bytes, and so
  // fails if the entry has any other length. Five zero bytes print as (0, 0).
  const std::string command =
      std::string("python3 -c \"import struct,sys; print(struct.unpack('<IB', open('") + path + "','rb').read()))\"";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[64] = {};
  ASSERT_NE(fgets(line, sizeof line, pipe), nullptr);
  pclose(pipe);
  std::remove(path);
  // fgets keeps the line end, which is why the expected text has one.
  EXPECT_EQ(std::string(line), "(0, 0)\n");
}

TEST_F(UITest, StoredStateChoosesThePageAndTracking) {
  struct Case {
    std::vector<unsigned char> stored;
    unsigned int page;
    bool track;
  };
  // The page and the flag are judged separately: page 7 falls back to Objects while its flag still
  // turns tracking on. In the flag byte 2 the lowest bit is clear, so tracking stays off. The last
  // entry ends before a flag byte, and the defaults apply.
  const Case cases[] = {
      {{2, 0, 0, 0, 1}, UI::kLayers, true},  {{1, 0, 0, 0, 0}, UI::kPerformance, false},
      {{7, 0, 0, 0, 1}, UI::kObjects, true},  // no such page
      {{2, 0, 0, 0, 2}, UI::kLayers, false},  // the lowest bit only
      {{2, 0, 0, 1}, UI::kObjects, false},    // cut short
  };
  for (const Case& c : cases) {
    Store(c.stored);
    UI& ui = OpenPanel();
    EXPECT_EQ(ui.GetSelector().GetIndex(), c.page) << int(c.stored[0]);
    EXPECT_EQ(ui.GetPage(), &ui.GetSelector().GetItem(c.page));
    EXPECT_EQ(ui.IsTracking(), c.track) << int(c.stored[0]);
    EXPECT_EQ(ui.IsListening(), c.track);
    EXPECT_EQ(ui.GetTrackButton().CheckState(GLX::kSelected), c.track);
    // Has to happen before the next round stores its bytes, since closing writes to the same key.
    ClosePanel();
    // What comes back is the state the panel settled on and not the bytes it read: {7, 0, 0, 0, 1}
    // returns as {0, 0, 0, 0, 1}, and {2, 0, 0, 0, 2} as {2, 0, 0, 0, 0}.
    EXPECT_EQ(Stored(UI::kStateKey), (std::vector<unsigned char>{static_cast<unsigned char>(c.page), 0, 0, 0,
                                                                 static_cast<unsigned char>(c.track)}));
  }
}

TEST_F(UITest, RootsAreTheOtherWindowsContentsGatheredOnce) {
  UI& ui = OpenPanel();
  // Two windows are open here, the editor's and the panel's own, and the panel leaves out the one
  // it sits in.
  ASSERT_EQ(ui.GetRoots().GetSize(), 1u);
  EXPECT_EQ(&*ui.GetRoots()[0], &EditorRoot()) << "the window's root, above its content";
  GLX::Object other;
  // The property carries the object's address as a 64-bit number, so the pointer is converted
  // before it is passed by address.
  const std::uint64_t address = reinterpret_cast<std::uintptr_t>(&other);
  ui.OnSetProperty2(Address::Of<std::uint64_t>(UI::kAddRoot), &address);
  // A null value adds nothing: the editor's root and the one added above make two.
  ui.OnSetProperty2(Address::Of<std::uint64_t>(UI::kAddRoot), nullptr);
  ASSERT_EQ(ui.GetRoots().GetSize(), 2u);
  EXPECT_EQ(&*ui.GetRoots()[1], &other);
}

TEST_F(UITest, FocusInspectsOnlyObjectsUnderARootAndFramesThemAtTheNextFrame) {
  UI& ui = OpenPanel();
  GLX::Object stray;
  struct Step {
    const char* name;
    GLX::Object* object;
    GLX::Core::Object* inspected;
    GLX::Core::Object* tracked;
  };
  // The getters return references, so nothing inspected is expressed by the null instance and
  // compared by address.
  GLX::Core::Object* none = Vantor::Detail::NullInstance<GLX::Core::Object>::instance;
  // The steps run in order on one panel and build on each other. The last one shows that focus
  // outside the roots leaves the earlier choice in place instead of clearing it.
  const Step steps[] = {
      {"under no root", &stray, none, none},
      {"a new object", a1.Get(), a1.Get(), &EditorRoot()},
      {"the same again", a1.Get(), a1.Get(), &EditorRoot()},
      {"under no root again", &stray, a1.Get(), &EditorRoot()},
  };
  for (const Step& step : steps) {
    ui.OnFocus(*step.object);
    EXPECT_EQ(&ui.GetInspected(), step.inspected) << step.name;
    EXPECT_EQ(&ui.GetTrackedRoot(), step.tracked) << step.name;
  }
  // The overlays hang in the window's foreground and not in the inspected tree, so they do not
  // become part of what they frame.
  GLX::Object& foreground = editor->window->GetForeground();
  EXPECT_EQ(&ui.GetObjectOverlay().GetParent(), &foreground);
  EXPECT_EQ(&ui.GetParentOverlay().GetParent(), &foreground);
  // The mask cuts out the positioning bits, so the other alignment flags do not matter to the
  // comparison.
  EXPECT_EQ(ui.GetObjectOverlay().GetLayoutData().align_flags & 3u, unsigned(GLX::kPositioningAbsolute));
  EXPECT_EQ(&ObjectsPage().GetEditor().GetFocus(), a1.Get()) << "the page was told";
  // The overlays take their places during frames and not inside OnFocus, so their rectangles are
  // read after the clock has run.
  Frame();
  Frame();
  const GLX::Rect object = GLX::GetAbsRect(ui.GetObjectOverlay());
  const GLX::Rect parent = GLX::GetAbsRect(ui.GetParentOverlay());
  // a1 at (5, 6) inside a at (10, 20).
  EXPECT_FLOAT_EQ(object.x, 15);
  EXPECT_FLOAT_EQ(object.y, 26);
  EXPECT_FLOAT_EQ(object.width, 50);
  EXPECT_FLOAT_EQ(object.height, 40);
  EXPECT_FLOAT_EQ(parent.x, 10);
  EXPECT_FLOAT_EQ(parent.y, 20);
  EXPECT_FLOAT_EQ(parent.width, 200);
  EXPECT_FLOAT_EQ(parent.height, 100);

  // b is not inspected, so its move must not show. a1 now sits at (7, 8) in a at (10, 20), which
  // gives 10 + 7 = 17 and 20 + 8 = 28.
  b->SetPosition(GLX::Point{30, 160});
  a1->SetPosition(GLX::Point{7, 8});
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(GLX::GetAbsRect(ui.GetObjectOverlay()).x, 17) << "the frame follows the object";
  EXPECT_FLOAT_EQ(GLX::GetAbsRect(ui.GetObjectOverlay()).y, 28);
}

TEST_F(UITest, TrackingInspectsTheNewlyFocusedObject) {
  Store({0, 0, 0, 0, 1});
  UI& ui = OpenPanel();
  // Goes through the desktop instead of calling OnFocus directly, so this also checks that a
  // tracking panel listens to it.
  GLX::Core::desktop->SetFocus(*b);
  EXPECT_EQ(&ui.GetInspected(), b.Get());
  // Tracking came from the stored state, so one click turns it off, and the next focus change must
  // be ignored.
  Click(ui.GetTrackButton());
  GLX::Core::desktop->SetFocus(*a);
  EXPECT_EQ(&ui.GetInspected(), b.Get()) << "not while tracking is off";
  // The focus belongs to the desktop and not to the tree, so it is taken off a before TearDown
  // lets the tree go.
  GLX::Core::desktop->ResetFocus();
}

TEST_F(UITest, UnderTrackingAChangedTreeInspectsTheFocusAgain) {
  Store({0, 0, 0, 0, 1});
  UI& ui = OpenPanel();
  GLX::Core::desktop->SetFocus(*b);
  Frame();
  // Plays a pick in the editor's tree. It makes the inspected object differ from the focused one,
  // b, which is what lets the later steps tell the two apart.
  GLX::Event picked(Detail::PropertyEditorImpl::kSelectNode);
  Data::Detail::Setter<Data::Dynamic>::Set(picked, GLX::Property::kNode, *a);
  ObjectsPage().GetEditor().Emit(picked);
  ASSERT_EQ(&ui.GetInspected(), a.Get());
  Frame();
  EXPECT_EQ(&ui.GetInspected(), a.Get()) << "the same tree: the pick stays";
  // The new object is neither picked nor focused. Its arrival alone changes the tree under the
  // root, and at the next frame the pick of a gives way to the focused b.
  Add(*a1, {1, 1, 2, 2});
  Frame();
  EXPECT_EQ(&ui.GetInspected(), b.Get()) << "a new object under the root";
  GLX::Core::desktop->ResetFocus();
}

TEST_F(UITest, ClosingStoresTheEditorsLayoutAndTakesTheOverlaysAway) {
  UI& ui = OpenPanel();
  ui.OnFocus(*a);
  Frame();
  // The expected bytes are encoded from the live editor, which is gone after ClosePanel, so this
  // must come first.
  Array<unsigned char> expected;
  Data::Encoder encoder(expected);
  ObjectsPage().GetEditor().Encode(encoder);
  // Stored returns an empty vector for a missing key, so without this check two empty results
  // would pass as equal.
  ASSERT_FALSE(expected.Empty());
  ClosePanel();
  EXPECT_EQ(Stored(UI::kObjectsKey),
            std::vector<unsigned char>(expected.GetData(), expected.GetData() + expected.GetSize()));
  EXPECT_TRUE(editor->window->GetForeground().IsEmpty()) << "no overlay left behind";
}

TEST_F(UITest, TheEditorsOwnFocusChangesDoNotMoveTheInspectedObject) {
  UI& ui = OpenPanel();
  ui.OnFocus(*a);
  // Moves the editor's focus from the program's side. The editor shows b, but the change must not
  // come back to the panel as if the user had picked it.
  ObjectsPage().ShowObject(*root, *b);
  EXPECT_EQ(&ObjectsPage().GetEditor().GetFocus(), b.Get());
  EXPECT_EQ(&ui.GetInspected(), a.Get()) << "fed while busy";

  GLX::Event picked(Detail::PropertyEditorImpl::kSelectNode);
  Data::Detail::Setter<Data::Dynamic>::Set(picked, GLX::Property::kNode, *b);
  // Emit returns the object that took the event, so this also shows that the page handles the pick
  // itself.
  EXPECT_EQ(&ObjectsPage().GetEditor().Emit(picked), &ObjectsPage());
  EXPECT_EQ(&ui.GetInspected(), b.Get()) << "a node the user picked";

  GLX::Event empty(Detail::PropertyEditorImpl::kSelectNode);
  EXPECT_EQ(&ObjectsPage().GetEditor().Emit(empty), &ObjectsPage()) << "without a node: taken, ignored";
  EXPECT_EQ(&ui.GetInspected(), b.Get());
}

TEST_F(UITest, TheRootChooserShowsWithTwoRootsAndListsThemInOrder) {
  UI& one = OpenPanel();
  // The null instance as parent means the widget is attached nowhere: with a single root there is
  // nothing to choose, and the empty toolbar stays out of the header.
  EXPECT_EQ(&ObjectsPage().GetChooser().GetParent(), Vantor::Detail::NullInstance<GLX::Core::Object>::instance);
  EXPECT_EQ(&one.GetToolbar().GetParent(), Vantor::Detail::NullInstance<GLX::Core::Object>::instance);
  ClosePanel();

  Reference<GLX::Object> second(new (Heap{}) GLX::Object());
  // This window has to open before the panel does, so that the panel finds its content along with
  // the editor's.
  TestWindow other(*second);
  UI& ui = OpenPanel();
  ASSERT_EQ(ui.GetRoots().GetSize(), 2u);
  EXPECT_EQ(&ObjectsPage().GetChooser().GetParent(), &ui.GetToolbar());
  EXPECT_EQ(&ui.GetToolbar().GetParent(), &ui.GetHeader());

  auto* popup = static_cast<GLX::PopupBehaviour*>(
      Data::Detail::Setter<GLX::Detail::AbstractBehaviour>::Get(ObjectsPage().GetChooser(), GLX::kPopupKey));
  ASSERT_NE(popup, nullptr);
  // The menu is fetched after the popup has opened, as it is the opened menu whose entries are
  // read.
  popup->Open();
  GLX::Object* menu = Data::Detail::Setter<GLX::Object>::Get(ObjectsPage().GetChooser(), GLX::Property::kMenu);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> texts;
  std::vector<GLX::Object*> items;
  // Walks the whole branch under the menu and keeps the objects that carry text, which passes over
  // containers and decoration. The type is tested first because the cast after it is unchecked.
  NodeBranchIterator<GLX::Core::Object> walk(*menu);
  while (GLX::Core::Object* node = walk.Next())
    if (node->IsA<GLX::Object>() && !GLX::GetText(static_cast<GLX::Object&>(*node), Key32()).Empty()) {
      texts.push_back(Narrow(GLX::GetText(static_cast<GLX::Object&>(*node), Key32())));
      items.push_back(static_cast<GLX::Object*>(node));
    }
  // Spells an address byte by byte as it lies in memory, so on a little-endian machine 0x1234
  // becomes 3412000000000000. It copies 8 bytes and so needs 64-bit pointers.
  auto hex = [](const void* address) {
    unsigned char bytes[8];
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(address);
    std::memcpy(bytes, &value, 8);
    std::string text;
    char digits[3];
    for (unsigned char byte : bytes) {
      std::snprintf(digits, sizeof digits, "%02x", byte);
      text += digits;
    }
    return text;
  };
  EXPECT_EQ(texts, (std::vector<std::string>{hex(&*ui.GetRoots()[0]), hex(&*ui.GetRoots()[1])}));
  ASSERT_EQ(items.size(), 2u);
  items[1]->OnMouseClick(0);
  EXPECT_EQ(&ObjectsPage().GetEditor().GetData(), &*ui.GetRoots()[1]) << "picking a root shows it";
  popup->Close();

  // Leaving Objects takes its chooser out of the toolbar, and the toolbar, now empty, leaves the
  // header too.
  Click(ui.GetTab(UI::kPerformance));
  EXPECT_EQ(ui.GetSelector().GetIndex(), unsigned(UI::kPerformance));
  EXPECT_TRUE(ui.GetToolbar().IsEmpty());
  EXPECT_EQ(&ui.GetToolbar().GetParent(), Vantor::Detail::NullInstance<GLX::Core::Object>::instance);
  Click(ui.GetTab(UI::kObjects), 1);
  EXPECT_EQ(ui.GetSelector().GetIndex(), unsigned(UI::kPerformance)) << "a right click switches nothing";
  // The second window and its content are locals and end before TearDown runs, so the panel that
  // lists them as a root is closed here first.
  ClosePanel();
}

TEST_F(UITest, PerformanceShowsCountsWithPeaksThatAClickResets) {
  Store({1, 0, 0, 0, 0});
  UI& ui = OpenPanel();
  UI::Performance& page = PerformancePage();
  EXPECT_EQ(&page.GetWatched(), &static_cast<GLX::Core::Window&>(*editor->window));
  auto value = [&](UI::Performance::Row row) { return Narrow(page.GetRow(row).GetValue().GetText().GetValue()); };

  ui.OnFocus(*a);
  // Three requested updates make the next frame a busy one, which gives a high count to set
  // against the quiet frame later.
  a->Update();
  a1->Update();
  b->Update();
  Frame();
  // The click resets the peaks, so peaks from earlier frames cannot hide the one measured here.
  page.OnMouseClick(0);
  page.OnMouseRelease();
  // Read before the next Frame(), because the row then shows the count left by the frame before
  // it.
  const unsigned int high = editor->window->GetUpdateCount();
  Frame();
  EXPECT_EQ(value(UI::Performance::kUpdateCount), std::to_string(high) + " / " + std::to_string(high));
  ASSERT_GT(high, 0u);
  Frame();
  const unsigned int low = editor->window->GetUpdateCount();
  Frame();
  // The two numbers must differ, or the text could not show that the first follows the current
  // frame while the second keeps the peak. With 2 after 9 the row would read 2 / 9.
  ASSERT_LT(low, high);
  EXPECT_EQ(value(UI::Performance::kUpdateCount), std::to_string(low) + " / " + std::to_string(high));
  // The content with a, a1 and b; the window's foreground, with the panel's own two overlays, counted too (7).
  EXPECT_EQ(value(UI::Performance::kObjectCount), "4");
  GLX::Event other(Key32("Anything"));
  EXPECT_TRUE(page.OnMessage(page, other)) << "nothing bubbles past the page";
}

// "Object Count" used to stay blank until the desktop changed after the
// page was shown, and "Fonts" and "Cached Paints" read a counter nothing wrote.
TEST_F(UITest, PerformanceCountsObjectsFontsAndCachesFromTheFirstFrameItShows) {
  UI& ui = OpenPanel();
  Frame();
  // Click runs a single frame after the switch, and the count is read straight after it.
  Click(ui.GetTab(UI::kPerformance));
  UI::Performance& page = PerformancePage();
  auto value = [&](UI::Performance::Row row) { return Narrow(page.GetRow(row).GetValue().GetText().GetValue()); };
  EXPECT_EQ(value(UI::Performance::kObjectCount), "4") << "the content with a, a1 and b, at once";

  const GLX::Detail::Font* none = Vantor::Detail::NullInstance<GLX::Detail::Font>::instance;
  unsigned int fonts = 0;
  // Entries that hold the null font are left out, so the sum is the number of fonts that really
  // loaded.
  for (const auto& entry : GLX::Detail::GetFontTable()) fonts += entry.value.Get() != none ? 1 : 0;
  ASSERT_GT(fonts, 0u) << "the IDE sheet's fonts";
  EXPECT_EQ(value(UI::Performance::kFonts), std::to_string(fonts));
  // A rule of a file that does not open leaves the null font in the table: no font.
  Data::Dynamic missing;
  Data::Detail::Setter<CString>::Set(missing, Key32("path"), CString(CStringView("no-such-font.ttf", 16)));
  GLX::Detail::Font::Retrieve(missing);
  Frame();
  EXPECT_EQ(value(UI::Performance::kFonts), std::to_string(fonts));

  const std::string caches = value(UI::Performance::kCachedPaints);
  EXPECT_EQ(caches, std::to_string(GLX::Detail::CachedBitmap::GetLiveCount()));
  {
    Reference<GLX::Object> cached(new (Heap{}) GLX::Object());
    // The same object and key are asked for twice, yet the count may rise by one only, since the
    // second call finds the first one's cache.
    GLX::Detail::CachedBitmap::Aquire(*cached, Key32());
    GLX::Detail::CachedBitmap::Aquire(*cached, Key32());
    Frame();
    EXPECT_EQ(value(UI::Performance::kCachedPaints), std::to_string(std::stoul(caches) + 1)) << "one cache per key";
  }
  // The row keeps its old text until a frame refreshes it, so one runs after the block has
  // released the object.
  Frame();
  EXPECT_EQ(value(UI::Performance::kCachedPaints), caches) << "the cache went with its object";
}

TEST_F(UITest, LayersListsEveryKindAndASelectionRequestSwitchesIt) {
  Store({2, 0, 0, 0, 0});
  OpenPanel();
  UI::Layers& page = LayersPage();
  std::vector<GLX::Detail::Layer::Class*> kinds;
  // The kinds form a global chain, and the page must list them in the chain's order for index i to
  // mean the same kind in both.
  for (auto* kind = GLX::Detail::Layer::Class::GetFirst(); kind; kind = kind->GetNext()) kinds.push_back(kind);
  ASSERT_FALSE(kinds.empty());
  ASSERT_EQ(page.GetList().OnGetSize(), kinds.size());
  for (unsigned int i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(page.GetClasses()[i], kinds[i]);
    EXPECT_EQ(page.GetList().OnIsSelected(i), kinds[i]->enabled != 0);
  }
  unsigned int fill = 0;
  while (fill < kinds.size() &&
         std::string(kinds[fill]->GetName().GetData(), kinds[fill]->GetName().GetSize()) != "Fill")
    ++fill;
  ASSERT_LT(fill, kinds.size());
  // The list writes straight to the registered kind, which is shared beyond this panel. Selecting
  // it again afterwards puts the flag back for later tests.
  page.GetList().Deselect(fill);
  EXPECT_EQ(kinds[fill]->enabled, 0);
  page.GetList().Select(fill);
  EXPECT_EQ(kinds[fill]->enabled, 1);
}

TEST_F(UITest, ADeselectedKindLeavesTheFactoryOfTheRebuiltLibrary) {
  Store({2, 0, 0, 0, 0});
  OpenPanel();
  unsigned int fill = 0;
  const auto& kinds = LayersPage().GetClasses();
  while (fill < kinds.GetSize() && Key32(kinds[fill]->GetName()) != Key32("Fill")) ++fill;
  ASSERT_LT(fill, kinds.GetSize());
  // Refers to the registered kind itself and not to the page's list, so it can still be used after
  // the panel has closed.
  GLX::Detail::Layer::Class& kind = *kinds[fill];
  LayersPage().GetList().Deselect(fill);
  // What the restart does once the editors are closed: the library ends and comes back.
  ClosePanel();
  editor = nullptr;
  sheet = nullptr;
  // The old library is let go in a step of its own. Acquiring a new one in the same assignment
  // would happen while the old one still lived.
  mLibrary = nullptr;
  mLibrary = &Aquire();
  // The answer is kept in a variable so that the shared flag is restored before the check.
  const bool absent = mLibrary->GetLayerFactory().Search(Key32("Fill")) == GLX::Detail::LayerFactory::kNotFound;
  kind.enabled = 1;
  EXPECT_TRUE(absent);
}

TEST_F(UITest, F5IsTakenAndOtherKeysBubble) {
  UI& ui = OpenPanel();
  GLX::Event f5(GLX::MsgID::kKeyDown);
  Data::Detail::Setter<System::KeyCode>::Set(f5, GLX::Property::kKeycode, System::kKeyF5);
  // The key is sent to a tab below the panel and bubbles up. Emit returns whoever took it, here
  // the panel itself.
  EXPECT_EQ(&ui.GetTab(0).Emit(f5), &ui);
  GLX::Event f4(GLX::MsgID::kKeyDown);
  Data::Detail::Setter<System::KeyCode>::Set(f4, GLX::Property::kKeycode, System::kKeyF4);
  EXPECT_NE(&ui.GetTab(0).Emit(f4), &ui);
}

}  // namespace
}  // namespace Vantor::IDE
