/*
 * Checks the slice display through its objects' state instead of drawn pictures: layer order, fill
 * geometry, marker ranges, the play cursor, keys, messages and drags. Tests change the engine or
 * the selection, run the display's update by hand and read what the layers took over. The cursor
 * tests write a voice straight into the sampler's slot ring and step the display's clock. The drag
 * tests put the page in the editor's window and call the marker layers' mouse handlers in the
 * order move, press, drag, release, then count the history steps.
 */
#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/network/Network.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"
#include "framework/system/Window.h"
#include "framework/system/linux/App.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/SampleLoaders.h"
#include "instrument/engine/tests/rex/REXStandInFile.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/tests/PageTesting.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

// Walks from the last child back to the first, so entry 0 is the last child. The stacking test
// relies on this order: entry 0 is the lowest layer and the final entry the topmost.
std::vector<const GLX::Core::Object*> Children(const GLX::Core::Object& object) {
  std::vector<const GLX::Core::Object*> children;
  for (const GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious())
    children.push_back(child);
  return children;
}

// An object that is not among the children gives children.size(), one past the final index, so a
// comparison with the topmost position fails for it.
std::size_t IndexOf(const std::vector<const GLX::Core::Object*>& children, const GLX::Core::Object& object) {
  for (std::size_t i = 0; i < children.size(); ++i)
    if (children[i] == &object) return i;
  return children.size();
}

Sampler::Group& SliceGroup(Engine& engine, unsigned int index) { return *engine.GetSlices().slices[index].value.group; }

std::vector<std::int32_t> Starts(Engine& engine) {
  std::vector<std::int32_t> starts;
  for (const auto& entry : engine.GetSlices().slices) starts.push_back(entry.value.start);
  return starts;
}

std::wstring NewestStep(Engine& engine) {
  const Nodal::Network& network = engine.GetNetwork();
  // The step's name is kept on the item older than the current one. The string is then built from
  // pointer and size, so it does not depend on a terminator.
  const Vantor::WString text = Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent()));
  return std::wstring(text.GetData(), text.GetSize());
}

/// The x of each rectangle's left and right side, two triangles per rectangle.
std::vector<std::pair<float, float>> Spans(const Vantor::Array<GLX::Point>& points) {
  std::vector<std::pair<float, float>> spans;
  // Adding 6 on the left avoids an unsigned subtraction that would wrap for fewer than six points.
  // An incomplete group at the end is ignored, and an empty array gives no spans.
  for (unsigned int i = 0; i + 6 <= points.GetSize(); i += 6) {
    // Taking the smallest and largest x of the six corners makes the result independent of the
    // order in which the triangles list them.
    float lo = points[i].x, hi = points[i].x;
    for (unsigned int k = i; k < i + 6; ++k) {
      lo = std::min(lo, points[k].x);
      hi = std::max(hi, points[k].x);
    }
    spans.emplace_back(lo, hi);
  }
  return spans;
}

bool Exited(const GLX::Object& object) {
  // A layer without enter-exit data counts as not exited, so one that was never faded reads as
  // showing.
  const GLX::EnterExitData* data = GLX::EnterExitData::Search(object);
  return data && data->phase == GLX::EnterExitData::kExited;
}

class SliceDisplayTest : public PageTest {
 protected:
  /// A page on the loop, its display updated.
  OpenPage& LoopPage() {
    OpenPage& page = NewPage();
    LoadLoop(page);
    Show(page);
    return page;
  }
  // Calls the update directly, so no window or frame has to run. Tests call it after changing the
  // engine and before reading a layer, because the layers take over the engine's state during the
  // update.
  static void Show(OpenPage& page) {
    Refresh(page);
    page.GetSliceDisplay().OnUpdate();
  }
};

TEST_F(SliceDisplayTest, TheLayersStackFromTheSelectionUpToTheTrimMarkers) {
  OpenPage& page = LoopPage();
  SliceDisplay& display = page.GetSliceDisplay();
  ASSERT_EQ(Children(display).size(), 1u);
  EXPECT_EQ(Children(display)[0], &display.GetSampleDisplay()) << "the sample view is its only child";
  const auto layers = Children(display.GetSampleDisplay().GetContentObject());
  EXPECT_EQ(IndexOf(layers, display.GetSelectedOverlay()), 0u) << "lowest";
  EXPECT_EQ(IndexOf(layers, display.GetHoverOverlay()), 1u);
  // The dim fill only has to lie above the hover fill. Its exact index is left open, as other
  // layers of the sample view may lie between them.
  EXPECT_LT(IndexOf(layers, display.GetHoverOverlay()), IndexOf(layers, display.GetDimOverlay()));
  EXPECT_EQ(IndexOf(layers, display.GetRangeMarkers()), layers.size() - 2);
  EXPECT_EQ(IndexOf(layers, display.GetTrimMarkers()), layers.size() - 1) << "topmost";
  // Styles are compared by address: each layer must use the very entry of the style table, not one
  // that merely looks equal.
  EXPECT_EQ(&display.GetTrimMarkers().GetBaseStyle(), &styles->Get(StyleID::kSliceDisplayTrim));
  EXPECT_EQ(&display.GetSelectedOverlay().GetBaseStyle(), &styles->Get(StyleID::kSliceDisplaySelection));
  EXPECT_EQ(&display.GetHoverOverlay().GetBaseStyle(), &styles->Get(StyleID::kSliceDisplayHighlight));
  EXPECT_EQ(&display.GetDimOverlay().GetBaseStyle(), &styles->Get(StyleID::kSliceDisplayDim));
  EXPECT_FALSE(display.GetSelectedOverlay().HasGaps());
  EXPECT_TRUE(display.GetDimOverlay().HasGaps());
}

// At 10 frames a pixel: a slice (95, 210) covers x 90 to 310; a shortened
// enabled slice adds its silent remainder to the dim fill; a disabled one
// is dimmed whole.
TEST_F(SliceDisplayTest, FillsCoverWholePixelsOfSlicesAndTheirSilentRemainders) {
  OpenPage& page = NewPage();
  LoadLoop(page, false);
  Engine& engine = page.GetEngine();
  // The next slice starts at 305, so this one runs from 95 to 305, a length of 210. At 10 frames a
  // pixel that is 9.5 to 30.5, widened outwards to pixels 9 to 31, hence 90 to 310.
  Sampler::Group& slice = engine.AddSlice(95, false);
  engine.AddSlice(305, false);
  Show(page);
  SliceDisplay& display = page.GetSliceDisplay();
  const auto spansOf = [](const Selection& overlay) {
    Vantor::Array<GLX::Point> points;
    // The arguments are 10 frames a pixel and a height of 2, so every corner must have y 0 or 2.
    overlay.AddRectangles(points, 10.0f, 2.0f);
    for (const GLX::Point& point : points) EXPECT_TRUE(point.y == 0.0f || point.y == 2.0f);
    return Spans(points);
  };
  using Spans = std::vector<std::pair<float, float>>;
  // A fill of the test's own, so selecting and clearing here leaves the page's selection and the
  // display's layers alone.
  Selection selected(engine, false);
  selected.Select(slice);
  EXPECT_EQ(spansOf(selected), (Spans{{90.0f, 310.0f}}));
  selected.Clear();
  EXPECT_FALSE(selected.IsDrawing());
  EXPECT_TRUE(spansOf(selected).empty());
  EXPECT_TRUE(spansOf(display.GetDimOverlay()).empty()) << "every slice enabled at full length";

  // The slice now ends at 95 + 100 = 195, and the silence runs to 305. The left side rounds down
  // to 190 and the right side up to 310.
  Engine::SliceTransaction::Create(slice, Engine::SliceTransaction::kLength)->SetValue(100, 0);
  Show(page);
  EXPECT_EQ(spansOf(display.GetDimOverlay()), (Spans{{190.0f, 310.0f}})) << "from its end to the next start";

  // Disabling takes the remainder away and dims 95 to 195 instead. The same end frame 195 is now a
  // right side, so it rounds up to 200 where it rounded down to 190 before.
  engine.Enable(slice, false);
  Show(page);
  EXPECT_EQ(spansOf(display.GetDimOverlay()), (Spans{{90.0f, 200.0f}})) << "a disabled slice: its own range only";
}

TEST_F(SliceDisplayTest, TheSelectedFillHoldsTheSelectionAndTheHoverFillTheHoveredSlice) {
  OpenPage& page = LoopPage();
  Engine& engine = page.GetEngine();
  SliceDisplay& display = page.GetSliceDisplay();
  page.GetSelection().Select(SliceGroup(engine, 2));
  page.GetSelection().Select(SliceGroup(engine, 3));
  Show(page);
  // Compared with the selection's own size instead of a fixed 2, since the page may already have
  // had a slice selected.
  EXPECT_EQ(display.GetSelectedOverlay().GetCount(), page.GetSelection().GetSize());
  // Slice 3 was selected last and so has the focus. Clearing the selection keeps that one slice,
  // which leaves a size of 1 and not 0.
  display.SelectNone();
  Show(page);
  EXPECT_EQ(page.GetSelection().GetSize(), 1u);
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 3)) << "the focus stays selected";
  display.SelectAll();
  EXPECT_EQ(page.GetSelection().GetSize(), 4u);

  Sampler::Group& hovered = SliceGroup(engine, 1);
  // Stands in for the pointer: the hovered group travels as an integer holding its address. The
  // hover fill changes within the call, so no update is needed before reading its count.
  SliceDisplay::Private::Callback(display, SliceDisplay::Private::kHoverGroup,
                                  reinterpret_cast<std::uintptr_t>(&hovered));
  EXPECT_EQ(display.GetHoverOverlay().GetCount(), 1u);
  SliceDisplay::Private::Callback(display, SliceDisplay::Private::kHoverCleared, 0);
  EXPECT_EQ(display.GetHoverOverlay().GetCount(), 0u);
}

TEST_F(SliceDisplayTest, TheRangeMarkersShowTheFocusAndItsLoop) {
  OpenPage& page = LoopPage();
  Engine& engine = page.GetEngine();
  Sampler::Group& second = SliceGroup(engine, 1);
  page.GetSelection().SetFocus(second);
  // The loop is stored once, before the cases. They only switch flags, so its start and length
  // must survive the rounds in which the loop markers are hidden.
  Engine::SliceTransaction::Create(second, Engine::SliceTransaction::kLoop)->SetValue(kHit + 100, 2000);
  // An enabled loop shows in one of two ways: unlinked, it gets markers of its own; linked, it
  // puts the slice's own range in the "Looped" state. While the loop is off neither shows,
  // whatever the link flag says.
  const struct {
    const char* name;
    bool on, unlinked;
    bool loopMarkers, looped;
  } cases[] = {
      {"off", false, false, false, false},
      {"linked", true, false, false, true},
      {"unlinked", true, true, true, false},
      {"unlinked but off", false, true, false, false},
  };
  const SliceDisplay::MarkersX& markers = page.GetSliceDisplay().GetRangeMarkers();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.SetLoopFlag(second, Engine::kLoopEnabled, c.on);
    engine.SetLoopFlag(second, Engine::kLoopUnlinked, c.unlinked);
    Show(page);
    // A range is a start and a length, not a start and an end. The second slice starts at kHit and
    // is kHit long, so both values are equal.
    EXPECT_EQ(markers.GetRange(false).Get<0>(), kHit);
    EXPECT_EQ(markers.GetRange(false).Get<1>(), kHit);
    EXPECT_EQ((markers.GetFlags() & DSP::SampleDisplay::Markers::kLoop) != 0, c.loopMarkers);
    EXPECT_EQ(markers.CheckState(Key32("Looped")), c.looped);
    if (c.loopMarkers) {
      EXPECT_EQ(markers.GetRange(true).Get<0>(), kHit + 100);
      EXPECT_EQ(markers.GetRange(true).Get<1>(), 2000);
    }
  }
  // The trim does not follow the focus: with slice 1 focused it still spans the loop from frame 0.
  const auto trim = page.GetSliceDisplay().GetTrimMarkers().GetRange(false);
  EXPECT_EQ(trim.Get<0>(), 0);
  EXPECT_EQ(trim.Get<1>(), kLoopFrames);
}

TEST_F(SliceDisplayTest, TheTrimPresentationHidesTheSliceLayersAndLightsTheTrim) {
  OpenPage& page = LoopPage();
  SliceDisplay& display = page.GetSliceDisplay();
  EXPECT_EQ(display.GetAppliedFlags(), 0) << "the first update shows the slices";
  GLX::Object* const sliceLayers[] = {&display.GetSelectedOverlay(), &display.GetHoverOverlay(),
                                      &display.GetRangeMarkers()};
  // The three values run in sequence on one display. The second round swaps trim mode for hover
  // without a gap, and the final 0 checks that the layers come back after having exited.
  for (const std::uint8_t flags :
       {std::uint8_t{SliceDisplay::kTrimMode}, std::uint8_t{SliceDisplay::kTrimHover}, std::uint8_t{0}}) {
    SCOPED_TRACE(static_cast<int>(flags));
    display.EnableTrim((flags & SliceDisplay::kTrimMode) != 0);
    display.HoverTrim((flags & SliceDisplay::kTrimHover) != 0);
    // The two calls above only set the wanted flags. The update applies them, so the applied
    // flags, the layers and the "Active" state are read after it.
    display.OnUpdate();
    EXPECT_EQ(display.GetAppliedFlags(), flags);
    for (GLX::Object* layer : sliceLayers) EXPECT_EQ(Exited(*layer), flags != 0);
    EXPECT_EQ(display.GetTrimMarkers().CheckState(Key32("Active")), flags != 0);
    EXPECT_FALSE(Exited(display.GetDimOverlay())) << "the silent slices stay dimmed";
  }
}

// The cursor of the newest voice: faked in the ring's newest slot, as the
// audio thread leaves it, with its play position in its lane.
class SliceDisplayCursor : public SliceDisplayTest {
 protected:
  struct FakeVoice {
    Sampler::VoiceBlockImpl* block = nullptr;
    unsigned int lane = 0;
  };
  FakeVoice TakeNewestSlot(Engine& engine) {
    Sampler::VoiceManager& voices = engine.GetComponent().GetVoiceManager();
    // The slot must be worked out before TakeSerial moves the serial on. With a capacity of 4, for
    // example, serial 5 gives slot 1, which is the newest once the serial is taken.
    const unsigned int slot = voices.GetSerial() % voices.GetSlotCapacity();
    voices.TakeSerial();
    Sampler::VoiceManager::VoiceRef& voice = voices.GetSlot(slot);
    FakeVoice fake{&static_cast<Sampler::VoiceBlockImpl&>(voice.GetBlock()), voice.lane};
    // Remembers the block's group, because the tests overwrite it with a slice's group. Only one
    // block is remembered, so a test should take a slot once.
    mOwner = fake.block->group;
    mBlock = fake.block;
    return fake;
  }
  void TearDown() override {
    // Puts the group back before the base class tears down, so the block no longer points at a
    // group the test chose. The block is null when the test took no slot.
    if (mBlock) mBlock->group = mOwner;
    SliceDisplayTest::TearDown();
  }

  Sampler::VoiceBlockImpl* mBlock = nullptr;
  Sampler::GroupImpl* mOwner = nullptr;
};

TEST_F(SliceDisplayCursor, FollowsTheNewestVoiceInsideItsSlice) {
  OpenPage& page = LoopPage();
  Engine& engine = page.GetEngine();
  SliceDisplay& display = page.GetSliceDisplay();
  display.OnClock(0.04f);
  EXPECT_EQ(display.GetRangeMarkers().GetPosition(), SliceDisplay::kNoCursor) << "no voice yet";
  Sampler::Group& second = SliceGroup(engine, 1);
  const FakeVoice voice = TakeNewestSlot(engine);
  // The slice covers kHit to 2 * kHit. With a forward tail the position counts from the slice
  // start: 100 gives kHit + 100, and kHit + 5000 would pass the end, so it stops at 2 * kHit.
  // Otherwise the position is a place in the sample and is clamped: 100 lies before the slice and
  // gives kHit.
  const struct {
    const char* name;
    bool tail, reverse;
    double position;
    double cursor;
  } cases[] = {
      {"tail: the rendering from the slice start", true, false, 100, kHit + 100},
      {"tail: held at the end while the tail plays", true, false, kHit + 5000, 2 * kHit},
      {"no tail: the sample position", false, false, kHit + 100, kHit + 100},
      {"no tail: clamped to the start", false, false, 100, kHit},
      {"no tail: clamped to the end", false, false, 3 * kHit, 2 * kHit},
      {"tail reversed: the sample position", true, true, kHit + 300, kHit + 300},
      {"tail reversed: clamped", true, true, 100, kHit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine.EnableTail(second, c.tail);
    // The main page's parameter 1 is reverse.
    second.GetParameters().GetAllocation().SetValueMT(1, DSP::Integral32(c.reverse ? 1.0f : 0.0f));
    // Makes sure the value has reached the slice's main page. Otherwise a reversed case could pass
    // or fail for the wrong reason.
    ASSERT_EQ(second.GetMainPage()[1].GetBits() != 0, c.reverse);
    Show(page);
    voice.block->group = static_cast<Sampler::GroupImpl*>(&second);
    // A block keeps one position per lane, so the value must go to the lane that the slot's voice
    // uses.
    voice.block->position[voice.lane] = c.position;
    display.OnClock(0.04f);
    EXPECT_NEAR(display.GetRangeMarkers().GetPosition(), c.cursor, 0.5);
  }
  // The slot is still the newest, but its voice belongs to no group, so the cursor must go away
  // instead of staying at its last place.
  voice.block->group = nullptr;
  display.OnClock(0.04f);
  EXPECT_EQ(display.GetRangeMarkers().GetPosition(), SliceDisplay::kNoCursor) << "a voice of no slice";
}

TEST_F(SliceDisplayCursor, DrawsNothingOnTheHeapEachFrame) {
  OpenPage& page = LoopPage();
  Engine& engine = page.GetEngine();
  SliceDisplay& display = page.GetSliceDisplay();
  // Without a tail the cursor is the voice position itself.
  engine.EnableTail(SliceGroup(engine, 2), false);
  Show(page);
  const FakeVoice voice = TakeNewestSlot(engine);
  voice.block->group = static_cast<Sampler::GroupImpl*>(&SliceGroup(engine, 2));
  voice.block->position[voice.lane] = 2 * kHit + 10;
  // One frame runs before counting starts, so work done only on the first cursor update is not
  // charged to the loop.
  display.OnClock(0.04f);
  Vantor::Testing::AudioThreadCounter counter;
  for (int frame = 0; frame < 100; ++frame) {
    // Moving 100 frames each time gives every pass a new cursor to set. The last is 9910 frames
    // into the slice, so kHit must be at least that, or the clamp would hold the cursor earlier.
    voice.block->position[voice.lane] = 2 * kHit + 10 + frame * 100;
    display.OnClock(0.04f);
  }
  // Counting stops before the expectations, whose own allocations would otherwise be included.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_NEAR(display.GetRangeMarkers().GetPosition(), 2 * kHit + 10 + 99 * 100, 0.5);
}

// The stand-in REX library plays a REX loop at twice the resolution, so a
// voice position is half a frame.
TEST_F(SliceDisplayCursor, ARexLoopHalvesTheVoicePosition) {
  OpenPage& page = NewPage();
  // The variable must be set before the sample is retrieved, as the loader runs then. It is
  // removed afterwards so that later tests in the process do not inherit it.
  setenv("KERF_REX_LIBRARY", REX_STAND_IN, 1);
  DSP::Sample::RegisterFormat(Plexa::kRX2, &Plexa::Engine::LoadREX);
  const std::string path = mHome + "/loop.rx2";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << Plexa::Testing::StandInREXLoop(1);
  const Vantor::WString wide = Wide(path);
  Engine& engine = page.GetEngine();
  engine.SetSample(*DSP::Sample::Retrieve(wide.GetView()), true);
  unsetenv("KERF_REX_LIBRARY");
  Show(page);
  SliceDisplay& display = page.GetSliceDisplay();
  ASSERT_EQ(engine.GetResolution(), 2.0f);
  EXPECT_EQ(display.GetCursorScale(), 0.5f);
  const Engine::Slice& second = engine.GetSlices().slices[1].value;
  const FakeVoice voice = TakeNewestSlot(engine);
  voice.block->group = static_cast<Sampler::GroupImpl*>(second.group.Get());
  // A voice position counts half frames here: 2 * (start + 200), scaled by 0.5, lands on start +
  // 200.
  voice.block->position[voice.lane] = 2.0 * (second.start + 200);
  display.OnClock(0.04f);
  EXPECT_NEAR(display.GetRangeMarkers().GetPosition(), second.start + 200, 0.5);
}

TEST(SliceDisplayMarkersX, TheSliceMarkersZonesAndHandlesWinThePointer) {
  using Hit = SliceDisplay::MarkersX::SliceHit;
  namespace Core = GLX::Core;
  // The answer depends only on its arguments, so no page is needed. The top zone and the handles
  // come first, even for a right press, and pass the pointer on. Outside the trim only a press
  // with button 1 is taken; a press with button 0 or a plain move gets kReturnCount, as does a
  // press inside.
  const struct {
    const char* name;
    Hit hit;
    Core::MouseOver reason;
    unsigned char buttons;
    Core::Return answer;
  } cases[] = {
      {"top zone", {true, false, false}, Core::kMouseOverMove, 0, Core::kReturnChildren},
      {"handle", {false, true, false}, Core::kMouseOverPress, 1, Core::kReturnChildren},
      {"right press outside the trim", {false, false, true}, Core::kMouseOverPress, 1, Core::kReturnTake},
      {"left press outside the trim", {false, false, true}, Core::kMouseOverPress, 0, Core::kReturnCount},
      {"hover outside the trim", {false, false, true}, Core::kMouseOverMove, 0, Core::kReturnCount},
      {"right press inside", {false, false, false}, Core::kMouseOverPress, 1, Core::kReturnCount},
  };
  for (const auto& c : cases) EXPECT_EQ(SliceDisplay::MarkersX::Answer(c.hit, c.reason, c.buttons), c.answer) << c.name;
}

TEST_F(SliceDisplayTest, KeysPlayZoomAndWalkTheSlicesOnlyWithASelection) {
  OpenPage& page = LoopPage();
  Engine& engine = page.GetEngine();
  SliceDisplay& display = page.GetSliceDisplay();
  // Hands the display a key-down message directly, so neither window nor keyboard focus is
  // involved. The result tells whether the display handled the key.
  const auto press = [&display](Vantor::System::KeyCode key) {
    GLX::Event msg(GLX::MsgID::kKeyDown);
    Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(msg, GLX::Property::kKeycode, key);
    return display.OnMessage(display, msg);
  };
  page.GetSelection().SetFocus(SliceGroup(engine, 0));
  EXPECT_TRUE(press(Vantor::System::kKeyLeft)) << "handled on the first slice";
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 0));
  EXPECT_TRUE(press(Vantor::System::kKeyRight));
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 1));
  const Sampler::ComponentImpl& component = engine.GetComponent();
  // Needs at least one posted event: with none, the unsigned index would wrap. That is why the
  // count is asserted before the first use.
  const auto lastPosted = [&component] { return component.GetPosted(component.GetNumPosted() - 1); };
  EXPECT_TRUE(press(Vantor::System::kKeyReturn));
  ASSERT_GT(component.GetNumPosted(), 0u);
  EXPECT_EQ(lastPosted().type, Sampler::ComponentImpl::kEventTypeGroupTrigger) << "Return plays the focus";
  EXPECT_EQ(lastPosted().id, SliceGroup(engine, 1).GetIndex());
  EXPECT_EQ(lastPosted().value, 1.0f);
  // Noted after Return has played slice 1. The plain Right that follows moves the focus to slice 2
  // and must leave the count as it is.
  const unsigned int posted = component.GetNumPosted();
  EXPECT_TRUE(press(Vantor::System::kKeyRight));
  EXPECT_EQ(component.GetNumPosted(), posted) << "without Alt the neighbour is not played";
  // The modifiers belong to the application object, not to the message, so they are cleared right
  // after the key press. Left set, they would also apply to the keys below.
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierAlternate);
  EXPECT_TRUE(press(Vantor::System::kKeyRight));
  Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  EXPECT_EQ(page.GetSelection().GetFocus(), &SliceGroup(engine, 3));
  EXPECT_EQ(lastPosted().id, SliceGroup(engine, 3).GetIndex()) << "with Alt it is";
  EXPECT_TRUE(press(Vantor::System::kKeyUp));
  EXPECT_TRUE(press(Vantor::System::kKeyDown));
  // A key with no meaning here must be reported as not handled.
  EXPECT_FALSE(press(Vantor::System::kKeyA));
}

TEST_F(SliceDisplayTest, AChosenSampleIsSlicedAgainAndThePageAsksForFocus) {
  OpenPage& page = NewPage();
  Engine& engine = page.GetEngine();
  unsigned int asked = 0;
  page.SetHandler(Plexa::Editor::kRequestFocus, [&asked](GLX::Object&, GLX::Msg&) {
    ++asked;
    return true;
  });
  const std::string path = Loop();
  const Vantor::WString wide = Wide(path);
  Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(wide.GetView());
  // Sends the message from the sample view, as choosing a sample there would. The result is true
  // only if something above it handled the message.
  EXPECT_TRUE(DSP::SampleMsg::Emit(page.GetSliceDisplay().GetSampleDisplay(), *sample));
  // Compared by address: the engine must hold this very sample, not another one with the same
  // content.
  EXPECT_EQ(&engine.GetSample(), sample.Get());
  EXPECT_GT(engine.GetSlices().slices.GetSize(), 1u) << "sliced with the stored settings";
  EXPECT_EQ(asked, 1u);
}

// "Apply Trim" keeps the slices inside the kept range, moved by the offset,
// with their settings; the others go. One step.
TEST_F(SliceDisplayTest, ApplyingTheTrimKeepsTheSlicesInsideItWithTheirSettings) {
  // The second case keeps frames 100 to 2 * kHit + 100. The first slice is cut and begins at 0,
  // the next two move back by 100, and the one at 3 * kHit lies outside and goes. In the first
  // case slices 1 and 2 become 0 and 1, so the choke group moves to index 0.
  const struct {
    const char* name;
    unsigned int start, length;
    std::vector<std::int32_t> starts;
    int choked;  ///< the new index of the slice that had choke group 3, -1 for none
  } cases[] = {
      {"from the second hit", kHit, 2 * kHit, {0, kHit}, 0},
      {"from inside the first slice", 100, 2 * kHit, {0, kHit - 100, 2 * kHit - 100}, 1},
      {"the last slice", 3 * kHit, kHit, {0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage& page = LoopPage();
    Engine& engine = page.GetEngine();
    engine.SetChokeGroup(SliceGroup(engine, 1), 3);
    engine.Enable(SliceGroup(engine, 2), false);
    // Counted after the settings are made, so the difference below is due to the trim alone.
    const unsigned int steps = engine.GetNetwork().GetNumItem();
    // Stands for the kept part of the loop, so its length must match the length sent with the
    // message.
    Vantor::Reference<DSP::Sample> trimmed(new (Vantor::Heap{})
                                               DSP::Sample(Vantor::WString(L"trimmed.wav"), 44100.0f, 1, c.length));
    EXPECT_TRUE(DSP::TrimAppliedMsg::Emit(page.GetSliceDisplay().GetTrimMarkers(), *trimmed, c.start, c.length));
    EXPECT_EQ(&engine.GetSample(), trimmed.Get());
    // Has to stop the test on a mismatch, because the loop below uses the slice index to read
    // c.starts.
    ASSERT_EQ(Starts(engine), c.starts);
    EXPECT_EQ(engine.GetNetwork().GetNumItem(), steps + 1);
    EXPECT_EQ(NewestStep(engine), L"Apply Trim");
    const auto& slices = engine.GetSlices().slices;
    for (unsigned int i = 0; i < slices.GetSize(); ++i) {
      // Checks both directions: the expected slice has the group and no other does. With -1 no
      // index matches, so none may have it.
      EXPECT_EQ(slices[i].value.chokeGroup == 3, static_cast<int>(i) == c.choked) << i;
      EXPECT_EQ(slices[i].value.start, c.starts[i]) << "the pasted position is put back";
    }
    // Here the disabled slice 2 ends up at index 1.
    if (c.length == 2 * kHit && c.start == kHit) {
      EXPECT_EQ(slices[1].value.flags & Engine::Slice::kEnabled, 0u) << "the disabled slice stays disabled";
    }
    page.Detach();
  }
}

// Drags on the page in the editor's window: the pointer set on the window,
// the marker layers pressed, moved and released as the window would, with
// Shift held so no zero crossing snaps.
class SliceDisplayDrag : public SliceDisplayTest {
 protected:
  void TearDown() override {
    // Drag returns early when its assertion fails and then leaves Shift set, so the modifiers are
    // cleared here too. The pages are then detached and released before the window they sit in is
    // closed.
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
    for (const Vantor::Reference<OpenPage>& page : mPages) page->Detach();
    mPages.clear();
    CloseEditor();
    SliceDisplayTest::TearDown();
  }
  OpenPage& WindowedPage() {
    OpenPage& page = LoopPage();
    page.SetParent(Editor().GetForeground());
    page.SetRect({0, 0, 600, 400});
    // Lets a few frames pass so that the layers have their place in the window before a drag asks
    // for it.
    Tick(3);
    return page;
  }
  void PointAt(GLX::Object& markers, double frame) {
    const GLX::AbsolutePosition abs = GLX::GetAbs(markers);
    // The markers' x unit is a frame, so scale.x is pixels per frame and frame 0 lies at
    // position.x. The y is one unit inside the layer.
    Editor().SetMousePosition({abs.position.x + static_cast<float>(frame) * abs.scale.x, abs.position.y + abs.scale.y});
  }
  void Drag(GLX::Object& markers, double from, double to, unsigned char modifiers) {
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(Vantor::System::kModifierShift | modifiers);
    PointAt(markers, from);
    // The move comes first because it shows that the pointer is over an edge these markers take.
    // Pressing anywhere else would make the drag meaningless, so the test stops.
    ASSERT_EQ(markers.OnMouseOver(GLX::Core::kMouseOverMove, 0), GLX::Core::kReturnTake) << "over an edge";
    markers.OnMouseClick(0);
    // Four moves, the last one exactly on the target: a drag from 0 to 800 passes 200, 400 and
    // 600. Several moves are needed to show that they add up to a single step.
    for (int step = 1; step <= 4; ++step) {
      PointAt(markers, from + (to - from) * step / 4);
      markers.OnMouseDrag({});
    }
    markers.OnMouseRelease();
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(0);
  }
};

// The slice markers own the handles at every slice start and end, so the
// range markers decline there and keep the edges no handle covers: the
// first slice's start, the last one's end and the trim. (This drag once went
// to the focused slice's end, which is the next slice's start handle.)
TEST_F(SliceDisplayDrag, EachMarkerDragIsOneStepOfItsKind) {
  constexpr std::int32_t kMove = 800;
  // Moving the first start to 800 keeps the slice's end, so the length drops to kHit - 800. Moving
  // the last end changes only that length. The trim drag shortens the trim by 800 and leaves the
  // slices alone, including the focused one.
  const struct {
    const char* name;
    bool trim;
    unsigned int focus;
    std::int32_t from, to;
    const wchar_t* step;
    std::vector<std::int32_t> starts;
    std::int32_t focusLength;
    std::int32_t trimLength;
  } cases[] = {
      {"the first slice's start",
       false,
       0,
       0,
       kMove,
       L"Set Position",
       {kMove, kHit, 2 * kHit, 3 * kHit},
       kHit - kMove,
       kLoopFrames},
      {"the last slice's end",
       false,
       3,
       kLoopFrames,
       kLoopFrames - kMove,
       L"Set Length",
       {0, kHit, 2 * kHit, 3 * kHit},
       kHit - kMove,
       kLoopFrames},
      {"the trim end",
       true,
       1,
       kLoopFrames,
       kLoopFrames - kMove,
       L"Edit Trim",
       {0, kHit, 2 * kHit, 3 * kHit},
       kHit,
       kLoopFrames - kMove},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenPage& page = WindowedPage();
    Engine& engine = page.GetEngine();
    SliceDisplay& display = page.GetSliceDisplay();
    Sampler::Group& focus = SliceGroup(engine, c.focus);
    page.GetSelection().SetFocus(focus);
    // The range markers must move to the newly focused slice before the drag looks for their
    // edges.
    Show(page);
    Tick(1);
    const unsigned int steps = engine.GetNetwork().GetNumItem();
    // The cast gives both branches of the conditional the common base type, which is all that Drag
    // needs.
    GLX::Object& markers = c.trim ? static_cast<GLX::Object&>(display.GetTrimMarkers()) : display.GetRangeMarkers();
    Drag(markers, c.from, c.to, 0);
    EXPECT_EQ(engine.GetNetwork().GetNumItem(), steps + 1) << "one step per drag";
    EXPECT_EQ(NewestStep(engine), c.step);
    EXPECT_EQ(Starts(engine), c.starts);
    // Looked up by group instead of index, so the check follows the slice itself.
    EXPECT_EQ(GetSlice(engine.GetSlices(), focus)->length, c.focusLength);
    EXPECT_EQ(engine.GetSampleRef().GetTrim().Get<1>(), c.trimLength);
    page.Detach();
  }
}

TEST_F(SliceDisplayDrag, TheRangeMarkersLeaveTheSliceHandlesToTheSliceMarkers) {
  OpenPage& page = WindowedPage();
  Engine& engine = page.GetEngine();
  page.GetSelection().SetFocus(SliceGroup(engine, 1));
  Show(page);
  Tick(1);
  SliceDisplay::MarkersX& range = page.GetSliceDisplay().GetRangeMarkers();
  // These are the start and the end of the focused slice, and both have a slice handle. The range
  // markers must pass the pointer on there, although their own edges lie on the same frames.
  for (const std::int32_t frame : {kHit, 2 * kHit}) {
    PointAt(range, frame);
    EXPECT_EQ(range.OnMouseOver(GLX::Core::kMouseOverMove, 0), GLX::Core::kReturnChildren) << frame;
  }
  page.Detach();
}

}  // namespace
}  // namespace Kerf::Editor::Testing
