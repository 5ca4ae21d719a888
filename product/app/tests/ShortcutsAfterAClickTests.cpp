#include "framework/core/Node.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/TextEdit.h"
#include "instrument/ui/HintPane.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "product/app/tests/MainViewOnXServerTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/ParamArea.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/LocalDatabase.h"
#include "shell/GlobalSettings.h"
#include "shell/PrefsDialog.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The window's shortcuts pressed through the X server right after a click on
// each kind of widget that takes the keyboard focus by a click, in the editor
// and in the player view: each shortcut still does what it does. A click on
// an envelope tab used to take every shortcut away until a click elsewhere.

namespace Kerf::Testing {
namespace {

using Plexa::MainViewImpl;

/// A widget that a click gives the focus: what it is, and where it is.
struct Widget {
  const char* kind;
  /// Null when it is not there.
  std::function<GLX::Object*()> find;
  /// Where on it, as fractions of its width and height.
  GLX::Point at = {0.5f, 0.5f};
  /// A shortcut's keys that are the widget's own (a text field's undo).
  std::string own = {};
};

/// A shortcut as xdotool types it, and what it changes.
struct Shortcut {
  const char* keys;
  std::function<int()> state;
};

/// The first object of class T below root, depth first, that the window
/// shows; null when none.
template <class T>
T* FindShown(GLX::Core::Object& root) {
  Vantor::NodeBranchIterator<GLX::Core::Object> walk(root);
  while (GLX::Core::Object* node = walk.Next()) {
    if (!node->IsA<T>()) continue;
    const GLX::Rect rect = GLX::GetAbsRect(static_cast<GLX::Object&>(*node));
    if (rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0) return static_cast<T*>(node);
  }
  return nullptr;
}

/// Whether object is inside holder or holder itself.
bool Holds(const GLX::Core::Object& holder, const GLX::Core::Object& object) {
  for (const GLX::Core::Object* at = &object; !IsNull(*at); at = &at->GetParent())
    if (at == &holder) return true;
  return false;
}

/// The newest child of object, a cover laid over it last; null when none.
GLX::Object* LastChild(GLX::Core::Object& object) { return static_cast<GLX::Object*>(object.GetFirst()); }

/// The class names from object up to its root, for a failure's message.
std::string Ancestry(GLX::Core::Object& object) {
  std::string names;
  for (GLX::Core::Object* at = &object; !IsNull(*at); at = &at->GetParent()) {
    if (!names.empty()) names += " < ";
    names += at->GetClass().GetName();
  }
  return names;
}

class ShortcutsAfterAClickTest : public MainViewOnXServerTest {
 protected:
  void SetUp() override {
    MainViewOnXServerTest::SetUp();
    if (IsSkipped()) return;
    // Features are read as the editor opens.
    EnableFeatures({"Player", "ScreenCapture"});
    CloseEditor();
    mView = &OpenEditor();
    mView->GetPrefsDialog().Hide();
    ASSERT_TRUE(FrameUntil([&] { return mView->GetSize().width > 0; }));
    mRecorder = *new (Vantor::Heap{}) CountingRecorder();
    mRecorder->status = static_cast<int>(ORV::ScreenRecorder::kRecording);
    Vantor::Data::Detail::Setter<ORV::ScreenRecorder>::Set(*mView, Vantor::Key32(), *mRecorder);
    // Steps for every Ctrl+Z of the tables.
    for (int i = 0; i < 40; ++i) mView->GetEditor().Reset();
  }
  void TearDown() override {
    if (mView) EnableFeatures({});
    MainViewOnXServerTest::TearDown();
  }

  void TurnOnThePlayerView() {
    const GLX::AnimationScope still;
    mView->TogglePlayerView();
    ASSERT_TRUE(PlayerView());
    ASSERT_TRUE(FrameUntil([&] { return GLX::GetAbsRect(mView->GetDatabaseView()).width > 0; }));
  }

  Editor::Editor& Page() { return static_cast<Editor::Editor&>(mView->GetEditor()); }
  bool PlayerView() const { return (mView->GetLayoutFlags() & MainViewImpl::kPlayerView) != 0; }

  /// The shortcuts of both views; F8 only shows in the editor.
  std::vector<Shortcut> Shortcuts(bool editor) {
    std::vector<Shortcut> shortcuts = {
        {"F1", [] { return ORV::ReadBoolSetting(ORV::global->GetSettings(), Plexa::kShowHints, true) ? 1 : 0; }},
        {"F9", [this] { return mView->GetPrefsDialog().IsVisible() ? 1 : 0; }},
        {"ctrl+z", [this] { return static_cast<int>(mKerf->GetNetwork().GetOffset()); }},
        {"ctrl+r", [this] { return static_cast<int>(mRecorder->stops.size()); }},
        {"ctrl+p", [this] { return PlayerView() ? 1 : 0; }},
    };
    if (editor) shortcuts.push_back({"F8", [this] { return mView->GetLayoutFlags() & MainViewImpl::kBrowserShown; }});
    return shortcuts;
  }

  /// What a shortcut left that the next row must not meet: Setup shown or
  /// hidden as the table has it, the other view, the browser pane hidden. A
  /// menu left open closes at the next click.
  void PutBack(bool playerView) {
    const GLX::AnimationScope still;
    if (mSetupShown)
      mView->GetPrefsDialog().Show();
    else
      mView->GetPrefsDialog().Hide();
    if (PlayerView() != playerView) mView->TogglePlayerView();
    if (!(mView->GetLayoutFlags() & MainViewImpl::kBrowserShown)) {
      mView->SetLayoutFlags(mView->GetLayoutFlags() | MainViewImpl::kBrowserShown);
      mView->BuildLayout();
    }
    for (int i = 0; i < 10; ++i) Frame();
  }

  /// Each shortcut pressed after a click on each widget changes its state.
  void PressEachAfterAClick(const std::vector<Widget>& widgets, const std::vector<Shortcut>& shortcuts) {
    const bool playerView = PlayerView();
    for (const Widget& widget : widgets) {
      for (const Shortcut& shortcut : shortcuts) {
        if (widget.own == shortcut.keys) continue;
        SCOPED_TRACE(std::string(widget.kind) + ", then " + shortcut.keys);
        PutBack(playerView);
        GLX::Object* target = widget.find();
        ASSERT_TRUE(target && !IsNull(*target));
        ASSERT_GT(GLX::GetAbsRect(*target).width, 0.0f) << "the widget shows";
        PointAt(*target, widget.at);
        ASSERT_TRUE(Holds(*target, GLX::Core::desktop->GetMouseOver())) << Ancestry(GLX::Core::desktop->GetMouseOver());
        // The click may make the widget anew (a list's rows): target is not used after it.
        ORV::Testing::RunTool("xdotool click 1");
        for (int i = 0; i < 20; ++i) Frame();
        const std::string focus = Ancestry(GLX::Core::desktop->GetFocus());
        const int before = shortcut.state();
        XDoTool("key " + std::string(shortcut.keys));
        EXPECT_TRUE(FrameUntil([&] { return shortcut.state() != before; })) << "the focus: " << focus;
      }
    }
    PutBack(playerView);
  }

  Vantor::Reference<CountingRecorder> mRecorder;
  /// Whether the table's widgets lie in Setup.
  bool mSetupShown = false;
};

TEST_F(ShortcutsAfterAClickTest, TheEditorsShortcutsWorkAfterAClickOnAnyWidget) {
  const std::string folder = mHome + "/files/";
  std::filesystem::create_directories(folder);
  ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + folder + "a.wav' synth 0.5 sine 220 2>&1");
  // Without a loop the tempo fields are disabled, and a click passes through them.
  ASSERT_TRUE(Page().Open(Wide(folder + "a.wav").GetView()));
  Browse(folder);
  const std::vector<Widget> widgets = {
      {"tab", [this] { return &Page().GetParamArea().GetModulators().GetTab(1); }},
      // The labelled row takes the pointer over its value field.
      {"field", [this]() -> GLX::Object* { return &Page().GetBpmRow(); }},
      {"list", [this] { return RowObject(0); }},
      {"knob", [this]() -> GLX::Object* { return &Page().GetParamArea().GetPitchControl(); }},
      {"popup", [this]() -> GLX::Object* { return &Page().GetOutputPopup(); }},
  };
  PressEachAfterAClick(widgets, Shortcuts(true));
}

TEST_F(ShortcutsAfterAClickTest, TheShortcutsWorkAfterAClickInSetup) {
  mSetupShown = true;
  ORV::PrefsDialog& setup = mView->GetPrefsDialog();
  const std::vector<Widget> widgets = {
      {"tab", [&setup] { return &setup.GetTabs().GetTab(1); }},
      {"page", [&setup] { return &setup.GetTabs().GetPages(); }, {0.5f, 0.9f}},
  };
  PressEachAfterAClick(widgets, Shortcuts(true));
}

// Signed out, the store's pane lies under a modal overlay with its "Login"
// button: a click on it used to take every key.
TEST_F(ShortcutsAfterAClickTest, ThePlayerViewsShortcutsWorkAfterAClickOnItsSignedOutPane) {
  TurnOnThePlayerView();
  const std::vector<Widget> widgets = {
      // Below its "Login" button.
      {"overlay", [this] { return LastChild(mView->GetDatabaseView()); }, {0.5f, 0.85f}},
  };
  PressEachAfterAClick(widgets, Shortcuts(false));
}

TEST_F(ShortcutsAfterAClickTest, ThePlayerViewsShortcutsWorkAfterAClickOnAnyWidget) {
  Plexa::Nimbus::Testing::SignInLocally(77);
  TurnOnThePlayerView();
  Quarry::View& pane = mView->GetDatabaseView();
  ASSERT_TRUE(FrameUntil([&] { return pane.GetDatabaseView().GetDatabase().IsA<Quarry::Local::Database>(); }));
  auto& database = static_cast<Quarry::Local::Database&>(pane.GetDatabaseView().GetDatabase());
  const std::string folder = mHome + "/samples/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"Kick.wav", "Snare.wav"})
    ORV::Testing::RunTool("sox -q -n -r 44100 -b 16 -c 1 '" + folder + name + "' synth 0.2 sine 220 2>&1");
  Quarry::Local::AddPath(database, Wide(folder).GetView());
  ASSERT_TRUE(FrameUntil([&] { return database.GetTable().GetRecordCount() == 2 && !database.IsSynchronising(); }));
  auto results = [&pane]() -> Quarry::DatabaseViewImpl::ResultsPane& {
    return static_cast<Quarry::DatabaseViewImpl&>(pane.GetDatabaseView()).GetResultsPane();
  };
  const std::vector<Widget> widgets = {
      {"field", [results]() -> GLX::Object* { return &results().GetSearchBox(); }, {0.5f, 0.5f}, "ctrl+z"},
      {"list", [results] { return RowOf(results().GetList(), 0); }},
      {"popup", [&pane]() -> GLX::Object* { return FindShown<GLX::Popup>(pane); }},
  };
  PressEachAfterAClick(widgets, Shortcuts(false));
}

}  // namespace
}  // namespace Kerf::Testing
