/*
 * Opens editor pages over live engines, changes the sample, slices, target or play mode, and reads
 * back what the controls show. The small helpers on top turn a control's text, state bits and
 * place in the tree into plain values to compare. A test that changes the engine or the page's
 * target calls Refresh before it reads the controls, while focus moved by the drum map or the
 * clock is read straight from the selection. Tests that need a real layout also put the page into
 * the editor window and tick it, and there the page has to leave the window along with its engine.
 */
#include "audio/sampler/GroupImpl.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Folder.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/engine/InterfaceObject.h"
#include "instrument/engine/Tempo.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/PresetMenu.h"
#include "instrument/ui/NoteNames.h"
#include "product/editor/EditorTexts.h"
#include "product/editor/ExportButton.h"
#include "product/editor/tests/PageTesting.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The page over a Kerf engine: what each control shows for the slice maps
// and edit targets a user meets.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

// The default key reads the object's own text, while a key such as "label" reads a popup's
// caption. Each wide character is copied into one char, so compare ASCII texts only.
std::string Text(const GLX::Object& object, Key32 key = Key32()) {
  const Vantor::WString& text = GLX::GetText(object, key);
  return std::string(text.GetData(), text.GetData() + text.GetSize());
}
bool Selected(const GLX::Object& object) { return object.CheckState(GLX::kSelected); }
bool Disabled(const GLX::Object& object) { return object.CheckState(GLX::kDisabled); }
// Compares with the direct parent by address, so a control nested one group deeper counts as not
// attached. That is how the tests see a button leave a row while the button itself lives on.
bool Attached(const GLX::Core::Object& object, const GLX::Core::Object& parent) { return &object.GetParent() == &parent; }

/// The children of object in layout order, the oldest first.
std::vector<const GLX::Core::Object*> Children(const GLX::Core::Object& object) {
  // Despite the names, walking from GetLast through GetPrevious meets the oldest child first. The
  // order tests rely on this: index 0 of the page is the header and index 3 the footer.
  std::vector<const GLX::Core::Object*> children;
  for (const GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  return children;
}

// The index is the position in the slice map, which is not the group's own GetIndex that the drum
// map test packs into a key. It is not checked, so it has to be below the number of slices.
Sampler::Group& SliceGroup(Engine& engine, unsigned int index) {
  return *engine.GetSlices().slices[index].value.group;
}

TEST(EditorTexts, MillisecondsAreWrittenWithOneDecimal) {
  // The values cover what a formatter can trip over: zero and whole numbers keep their ".0", 12.34
  // loses its second decimal, 1000 stays in milliseconds and a negative value keeps its sign.
  const struct {
    float ms;
    const wchar_t* text;
  } cases[] = {{0.0f, L"0.0 ms"}, {12.34f, L"12.3 ms"}, {125.0f, L"125.0 ms"}, {1000.0f, L"1000.0 ms"},
               {15.0f, L"15.0 ms"}, {-2.5f, L"-2.5 ms"}};
  for (const auto& c : cases) {
    const Vantor::WString text = Page::MsToString(c.ms);
    // Built from data and size rather than up to a terminator, so a size that also counted the
    // terminator would fail here.
    EXPECT_EQ(std::wstring(text.GetData(), text.GetSize()), c.text) << c.ms;
  }
}

using EditorPage = PageTest;

TEST_F(EditorPage, ConstructionFocusesTheFirstSliceAndBuildsItsParts) {
  OpenPage& page = NewPage();
  Engine& engine = page.GetEngine();
  EXPECT_EQ(page.GetID(), Key32(0x7C87ECADu));
  // No sample has been loaded at this point, yet the slice map already has an entry for the focus
  // to rest on.
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 0));
  EXPECT_EQ(&Plexa::GetHintFile(page), &page.GetHints()) << "the page carries the product hint file";
  EXPECT_EQ(page.GetTrackButton().GetID(), Key32("Track"));
  EXPECT_EQ(page.GetChokePopup().GetID(), Key32("Choke"));
  EXPECT_EQ(Text(page.GetChokePopup(), Key32("label")), "Choke");
  EXPECT_EQ(Text(page.GetOutputPopup(), Key32("label")), "Output");
  EXPECT_EQ(Text(page.GetSensitivityGroup()), "Sens");
  EXPECT_FLOAT_EQ(page.GetSensitivityKnob().GetDefault(), 0.75f);
  EXPECT_EQ(page.GetState().target, PageState::kMarker);
  EXPECT_FALSE(page.GetState().track);
  // The folder exists from construction on, so exports can write into it without making it first.
  // Its removal is checked further down.
  EXPECT_TRUE(std::filesystem::is_directory(Narrow(page.GetTempFolder())));
}

// A page opened on a sliced loop, as a new start restoring the last session does, used to focus the last slice.
TEST_F(EditorPage, APageOpenedOnASlicedLoopFocusesTheFirstSlice) {
  // The engine is sliced before the page exists. Loading the loop into an open page would take
  // another path and would not exercise the focus that the constructor chooses.
  KerfInstance& kerf = NewInstance();
  Engine& engine = EngineOf(kerf);
  engine.SetSample(*DSP::Sample::Retrieve(Wide(Loop()).GetView()), false);
  // Slice 0 is there already, so the cuts start at kHit: kHit, 2 * kHit and 3 * kHit make three
  // more slices, four in all.
  for (std::int32_t start = kHit; start < kLoopFrames; start += kHit) engine.AddSlice(start, false);
  ASSERT_EQ(engine.GetSlices().slices.GetSize(), 4u);
  OpenPage& page = NewPage(kerf);
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 0));
  // Focus alone could be right while other slices were still selected, so the size of the
  // selection is checked as well.
  EXPECT_EQ(page.GetSelection().GetSize(), 1u);
  EXPECT_EQ(page.GetStartRow().value.GetValue(), 0.0f) << "the first slice's range";
}

TEST_F(EditorPage, ThePartsStandInTheirOrder) {
  OpenPage& page = NewPage();
  const std::vector<const GLX::Core::Object*> top = Children(page);
  ASSERT_EQ(top.size(), 4u);
  EXPECT_TRUE(top[0]->IsA<Plexa::Editor::Header>());
  EXPECT_EQ(top[1], &page.GetSliceDisplay());
  EXPECT_TRUE(top[3]->IsA<GLX::Object>());
  // The popup sits in a group of its own inside the footer, hence the two steps up.
  EXPECT_EQ(&page.GetChokePopup().GetParent().GetParent(), top[3]) << "the footer comes last";
  // The section is reached from a control inside it, two levels up, so this test needs no accessor
  // for it.
  const GLX::Core::Object& section = page.GetSliceModePopup().GetParent().GetParent();
  const std::vector<const GLX::Core::Object*> rows = Children(section);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], &page.GetTrackButton().GetParent()) << "the mode row stands above the title";
  const std::vector<const GLX::Core::Object*> modes = Children(*rows[0]);
  EXPECT_EQ(modes, (std::vector<const GLX::Core::Object*>{&page.GetTargetButton(PageState::kTrim),
                                                           &page.GetTargetButton(PageState::kMarker),
                                                           &page.GetTargetButton(PageState::kLoop),
                                                           &page.GetTrackButton()}));
  const Plexa::Editor::Header& header = static_cast<const Plexa::Editor::Header&>(*top[0]);
  const std::vector<const GLX::Core::Object*> left = Children(header.GetLeftGroup());
  // Guards the unsigned subtractions below: with three children, size - 4 would wrap around to a
  // huge index.
  ASSERT_GE(left.size(), 4u);
  // Counted from the end, so parts added in front of these do not disturb the test. The place
  // between the MIDI button and the preset menu is left unchecked.
  EXPECT_EQ(left[left.size() - 4], &page.GetPlayButton());
  EXPECT_EQ(left[left.size() - 3], &page.GetMidiButton());
  EXPECT_TRUE(left.back()->IsA<Plexa::PresetMenu>());
  const std::vector<const GLX::Core::Object*> right = Children(header.GetRightGroup());
  ASSERT_GE(right.size(), 2u);
  EXPECT_EQ(right[right.size() - 2], &page.GetPolyButton());
  EXPECT_EQ(right.back(), &page.GetPanicButton());
}

// The buttons take their size from the sheet's shared icon style; inherited by
// a path from the sheet's top, they used to find no base and lay out 0 wide.
TEST_F(EditorPage, TheIconButtonsAreLaidOutAtTheIconSize) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  // Sizes come from layout, which needs the page in a window, a rectangle to fill and a few ticks.
  // Read straight after NewPage, they would say nothing about the icon style.
  page.SetParent(Editor().GetForeground());
  page.SetRect({0, 0, 600, 400});
  Tick(3);
  for (int target = 0; target < PageState::kTargets; ++target) {
    const GLX::Size size = page.GetTargetButton(static_cast<PageState::Target>(target)).GetSize();
    EXPECT_FLOAT_EQ(size.width, 28) << target;
    EXPECT_FLOAT_EQ(size.height, 28) << target;
  }
  // The test sets no target: a new page starts in Marker, the target this button is checked in.
  EXPECT_FLOAT_EQ(page.GetTailButton().GetSize().width, 28) << "Tail, in the Marker target";
  // Takes the page out of the window's tree before the test ends, so the window does not keep it
  // beyond its engine.
  page.Detach();
}

// A page left in the window outlived its engine: its header's views kept
// reading the ended engine at every frame, and closing the window saved the
// page's state into it.
TEST_F(EditorPage, APageLeftInTheWindowLetsGoOfItsEngineWhenTheEngineGoes) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  page.SetParent(Editor().GetForeground());
  page.SetRect({0, 0, 600, 400});
  Tick(3);
  // Counts the pages among the direct children of the window's foreground. It looks only at the
  // window, so it still works once the fixture has let go of its pages.
  const auto pages = [] {
    unsigned int count = 0;
    for (GLX::Core::Object* child = Editor().GetForeground().GetLast(); child; child = child->GetPrevious())
      count += child->IsA<Page>() ? 1 : 0;
    return count;
  };
  // Without this, the count of 0 further down could also mean that the page never got into the
  // window.
  ASSERT_EQ(pages(), 1u);
  // The fixture's list is emptied first and the engines end after it, while the page still stands
  // in the window. The reference named page must not be used from here on.
  mPages.clear();
  ClearKerfHosts();
  EXPECT_EQ(pages(), 0u) << "the page left the window with its engine";
  // Draws frames and then closes the window with the engine gone, the two moments at which a page
  // left behind would still reach for it.
  Tick(3);
  CloseEditor();
}

TEST_F(EditorPage, KeysPressedOnThePageGoToTheSliceDisplay) {
  OpenPage& page = NewPage();
  unsigned int heard = 0;
  // Stands in for the display's own key handling and counts what arrives.
  page.GetSliceDisplay().SetHandler(GLX::MsgID::kKeyDown, [&heard](GLX::Object&, GLX::Msg&) {
    ++heard;
    return true;
  });
  // The message is sent to the page itself, so the display can hear it only if the page passes it
  // on. The count of exactly 1 also rules out a second delivery.
  GLX::Event::Send(page, page, GLX::MsgID::kKeyDown, Vantor::Data::Dynamic());
  EXPECT_EQ(heard, 1u);
}

TEST_F(EditorPage, TheTemporaryFolderGoesWithThePage) {
  OpenPage& page = NewPage();
  // Copied before the page closes, since the page cannot be asked afterwards.
  const std::string folder = Narrow(page.GetTempFolder());
  // A file inside makes sure that a folder with content is removed too, not just an empty one. The
  // stream is a temporary, so the file is written and closed before ClosePage runs.
  std::ofstream(folder + "slices.mid") << "MThd";
  ClosePage(page);
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(EditorPage, FileTypesAreTheSampleFormatsThenThePresets) {
  OpenPage& page = NewPage();
  Vantor::Array<Vantor::WString> types;
  page.OnGetSupportedFileTypes(types);
  const Vantor::Array<Vantor::WString> formats = DSP::Sample::GetFormats();
  // Stops the test unless there is exactly one type more than there are formats, which keeps the
  // index of the last check in range.
  ASSERT_EQ(types.GetSize(), formats.GetSize() + 1);
  for (unsigned int i = 0; i < formats.GetSize(); ++i) EXPECT_EQ(Narrow(types[i]), Narrow(formats[i]));
  EXPECT_EQ(Narrow(types[formats.GetSize()]), "kf");
}

// The range row by edit target and slice: what the fields show, whether the
// rows look active, and which buttons the row and the tail row hold.
TEST_F(EditorPage, TheRangeRowFollowsTheTargetAndTheFocusedSlice) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Sampler::Group& second = SliceGroup(engine, 1);
  // The second slice starts at kHit rather than 0, so its range cannot be mistaken for that of the
  // trim, which starts at 0.
  page.GetSelection().SetFocus(second);
  {
    // The braces end the transaction before the first case is run.
    const Vantor::Reference<Engine::SliceTransaction> loop =
        Engine::SliceTransaction::Create(second, Engine::SliceTransaction::kLoop);
    // Start and length: 2000 frames from kHit + 100 end at kHit + 100 + 2000 - 1 = kHit + 2099,
    // the end the unlinked case expects.
    loop->SetValue(kHit + 100, 2000);
  }
  enum Loop { kOff, kLinked, kUnlinked };
  // Ends are inclusive, so the second slice reads kHit to 2 * kHit - 1. The linked loop shows the
  // slice's own range even though a loop of its own was stored above, and the unlinked case then
  // finds that stored loop intact. The last two columns are read for the Loop target only.
  const struct {
    const char* name;
    PageState::Target target;
    Loop loop;
    float start, end;
    bool active, fieldsEnabled, unlinkShown, loopButtons, loopUnlinkSelected, flipEnabled;
  } cases[] = {
      {"marker", PageState::kMarker, kOff, kHit, 2 * kHit - 1, true, true, true, false, false, false},
      {"loop off", PageState::kLoop, kOff, kHit, 2 * kHit - 1, false, false, false, true, false, false},
      {"loop linked", PageState::kLoop, kLinked, kHit, 2 * kHit - 1, true, false, false, true, false, true},
      {"loop unlinked", PageState::kLoop, kUnlinked, kHit + 100, kHit + 2099, true, true, false, true, true, true},
      {"trim", PageState::kTrim, kOff, 0, kLoopFrames - 1, true, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are set in every case, so no case depends on what the one before it left behind.
    engine.SetLoopFlag(second, Engine::kLoopEnabled, c.loop != kOff);
    engine.SetLoopFlag(second, Engine::kLoopUnlinked, c.loop == kUnlinked);
    page.SetTarget(c.target);
    Refresh(page);
    EXPECT_FLOAT_EQ(page.GetStartRow().value.GetValue(), c.start);
    EXPECT_FLOAT_EQ(page.GetEndRow().value.GetValue(), c.end);
    // The field's upper limit is the sample's last frame in every case, however short the range it
    // shows.
    EXPECT_FLOAT_EQ(page.GetEndRow().value.GetRange().second, kLoopFrames - 1);
    EXPECT_EQ(!Disabled(page.GetStartRow()), c.active);
    EXPECT_EQ(!Disabled(page.GetEndRow()), c.active);
    // The row and its value field are disabled separately: a linked loop has an active row around
    // disabled fields, because its range is the slice's.
    EXPECT_EQ(!Disabled(page.GetStartRow().value), c.fieldsEnabled);
    EXPECT_EQ(page.GetStartRow().value.MouseEnabled(), 0) << "the fields only show values";
    EXPECT_EQ(Attached(page.GetLengthUnlinkButton(), page.GetRangeRow()), c.unlinkShown);
    EXPECT_EQ(Attached(page.GetLoopEnableButton(), page.GetRangeRow()), c.loopButtons);
    EXPECT_EQ(Attached(page.GetLoopUnlinkButton(), page.GetRangeRow()), c.loopButtons);
    if (c.target == PageState::kLoop) {
      EXPECT_EQ(Selected(page.GetLoopUnlinkButton()), c.loopUnlinkSelected);
      EXPECT_TRUE(Attached(page.GetFlipButton(), page.GetTailRow()));
      EXPECT_EQ(!Disabled(page.GetFlipButton()), c.flipEnabled);
      EXPECT_EQ(!Disabled(page.GetTailButton()), c.flipEnabled) << "Release goes with Flip";
      // The same button serves two purposes: in the Loop target it goes by another ID.
      EXPECT_EQ(page.GetTailButton().GetID(), Key32("LoopRelease"));
    }
    // Checks all the target buttons, so that exactly one, the chosen target's, is selected.
    for (int t = 0; t < PageState::kTargets; ++t)
      EXPECT_EQ(Selected(page.GetTargetButton(static_cast<PageState::Target>(t))), t == c.target);
  }
}

TEST_F(EditorPage, HoveringTheTrimShowsTheTrimUntilThePointerLeaves) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  // With the third slice in focus the start reads 2 * kHit, so the jump to 0 during the hover and
  // the way back are both visible.
  page.GetSelection().SetFocus(SliceGroup(page.GetEngine(), 2));
  page.SetTarget(PageState::kLoop);
  page.GetSliceDisplay().HoverTrim(true);
  Refresh(page);
  EXPECT_TRUE(Selected(page.GetTargetButton(PageState::kTrim)));
  EXPECT_FALSE(Selected(page.GetTargetButton(PageState::kLoop)));
  EXPECT_FLOAT_EQ(page.GetStartRow().value.GetValue(), 0);
  EXPECT_FLOAT_EQ(page.GetEndRow().value.GetValue(), kLoopFrames - 1);
  EXPECT_FALSE(Attached(page.GetLoopEnableButton(), page.GetRangeRow()));
  // The buttons show the hovered target while the state keeps the chosen one, which is what lets
  // the page return to Loop below.
  EXPECT_EQ(page.GetState().target, PageState::kLoop) << "hovering chooses nothing";
  page.GetSliceDisplay().HoverTrim(false);
  Refresh(page);
  EXPECT_TRUE(Selected(page.GetTargetButton(PageState::kLoop)));
  EXPECT_FLOAT_EQ(page.GetStartRow().value.GetValue(), 2 * kHit);
  EXPECT_TRUE(Attached(page.GetLoopEnableButton(), page.GetRangeRow()));
}

TEST_F(EditorPage, TheTailFieldEditsTheTailWithTailGenerationElseTheFadeOut) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Sampler::Group& first = SliceGroup(engine, 0);
  for (const bool tail : {false, true}) {
    SCOPED_TRACE(tail);
    engine.EnableTail(first, tail);
    Refresh(page);
    // Looked up anew in each pass, after EnableTail, so that the comparison uses the engine's
    // present values.
    const Engine::Slice& slice = *GetSlice(engine.GetSlices(), first);
    EXPECT_TRUE(Attached(page.GetTailTimeRow(), page.GetTailRow()));
    EXPECT_EQ(Selected(page.GetTailButton()), tail);
    EXPECT_FLOAT_EQ(page.GetTailTimeRow().value.GetValue(), tail ? slice.tailTime : slice.fadeOut);
    // One row serves both times. Its field and the row itself change their IDs with the mode, so
    // anything that goes by the ID has to expect either.
    EXPECT_EQ(page.GetTailTimeRow().value.GetID(), Key32(tail ? 5u : 4u));
    EXPECT_EQ(page.GetTailTimeRow().GetID(), Key32(tail ? "TailLength" : "FadeOut"));
  }
}

TEST_F(EditorPage, ASingleSliceNeverShowsAllSelected) {
  OpenPage& page = NewPage();
  // Passing false leaves the loop uncut. The second LoadLoop cuts it, so the same SelectAll has to
  // light the button there.
  LoadLoop(page, false);
  page.GetSelection().SelectAll();
  Refresh(page);
  EXPECT_FALSE(Selected(page.GetAllButton()));
  LoadLoop(page);
  page.GetSelection().SelectAll();
  Refresh(page);
  EXPECT_TRUE(Selected(page.GetAllButton()));
}

TEST_F(EditorPage, PlayModeHidesTrackAndChokeAndStopsTheClock) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  // Polyphony and tracking are switched on first. Otherwise the choke popup would be hidden and
  // the clock stopped for reasons other than the play mode.
  engine.EnablePoly(true);
  page.SetTrack(true);
  const auto clocked = [&page] { return (page.GetEnableBits() & GLX::Core::Object::kEnableClock) != 0; };
  // Bit 0 of the mode means play and bit 1 pause: 0 is neither, 1 plays, and 3 is play mode held
  // in pause.
  for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{3}}) {
    SCOPED_TRACE(int(mode));
    engine.SetMode(mode);
    Refresh(page);
    const bool play = mode & 1;
    EXPECT_EQ(GLX::HasExited(page.GetTrackButton()), play);
    EXPECT_EQ(GLX::HasExited(page.GetChokePopup()), play);
    EXPECT_EQ(clocked(), !play);
    EXPECT_EQ(Selected(page.GetMidiButton()), !play);
    EXPECT_EQ(Selected(page.GetPlayButton()), play);
    EXPECT_EQ(page.GetPlayButton().CheckState(Key32("Pause")), (mode & 2) != 0);
  }
  // Back out of play mode, so that the lack of polyphony is the only reason left for hiding the
  // choke popup.
  engine.SetMode(0);
  engine.EnablePoly(false);
  Refresh(page);
  EXPECT_TRUE(GLX::HasExited(page.GetChokePopup())) << "choke groups mean nothing without polyphony";
  page.SetTrack(false);
  Refresh(page);
  EXPECT_FALSE(clocked());
}

TEST_F(EditorPage, TheSlicingPopupShowsModeOptionAndEditedMark) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  engine.Split(4, true);
  Refresh(page);
  EXPECT_EQ(Text(page.GetSliceModePopup()), "Split");
  EXPECT_EQ(Text(page.GetSubPopup()), Narrow(kSplitOptions[4]));
  EXPECT_TRUE(Attached(page.GetSubPopup(), page.GetOptionSlot()));
  // A cut by hand on top of a split sets the star. The grid that follows replaces the slices, and
  // its text has no star again.
  engine.AddSlice(kHit / 2, false);
  Refresh(page);
  EXPECT_EQ(Text(page.GetSliceModePopup()), "Split *");
  // The second argument tells a grid from a split. The same popup then lists note values, where
  // option 5 reads "1/8".
  engine.Split(5, false);
  Refresh(page);
  EXPECT_EQ(Text(page.GetSliceModePopup()), "Grid");
  EXPECT_EQ(Text(page.GetSubPopup()), "1/8");
  engine.Detect(0.5f);
  Refresh(page);
  EXPECT_EQ(Text(page.GetSliceModePopup()), "Detect");
  // Detection has no list of options, so the slot swaps the popup for the sensitivity knob. The
  // popup still exists, only without that parent.
  EXPECT_FALSE(Attached(page.GetSubPopup(), page.GetOptionSlot()));
  EXPECT_TRUE(Attached(page.GetSensitivityGroup(), page.GetOptionSlot()));
  // Compared with the engine's stored setting rather than with the 0.5 passed in.
  EXPECT_FLOAT_EQ(page.GetSensitivityKnob().GetValue(), engine.GetSliceSettings().sensitivity);
  engine.Manual();
  Refresh(page);
  EXPECT_FALSE(Attached(page.GetSensitivityGroup(), page.GetOptionSlot()));
}

TEST_F(EditorPage, TheRootKeyShowsTheNoteOrLearn) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  engine.SetNote(SliceGroup(engine, 0), 60);
  Refresh(page);
  EXPECT_EQ(Text(page.GetKeyButton()), Narrow(Plexa::NoteNumberToText(60u)));
  EXPECT_TRUE(Selected(page.GetKeyButton()));
  EXPECT_TRUE(Attached(page.GetClearButton(), page.GetRootGroup()));
  // Learning is on while an object is stored at this address. Its type does not matter, so a plain
  // int holder will do.
  Vantor::Reference<Vantor::Object> listener(new (Vantor::Heap{}) Vantor::ObjectOf<int>());
  page.OnStoreObject(Vantor::Address::Of<Vantor::Object>(Page::kLearnListener), listener);
  Refresh(page);
  EXPECT_EQ(Text(page.GetKeyButton()), "[LEARN]");
  // Learning ends before the note is cleared, so the last check sees the button without a note and
  // not the "[LEARN]" state.
  page.OnRemoveObject(Vantor::Address::Of<Vantor::Object>(Page::kLearnListener));
  engine.ClearNote(SliceGroup(engine, 0));
  Refresh(page);
  EXPECT_FALSE(Selected(page.GetKeyButton()));
}

TEST_F(EditorPage, TempoFieldsAndExportWorkOnlyWithASample) {
  OpenPage& page = NewPage();
  EXPECT_TRUE(Disabled(page.GetBpmRow().value));
  EXPECT_TRUE(Disabled(page.GetExportButton().GetSliceButton()));
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  EXPECT_FALSE(Disabled(page.GetBpmRow().value));
  EXPECT_FALSE(Disabled(page.GetExportButton().GetOptions()));
  EXPECT_NEAR(page.GetBpmRow().value.GetValue(), engine.GetBPM(), 0.01);
  EXPECT_NEAR(page.GetBeatsRow().value.GetValue(), engine.GetNumBeats(), 0.01);
  // Resetting a field goes back to the sample's own tempo.
  EXPECT_NEAR(page.GetBeatsRow().value.GetDefault(), GetNumBeats(engine.GetSampleRef()), 0.01);
  // Beats over duration: 88200 frames at 44100 Hz last 2 seconds, in which 4 beats would make 120
  // BPM.
  EXPECT_NEAR(page.GetBpmRow().value.GetDefault(),
              Plexa::Engine::BeatsToBpm(44100, kLoopFrames, GetNumBeats(engine.GetSampleRef())), 0.01);
}

TEST_F(EditorPage, TheDrumMapsFocusMovesTheSliceFocus) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Sampler::Group& third = SliceGroup(engine, 2);
  Plexa::Engine::iDrumMap& map = Plexa::Engine::QueryInterface<Plexa::Engine::iDrumMap>(engine);
  // The bits above the low 16 are set on purpose. A group of index 5 gives 0x70005, of which the
  // page may use only the 5.
  map.SetFocus(Key32(0x70000u | third.GetIndex()));
  EXPECT_EQ(page.GetSelection().GetFocus(), &third) << "by the key's low 16 bits";
  // The low 16 bits are 0xFFFF here, an index that belongs to no slice.
  map.SetFocus(Key32(0x7FFFFu));
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 0)) << "no such slice: the first, not the last";
}

TEST_F(EditorPage, TheClockWithoutAVoiceChangesNothing) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Sampler::Group& third = SliceGroup(page.GetEngine(), 2);
  // Away from the first slice, so that a fall back to the default focus would show.
  page.GetSelection().SetFocus(third);
  page.OnClock(0.04f);
  EXPECT_EQ(page.GetSelection().GetFocus(), &third);
}

// The newest voice is the ring's slot before the voice serial; the page
// follows it only while that voice plays the engine's last played slice
// and its note is held (bit 15 of its note id).
TEST_F(EditorPage, TheClockFocusesTheLastPlayedSliceWhileItsNoteIsHeld) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Engine& engine = page.GetEngine();
  Sampler::Group& played = engine.GetLastPlayed();
  // Picks a slice that is not the last played one. If both were the same, a focus that moved and
  // one that stayed would look alike.
  Sampler::Group& other = &played == &SliceGroup(engine, 1) ? SliceGroup(engine, 2) : SliceGroup(engine, 1);
  page.GetSelection().SetFocus(other);
  Sampler::VoiceManager& voices = engine.GetComponent().GetVoiceManager();
  // The capacity is the divisor on the next line, so it must not be 0.
  ASSERT_GT(voices.GetSlotCapacity(), 0u);
  // Taken before TakeSerial moves the serial on. At serial 0 this is slot 0, and once the serial
  // is 1 the page, looking one back, finds the same slot.
  const unsigned int slot = voices.GetSerial() % voices.GetSlotCapacity();
  voices.TakeSerial();
  // A block holds the note ids of several voices side by side, and lane picks the entry of this
  // one.
  Sampler::VoiceManager::VoiceRef& voice = voices.GetSlot(slot);
  Sampler::VoiceBlock& block = voice.GetBlock();
  // The old owner and note are kept because the block belongs to the voice manager and is only
  // borrowed for the test.
  Sampler::GroupImpl* const owner = block.group;
  const std::uint32_t note = block.noteId[voice.lane];
  block.group = static_cast<Sampler::GroupImpl*>(&played);
  // The right slice with bit 15 clear, a released note. The next round differs only in that bit,
  // 0x8001, so the bit alone decides.
  block.noteId[voice.lane] = 0x0001u;
  page.OnClock(0.04f);
  EXPECT_EQ(page.GetSelection().GetFocus(), &other) << "its note was released";
  block.noteId[voice.lane] = 0x8001u;
  page.OnClock(0.04f);
  EXPECT_EQ(page.GetSelection().GetFocus(), &played);
  // Undone by hand so that the manager does not go on with a voice that never started. The serial
  // stays one further.
  block.group = owner;
  block.noteId[voice.lane] = note;
}

}  // namespace
}  // namespace Kerf::Editor::Testing
