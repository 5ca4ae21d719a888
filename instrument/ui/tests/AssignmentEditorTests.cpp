/*
 * Checks the editor by calling its methods and playing the timer step by step. An edit passes
 * through stages: Assign or Unassign changes the manager, the manager's OnClock publishes it to
 * GetSource and GetAssignments, the editor's OnClock notices and schedules an update, and Rebuild
 * remakes the rows. Publish runs the last three in that order, and a test that reads only the
 * manager's sets stops after manager->OnClock. Most tests start with MakeEditor, which leaves a
 * freshly built tree, and look rows up again with NodeOf after a rebuild. Styles are compared by
 * address.
 */
#include "instrument/ui/tests/AssignmentEditorTesting.h"

#include "audio/network/tests/HostTesting.h"

#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/Transaction.h"
#include "audio/network/VoiceFXComponent.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/AssignmentEditorAutomationID.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/MultiTransaction.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

// The assignment editor over a sampler engine: the tree it builds, the
// footer of each deliverable, learning, automation ids, number edits and
// clearing, and its state byte.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

// Needs the styles the fixture acquires in SetUp.
const GLX::Style& StyleOf(StyleID id) { return styles->Get(id); }

/// The names the effect slots' parameters are listed by, by key: "FX", the slot's number, a space and the name.
std::map<std::uint32_t, std::wstring> SlotPrefixes() {
  // The key offset is 33 * (49 + slot) + 65 + side. Slot 0 gives 1682 and 1683 past kPageKey and
  // slot 1 gives 1715 and 1716, so the eight keys do not collide. The number in the name counts
  // from one.
  std::map<std::uint32_t, std::wstring> prefixes;
  for (unsigned int slot = 0; slot < 4; ++slot)
    for (unsigned int side = 0; side < 2; ++side)
      prefixes[Nodal::VoiceFX::Component::kPageKey + 33u * (49u + slot) + 65u + side] =
          L"FX" + std::to_wstring(slot + 1) + L" ";
  return prefixes;
}

// Listed by their descriptions' names, the list showed the engine's templates "{X}" and "{Y}", which no control
// shows, and the four effect slots' parameters as "X", "Y" four times, no slot named.
TEST_F(AssignmentEditorTest, ListsEachParameterByItsControlsNameAndItsSlotWithEachHeadingJustBeforeIt) {
  MakeEditor();
  Sampler::Engine::Headings headings;
  // The engine fills the headings through the pointer. They are keyed by parameter, so a heading
  // belongs to the parameter it stands before.
  engine->OnGetProperty2(Vantor::Address::Of<Sampler::Engine::Headings>(Key32()), &headings);
  const std::map<std::uint32_t, std::wstring> prefixes = SlotPrefixes();
  std::vector<std::wstring> shown, named;
  std::vector<Nodal::Param::Component*> sets = Sets();
  ASSERT_FALSE(sets.empty());
  const std::vector<GLX::Tree::Node*> nodes = Nodes();
  // Runs over the displayed nodes while the loops run over the engine's parameters. Whatever
  // should have a row advances it, which makes a missing, extra or misplaced row show up.
  unsigned int at = 0;
  for (Nodal::Param::Component* set : sets) {
    const Nodal::Param::Allocation& allocation = set->GetAllocation();
    for (unsigned int index = 0; index < allocation.GetCount(); ++index) {
      const Nodal::Param::Properties& description = allocation.GetDescription(index);
      const std::wstring name(description.GetName().GetData(), description.GetName().GetSize());
      // A template takes no row, so the cursor stays. Skipping before the heading lookup also
      // means that a heading attached to a template is not expected.
      if (name.front() == L'{') continue;
      ASSERT_LT(at, nodes.size());
      // A heading is a node of its own and carries no parameter, so it moves the cursor one
      // further than the parameter's row does.
      if (const Vantor::WStringView* heading = headings.SearchValue(allocation.GetKey(index), nullptr)) {
        GLX::Tree::Node& node = *nodes[at++];
        EXPECT_EQ(AssignmentEditorImpl::GetNodeType(node), AssignmentEditorImpl::kNoNode);
        EXPECT_EQ(&node.GetHeader().GetBaseStyle(), &StyleOf(StyleID::kBrowserSection));
        EXPECT_EQ(Text(node.GetHeader()), std::wstring(heading->GetData(), heading->GetSize()));
        shown.push_back(Text(node.GetHeader()));
        ASSERT_LT(at, nodes.size());
      }
      GLX::Tree::Node& node = *nodes[at++];
      EXPECT_EQ(AssignmentEditorImpl::GetNodeType(node), AssignmentEditorImpl::kParameterNode);
      EXPECT_TRUE(AssignmentEditorImpl::GetAddress(node) == *Engine::ParamAddress::Create(*engine, *set, index));
      const auto prefix = prefixes.find(allocation.GetKey(index).GetValue());
      EXPECT_EQ(Text(node.GetHeader()), (prefix == prefixes.end() ? L"" : prefix->second) + name);
      named.push_back(Text(node.GetHeader()));
      EXPECT_EQ(&node.GetHeader().GetBaseStyle(), &StyleOf(StyleID::kBrowserItem));
      EXPECT_EQ(node.GetHeader().CheckState(GLX::kDisabled), (description.GetFlags() & 1u) == 0)
          << "a parameter without flag bit 0 is listed disabled";
    }
  }
  // The loops prove that what they expect is listed; this proves that there is no further row at
  // the end.
  EXPECT_EQ(at, nodes.size()) << "nothing else is listed";
  // A sampler of two modulation envelopes and two LFOs, without an XY pad; "Sample" heads the templates only.
  EXPECT_EQ(shown, (std::vector<std::wstring>{L"Main", L"FX", L"Amp Envelope", L"Mod Env 1", L"Mod Env 2", L"LFO 1",
                                              L"LFO 2"}));
  // Six plain parameters followed by two for each of the four slots make 14.
  const std::vector<std::wstring> first(named.begin(), named.begin() + 14);
  EXPECT_EQ(first, (std::vector<std::wstring>{L"Pitch", L"Reverse", L"Gain", L"Pan", L"Send 1", L"Send 2", L"FX1 X",
                                              L"FX1 Y", L"FX2 X", L"FX2 Y", L"FX3 X", L"FX3 Y", L"FX4 X", L"FX4 Y"}));
  EXPECT_EQ(&editor->GetTree().GetBaseStyle(), &StyleOf(StyleID::kBrowserList));
  EXPECT_EQ(Text(editor->GetButton(AssignmentEditorImpl::kLearnButton)), L"Learn");
}

// An effect chosen for a slot renames its parameters, each after its slot.
TEST_F(AssignmentEditorTest, AnEffectInASlotListsItsParametersNamesAfterTheSlot) {
  MakeEditor();
  Nodal::VoiceFX::Component* effects = nullptr;
  // The effects component is found by its type among the engine's parts.
  for (Nodal::Component& part : engine->GetComponents())
    if (part.IsA<Nodal::VoiceFX::Component>()) effects = static_cast<Nodal::VoiceFX::Component*>(&part);
  ASSERT_NE(effects, nullptr);
  {
    // The transaction ends with this block, so the change is complete before Publish lets the
    // editor look.
    const Nodal::Module::Transaction transaction(*engine, L"Set FX");
    // Slot index 1 is the second slot, which the list calls FX2.
    Nodal::VoiceFX::SetSlot(*effects, 1, {Plexa::Engine::kFxLP12, true, 0});
  }
  Publish();
  std::vector<std::wstring> second;
  // A result of 0 from rfind with start 0 means that the text begins with the prefix.
  for (GLX::Tree::Node* node : Nodes())
    if (Text(node->GetHeader()).rfind(L"FX2 ", 0) == 0) second.push_back(Text(node->GetHeader()));
  EXPECT_EQ(second, (std::vector<std::wstring>{L"FX2 Cutoff", L"FX2 Resonance"}));
}

// The last two fields are the footers expected in the MIDI view and after the switch to host
// automation. Without tabs both are the same row.
struct FooterCase {
  unsigned char application;
  unsigned int slots;
  std::vector<std::wstring> midi;
  std::vector<std::wstring> automation;
};

TEST_F(AssignmentEditorTest, TheFooterHasTabsOnlyInAPluginWithHostParameters) {
  const std::vector<std::wstring> standalone{L"Learn", L"spacer", L"Clear"};
  const FooterCase cases[] = {
      {Vantor::System::kApplicationStandalone, 128, standalone, standalone},
      {Vantor::System::kApplicationStandalone, 0, standalone, standalone},
      {Vantor::System::kApplicationVST, 0, standalone, standalone},
      {Vantor::System::kApplicationVST, 128, {L"MIDI", L"AUTO", L"spacer", L"Learn", L"Clear"},
       {L"MIDI", L"AUTO", L"spacer", L"Assign", L"Clear"}},
  };
  for (const FooterCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.application) + " with " + std::to_string(test.slots) + " slots");
    MakeEditor(test.slots, test.application);
    EXPECT_EQ(Footer(), test.midi);
    // The footer follows the view at the next rebuild, not within SetView.
    editor->SetView(Manager::kHostAutomation);
    Rebuild();
    EXPECT_EQ(Footer(), test.automation);
    // Without automation there are no tab buttons whose state could be checked.
    if (!editor->IsAutomationAvailable()) continue;
    EXPECT_TRUE(editor->GetButton(AssignmentEditorImpl::kAutoButton).CheckState(GLX::kSelected));
    EXPECT_FALSE(editor->GetButton(AssignmentEditorImpl::kMidiButton).CheckState(GLX::kSelected));
    editor->SetView(Manager::kMidiController);
    Rebuild();
    EXPECT_EQ(Footer(), test.midi) << "and back";
  }
}

TEST_F(AssignmentEditorTest, AssignedRowsShowTheirControllerOrSlotInTheAssignedStyle) {
  MakeEditor();
  // The first argument is the channel and the second the controller number; Slot makes a host
  // automation source instead.
  manager->Assign(Source(0, 7), At(0, 1));
  manager->Assign(Source::Slot(3), At(0, 2));
  Publish();
  GLX::Object& learned = NodeOf(At(0, 1))->GetHeader();
  EXPECT_EQ(&learned.GetBaseStyle(), &StyleOf(StyleID::kBrowserAssignedItem));
  EXPECT_EQ(Text(learned, Key32("assignment")), L"CC7");
  // Parameter 2 has a host slot, but the MIDI view treats it as unassigned. After the switch the
  // two rows trade roles.
  EXPECT_EQ(&NodeOf(At(0, 2))->GetHeader().GetBaseStyle(), &StyleOf(StyleID::kBrowserItem)) << "not in this view";
  editor->SetView(Manager::kHostAutomation);
  Rebuild();
  EXPECT_EQ(Text(NodeOf(At(0, 2))->GetHeader(), Key32("assignment")), L"P3");
  EXPECT_EQ(&NodeOf(At(0, 1))->GetHeader().GetBaseStyle(), &StyleOf(StyleID::kBrowserItem));
}

TEST_F(AssignmentEditorTest, TheClockSchedulesARebuildOnlyWhenTheManagerOrTheNetworksParameterSetsChanged) {
  // Built by hand because MakeEditor already runs the first tick and rebuild, which are what is
  // tested here.
  Vantor::System::kApplicationType = Vantor::System::kApplicationStandalone;
  manager = new (Vantor::Heap{}) Engine::AssignmentManagerImpl(*engine, nullptr, mState, 128);
  editor = static_cast<AssignmentEditorImpl*>(AssignmentEditor::Create(*manager, *mHints).Get());
  EXPECT_TRUE(Nodes().empty()) << "nothing is built before the first tick";
  editor->OnClock(0.025f);
  EXPECT_TRUE(Scheduled()) << "the first tick rebuilds";
  Rebuild();
  EXPECT_FALSE(Nodes().empty());
  editor->OnClock(0.025f);
  EXPECT_FALSE(Scheduled()) << "nothing counted";
  manager->Assign(Source(0, 9), At(0, 0));
  Publish();
  EXPECT_EQ(Text(NodeOf(At(0, 0))->GetHeader(), Key32("assignment")), L"CC9") << "the manager counted";
  editor->OnClock(0.025f);
  EXPECT_FALSE(Scheduled());
  // A new count makes the editor look again, but it compares the parameter sets before it
  // schedules anything.
  network->CountChange();
  editor->OnClock(0.025f);
  EXPECT_FALSE(Scheduled()) << "the network counted with the same parameter sets";
  // Replacing the description changes what a row would show, so the next count has to lead to a
  // rebuild.
  Sets()[0]->GetAllocation().SetDescription(0, *new (Vantor::Heap{}) Nodal::Param::Properties(
                                                   Vantor::WString(L"Other"), false, std::uint8_t{1}));
  network->CountChange();
  editor->OnClock(0.025f);
  EXPECT_TRUE(Scheduled()) << "the network counted a changed parameter set";
}

// A knob drag counts a network change with every value it commits, and the tree used to be rebuilt each
// time: a rebuild of the whole tree in every frame of the drag.
TEST_F(AssignmentEditorTest, AKnobDragRebuildsNothingAndAChangedParameterRebuildsOnce) {
  MakeEditor();
  editor->Select(At(0, 2));
  // Runs any update the selection scheduled, so that it is not counted as one of the drag's.
  Rebuild();
  Nodal::Param::Component& set = *Sets()[0];
  const unsigned int counted = network->GetChangeCount();
  int rebuilds = 0;
  // The schedule has to be read between the clock and the update pass, because the pass uses it
  // up.
  const auto tick = [&] {
    editor->OnClock(0.025f);
    rebuilds += Scheduled() ? 1 : 0;
    Rebuild();
  };
  {
    // As the parameter's knob edits it: one transaction from the press to the release.
    MultiTransaction drag;
    drag.Open(set, 2);
    // Twenty frames take the value from 0.05 to 1.0, with an editor tick after every step.
    for (int frame = 1; frame <= 20; ++frame) {
      drag.SetReal(0.05f * static_cast<float>(frame), true);
      tick();
    }
  }
  tick();
  // Without this check, zero rebuilds could also mean that the drag had not touched the network
  // count.
  EXPECT_NE(network->GetChangeCount(), counted) << "the drag counted network changes";
  EXPECT_EQ(rebuilds, 0) << "the tree shows the same rows";
  EXPECT_TRUE(Same(Selected(), At(0, 2)));

  set.GetAllocation().SetDescription(2, *new (Vantor::Heap{}) Nodal::Param::Properties(Vantor::WString(L"Renamed"),
                                                                                      0.0f, 1.0f, 0.0f, 0.0f,
                                                                                      *Nodal::kAsReal, 1));
  network->CountChange();
  // Two ticks for one change: the first rebuilds, and the second must find nothing left to do.
  tick();
  tick();
  EXPECT_EQ(rebuilds, 1) << "a parameter of another description";
  EXPECT_EQ(Text(NodeOf(At(0, 2))->GetHeader()), L"Renamed");
}

TEST_F(AssignmentEditorTest, SelectSelectsTheNodeAloneAndTheNextParameterStaysInItsSet) {
  MakeEditor();
  editor->Select(At(0, 3));
  ASSERT_EQ(editor->GetTree().GetSelection().GetSize(), 1u);
  EXPECT_EQ(editor->GetTree().GetSelection()[0], NodeOf(At(0, 3)));
  EXPECT_TRUE(Same(Selected(), At(0, 3)));
  // Deselect drops the editor's address but leaves the tree's own selection alone.
  editor->Deselect();
  EXPECT_EQ(editor->GetTree().GetSelection().GetSize(), 1u) << "the rows keep their look";
  // After Deselect the reference can still be followed; it leads to an address that does not
  // validate, so "nothing selected" is tested with Validate and not against null.
  EXPECT_FALSE(Selected()->Validate(*engine));
}

TEST_F(AssignmentEditorTest, LearningAssignsTheFirstControllerAndMovesOnIgnoringItsLaterMessages) {
  MakeEditor();
  editor->Select(At(0, 1));
  // False learns one controller and stops; true goes on until learning is ended.
  editor->StartMidiLearn(false);
  editor->OnMidiMsg(0x403C90u);  // a note
  editor->OnMidiMsg(0x4000E0u);  // a pitch bend
  EXPECT_TRUE(editor->IsLearning()) << "only control changes learn";
  // Status is in the low byte, then the two data bytes: B0 is a control change on channel 0, 07
  // the controller and 40 hex its value.
  editor->OnMidiMsg(0x4007B0u);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, 1)), "CC7");
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "the selection moved on";
  EXPECT_FALSE(editor->IsLearning());
  Publish();
  EXPECT_EQ(Text(NodeOf(At(0, 1))->GetHeader(), Key32("assignment")), L"CC7");
  ASSERT_EQ(editor->GetTree().GetSelection().GetSize(), 1u);
  EXPECT_EQ(editor->GetTree().GetSelection()[0], NodeOf(At(0, 2))) << "reselected after the rebuild";

  // The same controller 7 with value 41 hex instead of 40. A turned knob sends a stream of these,
  // and without the rule the second one would pull the selection back to the parameter just
  // assigned.
  editor->OnMidiMsg(0x4107B0u);
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "the controller just learned is ignored, whatever its value";
  editor->OnMidiMsg(0x4008B0u);
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "a controller that drives nothing changes nothing";
  // Controller 8 came in between, and with that the ignoring of controller 7 is over. It now acts
  // like any assigned controller and selects parameter 1.
  editor->OnMidiMsg(0x4007B0u);
  EXPECT_TRUE(Same(Selected(), At(0, 1))) << "learning off, an assigned controller selects its parameter";
}

TEST_F(AssignmentEditorTest, AControllerFromTheHostInputIsLearnedAtTheNextTick) {
  using Nodal::Testing::Midi;
  Nodal::Core::Access access{network->GetRoot()};
  auto& input = *new (Vantor::Heap{}) Nodal::Testing::Hosted<Nodal::ExtIn>(*network);
  input.Attach(access);
  input.SetIO(access, 2);
  auto& sink = *new (Vantor::Heap{}) Nodal::Testing::Sink(*network);
  sink.Attach(access);
  sink.Listen(input.GetEventPin(0));
  // The host events keep a bare pointer into this vector, so it lives outside the lambda and
  // outlasts the processing of a block.
  std::vector<std::uint64_t> events;
  // Plays one audio block: hands the words to the input, refreshes the network, processes 128
  // frames with the processors then current, and sets the count to zero so that the words are not
  // played a second time.
  const auto block = [&](std::vector<std::uint64_t> words) {
    events = std::move(words);
    input.GetHostEvents().events = events.data();
    input.GetHostEvents().count = static_cast<unsigned int>(events.size());
    network->Refresh();
    const Nodal::Core::Network::Processors::Retained processor(network->GetProcessors());
    processor->Process(128);
    input.GetHostEvents().count = 0;
  };
  MakeEditor();
  // Attaching to a window is what makes the editor listen to the host input; the last part of the
  // test takes it away again.
  editor->OnAttachWindow();
  editor->Select(At(0, 1));
  editor->StartMidiLearn(false);
  block({});
  // The control change comes last, so a note or bend taken by mistake would already have used up
  // the single learning.
  block({Midi(0, 0x90, 60, 100), Midi(1, 0xE0, 0, 0x40), Midi(2, 0xB0, 7, 0x40)});
  Tick();
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, 1)), "CC7") << "the note and the bend were not learned";
  EXPECT_TRUE(Same(Selected(), At(0, 2)));
  block({Midi(0, 0xB0, 7, 0x41)});
  Tick();
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "the second message of the controller is ignored";
  editor->OnDetachWindow();
  // Controller 9 would end the ignoring of controller 7, and controller 7 would then select
  // parameter 1. The selection staying at 2 therefore shows that neither was heard.
  block({Midi(0, 0xB0, 9, 1), Midi(1, 0xB0, 7, 2)});
  Tick();
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "out of its window the editor hears nothing";
  // Both were attached by this test, so it detaches them while the network still exists.
  input.Detach(access);
  sink.Detach(access);
}

TEST_F(AssignmentEditorTest, KeptLearningOnTheLastParameterOfASetKeepsAssigningToIt) {
  MakeEditor();
  const unsigned int last = Sets()[0]->GetAllocation().GetCount() - 1;
  editor->Select(At(0, last));
  editor->StartMidiLearn(true);
  // 14 hex is controller 20 on channel 0. The value of 0 does not keep it from being learned.
  editor->OnMidiMsg(0x0014B0u);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, last)), "CC20");
  // The selection does not run on into the next parameter set, so with learning kept on, the next
  // controller goes to the same parameter.
  EXPECT_TRUE(Same(Selected(), At(0, last))) << "no next parameter";
  // 15 hex is controller 21, and the low digit of B3 puts it on channel 3; the source keeps the
  // channel it was learned on.
  editor->OnMidiMsg(0x0015B3u);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, last)), "CC21");
  EXPECT_EQ(manager->GetSource(Manager::kMidiController, *At(0, last))->GetChannel(), 3u);
  EXPECT_TRUE(editor->IsLearning());
}

// "Learn" changed nothing a user could see: the control of the parameter waiting for a controller shows it
// until the controller is learned, and the next one's shows it while learning goes on.
TEST_F(AssignmentEditorTest, TheControlOfTheParameterWaitingForAControllerShowsItUntilItIsLearned) {
  MakeEditor();
  std::vector<Vantor::Reference<Control>> controls;
  for (const unsigned int index : {1u, 2u}) {
    controls.emplace_back(new (Vantor::Heap{}) Control());
    controls.back()->Connect(*Sets()[0], index);
    // Runs the control's pending update by hand, as Rebuild does for the editor.
    GLX::Core::Object::st_updatefns[controls.back()->GetDirtyBits() & 3u](*controls.back());
  }
  // Each control's widget polls once a frame.
  const auto showing = [&] {
    // The widgets have to be ticked before they are asked: a control's display changes on its
    // widget's clock and not when learning starts.
    std::vector<bool> shown;
    for (const Vantor::Reference<Control>& control : controls) {
      control->GetWidget().OnClock(0.025f);
      shown.push_back(control->IsShowingLearning());
    }
    return shown;
  };
  editor->Select(At(0, 1));
  EXPECT_EQ(showing(), (std::vector<bool>{false, false})) << "selected, not learning";
  editor->StartMidiLearn(true);
  EXPECT_EQ(showing(), (std::vector<bool>{true, false}));
  editor->OnMidiMsg(0x4007B0u);
  EXPECT_EQ(showing(), (std::vector<bool>{false, true})) << "learned, the next parameter waits";
  // Leaving the window ends learning even when it was started to go on, so the waiting control
  // stops showing it.
  editor->OnDetachWindow();
  EXPECT_EQ(showing(), (std::vector<bool>{false, false})) << "learning ended";
  editor->Select(At(0, 2));
  editor->StartMidiLearn(false);
  EXPECT_EQ(showing(), (std::vector<bool>{false, true}));
  editor->OnMidiMsg(0x4008B0u);
  EXPECT_EQ(showing(), (std::vector<bool>{false, false})) << "learned once, learning ends";
  // The manager first publishes here, after the displays were checked: what a control shows
  // follows the editor's learning and not the published assignment.
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, 2)), "CC8");
}

TEST_F(AssignmentEditorTest, TheLearnFlashAndLearningEndWithAnotherViewAndWithTheWindow) {
  MakeEditor(128, Vantor::System::kApplicationVST);
  // No parameter is selected; learning can be switched on all the same.
  editor->StartMidiLearn(true);
  editor->SetView(Manager::kMidiController);
  EXPECT_TRUE(editor->IsLearning()) << "the same view changes nothing";
  editor->SetView(Manager::kHostAutomation);
  EXPECT_FALSE(editor->IsLearning());
  editor->StartMidiLearn(true);
  editor->OnDetachWindow();
  EXPECT_FALSE(editor->IsLearning());
}

// The slots in used go to the collected parameters in order, the first to parameter 0. The order
// is free, since the choice depends on which slots are taken.
struct IDCase {
  const char* name;
  unsigned int slots;
  std::vector<unsigned int> used;
  unsigned int expected;
};

TEST_F(AssignmentEditorTest, AutomationIDsGoOnePastTheLargestElseTheSmallestFreeElseTheLast) {
  std::vector<Address> parameters;
  for (unsigned int set = 0; set < Sets().size(); ++set)
    for (unsigned int index = 0; index < Sets()[set]->GetAllocation().GetCount(); ++index)
      parameters.push_back(At(set, index));
  // The fullest case assigns eight slots, one parameter apiece.
  ASSERT_GE(parameters.size(), 8u);
  // Slots 0, 1 and 5 give 5 + 1 = 6. With 127 taken, 128 is out of range and the smallest free
  // slot is 1. With eight slots and 7 taken, 8 is out of range and 2 is free. With all eight taken
  // it falls back to the last, 7, and without slots to 0.
  const IDCase cases[] = {{"none", 128, {}, 0},
                          {"0, 1 and 5", 128, {0, 1, 5}, 6},
                          {"largest 127", 128, {3, 127, 0}, 1},
                          {"one past the last slot", 8, {0, 1, 7}, 2},
                          {"all", 8, {0, 1, 2, 3, 4, 5, 6, 7}, 7},
                          {"no slots", 0, {}, 0}};
  for (const IDCase& test : cases) {
    SCOPED_TRACE(test.name);
    MakeEditor(test.slots, Vantor::System::kApplicationVST);
    ClearSet(Manager::kHostAutomation);
    for (unsigned int i = 0; i < test.used.size(); ++i) manager->Assign(Source::Slot(test.used[i]), parameters[i]);
    manager->OnClock();
    // Makes sure that the assignments were published before the choice is judged.
    ASSERT_EQ(manager->GetAssignments(Manager::kHostAutomation).GetSize(), test.used.size());
    EXPECT_EQ(ChooseAutomationID(*manager), test.expected);
  }
}

TEST_F(AssignmentEditorTest, WhenEverySlotIsTakenTheLastSlotMovesToTheSelectedParameter) {
  MakeEditor(2, Vantor::System::kApplicationVST);
  ClearSet(Manager::kHostAutomation);
  manager->Assign(Source::Slot(0), At(0, 0));
  manager->Assign(Source::Slot(1), At(0, 1));
  manager->OnClock();
  editor->Select(At(0, 2));
  // Slots 0 and 1 are both taken, so the choice falls back to the last one, 1, which moves from
  // parameter 1 to parameter 2.
  editor->AssignAutomationID(false);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kHostAutomation, At(0, 2)), "P1");
  EXPECT_EQ(SourceText(Manager::kHostAutomation, At(0, 1)), "") << "its previous parameter lost it";
  EXPECT_TRUE(Same(Selected(), At(0, 2))) << "no advance asked";
}

TEST_F(AssignmentEditorTest, AssignGivesTheNextIdAndOnlyAdvancesOnAParameterThatHasOne) {
  MakeEditor(128, Vantor::System::kApplicationVST);
  ClearSet(Manager::kHostAutomation);
  manager->Assign(Source::Slot(4), At(0, 2));
  manager->OnClock();
  editor->Select(At(0, 1));
  // The largest slot in use is 4, so parameter 1 gets 5. True moves the selection on afterwards,
  // to parameter 2, which already has slot 4.
  editor->AssignAutomationID(true);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kHostAutomation, At(0, 1)), "P5");
  EXPECT_TRUE(Same(Selected(), At(0, 2)));
  editor->AssignAutomationID(true);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kHostAutomation, At(0, 2)), "P4") << "kept";
  EXPECT_TRUE(Same(Selected(), At(0, 3))) << "advanced only";
  // Still slots 4 and 5: the second call made no assignment.
  EXPECT_EQ(manager->GetAssignments(Manager::kHostAutomation).GetSize(), 2u);
}

// The expected source in either view, with an empty string for no assignment.
struct EditCase {
  const wchar_t* text;
  std::string midi;
  std::string automation;
};

TEST_F(AssignmentEditorTest, ANumberEditAssignsItsIntegerUpTo127) {
  // Empty text assigns nothing in the MIDI view, but in the automation view it takes the next
  // automatic id, 0 in an empty set. "12abc" counts as its leading 12, while 200 and -1 lie
  // outside 0 to 127 and assign nothing.
  const EditCase cases[] = {
      {L"", "", "P0"}, {L"200", "", ""}, {L"12abc", "CC12", "P12"}, {L"127", "CC127", "P127"}, {L"-1", "", ""}};
  MakeEditor(128, Vantor::System::kApplicationVST);
  for (const EditCase& test : cases) {
    for (const unsigned int view : {Manager::kMidiController, Manager::kHostAutomation}) {
      SCOPED_TRACE(std::string("view ") + std::to_string(view) + " text of " + std::to_string(std::wcslen(test.text)));
      // Both sets are emptied so that a result cannot stem from the case before.
      ClearSet(Manager::kMidiController);
      ClearSet(Manager::kHostAutomation);
      editor->SetView(static_cast<Manager::Type>(view));
      editor->CommitNumber(test.text, At(0, 0));
      manager->OnClock();
      const std::string expected = view == Manager::kHostAutomation ? test.automation : test.midi;
      EXPECT_EQ(SourceText(view, At(0, 0)), expected);
      // The text holds no channel, so a typed controller is put on channel 0.
      if (view == Manager::kMidiController && !expected.empty()) {
        EXPECT_EQ(manager->GetSource(view, *At(0, 0))->GetChannel(), 0u);
      }
    }
  }
}

// The fields are left open: the editor used to be held by its own open
// field, and both leaked when it went mid-edit (the leak check sees it).
TEST_F(AssignmentEditorTest, AnOpenRequestOnARowStartsItsNumberEditShowingTheSourceNumber) {
  MakeEditor();
  manager->Assign(Source(0, 7), At(0, 1));
  Publish();
  // Passed by reference, so a handler could change it; the editor opens its field without using it
  // to answer.
  GLX::Tree::Node& node = *NodeOf(At(0, 1));
  bool allow = true;
  GLX::NodeOpenMsg::Emit(editor->GetTree(), node, allow);
  EXPECT_TRUE(allow) << "the tree's answer is left alone";
  // The field is placed inside the row's header, where it is the first child.
  GLX::Core::Object* field = node.GetHeader().GetFirst();
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->IsA<GLX::TextEdit>());
  auto& edit = static_cast<GLX::TextEdit&>(*field);
  EXPECT_EQ(Text(edit.GetContent()), L"7");
  EXPECT_EQ(&edit.GetBaseStyle(), &StyleOf(StyleID::kBrowserAssignedItemTextEdit));
  // Comparing the two styles alone would also succeed if both had resolved to the shared null
  // style.
  EXPECT_NE(&edit.GetBaseStyle(), Vantor::Detail::NullInstance<GLX::Style>::instance);
  // The first field is still open when this row's is requested.
  GLX::Tree::Node& unassigned = *NodeOf(At(0, 2));
  GLX::NodeOpenMsg::Emit(editor->GetTree(), unassigned, allow);
  ASSERT_NE(unassigned.GetHeader().GetFirst(), nullptr);
  EXPECT_EQ(Text(static_cast<GLX::TextEdit&>(*unassigned.GetHeader().GetFirst()).GetContent()), L"");
}

TEST_F(AssignmentEditorTest, ShiftClearEmptiesOnlyTheViewAndClearSelectsTheNextAssignedParameter) {
  MakeEditor(128, Vantor::System::kApplicationVST);
  ClearSet(Manager::kHostAutomation);
  manager->Assign(Source(0, 1), At(0, 1));
  manager->Assign(Source(0, 2), At(0, 4));
  // Parameter 1 has a source in both views, so clearing in the MIDI view can be seen to leave the
  // slot alone.
  manager->Assign(Source::Slot(0), At(0, 1));
  manager->OnClock();
  editor->Select(At(0, 1));
  editor->Clear(false);
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, 1)), "");
  EXPECT_TRUE(Same(Selected(), At(0, 4))) << "the next assigned one forward";
  editor->Clear(false);
  manager->OnClock();
  EXPECT_TRUE(Same(Selected(), At(0, 4))) << "none further: the selection stays";
  // The selection is on parameter 4, which has no source by now. Clear(true) removes this one all
  // the same, as it goes by the view and not by the selection.
  manager->Assign(Source(0, 9), At(0, 6));
  manager->OnClock();
  editor->Clear(true);
  manager->OnClock();
  EXPECT_TRUE(manager->GetAssignments(Manager::kMidiController).Empty());
  EXPECT_EQ(SourceText(Manager::kHostAutomation, At(0, 1)), "P0") << "the other view keeps its own";
}

TEST_F(AssignmentEditorTest, ADeletionRequestUnassignsTheRowsSource) {
  MakeEditor();
  manager->Assign(Source(0, 5), At(0, 3));
  Publish();
  // The request does not take the row away; it unassigns the source of the current view, and the
  // tick below publishes that.
  GLX::NodeRequestRemoveMsg::Emit(editor->GetTree(), *NodeOf(At(0, 3)));
  manager->OnClock();
  EXPECT_EQ(SourceText(Manager::kMidiController, At(0, 3)), "");
}

TEST_F(AssignmentEditorTest, AnEditBeginningSelectsItsParameter) {
  MakeEditor();
  // The second argument is the parameter's index in its set. Nothing is selected yet, so a
  // reaction to a plain value change would show at once.
  Sets()[0]->GetSignal().Notify(Nodal::Param::kValueSet, 2u);
  EXPECT_FALSE(Selected()->Validate(*engine)) << "only the beginning of an edit";
  Sets()[0]->GetSignal().Notify(Nodal::Param::kEditBegins, 2u);
  EXPECT_TRUE(Same(Selected(), At(0, 2)));
}

TEST_F(AssignmentEditorTest, AModuleWithoutParameterSetsShowsNoParameters) {
  // This engine has no parameter sets, unlike the fixture's sampler engine, and shares its
  // network.
  auto& plain = Nodal::Testing::Make<Engine::Testing::TestEngine>(*network);
  plain.Attach(network->GetRoot().GetAccess(plain.Edit()));
  MakeEditor(plain, 0, Vantor::System::kApplicationStandalone);
  const std::vector<GLX::Tree::Node*> nodes = Nodes();
  // A single placeholder row stands in for the list. It has the type of a heading, so it is not
  // taken for a parameter.
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(Text(nodes[0]->GetHeader()), L"No Parameters");
  EXPECT_EQ(&nodes[0]->GetHeader().GetBaseStyle(), &StyleOf(StyleID::kBrowserItemDisabled));
  EXPECT_EQ(AssignmentEditorImpl::GetNodeType(*nodes[0]), AssignmentEditorImpl::kNoNode);
}

TEST_F(AssignmentEditorTest, TheFilterListsNothingAndKeepsTheSelection) {
  MakeEditor();
  editor->Select(At(0, 2));
  Rebuild();
  GLX::Button& filter = editor->GetFilter();
  // Select changes the button's state; Update then schedules the rebuild that applies it.
  filter.Select(true);
  editor->Update();
  Rebuild();
  EXPECT_TRUE(Nodes().empty()) << "not even the empty line";
  // The selection is kept as an address and not as a node, so it outlives a tree without rows.
  EXPECT_TRUE(Same(Selected(), At(0, 2)));
  filter.Select(false);
  editor->Update();
  Rebuild();
  ASSERT_EQ(editor->GetTree().GetSelection().GetSize(), 1u);
  EXPECT_EQ(editor->GetTree().GetSelection()[0], NodeOf(At(0, 2))) << "selected again after the rebuild";
}

TEST_F(AssignmentEditorTest, TheStateByteHoldsTheViewAndTheFilter) {
  MakeEditor(128, Vantor::System::kApplicationVST);
  // Bit 0 is the view and bit 1 the filter, so 0 to 3 covers the four combinations; 2, for
  // example, is view 0 with the filter on.
  for (unsigned char byte = 0; byte < 4; ++byte) {
    SCOPED_TRACE(int{byte});
    Vantor::Array<unsigned char> stored{byte};
    Vantor::Data::Decoder decoder(stored.GetView());
    editor->Decode(decoder);
    // Decoding schedules an update, so a restored state reaches the tree without waiting for a
    // change in the manager.
    EXPECT_TRUE(Scheduled());
    Rebuild();
    EXPECT_EQ(editor->GetView(), byte & 1u);
    EXPECT_EQ(editor->GetFilter().CheckState(GLX::kSelected), (byte & 2u) != 0);
    // Written to a fresh array, so that size 1 and the same value prove a full round trip.
    Vantor::Array<unsigned char> written;
    Vantor::Data::Encoder encoder(written);
    editor->Encode(encoder);
    ASSERT_EQ(written.GetSize(), 1u);
    EXPECT_EQ(written[0], byte);
  }
}

}  // namespace
}  // namespace Plexa::Testing
