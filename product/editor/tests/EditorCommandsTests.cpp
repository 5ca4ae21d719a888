/*
 * Drives an editor page through emitted GUI messages, key events and MIDI bytes, then compares the
 * engine's state and the history position with what the action should leave. The base fixture
 * wraps the message formats in static helpers, and the tests usually call Refresh after an engine
 * edit, before they read a button, menu or field again. Derived fixtures add a gate that holds
 * sensitivity searches on their worker, a host with a virtual MIDI source, plug-in mode and the
 * File menu. Modifier keys, the context menu, the application type and the search hook are
 * process-wide, so the TearDown methods put them back.
 */
#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamTransaction.h"
#include "audio/sampler/GroupImpl.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/Node.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Platform.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"
#include "instrument/engine/Tempo.h"
#include "instrument/ui/tests/DisplayView.h"
#include "product/editor/EditorTexts.h"
#include "product/editor/SensitivityDrag.h"
#include "product/editor/tests/PageTesting.h"
#include "product/engine/Properties.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/Wizard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The page's commands as a user gives them: presses on its buttons, choices
// in its menus, drags of its fields and knob, keys and MIDI from the host,
// each checked in the engine and in the undo history.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Setter = Vantor::Data::Detail::Setter<bool>;

// Copies by size rather than up to a terminator. The result owns its characters, so it may outlive
// a temporary passed as text.
std::wstring WideOf(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

// The helpers are static and take the page, engine or menu they act on, so one test can work with
// two pages, as the held-search test does when it compares a dragged page with one that detected
// directly.
class EditorCommands : public PageTest {
 protected:
  // The context menu and the modifier keys belong to the process, not to the page. A test may end
  // with a menu still open, so both are reset here, before the base fixture takes its pages down,
  // and the next test starts without them.
  void TearDown() override {
    GLX::CloseContextMenu();
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    PageTest::TearDown();
  }

  /// A press on button as the window delivers it: from the button up to the page.
  static void Press(GLX::Object& button, bool right = false) {
    Vantor::Data::Dynamic fields;
    // Left and right presses share one message and differ in this property. On the key button a
    // left press starts a learn, while a right press opens the context menu.
    Setter::Set(fields, GLX::Property::kRmb, right);
    GLX::Event::Emit(button, GLX::MsgID::kMouseDown, std::move(fields));
  }
  /// A key press reaching the page; whether the page took it.
  static bool Key(OpenPage& page, Vantor::System::KeyCode key, std::uint8_t modifiers = 0) {
    GLX::Event press(GLX::MsgID::kKeyDown);
    Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(press, GLX::Property::kKeycode, key);
    Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Set(press, GLX::Property::kModifiers,
                                                                   Vantor::Flags<std::uint8_t>(modifiers));
    // Calls the page's own handler instead of emitting the message, so the result is the page's
    // answer: true when it took the key, false when the key goes on to whoever is next.
    return page.OnMessage(page, press);
  }

  static Nodal::Network& NetworkOf(OpenPage& page) { return page.GetModule().GetNetwork(); }
  // Meant to be read before and after an action: a difference of one shows that everything the
  // action did was filed as a single undo step. A step that is still open does not move the
  // position, which the held-search test relies on.
  static unsigned int Steps(OpenPage& page) { return NetworkOf(page).GetPosition(); }
  static std::wstring LastStep(OpenPage& page) {
    Nodal::Network& network = NetworkOf(page);
    // Names the entry just older than the current position, which is the last step filed. The
    // result of GetOlder is dereferenced, so the history must hold at least one step.
    return WideOf(Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent())));
  }

  /// The entries of menu in order, a separator as "-".
  static std::vector<std::wstring> Rows(GLX::Menu& menu) {
    std::vector<std::wstring> rows;
    // The content list keeps the menu's first row at its last end, hence the walk from GetLast
    // through GetPrevious. Entry and Choose walk the same way, so the three agree on the order of
    // the rows.
    for (GLX::Core::Object* entry = static_cast<GLX::MenuImpl&>(menu).GetContent().GetLast(); entry;
         entry = entry->GetPrevious())
      rows.push_back(
          GLX::MenuImpl::IsSeparator(*entry) ? L"-" : WideOf(GLX::GetText(static_cast<GLX::Object&>(*entry), Key32())));
    return rows;
  }
  // Returns the first row whose whole text equals text, or null when there is none. Separators are
  // passed over before any text is read.
  static GLX::Object* Entry(GLX::Menu& menu, const std::wstring& text) {
    for (GLX::Core::Object* entry = static_cast<GLX::MenuImpl&>(menu).GetContent().GetLast(); entry;
         entry = entry->GetPrevious())
      if (!GLX::MenuImpl::IsSeparator(*entry) &&
          WideOf(GLX::GetText(static_cast<GLX::Object&>(*entry), Key32())) == text)
        return static_cast<GLX::Object*>(entry);
    return nullptr;
  }
  /// The menu popup opens, as its behaviour asks the page to fill it.
  static Vantor::Reference<GLX::Menu> OpenPopup(GLX::Object& popup) {
    // The menu starts empty and travels in the kMenu property, and the receiver fills it in place.
    // Its rows and check marks show the state at this call, so the tests open the popup again
    // after a choice to see where the mark went.
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Emit(popup, GLX::MsgID::kMenuOpen, std::move(fields)));
    // The caller may use the reference as a temporary: in Choose(*OpenPopup(popup), text) it lives
    // until the end of the full expression, so the menu outlasts the choice.
    return menu;
  }
  /// Chooses the entry of menu reading text, as a press on it does.
  static void Choose(GLX::Menu& menu, const std::wstring& text) {
    GLX::Object* entry = Entry(menu, text);
    // A failed ASSERT leaves this helper, not the calling test, which runs on and fails at its own
    // checks. The text is narrowed character by character for the message, which suits the plain
    // ASCII labels used here.
    ASSERT_NE(entry, nullptr) << std::string(text.begin(), text.end());
    // The index counts from the first row and includes separators: in the choke menu, None is 0,
    // the separator 1 and Group 3 therefore 4. The loop is bound to end, since Entry found the row
    // in this same list.
    unsigned int index = 0;
    for (GLX::Core::Object* at = static_cast<GLX::MenuImpl&>(menu).GetContent().GetLast(); at != entry;
         at = at->GetPrevious())
      ++index;
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kItem, *entry);
    Vantor::Data::Detail::Setter<unsigned int>::Set(fields, GLX::Property::kIndex, index);
    GLX::Event::Emit(menu, GLX::MsgID::kMenuSelect, std::move(fields));
  }
  static GLX::Menu& ContextMenu() {
    EXPECT_NE(GLX::ContextMenu::st_self, nullptr) << "a context menu is open";
    return *GLX::ContextMenu::st_self;
  }
  /// Chooses an entry of a context menu: its own press handler runs.
  static void ChooseContext(const std::wstring& text) {
    GLX::Object* entry = Entry(ContextMenu(), text);
    ASSERT_NE(entry, nullptr) << std::string(text.begin(), text.end());
    // Unlike Choose, which sends kMenuSelect to the menu with the item and its index, this presses
    // the row itself and sends no fields.
    GLX::Event::Emit(*entry, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  }

  /// One drag of field: begin, a perform per value, end.
  static void Drag(GLX::Poti& field, const std::vector<float>& values) {
    // The value is set before each perform because the handler reads it from the field. One begin
    // and one end bracket all the values, which is why the tests expect one undo step however many
    // moves are given.
    GLX::Detail::BeginTransaction(field, 0);
    for (const float value : values) {
      field.SetValue(value);
      GLX::Detail::PerformTransaction(field, 0);
    }
    GLX::Detail::EndTransaction(field, false);
  }
  /// A value typed into field and committed with Return: the transaction
  /// runs inside the key press.
  static void Type(GLX::DragEdit& field, float value) {
    // A local object plays the part of the key's receiver, so that perform and end run within a
    // kKeyDown handler and without a begin. The tempo test depends on this: 120.5 typed this way
    // keeps its fraction, while dragged values are rounded. The handler captures field by
    // reference, which holds because receiver dies when this call returns.
    GLX::Object receiver;
    receiver.SetHandler(GLX::MsgID::kKeyDown, [&field, value](GLX::Object&, GLX::Msg&) {
      field.SetValue(value);
      GLX::Detail::PerformTransaction(field, 0);
      GLX::Detail::EndTransaction(field, false);
      return true;
    });
    GLX::Event::Send(receiver, receiver, GLX::MsgID::kKeyDown, Vantor::Data::Dynamic());
  }

  static Sampler::Group& SliceGroup(Engine& engine, unsigned int index) {
    return *engine.GetSlices().slices[index].value.group;
  }
  // The reference points into the engine's current slice map. Edits can replace that map, so the
  // tests fetch a slice again after an action instead of keeping the reference across it.
  static const Engine::Slice& SliceOf(Engine& engine, unsigned int index) {
    return engine.GetSlices().slices[index].value;
  }
};

TEST_F(EditorCommands, PlayStepsThroughThePlayModesAndMidiLeavesThem) {
  OpenPage& page = NewPage();
  Engine& engine = page.GetEngine();
  engine.SetMode(4);
  Refresh(page);
  // From Phrase: play mode stopped, playing, stopped.
  for (const unsigned int expected : {5u, 7u, 5u}) {
    // Starting in mode 4, the first press gives 5 (play mode, stopped), the second 7 (playing) and
    // the third 5 again: pressing on alternates between the two and does not lead back to Phrase.
    Press(page.GetPlayButton());
    EXPECT_EQ(engine.GetMode(), expected);
    Refresh(page);
  }
  // The engine stands in mode 5 at this point. The press takes it to 0, which is Slice, and not to
  // the 4 it had before play mode.
  Press(page.GetMidiButton());
  EXPECT_EQ(engine.GetMode(), 0u) << "MIDI in play mode leaves Phrase too";
}

TEST_F(EditorCommands, TheMidiButtonsMenuChoosesSliceOrPhrase) {
  OpenPage& page = NewPage();
  Engine& engine = page.GetEngine();
  Press(page.GetMidiButton());
  EXPECT_EQ(Rows(ContextMenu()), (std::vector<std::wstring>{L"Slice", L"-", L"Phrase"}));
  // A new page counts as Slice, mode 0. Choosing Phrase moves the engine to 4, and the menu opened
  // after the Refresh has to show the mark there.
  EXPECT_TRUE(Entry(ContextMenu(), L"Slice")->CheckState(GLX::kSelected));
  EXPECT_FALSE(Entry(ContextMenu(), L"Phrase")->CheckState(GLX::kSelected));
  ChooseContext(L"Phrase");
  EXPECT_EQ(engine.GetMode(), 4u);
  Refresh(page);
  Press(page.GetMidiButton());
  EXPECT_TRUE(Entry(ContextMenu(), L"Phrase")->CheckState(GLX::kSelected));
  ChooseContext(L"Slice");
  EXPECT_EQ(engine.GetMode(), 0u);
}

TEST_F(EditorCommands, ButtonsAndMenuChoicesEditTheEngineAsOneNamedStepEach) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  page.GetSelection().SelectAll();
  // Remembered before any case runs, because the last case toggles the flag and checks for the
  // opposite of this value, whichever it was.
  const bool tail = (SliceOf(engine, 0).flags & Engine::Slice::kTail) != 0;
  std::uint32_t loop = 0;
  // The rows run in this order on one page and build on one another: None takes back Group 3,
  // Loop-unlink sets the loop flags that Release and Flip then change, and Loop-enable expects to
  // find bit 1 set so that its press clears it. Moving a row can therefore break those after it.
  const struct {
    const char* what;
    std::function<void()> act;
    std::function<bool()> done;
    const wchar_t* label;
  } cases[] = {
      {"Group 3", [&] { Choose(*OpenPopup(page.GetChokePopup()), L"Group 3"); },
       [&] { return SliceOf(engine, 0).chokeGroup == 3 && SliceOf(engine, 3).chokeGroup == 3; }, L"Set Choke Group"},
      {"None", [&] { Choose(*OpenPopup(page.GetChokePopup()), L"None"); },
       [&] { return SliceOf(engine, 0).chokeGroup == 0 && SliceOf(engine, 2).chokeGroup == 0; }, L"Set Choke Group"},
      {"Output",
       [&] { Choose(*OpenPopup(page.GetOutputPopup()), WideOf(Vantor::WString(Sampler::GetOutputLabel(2)))); },
       [&] { return SliceGroup(engine, 1).GetOutput() == 2 && SliceGroup(engine, 3).GetOutput() == 2; }, L"Set Output"},
      {"Loop-unlink",
       [&] {
         // The target stays on kLoop for the next three rows, which press their buttons without
         // setting it again.
         page.SetTarget(PageState::kLoop);
         Refresh(page);
         Press(page.GetLoopUnlinkButton());
       },
       [&] { return (SliceOf(engine, 0).loopFlags & 9u) == 9u && (SliceOf(engine, 2).loopFlags & 9u) == 9u; },
       L"Set Loop Mode"},
      {"Release",
       [&] {
         // The flags are kept so that done can look for the change with XOR: 9 before and 13 after
         // give 4, so the test of bit 4 holds. They are read from slice 0 but compared with slice
         // 2, which works because the whole selection is edited together and the two start out
         // equal.
         loop = SliceOf(engine, 0).loopFlags;
         // What this button edits depends on the page's target. With kLoop it flips bit 4 of the
         // loop flags, and with kMarker, in the last row of the table, it toggles the slice's
         // kTail flag.
         Press(page.GetTailButton());
       },
       [&] { return ((SliceOf(engine, 2).loopFlags ^ loop) & 4u) != 0; }, L"Set Loop Mode"},
      {"Flip",
       [&] {
         loop = SliceOf(engine, 0).loopFlags;
         Press(page.GetFlipButton());
       },
       [&] { return ((SliceOf(engine, 2).loopFlags ^ loop) & 2u) != 0; }, L"Set Loop Mode"},
      {"Loop-enable", [&] { Press(page.GetLoopEnableButton()); },
       [&] { return (SliceOf(engine, 0).loopFlags & 1u) == 0 && (SliceOf(engine, 3).loopFlags & 1u) == 0; },
       L"Set Loop Mode"},
      {"Length-unlink",
       [&] {
         page.SetTarget(PageState::kMarker);
         Refresh(page);
         Press(page.GetLengthUnlinkButton());
       },
       [&] { return (SliceOf(engine, 1).flags & Engine::Slice::kOwnLength) != 0; }, L"Toggle Length"},
      {"Tail",
       [&] {
         page.SetTarget(PageState::kMarker);
         Refresh(page);
         Press(page.GetTailButton());
       },
       [&] { return ((SliceOf(engine, 1).flags & Engine::Slice::kTail) != 0) == !tail; }, L"Enable Tail"},
  };
  for (const auto& c : cases) {
    // Read anew for each row, so the count covers that row alone. All slices are selected, so a
    // difference of one also shows that the edits to the several slices share a step.
    const unsigned int before = Steps(page);
    c.act();
    Refresh(page);
    EXPECT_TRUE(c.done()) << c.what;
    EXPECT_EQ(Steps(page), before + 1) << c.what << ": one step";
    EXPECT_EQ(LastStep(page), c.label) << c.what;
  }
}

TEST_F(EditorCommands, PolyTrackAllAndTheTargetButtonsToggleWhatTheyShow) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  const bool poly = engine.PolyEnabled();
  Press(page.GetPolyButton());
  EXPECT_EQ(engine.PolyEnabled(), !poly);
  // The label tells what the press did, so it is chosen by the state before it: with poly on, the
  // press turns it off and files "Disable Cut Voices".
  EXPECT_EQ(LastStep(page), poly ? L"Disable Cut Voices" : L"Enable Cut Voices");
  Press(page.GetTrackButton());
  EXPECT_TRUE(page.GetState().track);
  Press(page.GetTrackButton());
  EXPECT_FALSE(page.GetState().track);
  const unsigned int slices = engine.GetSlices().slices.GetSize();
  Press(page.GetAllButton());
  EXPECT_EQ(page.GetSelection().GetSize(), slices);
  Press(page.GetAllButton());
  EXPECT_EQ(page.GetSelection().GetSize(), 1u) << "all selected: only the focus stays";
  for (const PageState::Target target : {PageState::kTrim, PageState::kLoop, PageState::kMarker}) {
    Press(page.GetTargetButton(target));
    EXPECT_EQ(page.GetState().target, target);
  }
}

TEST_F(EditorCommands, ExportToEventPlayerAsksWithTheEngineModule) {
  OpenPage& page = NewPage();
  GLX::Object owner;
  Vantor::Object* asked = nullptr;
  // The request leaves the page and climbs to its parent, so a handler on the parent can catch it.
  // The module is read from the message's "module" property, and returning true marks the request
  // as taken.
  owner.SetHandler(Key32(0xB674A70Au), [&asked](GLX::Object&, GLX::Msg& msg) {
    asked = Vantor::Data::Detail::Setter<Vantor::Object>::Get(msg, Key32("module"));
    return true;
  });
  page.SetParent(owner);
  ExportToEventPlayer(page);
  EXPECT_EQ(asked, &page.GetModule());
  // owner is a local of this test, so the page is unhooked from it before it is destroyed.
  page.Detach();
}

TEST_F(EditorCommands, TheChokeMenuShowsTheFocusedSlicesGroup) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  engine.SetChokeGroup(SliceGroup(engine, 0), 5);
  Refresh(page);
  Vantor::Reference<GLX::Menu> menu = OpenPopup(page.GetChokePopup());
  const std::vector<std::wstring> rows = Rows(*menu);
  // None, a separator and eight groups make ten rows, so Group 8 stands at index 9. This is an
  // ASSERT because the fixed indexes below would otherwise reach past the end.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], L"None");
  EXPECT_EQ(rows[1], L"-");
  EXPECT_EQ(rows[9], L"Group 8");
  EXPECT_TRUE(Entry(*menu, L"Group 5")->CheckState(GLX::kSelected));
  EXPECT_FALSE(Entry(*menu, L"None")->CheckState(GLX::kSelected));
}

TEST_F(EditorCommands, RangeButtonsWithoutASelectionAndARightPressDoNothing) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  page.SetTarget(PageState::kLoop);
  Refresh(page);
  const unsigned int before = Steps(page);
  // A right press goes on to the framework's editor, which leaves it.
  Press(page.GetLoopEnableButton(), true);
  EXPECT_EQ(Steps(page), before);
  // Bit 1 is the loop flag that the loop-enable button switches. It must still be clear, as the
  // loaded loop left it.
  EXPECT_EQ(page.GetEngine().GetSlices().slices[0].value.loopFlags & 1u, 0u);
}

TEST_F(EditorCommands, TheSliceModePopupSlicesAgainAndTheGridPopupOffersItsDivisions) {
  OpenPage& page = NewPage();
  // With false the loop is loaded without being cut: the held-search tests assert a single slice
  // after the same call, while the default gives the four hits.
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  Vantor::Reference<GLX::Menu> modes = OpenPopup(page.GetSliceModePopup());
  EXPECT_EQ(Rows(*modes), (std::vector<std::wstring>{L"Detect", L"Grid", L"Split", L"Manual"}));
  Choose(*modes, L"Split");
  EXPECT_EQ(engine.GetSliceSettings().mode, Engine::kSplit);
  Refresh(page);
  Vantor::Reference<GLX::Menu> divisions = OpenPopup(page.GetSubPopup());
  // The expected rows are built from the engine's own settings: the first count entries of grids
  // are indexes into kSplitOptions. The check therefore follows that table when its divisions
  // change.
  const Engine::SliceSettings settings = engine.GetSliceSettings();
  std::vector<std::wstring> offered;
  for (std::uint32_t i = 0; i < settings.count; ++i)
    offered.push_back(WideOf(Vantor::WString(kSplitOptions[settings.grids[i]])));
  EXPECT_EQ(Rows(*divisions), offered);
  Choose(*divisions, L"4");
  // In split mode the division is the number of equal parts, so choosing 4 leaves four slices, and
  // choosing a division does not change the mode.
  EXPECT_EQ(engine.GetSlices().slices.GetSize(), 4u);
  EXPECT_EQ(engine.GetSliceSettings().mode, Engine::kSplit);
  Choose(*OpenPopup(page.GetSliceModePopup()), L"Detect");
  EXPECT_EQ(engine.GetSliceSettings().mode, Engine::kDetect);
}

// Neither menu marked the choice in use.
TEST_F(EditorCommands, TheSliceModeAndDivisionMenusMarkTheCurrentChoiceAlone) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  // Collects every checked row rather than testing one, so the comparison with a single-element
  // list fails both when no row is marked and when the earlier choice keeps its mark. The choices
  // of 4 and then 16 below check that the mark moves.
  const auto marked = [](GLX::Menu& menu) {
    std::vector<std::wstring> rows;
    for (const std::wstring& row : Rows(menu))
      if (Entry(menu, row.c_str())->CheckState(GLX::kSelected)) rows.push_back(row);
    return rows;
  };
  EXPECT_EQ(marked(*OpenPopup(page.GetSliceModePopup())), std::vector<std::wstring>{L"Detect"});
  Choose(*OpenPopup(page.GetSliceModePopup()), L"Split");
  Refresh(page);
  EXPECT_EQ(marked(*OpenPopup(page.GetSliceModePopup())), std::vector<std::wstring>{L"Split"});
  Choose(*OpenPopup(page.GetSubPopup()), L"4");
  Refresh(page);
  EXPECT_EQ(marked(*OpenPopup(page.GetSubPopup())), std::vector<std::wstring>{L"4"});
  Choose(*OpenPopup(page.GetSubPopup()), L"16");
  Refresh(page);
  EXPECT_EQ(marked(*OpenPopup(page.GetSubPopup())), std::vector<std::wstring>{L"16"});
}

TEST_F(EditorCommands, ABpmDragIsOneStepOfWholeTempiAndATypedTempoKeepsItsFraction) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  const double beats = engine.GetNumBeats();
  const double bpm = engine.GetBPM();
  const unsigned int before = Steps(page);
  // Without Shift a dragged tempo goes to whole BPM: the last value, 125.7, ends as 126, in the
  // engine and in the field. The five moves between one begin and one end make up one step.
  Drag(page.GetBpmRow().value, {121.3f, 122.6f, 123.4f, 124.5f, 125.7f});
  EXPECT_EQ(Steps(page), before + 1);
  EXPECT_EQ(LastStep(page), L"Set Tempo");
  EXPECT_NEAR(engine.GetBPM(), 126.0, 1e-3) << "beats are kept as a float";
  EXPECT_FLOAT_EQ(page.GetBpmRow().value.GetValue(), 126.0f);
  Type(page.GetBpmRow().value, 120.5f);
  EXPECT_NEAR(engine.GetBPM(), 120.5, 1e-3);
  EXPECT_EQ(Steps(page), before + 2);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  Drag(page.GetBpmRow().value, {118.25f});
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  EXPECT_NEAR(engine.GetBPM(), 118.25, 1e-3) << "Shift drags finely";
  // Three undos for three steps: the drag, the typed tempo and the Shift drag. Afterwards both the
  // beats and the tempo must be those read at the start.
  NetworkOf(page).Undo();
  NetworkOf(page).Undo();
  NetworkOf(page).Undo();
  EXPECT_NEAR(engine.GetNumBeats(), beats, 1e-6);
  EXPECT_NEAR(engine.GetBPM(), bpm, 1e-3);
}

TEST_F(EditorCommands, ABeatsPerformWithoutABeginOpensItsStep) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  GLX::DragEdit& field = page.GetBeatsRow().value;
  field.SetValue(7.4f);
  // No BeginTransaction comes first, so the perform has to open the step by itself. The value 7.4
  // lands as 7, since beats are dragged in whole numbers. The label is read after the end, because
  // a step still open is not in the history yet.
  GLX::Detail::PerformTransaction(field, 0);
  EXPECT_DOUBLE_EQ(engine.GetNumBeats(), 7.0);
  GLX::Detail::EndTransaction(field, false);
  EXPECT_EQ(LastStep(page), L"Set Beats");
}

TEST_F(EditorCommands, ATailTimeDragSetsTheFocusedSlicesTailOrFadeOutInOneStep) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  for (const bool tail : {true, false}) {
    engine.EnableTail(SliceGroup(engine, 0), tail);
    Refresh(page);
    // EnableTail is an edit of its own, so the position is read after it. The same field then
    // writes tailTime while the tail is on and fadeOut while it is off, and the step's label
    // differs to match.
    const unsigned int before = Steps(page);
    Drag(page.GetTailTimeRow().value, {40.0f, 80.0f, 120.0f});
    EXPECT_EQ(Steps(page), before + 1) << tail;
    EXPECT_EQ(LastStep(page), tail ? L"Set Tail" : L"Set Fade Out");
    EXPECT_FLOAT_EQ(tail ? SliceOf(engine, 0).tailTime : SliceOf(engine, 0).fadeOut, 120.0f) << tail;
  }
}

TEST_F(EditorCommands, ASensitivityDragSlicesAgainOnEveryMoveAsOneStep) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  // Everything is selected first so that the final checks show something: the new slicing must
  // leave a selection of one slice, the first, and not carry over the old one.
  page.GetSelection().SelectAll();
  const unsigned int before = Steps(page);
  Drag(page.GetSensitivityKnob(), {0.2f, 0.9f});
  // The searches run on a worker; the step closes when the last has landed.
  ASSERT_TRUE(TickUntil([&] { return Steps(page) != before; }));
  EXPECT_EQ(Steps(page), before + 1);
  EXPECT_EQ(LastStep(page), L"Set Sensitivity");
  EXPECT_NEAR(engine.GetSliceSettings().sensitivity, 0.9f, 1e-4) << "the last move's";
  EXPECT_GE(engine.GetSlices().slices.GetSize(), 4u) << "the four hits";
  EXPECT_EQ(page.GetSelection().GetSize(), 1u);
  // The group list's first end is the last slice, which this used to focus.
  EXPECT_EQ(page.GetSelection().GetFocus(), engine.GetSlices().slices[0].value.group.Get()) << "the first slice";
}

/// Holds the sensitivity searches back on their worker until released,
/// counting the searches that reached it and the most held at once.
struct SearchGate {
  // Called on the worker at the start of a search. The counters are raised before the wait, and
  // searches after deepest, so a test that sees searches reach 1 knows that deepest already
  // includes that search and that the worker is held or about to be.
  static void Hold() {
    const int now = ++inside;
    int most = deepest.load();
    // On failure compare_exchange_weak loads the current value into most, so the loop ends as soon
    // as another thread has stored an equal or higher maximum. With now at 2 and most at 1, it
    // stores 2.
    while (now > most && !deepest.compare_exchange_weak(most, now)) {
    }
    ++searches;
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Reached after the release, so inside at 0 means that no search is waiting in the gate any
    // more.
    --inside;
  }
  // Hold is a static function with no object to carry its state, so the state is static too. It
  // survives from test to test, which is why SetUp resets it. The members are atomic because the
  // worker and the main thread both use them.
  static inline std::atomic<bool> released{false};
  static inline std::atomic<int> inside{0}, deepest{0}, searches{0};
};

class HeldSearch : public EditorCommands {
 protected:
  // The gate is closed and the hook installed before the base fixture sets up, so that no search
  // of this test can slip past them.
  void SetUp() override {
    SearchGate::released = false;
    SearchGate::inside = SearchGate::deepest = SearchGate::searches = 0;
    SensitivityDrag::SetHold(&SearchGate::Hold);
    EditorCommands::SetUp();
  }
  void TearDown() override {
    // A search still held would hold the pool's end.
    SearchGate::released = true;
    EditorCommands::TearDown();
    // The hook is removed after the base has torn down, not before, since a search that was just
    // released may still be finishing on its worker until then.
    SensitivityDrag::SetHold(nullptr);
  }
};

// The search used to run inside the move, on the main thread, so a long loop froze the window for every move.
TEST_F(HeldSearch, ASensitivityMoveWhoseSearchIsHeldLetsTheTicksRunAndLandsOnRelease) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  ASSERT_EQ(engine.GetSlices().slices.GetSize(), 1u);
  const unsigned int before = Steps(page);
  GLX::Poti& knob = page.GetSensitivityKnob();
  GLX::Detail::BeginTransaction(knob, 0);
  // The first value, 0.3, starts the search that the gate holds. The values 0.5 and 0.9 arrive
  // while it is in flight, and 0.9 takes the place of 0.5 as the one waiting, so two searches run
  // for three moves.
  for (const float value : {0.3f, 0.5f, 0.9f}) {
    knob.SetValue(value);
    GLX::Detail::PerformTransaction(knob, 0);
  }
  ASSERT_TRUE(ORV::Testing::WaitUntil([] { return SearchGate::searches == 1; }))
      << "the first search reached the worker";
  // The ticks go on and the page answers while the search is held.
  Tick(5);
  Press(page.GetTargetButton(PageState::kTrim));
  EXPECT_EQ(page.GetState().target, PageState::kTrim);
  Refresh(page);
  EXPECT_FLOAT_EQ(knob.GetValue(), 0.9f) << "the knob keeps the drag's value, not the engine's";
  EXPECT_EQ(engine.GetSlices().slices.GetSize(), 1u) << "nothing applied yet";
  GLX::Detail::EndTransaction(knob, false);
  Tick(3);
  EXPECT_EQ(Steps(page), before) << "the step stays open until the last search has landed";

  SearchGate::released = true;
  ASSERT_TRUE(TickUntil([&] { return Steps(page) != before; }));
  EXPECT_EQ(Steps(page), before + 1);
  EXPECT_EQ(LastStep(page), L"Set Sensitivity");
  EXPECT_EQ(SearchGate::searches, 2) << "the held value's and the latest: the one between was skipped";
  EXPECT_EQ(SearchGate::deepest, 1) << "one search in flight at a time";
  EXPECT_NEAR(engine.GetSliceSettings().sensitivity, 0.9f, 1e-4);
  const unsigned int shown = engine.GetSlices().slices.GetSize();
  EXPECT_GE(shown, 4u) << "the four hits";
  EXPECT_EQ(page.GetSelection().GetFocus(), engine.GetSlices().slices[0].value.group.Get()) << "the first new slice";
  Refresh(page);
  EXPECT_NEAR(knob.GetValue(), 0.9f, 1e-4) << "the engine's value once landed";

  // The same value moved synchronously gives the same slices.
  OpenPage& other = NewPage();
  LoadLoop(other, false);
  other.GetEngine().Detect(0.9f);
  // The counts are compared with an ASSERT first, because the loop indexes both maps up to shown.
  // The map's keys are the slices' start positions, so equal keys mean equal cuts.
  ASSERT_EQ(other.GetEngine().GetSlices().slices.GetSize(), shown);
  for (unsigned int i = 0; i < shown; ++i)
    EXPECT_EQ(other.GetEngine().GetSlices().slices[i].key, engine.GetSlices().slices[i].key) << i;
}

// The page went while a search was held: its result is dropped, and its step filed.
TEST_F(HeldSearch, APageClosedWithASearchInFlightTouchesNothing) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  GLX::Poti& knob = page.GetSensitivityKnob();
  GLX::Detail::BeginTransaction(knob, 0);
  knob.SetValue(0.9f);
  GLX::Detail::PerformTransaction(knob, 0);
  ASSERT_TRUE(ORV::Testing::WaitUntil([] { return SearchGate::searches == 1; }));
  // The page closes while its search waits in the gate, and the gate opens afterwards, so the
  // result arrives with no page to take it. The engine is still read at the end, so it has to
  // outlive its page.
  ClosePage(page);
  SearchGate::released = true;
  Tick(5);
  // First the search has to leave the gate, then further ticks give a late result its chance to be
  // applied. The loop was loaded uncut, so a single slice at the end shows that nothing was.
  ASSERT_TRUE(ORV::Testing::WaitUntil([] { return SearchGate::inside == 0; }));
  Tick(5);
  EXPECT_EQ(engine.GetSlices().slices.GetSize(), 1u);
}

TEST_F(EditorCommands, TheTempoRowsMenuDoublesHalvesAndResetsTheBeats) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  const double beats = engine.GetNumBeats();
  Press(page.GetBpmRow().key, true);
  EXPECT_EQ(Rows(ContextMenu()), (std::vector<std::wstring>{L"Double BPM", L"Half BPM", L"-", L"Reset BPM"}));
  ChooseContext(L"Double BPM");
  // The tempo follows from the number of beats over the loop's fixed length, so twice the BPM is
  // stored as twice the beats, and Half BPM then returns to the starting value exactly.
  EXPECT_DOUBLE_EQ(engine.GetNumBeats(), 2 * beats);
  Press(page.GetBeatsRow().value, true);
  ChooseContext(L"Half BPM");
  EXPECT_DOUBLE_EQ(engine.GetNumBeats(), beats);
  // Moves the beats to 3 first, so that the reset has something to undo. The value it must restore
  // is the default held by the beats field.
  engine.SetNumBeats(3.0);
  Refresh(page);
  Press(page.GetBpmRow().value, true);
  ChooseContext(L"Reset BPM");
  EXPECT_NEAR(engine.GetNumBeats(), page.GetBeatsRow().value.GetDefault(), 1e-5);
}

TEST_F(EditorCommands, TheKeyButtonsMenuTogglesSkippingSemitones) {
  OpenPage& page = NewPage();
  Engine& engine = page.GetEngine();
  const bool before = engine.WhiteKeysOnly();
  Press(page.GetKeyButton(), true);
  EXPECT_EQ(Rows(ContextMenu()), std::vector<std::wstring>{L"Skip Semitones"});
  // The mark must agree with the engine's setting, whichever way it starts, so both this check and
  // the last one are made against the value read before the menu was opened.
  EXPECT_EQ(Entry(ContextMenu(), L"Skip Semitones")->CheckState(GLX::kSelected), before);
  ChooseContext(L"Skip Semitones");
  EXPECT_EQ(engine.WhiteKeysOnly(), !before);
}

TEST_F(EditorCommands, ClearUnassignsTheSelectedKeysAsOneStep) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  engine.SetNote(SliceGroup(engine, 0), 40);
  engine.SetNote(SliceGroup(engine, 1), 41);
  page.GetSelection().SelectAll();
  // The two SetNote calls are edits themselves, so the position is read after them. The press then
  // clears the keys of the whole selection as one step.
  const unsigned int before = Steps(page);
  Press(page.GetClearButton());
  EXPECT_EQ(Steps(page), before + 1);
  EXPECT_EQ(LastStep(page), L"Unassign Key");
  EXPECT_EQ(SliceOf(engine, 0).flags & Engine::Slice::kUserKey, 0u);
  EXPECT_EQ(SliceOf(engine, 1).flags & Engine::Slice::kUserKey, 0u);
}

TEST_F(EditorCommands, KeysSelectStepThePitchAndLetOthersThrough) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  const unsigned int slices = engine.GetSlices().slices.GetSize();
  constexpr std::uint8_t kShift = 1, kCtrl = 8;
  EXPECT_TRUE(Key(page, Vantor::System::kKeyA, kCtrl));
  EXPECT_EQ(page.GetSelection().GetSize(), slices);
  // Control and Shift together make 9, and D is refused with it although the Control bit is set:
  // the shortcut wants Control alone. The selection must stay as it was.
  EXPECT_FALSE(Key(page, Vantor::System::kKeyD, kCtrl | kShift)) << "Shift+Ctrl+D goes on";
  EXPECT_EQ(page.GetSelection().GetSize(), slices);
  EXPECT_TRUE(Key(page, Vantor::System::kKeyD, kCtrl));
  EXPECT_EQ(page.GetSelection().GetSize(), 1u);
  EXPECT_FALSE(Key(page, Vantor::System::kKeyA)) << "a plain A goes on";
  EXPECT_TRUE(Key(page, Vantor::System::kKeyEscape)) << "Escape without a learn is taken";
  // Parameter 0 is the pitch. Control+D has left slice 0 as the one selected slice, so Plus raises
  // its pitch by 1 and Minus brings it back.
  const float pitch = Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0);
  EXPECT_TRUE(Key(page, Vantor::System::kKeyPlus));
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0), pitch + 1.0f);
  EXPECT_TRUE(Key(page, Vantor::System::kKeyMinus));
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0), pitch);
}

// Both used to clear the selection itself, whose clear selects the first
// slice: the focused one went from the selection.
TEST_F(EditorCommands, ControlDAndAllOverAFullSelectionKeepOnlyTheFocusedSlice) {
  struct Case {
    const char* what;
    std::function<void(OpenPage&)> none;
  };
  const Case kCases[] = {
      {"Control+D", [](OpenPage& page) { EXPECT_TRUE(Key(page, Vantor::System::kKeyD, 8)); }},
      {"ALL", [](OpenPage& page) { Press(page.GetAllButton()); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    OpenPage& page = NewPage();
    LoadLoop(page);
    Engine& engine = page.GetEngine();
    // A cut in the middle of the first hit makes five slices of four. The slice at index 2 is then
    // neither the first nor the last, so the focus cannot end up on it by falling back to either
    // end.
    engine.AddSlice(kHit / 2, false);
    Refresh(page);
    ASSERT_EQ(engine.GetSlices().slices.GetSize(), 5u);
    Sampler::Group& third = SliceGroup(engine, 2);
    // The focus is set before SelectAll, which has to leave it alone: the checks after the command
    // expect this same slice as the focus and as the sole selection.
    page.GetSelection().SetFocus(third);
    page.GetSelection().SelectAll();
    ASSERT_EQ(page.GetSelection().GetSize(), 5u);
    c.none(page);
    EXPECT_EQ(page.GetSelection().GetSize(), 1u);
    EXPECT_EQ(page.GetSelection().GetFocus(), &third);
    EXPECT_TRUE(page.GetSelection().IsSelected(third));
    ClosePage(page);
  }
}

TEST_F(EditorCommands, CtrlCCopiesTheFocusedSlicesSettingsAndCtrlVPastesThemIntoTheSelection) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  constexpr std::uint16_t kGain = 2;
  constexpr std::uint8_t kCtrl = 8;
  Nodal::SetReal(SliceGroup(engine, 0).GetParameters(), kGain, 0.25f);
  EXPECT_TRUE(Key(page, Vantor::System::kKeyC, kCtrl));
  // The copy was taken from slice 0 before the focus moves here. Select then adds slice 3, so the
  // paste has two targets, and slice 1 serves as the one that must stay unchanged.
  page.GetSelection().SetFocus(SliceGroup(engine, 2));
  page.GetSelection().Select(SliceGroup(engine, 3));
  EXPECT_TRUE(Key(page, Vantor::System::kKeyV, kCtrl));
  EXPECT_EQ(LastStep(page), L"Paste Slice");
  for (const unsigned int slice : {2u, 3u})
    EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, slice).GetParameters(), kGain), 0.25f) << slice;
  EXPECT_NE(Nodal::GetReal(SliceGroup(engine, 1).GetParameters(), kGain), 0.25f) << "not selected";
  EXPECT_EQ(SliceOf(engine, 2).start, 2 * kHit) << "each keeps its start";
}

TEST_F(EditorCommands, ATransactionFromAnythingElseInsideThePageStopsThere) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  GLX::Object& knob = *new (Vantor::Heap{}) GLX::Object();
  knob.SetParent(page.GetRootGroup());
  const unsigned int before = Steps(page);
  // The sender is a plain object under the page's root group and not one of the page's own
  // controls. Emit must return true for all three stages, meaning that the message was taken,
  // while the history stays where it was.
  for (const GLX::Transaction stage : {GLX::kTransactionBegin, GLX::kTransactionPerform, GLX::kTransactionEnd}) {
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<GLX::Transaction>::Set(fields, GLX::Property::kStage, stage);
    EXPECT_TRUE(GLX::Event::Emit(knob, GLX::MsgID::kTransaction, std::move(fields))) << stage;
  }
  EXPECT_EQ(Steps(page), before);
  knob.Detach();
}

TEST_F(EditorCommands, APitchStepMovesEachSelectedSliceFromItsOwnPitchInOneStep) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  // Slices 0 and 1 start at different pitches, 0 and 2, so that one step up must give 1 and 3. Had
  // the focused slice's result been copied to the selection, both would be 1.
  Nodal::SetReal(SliceGroup(engine, 1).GetParameters(), 0, 2.0f);
  page.GetSelection().Select(SliceGroup(engine, 1));
  const unsigned int before = Steps(page);
  page.IncrementPitch(1.0f);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0), 1.0f);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 1).GetParameters(), 0), 3.0f);
  EXPECT_EQ(Steps(page), before + 1);
  EXPECT_EQ(LastStep(page), L"Increment Pitch");
  // Shift scales the step to a tenth: a step of -1 moves the pitches by -0.1, from 1 to 0.9 and
  // from 3 to 2.9.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift);
  page.IncrementPitch(-1.0f);
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  EXPECT_NEAR(Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0), 0.9f, 1e-5);
  EXPECT_NEAR(Nodal::GetReal(SliceGroup(engine, 1).GetParameters(), 0), 2.9f, 1e-5);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 2).GetParameters(), 0), 0.0f) << "not selected";
  // The two undos take back the two pitch steps and nothing more, so slice 1 returns to the 2 set
  // at the start of the test, not to 0.
  NetworkOf(page).Undo();
  NetworkOf(page).Undo();
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), 0), 0.0f);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 1).GetParameters(), 0), 2.0f);
}

TEST_F(EditorCommands, APitchStepShowsTheFocusedSlicesPitchInTheValueDisplay) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Vantor::Reference<Plexa::Testing::DisplayView> view(new (Vantor::Heap{}) Plexa::Testing::DisplayView());
  // The page reaches the value display through its parent, so the view has to be attached before
  // the steps. The Detach at the end unhooks the page before the view's reference goes.
  page.SetParent(*view);
  page.IncrementPitch(1.0f);
  page.IncrementPitch(1.0f);
  EXPECT_EQ(Narrow(GLX::GetText(view->display->GetValueField(), Key32())), "2.00") << "the pitch after both steps";
  page.Detach();
}

/// MIDI learn with words from the host input: blocks run through the
/// instance, the words reach the page on the next main-thread tick.
class EditorLearn : public EditorCommands {
 protected:
  /// The page's instance playing on its host's virtual device, with the
  /// virtual MIDI source "Keys" open.
  OpenPage& PlayingPage() {
    OpenPage& page = NewPage();
    Vantor::Testing::StandaloneHost& host = KerfHost();
    // The port must exist and CheckDevices must have run before the loop below looks for it among
    // the instance's ports.
    host.AddMidiPort(false, Vantor::CStringView("Keys"));
    host.CheckDevices();
    Plexa::Instance& instance = page.GetInstance();
    // The port's key is compared by its ending, so the match does not depend on what may stand
    // before the name given to AddMidiPort.
    for (const auto& port : instance.GetMidiPorts(false))
      if (std::wstring(port.key.GetData(), port.key.GetSize()).ends_with(L"Keys"))
        instance.EnableMidiPort(false, port.key.GetView(), true);
    instance.OnInit();
    instance.SetAudioDevice(Vantor::Testing::StandaloneHost::GetVirtualDeviceName());
    host.Start();
    EXPECT_TRUE(host.RunPeriod());
    return page;
  }
  /// Bytes from the MIDI source, then periods and ticks until heard.
  template <class Done>
  bool Send(std::vector<unsigned char> bytes, Done done) {
    Vantor::Testing::StandaloneHost& host = KerfHost();
    // A period and a tick go first, so that a learn or a monitor started just before this call is
    // connected by the time the bytes are sent.
    EXPECT_TRUE(host.RunPeriod());
    Tick();
    EXPECT_TRUE(host.SendMidi(0, {bytes.data(), static_cast<unsigned int>(bytes.size())}));
    // Each round runs an audio period before it asks done, since the bytes pass through the
    // instance's blocks first and reach the page on a main-thread tick. Returns false if done
    // never comes true while TickUntil waits.
    return TickUntil([&] {
      host.RunPeriod();
      return done();
    });
  }
  static std::string KeyText(OpenPage& page) { return Narrow(GLX::GetText(page.GetKeyButton(), Key32())); }

  // MidiListener takes a signal as well as a callback. The monitors in the tests do their counting
  // in the callback and pass this signal, to which nothing here is connected.
  Vantor::Signal<unsigned int> mNowhere;
};

TEST_F(EditorLearn, AControllerKeepsLearningAndANoteOnOfVelocityZeroAssigns) {
  OpenPage& page = PlayingPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Press(page.GetKeyButton());
  Refresh(page);
  EXPECT_EQ(KeyText(page), "[LEARN]");
  EXPECT_TRUE(engine.IsNoteLearning());
  unsigned int heard = 0;
  // Counts each message that arrives, whether or not the learn reacts to it. Without it, a key
  // left unchanged could just mean that the bytes had not come through yet.
  Nodal::ExtIn::MidiListener monitor(mNowhere, [&heard](unsigned int) { ++heard; });
  page.GetInstance().GetHostInput().AttachMidiListener(monitor);
  // 0xB0 is a control change on the first MIDI channel, here controller 7 with the value 100.
  EXPECT_TRUE(Send({0xB0, 7, 100}, [&] { return heard == 1; })) << "the controller came through";
  EXPECT_TRUE(engine.IsNoteLearning()) << "a controller is no key";
  // By MIDI convention a note-on with velocity 0 stands for a note-off. The learn ends on it all
  // the same and takes its key, 64.
  EXPECT_TRUE(Send({0x90, 64, 0}, [&] { return !engine.IsNoteLearning(); }));
  Refresh(page);
  EXPECT_NE(KeyText(page), "[LEARN]");
  EXPECT_NE(SliceOf(engine, 0).flags & Engine::Slice::kUserKey, 0u);
  EXPECT_EQ(SliceOf(engine, 0).key, 64u);
  // The monitor has heard the controller and the first note, so a count of 3 means that note 70
  // has arrived too before the key is checked once more.
  EXPECT_TRUE(Send({0x90, 70, 100}, [&] { return heard == 3; }));
  EXPECT_EQ(SliceOf(engine, 0).key, 64u) << "the learn is over";
}

TEST_F(EditorLearn, EscapeTheKeyButtonAndClearEachEndALearn) {
  OpenPage& page = PlayingPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  engine.SetNote(SliceGroup(engine, 0), 50);
  // Clear unassigns keys at other times, but while a learn runs it just ends it: key 50 must
  // survive all three passes, and the history must not move.
  const std::vector<std::pair<const char*, std::function<void()>>> ends = {
      {"Escape", [&] { EXPECT_TRUE(Key(page, Vantor::System::kKeyEscape)); }},
      {"Key", [&] { Press(page.GetKeyButton()); }},
      {"Clear", [&] { Press(page.GetClearButton()); }},
  };
  for (const auto& [name, end] : ends) {
    Press(page.GetKeyButton());
    ASSERT_TRUE(engine.IsNoteLearning()) << name;
    const unsigned int before = Steps(page);
    end();
    EXPECT_FALSE(engine.IsNoteLearning()) << name;
    Refresh(page);
    EXPECT_NE(KeyText(page), "[LEARN]") << name;
    EXPECT_EQ(Steps(page), before) << name << ": ending a learn edits nothing";
    // The counter and its monitor are made anew in each pass, so hearing one note is the right
    // condition every time. Key 50 is checked after note 70 has arrived.
    unsigned int heard = 0;
    Nodal::ExtIn::MidiListener monitor(mNowhere, [&heard](unsigned int) { ++heard; });
    page.GetInstance().GetHostInput().AttachMidiListener(monitor);
    EXPECT_TRUE(Send({0x90, 70, 100}, [&] { return heard == 1; })) << name;
    EXPECT_EQ(SliceOf(engine, 0).key, 50u) << name;
  }
}

/// The page's instance in a plug-in whose host calls its blocks itself,
/// with the transport stopped.
class EditorLearnInPlugIn : public EditorLearn {
 protected:
  void SetUp() override {
    EditorLearn::SetUp();
    // The application type is process-wide. It is changed after the base has set up and restored
    // before the base tears down, so the base runs both halves as a standalone program.
    Vantor::System::kApplicationType = Vantor::System::kApplicationVST;
  }
  void TearDown() override {
    Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
    EditorLearn::TearDown();
  }
  /// One host block of the instance with events, the transport stopped.
  static void Block(OpenPage& page, const std::vector<std::uint64_t>& events = {}) {
    // Both inputs share one silent buffer, while the outputs get one each because they are
    // written. The 64 frames match the buffer size the test announces to the instance. The event
    // buffer just points into events, which stays alive for the length of the call.
    constexpr unsigned int kFrames = 64;
    std::vector<float> silence(kFrames), left(kFrames), right(kFrames);
    const float* inputs[2] = {silence.data(), silence.data()};
    float* outputs[2] = {left.data(), right.data()};
    Vantor::System::AudioPlugin::EventBuffer in;
    in.events = events.data();
    in.count = static_cast<unsigned int>(events.size());
    in.playing = false;
    Vantor::System::AudioPlugin::EventBuffer out;
    page.GetInstance().OnProcess(kFrames, in, out, inputs, outputs);
  }
};

TEST_F(EditorLearnInPlugIn, ANoteInTheInstancesOwnBlocksIsLearnedWhileTheTransportIsStopped) {
  OpenPage& page = NewPage();
  Plexa::Instance& instance = page.GetInstance();
  // What a VST host sets before its first block.
  instance.OnSetIO(0, 2);
  instance.OnSetSampleRate(44100);
  instance.OnSetBufferSize(64);
  instance.OnInit();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Press(page.GetKeyButton());
  ASSERT_TRUE(engine.IsNoteLearning());
  // The blocks that follow the learn's start connect its listener.
  Block(page);
  Tick();
  Block(page);
  Block(page, {Vantor::System::AudioPlugin::EventBuffer::MakeMidiEvent(0, 0, 0x90, 67, 100)});
  EXPECT_TRUE(TickUntil([&] {
    // No host runs periods here, so the test has to keep the blocks coming itself while it waits
    // for the learned note to reach the page on a tick.
    Block(page);
    return !engine.IsNoteLearning();
  }));
  EXPECT_EQ(SliceOf(engine, 0).key, 67u);
  Refresh(page);
  EXPECT_NE(KeyText(page), "[LEARN]");
}

TEST_F(EditorLearn, TheKeyButtonFlashesWhileALearnRunsAndIsWholeAfterIt) {
  OpenPage& page = PlayingPage();
  LoadLoop(page);
  GLX::Object& key = page.GetKeyButton();
  const std::vector<std::pair<const char*, std::function<void()>>> ends = {
      {"a note",
       [&] {
         EXPECT_TRUE(Send({0x90, 60, 100}, [&] { return !page.GetEngine().IsNoteLearning(); }));
       }},
      {"Escape", [&] { EXPECT_TRUE(Key(page, Vantor::System::kKeyEscape)); }},
  };
  for (const auto& [name, end] : ends) {
    EXPECT_EQ(GLX::GetOpacity(key, Key32()), 1.0f) << name;
    Press(key);
    float dimmest = 1.0f, brightest = 0.0f;
    // Down to its low and back up: the flash runs, whatever the ticks' pace.
    EXPECT_TRUE(TickUntil([&] {
      const float now = GLX::GetOpacity(key, Key32());
      dimmest = std::min(dimmest, now);
      // The rise counts only after the low has been seen, or the full opacity at the start would
      // pass for it. Readings of 1.0, 0.4 and 0.95 give a dimmest of 0.4 and a brightest of 0.95,
      // which ends the wait.
      if (dimmest < 0.5f) brightest = std::max(brightest, now);
      return dimmest < 0.5f && brightest > 0.9f;
    })) << name
        << ": between " << dimmest << " and " << brightest;
    // The flash goes no lower than a quarter of full opacity, with a small margin for float
    // rounding.
    EXPECT_GE(dimmest, 0.25f - 1e-3f) << name;
    end();
    Tick(3);
    EXPECT_EQ(GLX::GetOpacity(key, Key32()), 1.0f) << name << ": the flash ends with the learn";
  }
}

/// The File menu of the page, filled as the header asks for it.
class EditorFileMenu : public EditorCommands {
 protected:
  static Vantor::Reference<GLX::Menu> FileMenu(OpenPage& page) {
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    // The context tells the page which of the header's menus is being filled. The menu itself is
    // created empty here and filled in place, as in OpenPopup.
    Vantor::Data::Detail::Setter<Key32>::Set(fields, Plexa::Editor::kContext, Plexa::Editor::kFileContext);
    Vantor::Data::Detail::Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Emit(page, Plexa::Editor::kEditorPopulateMenu, std::move(fields)));
    return menu;
  }
  // Hides the Press of EditorCommands within this fixture and its tests. Menu rows are pressed
  // without fields, as ChooseContext does it.
  static void Press(GLX::Object& entry) { GLX::Event::Emit(entry, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()); }

  /// The preserve switch in the prefs file as Python's struct reads the
  /// property-set encoding: its bytes in hex, or "absent".
  std::string StoredSwitch() {
    // Reads the file without the product's own reader. A level is a magic number, a 16-bit count
    // of nested levels, each behind a 4-byte key, and a 16-bit count of blobs, each with key,
    // length and bytes. Nested levels are walked just to get past them, and the switch is looked
    // up in the outermost one. A single byte of 1 prints as 01.
    return ORV::Testing::RunPython(R"(import struct, sys
data = open(sys.argv[1], 'rb').read()
def level(at):
    magic, = struct.unpack_from('<I', data, at); at += 4
    assert magic == 0x2B9008EC
    count, = struct.unpack_from('<H', data, at); at += 2
    for _ in range(count):
        at = level(at + 4)[1]
    blobs = {}
    count, = struct.unpack_from('<H', data, at); at += 2
    for _ in range(count):
        key, length = struct.unpack_from('<II', data, at); at += 8
        blobs[key] = data[at:at + length]; at += length
    return blobs, at
blobs, _ = level(0)
print(blobs[0xC1EA0E18].hex() if 0xC1EA0E18 in blobs else 'absent', end='')
)",
                                   "'" + PrefsPath() + "'");
  }
  /// Waits for the prefs file to hold the switch as expected.
  bool Stored(const std::string& expected) {
    // The file is written while the ticks run, so this polls. The check that it exists comes first
    // and keeps the script from opening a file that is not there yet.
    return TickUntil([&] { return std::filesystem::exists(PrefsPath()) && StoredSwitch() == expected; });
  }
};

TEST_F(EditorFileMenu, TheFileMenuEndsWithPreserveSettingsAndTheBatchImports) {
  OpenPage& page = NewPage();
  Vantor::Reference<GLX::Menu> menu = FileMenu(page);
  const std::vector<std::wstring> rows = Rows(*menu);
  // Reset and the four closing rows make at least five. The ASSERT keeps rows.end() - 4 within the
  // list, and whatever stands between the two parts is left open.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[0], L"Reset");
  EXPECT_EQ(std::vector<std::wstring>(rows.end() - 4, rows.end()),
            (std::vector<std::wstring>{L"-", L"Preserve Settings", L"-", L"Batch Import"}));
  GLX::MenuImpl* imports = GLX::MenuImpl::GetSubMenu(*Entry(*menu, L"Batch Import"));
  ASSERT_NE(imports, nullptr);
  EXPECT_EQ(Rows(*imports), (std::vector<std::wstring>{L"REX", L"RMX"}));
}

TEST_F(EditorFileMenu, ABatchImportOpensTheImportWizardOfItsKind) {
  // The wizard takes its look from the shell's graphics, which the main view holds in the product.
  const Vantor::Reference<ORV::Graphics, false> graphics(&ORV::Graphics::Aquire());
  for (const auto& [item, title] : {std::pair{L"REX", "Import REX"}, std::pair{L"RMX", "Import RMX"}}) {
    OpenPage& page = NewPage();
    // The wizard is looked for below the editor's foreground, so the page is attached there before
    // its menu is used.
    page.SetParent(Editor().GetForeground());
    Vantor::Reference<GLX::Menu> menu = FileMenu(page);
    Press(*Entry(*GLX::MenuImpl::GetSubMenu(*Entry(*menu, L"Batch Import")), item));
    Tick(2);
    ORV::Wizard* wizard = nullptr;
    Vantor::NodeBranchIterator<GLX::Core::Object> walk(Editor().GetForeground());
    while (GLX::Core::Object* node = walk.Next())
      if (node->IsA<ORV::Wizard>()) wizard = static_cast<ORV::Wizard*>(node);
    ASSERT_NE(wizard, nullptr) << title;
    EXPECT_EQ(Narrow(GLX::GetText(wizard->GetHeader(), Key32())), title);
    // The wizard is closed and given two ticks to go, so that the walk in the next pass cannot
    // find it in place of the new one.
    wizard->Close();
    Tick(2);
    page.Detach();
    ClosePage(page);
  }
}

TEST_F(EditorFileMenu, PreserveSettingsTogglesTheStoredByteAndTheNextSlicingFollowsIt) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  // Removing the setting first makes the test independent of what the preferences held, and it
  // shows the state for an absent value.
  ORV::RemoveSetting(ORV::global->GetSettings(), kPreserveSettings);
  Vantor::Reference<GLX::Menu> menu = FileMenu(page);
  EXPECT_TRUE(Entry(*menu, L"Preserve Settings")->CheckState(GLX::kSelected)) << "absent counts as on";
  Press(*Entry(*menu, L"Preserve Settings"));
  ASSERT_TRUE(Stored("00"));
  menu = FileMenu(page);
  EXPECT_FALSE(Entry(*menu, L"Preserve Settings")->CheckState(GLX::kSelected));

  // Off: a new slicing starts every slice from the defaults.
  constexpr std::uint16_t kGain = 2;
  // The default gain is read before the loop overwrites it. Split(5) with the switch off must
  // bring slice 3 back to this value, not keep the 0.25.
  const float plain = Nodal::GetReal(SliceGroup(engine, 0).GetParameters(), kGain);
  for (unsigned int i = 0; i < engine.GetSlices().slices.GetSize(); ++i)
    Nodal::SetReal(SliceGroup(engine, i).GetParameters(), kGain, 0.25f);
  engine.Split(5, true);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 3).GetParameters(), kGain), plain);

  // Uses the menu opened after the switch went off, so this press turns it on again and the stored
  // byte becomes 01.
  Press(*Entry(*menu, L"Preserve Settings"));
  ASSERT_TRUE(Stored("01"));
  // The split before this reset the gains, so they are set to 0.25 again. Slice 3 exists among
  // five slices and among four, so it can be checked after either split.
  for (unsigned int i = 0; i < engine.GetSlices().slices.GetSize(); ++i)
    Nodal::SetReal(SliceGroup(engine, i).GetParameters(), kGain, 0.25f);
  engine.Split(4, true);
  EXPECT_FLOAT_EQ(Nodal::GetReal(SliceGroup(engine, 3).GetParameters(), kGain), 0.25f) << "on: kept";
}

}  // namespace
}  // namespace Kerf::Editor::Testing
