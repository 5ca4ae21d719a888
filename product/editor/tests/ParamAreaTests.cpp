/*
 * Tests the parameter area as a whole: where its sections and controls stand, which group
 * parameters they connect to, and what presses, drags and drops on them do. The fixture puts a
 * page with a sliced loop into the editor window; a test then changes the selection or the groups,
 * lets some frames pass so the views catch up, and reads the controls back. Input is sent as
 * messages straight to the objects, with no pointer position involved. Edits are checked both in
 * the groups and in the network's history, where one click has to count as one step however many
 * slices it changes.
 */
#include "audio/network/Network.h"
#include "audio/network/ParamTransaction.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/WindowProcessor.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"
#include "instrument/ui/ModulationDrag.h"
#include "product/editor/EnvDisplay.h"
#include "product/editor/ExportButton.h"
#include "product/editor/ParamArea.h"
#include "product/editor/tests/PageTesting.h"

#include <functional>
#include <string>
#include <vector>

// The parameter area of a page over the four-slice loop, laid out in the
// editor window and driven by the messages its buttons send.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using AmpView = ParamArea::EnvDisplay<true>;
using ModView = ParamArea::EnvDisplay<false>;

// Each wide character is cut to one char, so the result can be compared only with plain ASCII
// captions such as "Amp".
std::string Text(const GLX::Object& object) {
  const Vantor::WString& text = GLX::GetText(object, Key32());
  return std::string(text.GetData(), text.GetData() + text.GetSize());
}
// Lets wide labels such as kEnvLabels be compared with what Text() returns. The qualifier is
// needed because this overload hides the one of the enclosing namespace that takes a WString.
std::string Narrow(const wchar_t* text) { return Testing::Narrow(Vantor::WString(text)); }
bool Selected(const GLX::Object& object) { return object.CheckState(GLX::kSelected); }
bool Disabled(const GLX::Object& object) { return object.CheckState(GLX::kDisabled); }

/// The children of object in layout order, the oldest first.
std::vector<const GLX::Core::Object*> Children(const GLX::Core::Object& object) {
  // The sibling list has its newest child first, so it is walked from the last one back. front()
  // of the result is therefore the child that is laid out first, while GetFirst() on the object
  // gives the newest.
  std::vector<const GLX::Core::Object*> children;
  for (const GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    children.push_back(child);
  return children;
}

/// Positioning, horizontal and vertical orientation as the layout keeps them.
unsigned int Placement(GLX::Object& object) { return object.GetLayoutData().align_flags & 0x3Fu; }
// Packs the three values two bits apiece, in the layout that Placement() masks out with 0x3F:
// positioning in bits 0 and 1, x in bits 2 and 3, y in bits 4 and 5. Values 1, 2 and 3 give 1 | 8
// | 48 = 57. A value above 3 would spill into its neighbour.
constexpr unsigned int Placed(GLX::Positioning positioning, GLX::Orientation x, GLX::Orientation y) {
  return positioning | x << 2 | y << 4;
}

// The message names its object directly, so a button can be pressed wherever it stands and whether
// or not it is disabled. It carries no properties; a test that needs a modifier key sets it on the
// application first.
void Press(GLX::Object& object) { GLX::Event::Emit(object, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic()); }

// The index is that of the slice in the engine and isn't checked; with the four-slice loop it runs
// from 0 to 3.
Sampler::Group& SliceGroup(Engine& engine, unsigned int index) { return *engine.GetSlices().slices[index].value.group; }

/// Where key stands among the group's parameters.
unsigned int PositionOf(const Sampler::Group& group, Key32 key) {
  // A linear search over the allocation's keys. The position found is the index that
  // Control::GetIndex() and SetValueMT() work with, which differs from a key's place in tables
  // such as kAmpEnvParamIDs.
  const Vantor::Array<Key32>& keys = group.GetParameters().GetAllocation().GetKeys();
  unsigned int at = 0;
  while (at < keys.GetSize() && keys[at] != key) ++at;
  // For a key the group lacks this is the number of keys, one past the last valid index, so
  // callers pass only keys they know to be there.
  return at;
}

// Gives the tests a page on screen, a way to wait for the views, and short forms for the history
// and the drag state. The table tests call ShownPage() once per case, so one test may hold several
// pages.
class ParamAreaTest : public PageTest {
 public:
  void TearDown() override {
    // A failed ASSERT can leave a test in the middle of a drag whose source is a view inside a
    // page. The drag is ended before that page leaves the window.
    GLX::Core::Window::Processor::CancelDrag();
    // Out of the window before the instances end, as the page pictures do.
    for (const Vantor::Reference<OpenPage>& page : mPages) page->Detach();
    PageTest::TearDown();
  }

  /// A page with the sliced loop in the editor window, drawn once.
  OpenPage& ShownPage() {
    // The loop is loaded and the page placed before the frames run, so the first update already
    // sees the slices. Several tests rely on slice 0 having the focus afterwards without selecting
    // it.
    OpenPage& page = NewPage();
    LoadLoop(page);
    page.SetParent(Editor().GetForeground());
    page.SetRect({0, 0, 600, 400});
    Frame();
    return page;
  }
  /// The frames an edit takes to reach every view: the engine's notice, then the update pass.
  void Frame() { Tick(3); }

  // Only the difference between two calls matters: tests take the count just before an action and
  // expect it to grow by one, or not at all.
  static unsigned int Steps(OpenPage& page) { return page.GetEngine().GetNetwork().GetNumItem(); }
  static std::wstring NewestStep(OpenPage& page) {
    Nodal::Network& network = page.GetEngine().GetNetwork();
    // The history's current item stands after the newest step, so the description is read from the
    // item one older. At least one step must have been made before this is called.
    const Vantor::WString text = Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent()));
    return std::wstring(text.GetData(), text.GetSize());
  }
  // Sets the index of the tab's pages directly instead of pressing the tab, then waits, because
  // the header's buttons and the shown view follow in the update.
  void ShowTab(ParamArea& area, ParamArea::Tab tab) {
    area.GetModulators().GetPages().SetIndex(tab);
    Frame();
  }
  /// A drag of source, moved from where it was pressed, as the window sends it to the press's taker.
  static bool Drag(GLX::Object& source, ParamArea& area, GLX::Point moved) {
    // The distance travels as the message's kDelta property. The result says whether the area took
    // the message, not whether a drag began; Dragging() answers that.
    Vantor::Data::Dynamic properties;
    Vantor::Data::Detail::Setter<GLX::Point>::Set(properties, GLX::Property::kDelta, moved);
    return GLX::Event::Send(source, area, GLX::MsgID::kMouseDrag, std::move(properties));
  }
  // With no drag under way the desktop gives a null object rather than a null pointer, which is
  // why the state is tested with IsNull() on the reference.
  static GLX::Core::Object& DragSource() { return GLX::Core::desktop->GetDragSource(); }
  static bool Dragging() { return !GLX::Core::IsNull(DragSource()); }
};

TEST_F(ParamAreaTest, TheSectionsStandInOrderWithThePagesRowsFirstInEach) {
  // Compares object addresses throughout, so a section or row of the same kind in the right place
  // isn't enough: it has to be the very object the page hands out.
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  EXPECT_EQ(&area.GetParent(), &page.GetSliceModePopup().GetParent().GetParent().GetParent()) << "in the column";
  const std::vector<const GLX::Core::Object*> sections = Children(area);
  EXPECT_EQ(sections, (std::vector<const GLX::Core::Object*>{&area.GetModulators(), &area.GetPitchSection(),
                                                             &area.GetVoiceFxView(), &area.GetMixSection()}));
  // The page's own rows are children of the area's sections. Being the oldest child puts each of
  // them ahead of the controls the area adds itself.
  EXPECT_EQ(Children(area.GetModulators()).front(), &page.GetRangeRow());
  EXPECT_EQ(Children(area.GetPitchSection()).front(), &page.GetTailRow());
  EXPECT_EQ(Children(area.GetVoiceFxView()).front(), &page.GetBpmRow().GetParent());
  EXPECT_EQ(Children(area.GetMixSection()).front(), &page.GetExportButton());
  EXPECT_EQ(Placement(area.GetModulators()),
            Placed(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit));
  EXPECT_EQ(Placement(area.GetMixSection()),
            Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit));
  EXPECT_EQ(Text(area.GetPitchSection().GetHeader()), "Pitch");
  EXPECT_EQ(Text(area.GetMixSection().GetHeader()), "Mix");
  // Comparing addresses shows that the section uses the shared style object from the style table,
  // not an equal copy.
  EXPECT_EQ(&area.GetModulators().GetBaseStyle(), &styles->Get(StyleID::kSection));
  EXPECT_EQ(&area.GetVoiceFxView().GetBaseStyle(), &styles->Get(StyleID::kParamAreaVoiceFX));
  // Encoding into an empty array and finding it still empty pins the saved format: a byte written
  // here would change what a page stores.
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  area.Encode(encoder);
  EXPECT_EQ(bytes.GetSize(), 0u) << "the area keeps no state";
}

TEST_F(ParamAreaTest, TabsHeaderAndControlsTakeTheirHintsStylesAndDestinations) {
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  ParamArea::Modulators& tabs = area.GetModulators();
  ASSERT_EQ(tabs.GetTabCount(), 3u);
  const char* labels[] = {"Amp", "Mod", "LFO"};
  for (unsigned int i = 0; i < 3; ++i) EXPECT_EQ(Text(static_cast<GLX::Object&>(tabs.GetTab(i))), labels[i]);
  EXPECT_EQ(tabs.GetPages().GetIndex(), 0u);
  // The holder is a child of the tab bar beside the tabs, and the newest one, which is what
  // GetFirst() returns. It floats at the far end, so it takes no room from the tabs.
  GLX::Object& holder = area.GetHeaderHolder();
  EXPECT_EQ(&holder.GetParent(), &tabs.GetTabBar());
  EXPECT_EQ(tabs.GetTabBar().GetFirst(), &holder) << "above the tabs";
  EXPECT_EQ(Placement(holder), Placed(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationFit));
  // On the Amp tab the index buttons aren't children of the holder at all, yet the area still owns
  // them, so their captions can be read below.
  EXPECT_EQ(Children(holder), (std::vector<const GLX::Core::Object*>{&area.GetAmpButton()}));
  EXPECT_EQ(Placement(area.GetAmpButton()),
            Placed(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter));
  EXPECT_EQ(Text(area.GetIndexButton(0)), "1");
  EXPECT_EQ(Text(area.GetIndexButton(1)), "2");
  EXPECT_EQ(&area.GetIndexButton(1).GetBaseStyle(), &styles->Get(StyleID::kSectionHeaderIndex));

  // One row per control with the ID, style and placement expected of it. Gate and Velocity come
  // from the amplitude view and Hold from the modulation view, so both forms of EnvDisplay are
  // covered.
  const struct {
    GLX::Object& object;
    const char* hint;
    StyleID style;
    unsigned int placement;
  } parts[] = {
      {area.GetAmpButton(), "AmpEnv", StyleID::kSectionHeaderPower,
       Placed(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter)},
      {area.GetPitchUpButton(), "PitchInc", StyleID::kParamAreaInc,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter)},
      {area.GetPitchDownButton(), "PitchDec", StyleID::kParamAreaDec,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter)},
      {area.GetPitchControl(), "Pitch", StyleID::kParamAreaParam,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter)},
      {area.GetReverseControl(), "Reverse", StyleID::kParamAreaSubParam,
       Placed(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationFar)},
      {area.GetGainControl(), "Gain", StyleID::kParamAreaParam,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter)},
      {area.GetPanControl(), "Pan", StyleID::kParamAreaSubParam,
       Placed(GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationFar)},
      {area.GetAmpView().GetGateControl(), "Gate", StyleID::kParamAreaParam,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit)},
      {area.GetModView().GetControl(ParamArea::kHold), "Hold", StyleID::kParamAreaParam,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit)},
      {area.GetAmpView().GetControl(ParamArea::kVelocity), "Velocity", StyleID::kParamAreaParam,
       Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit)},
  };
  for (const auto& part : parts) {
    SCOPED_TRACE(part.hint);
    // The hint's text makes the key that is the object's ID, so renaming a hint changes the ID as
    // well.
    EXPECT_EQ(part.object.GetID(), Key32(part.hint));
    EXPECT_EQ(&part.object.GetBaseStyle(), &styles->Get(part.style));
    EXPECT_EQ(Placement(part.object), part.placement);
  }
  EXPECT_EQ(&area.GetPitchUpButton().GetParent(), &area.GetPitchSection().GetHeader());
  EXPECT_EQ(&area.GetEnableButton().GetParent(), &area.GetMixSection().GetHeader());
  EXPECT_EQ(&area.GetAmpView().GetBaseStyle(), &styles->Get(StyleID::kParamAreaModulator));
  EXPECT_EQ(&area.GetLfoView().GetBaseStyle(), &styles->Get(StyleID::kParamAreaModulator));

  // These IDs name the modulation destination a drop on the control connects to. Reverse has an
  // empty one and so names no destination.
  EXPECT_EQ(area.GetPitchControl().GetDragDropID(), Sampler::kDstPitch);
  EXPECT_EQ(area.GetGainControl().GetDragDropID(), Sampler::kDstAmp);
  EXPECT_EQ(area.GetPanControl().GetDragDropID(), Sampler::kDstPan);
  EXPECT_TRUE(area.GetReverseControl().GetDragDropID().IsEmpty());
  EXPECT_FLOAT_EQ(area.GetPitchControl().GetSensitivity(), 2.0f);
}

TEST_F(ParamAreaTest, TheFocusedSliceIsShownAndItsMainParametersConnectedWithTheSelection) {
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  // Slice 2 is used because a fresh page has slice 0 in focus; controls that ignored the change of
  // focus would still point at the first group.
  Sampler::Group& third = SliceGroup(page.GetEngine(), 2);
  page.GetSelection().SetFocus(third);
  Frame();
  // The order matters: the place in this array is the parameter index expected below, 0 for pitch,
  // 1 for reverse, 2 for gain and 3 for pan.
  Plexa::Control* mains[] = {&area.GetPitchControl(), &area.GetReverseControl(), &area.GetGainControl(),
                             &area.GetPanControl()};
  for (unsigned int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(&mains[i]->GetComponent(), &third.GetParameters());
    EXPECT_EQ(mains[i]->GetIndex(), i);
    EXPECT_EQ(&mains[i]->GetSelection(), &page.GetSelection());
  }
  // Connected, the switch used to show the parameter's name in place of its caption.
  EXPECT_EQ(Text(area.GetReverseControl()), "Rev");
  EXPECT_EQ(third.GetParameters().GetAllocation().GetKey(0), Sampler::kMainParamIDs[0]);
  // The envelope's parameters must lie next to each other in the group, in the order of
  // EnvControl. If attack stands at 20, control 1 has to be connected to 21.
  const unsigned int attack = PositionOf(third, Sampler::kAmpEnvParamIDs[0]);
  for (unsigned int i = 0; i < ParamArea::kEnvControls; ++i) {
    const Plexa::Control& control = area.GetAmpView().GetControl(static_cast<ParamArea::EnvControl>(i));
    EXPECT_EQ(&control.GetComponent(), &third.GetParameters());
    EXPECT_EQ(control.GetIndex(), attack + i) << i;
  }
  EXPECT_EQ(area.GetModView().GetControl(ParamArea::kAttack).GetIndex(),
            PositionOf(third, Sampler::kModEnvParamIDs[0]));
  EXPECT_TRUE(Selected(area.GetEnableButton()));
  EXPECT_FALSE(Disabled(area.GetAmpButton()));
  EXPECT_EQ(Selected(area.GetAmpButton()), third.AmpEnvEnabled());
}

// The Part's edge cases, each on a page of its own.
TEST_F(ParamAreaTest, EdgeCases) {
  // Each case gets the fixture for Frame() and ShowTab(), and a page of its own so that no edit
  // carries over. An ASSERT inside a case leaves only that case's lambda, and the following cases
  // still run.
  struct Case {
    const char* name;
    std::function<void(ParamAreaTest&, OpenPage&)> run;
  };
  const Case cases[] = {
      {"without a focus the controls read their captions and clicks change nothing",
       [](ParamAreaTest& test, OpenPage& page) {
         ParamArea& area = page.GetParamArea();
         // The groups are gathered first because discarding one changes the collection the loop
         // would be walking.
         std::vector<Sampler::Group*> groups;
         for (Sampler::Group& group : page.GetEngine().GetComponent().GetGroups()) groups.push_back(&group);
         for (Sampler::Group* group : groups) group->Discard(false);
         test.Frame();
         ASSERT_EQ(page.GetSelection().GetFocus(), nullptr);
         for (unsigned int i = 0; i < ParamArea::kEnvControls; ++i) {
           const auto control = static_cast<ParamArea::EnvControl>(i);
           // Without a parameter to name, a control falls back on the label of its place in
           // kEnvLabels.
           EXPECT_EQ(Text(area.GetAmpView().GetControl(control)), Narrow(ParamArea::kEnvLabels[i]));
           EXPECT_FALSE(area.GetAmpView().GetControl(control).IsConnected());
         }
         EXPECT_TRUE(Disabled(area.GetAmpButton()));
         EXPECT_FALSE(Selected(area.GetAmpButton()));
         EXPECT_FALSE(Selected(area.GetEnableButton()));
         EXPECT_TRUE(Disabled(area.GetAmpView().GetGateControl()));
         EXPECT_FALSE(area.GetGainControl().IsConnected());
         // Counted after the groups are discarded, so that only the presses and the drag below
         // could raise it.
         const unsigned int steps = ParamAreaTest::Steps(page);
         for (GLX::Object* button :
              {static_cast<GLX::Object*>(&area.GetAmpButton()), static_cast<GLX::Object*>(&area.GetEnableButton()),
               static_cast<GLX::Object*>(&area.GetAmpView().GetGateControl().GetWidget())})
           Press(*button);
         test.ShowTab(area, ParamArea::kModTab);
         for (unsigned int i = 0; i < ParamArea::kEnvControls; ++i)
           EXPECT_EQ(Text(area.GetModView().GetControl(static_cast<ParamArea::EnvControl>(i))),
                     Narrow(ParamArea::kEnvLabels[i]));
         Press(area.GetIndexButton(1));
         // Without a focus the press doesn't choose an envelope either: the index stays 0 although
         // button 1 was pressed.
         EXPECT_EQ(area.GetModulatorIndex(ParamArea::kModTab), 0u);
         // A move of (5, 5) is far enough to start a drag when a slice has the focus, so the
         // missing drag comes from the missing focus alone.
         EXPECT_TRUE(ParamAreaTest::Drag(area.GetIndexButton(0), area, {5, 5})) << "drags are still taken";
         EXPECT_FALSE(ParamAreaTest::Dragging());
         EXPECT_EQ(ParamAreaTest::Steps(page), steps);
       }},
      {"with the amplitude envelope off only velocity stays editable",
       [](ParamAreaTest& test, OpenPage& page) {
         ParamArea& area = page.GetParamArea();
         Sampler::Group& focus = SliceGroup(page.GetEngine(), 0);
         // The gate is switched on under a disabled envelope to show that the gate button follows
         // both flags: it must not look selected while the envelope is off.
         focus.EnableAmpEnv(false);
         focus.EnableSustain(true);
         test.Frame();
         AmpView& amp = area.GetAmpView();
         for (auto control : {ParamArea::kAttack, ParamArea::kHold, ParamArea::kDecay}) {
           // Off isn't the same as unconnected: the controls keep their parameter and merely
           // refuse edits.
           EXPECT_TRUE(amp.GetControl(control).IsConnected()) << control;
           EXPECT_FALSE(amp.GetControl(control).IsEnabled()) << control;
         }
         EXPECT_TRUE(amp.GetControl(ParamArea::kVelocity).IsEnabled());
         EXPECT_TRUE(Disabled(amp.GetGateControl()));
         EXPECT_FALSE(Selected(amp.GetGateControl().GetWidget())) << "gate on, but the envelope is off";
         EXPECT_FALSE(Selected(area.GetAmpButton()));
       }},
      {"in gate mode the hold stage is neither drawn nor editable",
       [](ParamAreaTest& test, OpenPage& page) {
         AmpView& amp = page.GetParamArea().GetAmpView();
         Sampler::Group& focus = SliceGroup(page.GetEngine(), 0);
         focus.EnableAmpEnv(true);
         focus.EnableSustain(false);
         const unsigned int hold = PositionOf(focus, Sampler::kAmpEnvParamIDs[1]);
         // Hold gets a value above zero so that the two modes can be told apart. With the gate off
         // the graph shows a hold time, and with it on the time reads 0 although the parameter
         // hasn't been touched.
         focus.GetParameters().GetAllocation().SetValueMT(hold, DSP::Integral32(0.5f));
         test.Frame();
         EXPECT_EQ(Text(amp.GetGateControl().GetWidget()), "Off");
         EXPECT_GT(amp.GetGraph().GetTime(Plexa::EnvelopeDisplay::kHoldTime), 0.0f);
         EXPECT_TRUE(amp.GetControl(ParamArea::kHold).IsEnabled());
         focus.EnableSustain(true);
         test.Frame();
         EXPECT_EQ(Text(amp.GetGateControl().GetWidget()), "On");
         EXPECT_TRUE(Selected(amp.GetGateControl().GetWidget()));
         EXPECT_FALSE(amp.GetControl(ParamArea::kHold).IsEnabled());
         EXPECT_FLOAT_EQ(amp.GetGraph().GetTime(Plexa::EnvelopeDisplay::kHoldTime), 0.0f);
         EXPECT_TRUE(amp.GetControl(ParamArea::kAttack).IsEnabled());
       }},
      {"each tab keeps its own index, and the Amp tab shows only the power button",
       [](ParamAreaTest& test, OpenPage& page) {
         ParamArea& area = page.GetParamArea();
         GLX::Object& holder = area.GetHeaderHolder();
         // The expected children of the holder on both the Mod and the LFO tab: the same two
         // buttons serve both and change only their selected state.
         const std::vector<const GLX::Core::Object*> indexes{&area.GetIndexButton(0), &area.GetIndexButton(1)};
         test.ShowTab(area, ParamArea::kModTab);
         EXPECT_EQ(area.GetTab(), ParamArea::kModTab);
         EXPECT_EQ(Children(holder), indexes);
         EXPECT_EQ(Placement(area.GetIndexButton(0)),
                   Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter));
         Press(area.GetIndexButton(1));
         test.Frame();
         EXPECT_TRUE(Selected(area.GetIndexButton(1)));
         EXPECT_FALSE(Selected(area.GetIndexButton(0)));
         EXPECT_EQ(area.GetModView().GetIndex(), 1u);
         // The IDs of both envelopes stand in one table: entry 0 is the attack of envelope 1 and
         // entry 6 that of envelope 2.
         EXPECT_EQ(area.GetModView().GetControl(ParamArea::kAttack).GetIndex(),
                   PositionOf(SliceGroup(page.GetEngine(), 0), Sampler::kModEnvParamIDs[6]));
         // The Mod tab was left on index 1. The LFO tab must still show its own 0, and going back
         // to Mod must bring the 1 up again without a press.
         test.ShowTab(area, ParamArea::kLfoTab);
         EXPECT_TRUE(Selected(area.GetIndexButton(0)));
         EXPECT_FALSE(Selected(area.GetIndexButton(1)));
         EXPECT_EQ(area.GetLfoView().GetIndex(), 0u);
         test.ShowTab(area, ParamArea::kModTab);
         EXPECT_TRUE(Selected(area.GetIndexButton(1)));
         test.ShowTab(area, ParamArea::kAmpTab);
         EXPECT_EQ(Children(holder), (std::vector<const GLX::Core::Object*>{&area.GetAmpButton()}));
         // After a change of tab the button stands inline at the near side, whereas on a page
         // whose tab was never changed it floats at the far end.
         EXPECT_EQ(Placement(area.GetAmpButton()),
                   Placed(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationCenter));
         EXPECT_EQ(area.GetModulatorIndex(ParamArea::kAmpTab), 0u);
       }},
      {"the gate of envelope 2 toggles on every selected slice and leaves envelope 1",
       [](ParamAreaTest& test, OpenPage& page) {
         ParamArea& area = page.GetParamArea();
         Engine& engine = page.GetEngine();
         Sampler::Group& first = SliceGroup(engine, 0);
         Sampler::Group& second = SliceGroup(engine, 1);
         // Only the slice outside the focus starts with its gate on. Inverting each slice by
         // itself would switch this one off.
         second.EnableModEnvSustain(1, true);
         // The slice selected last has the focus, so the order of these two calls makes the first
         // slice the one whose state decides the toggle.
         page.GetSelection().Select(second);
         page.GetSelection().Select(first);
         test.ShowTab(area, ParamArea::kModTab);
         Press(area.GetIndexButton(1));
         test.Frame();
         // Envelope 1's gates are noted as they are, whatever their default, and compared after
         // the press to show that only the envelope of the chosen index changed.
         const bool envelope1[2] = {first.ModEnvSustainEnabled(0), second.ModEnvSustainEnabled(0)};
         const unsigned int steps = ParamAreaTest::Steps(page);
         Press(area.GetModView().GetGateControl().GetWidget());
         EXPECT_EQ(ParamAreaTest::Steps(page), steps + 1);
         EXPECT_EQ(ParamAreaTest::NewestStep(page), L"Toggle Gate Mode");
         EXPECT_TRUE(first.ModEnvSustainEnabled(1));
         EXPECT_TRUE(second.ModEnvSustainEnabled(1)) << "set to the opposite of the focus, not inverted";
         EXPECT_EQ(first.ModEnvSustainEnabled(0), envelope1[0]);
         EXPECT_EQ(second.ModEnvSustainEnabled(0), envelope1[1]);
         test.Frame();
         EXPECT_EQ(Text(area.GetModView().GetGateControl().GetWidget()), "On");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(*this, ShownPage());
  }
}

// A toggle sets every selected slice to the opposite of the focused one's
// state, as one step.
TEST_F(ParamAreaTest, TogglesSetEverySelectedSliceFromTheFocus) {
  // read and write work on the state behind the button without going through the area, so a wrong
  // button can't hide itself. Both take the engine because a slice's enabled flag lives in the
  // engine's slice, while the envelope's lives in the group.
  struct Case {
    const char* name;
    std::function<GLX::Object&(ParamArea&)> button;
    std::function<bool(Engine&, Sampler::Group&)> read;
    std::function<void(Engine&, Sampler::Group&, bool)> write;
    const wchar_t* step;
  };
  const Case cases[] = {
      {"slice enable", [](ParamArea& area) -> GLX::Object& { return area.GetEnableButton(); },
       [](Engine& engine, Sampler::Group& group) {
         return (GetSlice(engine.GetSlices(), group)->flags & Engine::Slice::kEnabled) != 0;
       },
       [](Engine& engine, Sampler::Group& group, bool on) { engine.Enable(group, on); }, L"Enable Slice"},
      {"amplitude envelope", [](ParamArea& area) -> GLX::Object& { return area.GetAmpButton(); },
       [](Engine&, Sampler::Group& group) { return group.AmpEnvEnabled(); },
       [](Engine&, Sampler::Group& group, bool on) { group.EnableAmpEnv(on); }, L"Toggle Amp Env"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage& page = ShownPage();
    Engine& engine = page.GetEngine();
    Sampler::Group& on = SliceGroup(engine, 0);
    Sampler::Group& off = SliceGroup(engine, 1);
    // The slices start out different and the enabled one takes the focus. Both must end up off: on
    // becomes off, and off stays off, where inverting each would have switched the second one on.
    c.write(engine, on, true);
    c.write(engine, off, false);
    page.GetSelection().Select(off);
    page.GetSelection().Select(on);
    ASSERT_EQ(page.GetSelection().GetFocus(), &on);
    Frame();
    GLX::Object& button = c.button(page.GetParamArea());
    EXPECT_TRUE(Selected(button));
    const unsigned int steps = Steps(page);
    Press(button);
    EXPECT_FALSE(c.read(engine, on));
    EXPECT_FALSE(c.read(engine, off));
    // Two slices were addressed by one press, which still makes a single step to undo.
    EXPECT_EQ(Steps(page), steps + 1);
    EXPECT_EQ(NewestStep(page), c.step);
    Frame();
    EXPECT_FALSE(Selected(button));
  }
}

TEST_F(ParamAreaTest, ThePitchButtonsStepEachSelectedSliceFromItsOwnPitch) {
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  Engine& engine = page.GetEngine();
  Sampler::Group* groups[2] = {&SliceGroup(engine, 1), &SliceGroup(engine, 2)};
  // Parameter 0 is the pitch. Setting one slice to 3 gives the two different starting points, so
  // writing the focus's new pitch to both would show.
  Nodal::SetReal(groups[1]->GetParameters(), 0, 3.0f);
  page.GetSelection().Select(*groups[1]);
  page.GetSelection().Select(*groups[0]);
  Frame();
  const struct {
    bool shift;
    bool up;
    // The four steps add up to zero: the slice set to 3 goes through 4, 4.1 and 4 back to 3.
    float step;
  } presses[] = {{false, true, 1.0f}, {true, true, 0.1f}, {true, false, -0.1f}, {false, false, -1.0f}};
  for (const auto& press : presses) {
    SCOPED_TRACE(testing::Message() << "shift " << press.shift << ", up " << press.up);
    // Read afresh before every press, so rounding from earlier steps doesn't add up against the
    // tolerance.
    float before[2];
    for (int i = 0; i < 2; ++i) before[i] = Nodal::GetReal(groups[i]->GetParameters(), 0);
    const unsigned int steps = Steps(page);
    // The modifier state belongs to the whole application, so it is set just for the press and
    // cleared before anything is checked; otherwise later presses would count as shifted.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(press.shift ? Vantor::System::kModifierShift : 0);
    Press(press.up ? area.GetPitchUpButton() : area.GetPitchDownButton());
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    for (int i = 0; i < 2; ++i)
      EXPECT_NEAR(Nodal::GetReal(groups[i]->GetParameters(), 0), before[i] + press.step, 1e-4f) << i;
    EXPECT_EQ(Steps(page), steps + 1);
    EXPECT_EQ(NewestStep(page), L"Increment Pitch");
  }
  // The other slice was left at its initial pitch, so the difference of 3 set at the start has to
  // survive all four presses.
  EXPECT_NEAR(Nodal::GetReal(groups[1]->GetParameters(), 0) - Nodal::GetReal(groups[0]->GetParameters(), 0), 3.0f,
              1e-4f)
      << "the slices keep their difference";
}

// The LFO tab, drawn here, used to end the test binary at the page's end:
// its popups' renderer state released their text after the text had died.
TEST_F(ParamAreaTest, AnIndexButtonStartsAModulationDragOnlyBeyondTwoPixels) {
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  // The distance that counts is the sum of both directions, and it has to exceed 2. (2, 0) and (1,
  // -1) sum to exactly 2 and start nothing, while (-1, -1.5) sums to 2.5 and drags although its
  // straight length is only about 1.8.
  const struct {
    GLX::Point moved;
    bool drags;
  } moves[] = {{{2, 0}, false}, {{1, -1}, false}, {{0, 0}, false}, {{3, 0}, true}, {{2, 1}, true}, {{-1, -1.5f}, true}};
  // One row takes the first index and the other the second, so a source chosen without regard to
  // the tab or the index would give the wrong ID.
  const struct {
    ParamArea::Tab tab;
    unsigned int k;
    Key32 source;
    GLX::Object& page;
  } tabs[] = {{ParamArea::kModTab, 0, Sampler::kSrcModEnv[0], area.GetModView()},
              {ParamArea::kLfoTab, 1, Sampler::kSrcLfo[1], area.GetLfoView()}};
  for (const auto& tab : tabs) {
    ShowTab(area, tab.tab);
    GLX::Object& button = area.GetIndexButton(tab.k);
    for (const auto& move : moves) {
      SCOPED_TRACE(testing::Message() << tab.tab << ": " << move.moved.x << ", " << move.moved.y);
      Press(button);
      EXPECT_EQ(area.GetModulatorIndex(tab.tab), tab.k) << "the press chooses the index";
      // The area takes the message below the threshold too; it just starts no drag.
      EXPECT_TRUE(Drag(button, area, move.moved));
      EXPECT_EQ(Dragging(), move.drags);
      // No drag began, so there is neither a source to look at nor a drag to cancel.
      if (!move.drags) continue;
      EXPECT_EQ(&DragSource(), &tab.page) << "the tab's page gives the drag image";
      const Plexa::Control::DragSource* payload = Sampler::GetModulationSource(tab.page);
      ASSERT_NE(payload, nullptr);
      EXPECT_EQ(payload->GetDragDropID(), tab.source);
      // The source belongs to the focused slice's parameters, here slice 0, as no other was
      // selected.
      EXPECT_EQ(&payload->GetComponent(), &SliceGroup(page.GetEngine(), 0).GetParameters());
      // Needed before the next move: a drag still running would make Dragging() true for the LFO
      // tab's first moves, which expect none.
      GLX::Core::Window::Processor::CancelDrag();
    }
  }
}

TEST_F(ParamAreaTest, AModulationDroppedOnTheGainControlReachesTheSelection) {
  OpenPage& page = ShownPage();
  ParamArea& area = page.GetParamArea();
  Engine& engine = page.GetEngine();
  Sampler::Group& first = SliceGroup(engine, 0);
  Sampler::Group& fourth = SliceGroup(engine, 3);
  // Slices 3 and 0 are selected with a gap between them, and slice 0, selected last, has the focus
  // the drag starts from.
  page.GetSelection().Select(fourth);
  page.GetSelection().Select(first);
  ShowTab(area, ParamArea::kModTab);
  GLX::Object& button = area.GetIndexButton(0);
  Press(button);
  // (3, 0) is the shortest straight move in whole pixels that starts a drag.
  ASSERT_TRUE(Drag(button, area, {3, 0}));
  ASSERT_TRUE(Dragging());
  GLX::Object& gain = area.GetGainControl();
  // The drop is sent to the gain control by hand, with the modulation view named as the drag
  // source, so no pointer has to travel there.
  Vantor::Data::Dynamic properties;
  Vantor::Data::Detail::Setter<GLX::Object>::Set(properties, GLX::Property::kDragSource, area.GetModView());
  EXPECT_TRUE(GLX::Event::Send(gain, gain, GLX::MsgID::kDragDrop, std::move(properties)));
  // The drag came from the first slice alone, yet each selected slice must get a connection in its
  // own matrix, and exactly one.
  for (Sampler::Group* group : {&first, &fourth}) {
    ASSERT_EQ(group->GetMatrix().GetNumConnection(), 1u);
    const Nodal::Matrix::Connection& connection = group->GetMatrix().GetConnection(0);
    EXPECT_EQ(connection.source, Sampler::kSrcModEnv[0]);
    EXPECT_EQ(connection.destination, Sampler::kDstAmp);
  }
  // An unselected slice lying between the two selected ones has to stay without a connection.
  EXPECT_EQ(SliceGroup(engine, 1).GetMatrix().GetNumConnection(), 0u) << "not selected";
  EXPECT_EQ(NewestStep(page), L"Add Modulator");
}

}  // namespace
}  // namespace Kerf::Editor::Testing
