/*
 * Follows the graphic layer from its making to its draws. A layer comes from text or straight from
 * the table, where the index of an entry is a set of flags for offset, bound colour, gradient and
 * callbacks. A state is created for an object, an align pass fetches the graphic stored on that
 * object, and a draw renders it; with callbacks the graphic comes from a redraw function during
 * the draw instead. Colour draws land in the fixture's draw log, while mask calls and gradient
 * renders share the renderer's event list, which shows their order.
 */
#include "framework/gui/layers/GraphicLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/gui/layers/tests/DrawExpectations.h"
#include "framework/gui/layers/tests/ShapeLayerTesting.h"
#include "framework/gui/layers/tests/UnitGraphics.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/library/tests/RecordingView.h"
#include "framework/gui/render/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vantor::GLX::Testing {
namespace {

using Detail::GraphicLayer;
using Detail::GraphicProperties;
using PlainState = GraphicLayer::DynamicData<false>;
using CallbackState = GraphicLayer::DynamicData<true>;

// Compared with the whole logged line, so it has to match the layer's message letter for letter.
constexpr const char* kUnsupported = "GraphicLayer: offset + gradient not supported";

// The tests compare this pointer by address to tell that a state holds no real graphic.
System::Graphic* NullGraphic() { return Vantor::Detail::NullInstance<System::Graphic>::instance; }

/// A graphic that writes its renders into the renderer's event list, so they order among the mask calls.
class EventGraphic final : public System::Graphic {
 public:
  explicit EventGraphic(RecordingRenderer& renderer) noexcept : mRenderer(renderer) {}

  // The event and the arguments are stored before the throw, so a failing render still shows up in
  // the list. The fields are mutable because rendering is const.
  void Render(const System::Transform& at, const Colour& colour) const override {
    transform = at;
    tint = colour;
    mRenderer.events.emplace_back("Render");
    if (throws) throw std::runtime_error("render failed");
  }

  bool throws = false;
  mutable System::Transform transform;
  mutable Colour tint{};

 private:
  RecordingRenderer& mRenderer;
};

class GraphicLayerTest : public ShapeLayerTest {
 protected:
  // The result refers into the layer. Where a test passes a temporary layer, it copies the record
  // out within the same statement.
  static const GraphicLayer& Graphic(const Reference<const Detail::Layer>& layer) {
    EXPECT_TRUE(layer->IsA<GraphicLayer>());
    return static_cast<const GraphicLayer&>(*layer);
  }

  /// A new state of layer for object after one align pass.
  static Reference<Vantor::Object> Aligned(const Detail::Layer& layer, GLX::Object& object) {
    Reference<Vantor::Object> state(layer.CreateState(object));
    // An arbitrary start value, so that any write by the align pass, even of 0, would be noticed.
    float overdraw = 7;
    layer.OnAlign(object, state, overdraw);
    EXPECT_EQ(overdraw, 7) << "the overdraw is left alone";
    return state;
  }

  static void Draw(const Detail::Layer& layer, Core::Matrix& matrix, Size size, Vantor::Object& state,
                   bool refreshed = false) {
    layer.OnDraw(matrix, size, state, refreshed);
  }

  /// Every entry of the table, made from record.
  static Reference<const Detail::Layer> Entry(const GraphicProperties& record, unsigned int index) {
    // Going round the parser lets the flags and the record disagree: an offset in the record has
    // no effect in an entry without the offset flag.
    return Reference<const Detail::Layer>(Detail::kImplementations<GraphicLayer>[index](record));
  }

  // Declared before the picture that logs into it, since members are constructed in this order and
  // destroyed in reverse.
  std::vector<RenderLog::Draw> draws;
  RenderLog picture{draws};
};

TEST_F(GraphicLayerTest, EveryEntryKeepsStateAndCallbacksKeepTheRedrawFunctionToo) {
  const GraphicProperties record;
  const Reference<GLX::Object> object = SizedObject({10, 10});
  for (unsigned int index = 0; index < 16; ++index) {
    SCOPED_TRACE(index);
    const Reference<const Detail::Layer> layer = Entry(record, index);
    EXPECT_TRUE(layer->NeedsState());
    EXPECT_EQ(Graphic(layer).GetIndex(), index);
    const Reference<Vantor::Object> state(layer->CreateState(*object));
    // States with callbacks pass this check too, which is what allows the cast to the plain state
    // below for all sixteen entries.
    EXPECT_TRUE(state->IsA<PlainState>());
    EXPECT_EQ(state->IsA<CallbackState>(), (index & GraphicLayer::kCallbacks) != 0);
    const PlainState& plain = static_cast<const PlainState&>(*state);
    EXPECT_EQ(plain.graphic.Get(), NullGraphic());
    EXPECT_EQ(plain.view.Get(), Vantor::Detail::NullInstance<ViewPort::View>::instance);
    // Reading through the null colour needs no special case: a layer whose object has no such
    // colour draws untinted.
    EXPECT_EQ(plain.colour->GetValue().alpha, 1) << "the null colour is opaque white";
  }
}

TEST_F(GraphicLayerTest, EachOfTheSixteenEntriesDrawsAsItsFlagsSay) {
  // Declared before the record and the layers that refer to it, so that it outlives them.
  EventGraphic gradient(renderer);
  GraphicProperties record;
  record.colour = {0.1f, 0.2f, 0.3f, 0.4f};
  record.colourKey = Key32("tint");
  record.offset = {4, -2};
  record.gradient = &gradient;
  const Reference<GLX::Object> object = TintedObject({40, 20});
  // The stored graphic and the redraw function both yield the same picture, so entries with and
  // without callbacks can share one set of expectations.
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  SetGraphicLayerRedrawFn(
      *object, [this](GLX::Object&) -> System::Graphic& { return picture; }, Key32());
  for (unsigned int index = 0; index < 16; ++index) {
    SCOPED_TRACE(index);
    const bool masked = index & GraphicLayer::kGradient;
    const Reference<const Detail::Layer> layer = Entry(record, index);
    Reference<Vantor::Object> state = Aligned(*layer, *object);
    draws.clear();
    renderer.events.clear();
    Core::Matrix matrix = PlacedMatrix();
    Draw(*layer, matrix, {40, 20}, *state);
    // The gradient has to render between the two mask calls; the picture itself serves as the mask
    // and leaves no event or colour draw.
    const std::vector<std::string> maskCalls = {"SetMask 0", "Render", "ClearMask"};
    EXPECT_EQ(renderer.events, masked ? maskCalls : std::vector<std::string>());
    EXPECT_EQ(draws.size(), masked ? 0u : 1u);
    if (masked) continue;
    const bool shifted = index & GraphicLayer::kOffsetGiven;
    // The object is in no view port, so the offset is scaled with the matrix: (4, -2) under the
    // scale (1.5, 2) moves the origin from (7, 9) to (13, 5).
    ExpectTransform(draws[0].transform,
                    {7 + (shifted ? 4 * 1.5f : 0), 9 + (shifted ? -2 * 2.0f : 0), 1.5f, 2, 3, 0.5f});
    // The object's own tint replaces the record's colour when the flag is set; the two are not
    // multiplied.
    ExpectColour(draws[0].colour, index & GraphicLayer::kColourBound ? kSampleTint : record.colour);
  }
}

TEST_F(GraphicLayerTest, NothingStoredDrawsNothingAndAStoredGraphicDrawsInTheLayersColour) {
  // A colour of "0,40" is black with alpha 40 / 255, and a layer without a colour draws in white.
  const struct {
    const char* text;
    const char* key;
    Colour colour;
  } cases[] = {
      {"Graphic()", "", kWhite},
      {"Graphic(id: &wave; colour: 0,40)", "wave", {0, 0, 0, 40 / 255.0f}},
      {"Graphic(to: 40; axis: y)", "", kWhite},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Reference<const Detail::Layer> layer = Make(c.text);
    EXPECT_EQ(Graphic(layer).GetIndex(), 0u) << "\"to\" and \"axis\" make no gradient without \"from\"";
    const Reference<GLX::Object> object = SizedObject({40, 20});
    // The first align pass runs before anything is stored, to show that the state then holds the
    // null graphic.
    Reference<Vantor::Object> state = Aligned(*layer, *object);
    EXPECT_EQ(static_cast<const PlainState&>(*state).graphic.Get(), NullGraphic());

    draws.clear();
    Data::Detail::Setter<System::Graphic>::Set(*object, Key32(c.key), picture);
    float overdraw = 0;
    // The same state is aligned again: a graphic stored later is picked up by the next align pass,
    // without a new state.
    layer->OnAlign(*object, state, overdraw);
    Core::Matrix matrix = PlacedMatrix();
    Draw(*layer, matrix, {40, 20}, *state);
    ASSERT_EQ(draws.size(), 1u);
    ExpectTransform(draws[0].transform, {7, 9, 1.5f, 2, 3, 0.5f});
    ExpectColour(draws[0].colour, c.colour);
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
    Data::Detail::Setter<System::Graphic>::Set(*object, Key32(c.key), *NullGraphic());
  }
}

TEST_F(GraphicLayerTest, TheOffsetIsInScreenPixelsWhateverTheZoomOfTheViewPort) {
  const Reference<const Detail::Layer> layer = Make("Graphic(offset: 1.5,-1.5)");
  EXPECT_EQ(Graphic(layer).GetIndex(), unsigned{GraphicLayer::kOffsetGiven});
  Reference<RecordingView> view(new (Heap{}) RecordingView());
  view->pixel = {0.5f, 0.5f};
  Reference<ViewPort> port(new (Heap{}) ViewPort(*view));
  const Reference<GLX::Object> inside = SizedObject({40, 20});
  const Reference<GLX::Object> outside = SizedObject({40, 20});
  inside->SetParent(*port);
  // The matrix scales by 2. Inside the view port a pixel measures 0.5 units, so 1.5 becomes 1.5 *
  // 0.5 * 2 = 1.5 on screen. Outside there is no such correction, and 1.5 * 2 = 3.
  const struct {
    GLX::Object* object;
    Point moved;
  } cases[] = {{inside.Get(), {1.5f, -1.5f}}, {outside.Get(), {3, -3}}};
  for (const auto& c : cases) {
    draws.clear();
    Data::Detail::Setter<System::Graphic>::Set(*c.object, Key32(), picture);
    Reference<Vantor::Object> state = Aligned(*layer, *c.object);
    Core::Matrix matrix;
    matrix.offset = {10, 20};
    matrix.scale = {2, 2};
    Draw(*layer, matrix, {40, 20}, *state);
    ASSERT_EQ(draws.size(), 1u);
    ExpectTransform(draws[0].transform, {10 + c.moved.x, 20 + c.moved.y, 2, 2, 0, 1});
    // The shift applies to the draw alone; the caller's matrix comes back with its old offset.
    EXPECT_EQ(matrix.offset, (Point{10, 20}));
  }
  // Undoes SetParent before the handles of the object and the port go out of scope.
  inside->Detach();
}

TEST_F(GraphicLayerTest, AThrowingOffsetDrawLeavesTheMatrixAsItWas) {
  const Reference<const Detail::Layer> layer = Make("Graphic(offset: 1.5,-1.5)");
  const Reference<GLX::Object> object = SizedObject({40, 20});
  // The picture belongs to the fixture, which gtest makes anew for each test, so the flag does not
  // carry over.
  picture.throws = true;
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  Reference<Vantor::Object> state = Aligned(*layer, *object);
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(Draw(*layer, matrix, {40, 20}, *state), std::runtime_error);
  // Compared bit for bit, so undoing the offset by subtraction with a rounding error would fail
  // here, as would skipping the restore during unwinding.
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(GraphicLayerTest, ABoundColourIsTheObjectsOwnReadAtEachDraw) {
  const Reference<const Detail::Layer> layer = Make("Graphic(colour: &tint)");
  EXPECT_EQ(Graphic(layer).GetIndex(), unsigned{GraphicLayer::kColourBound});
  const Reference<GLX::Object> tinted = TintedObject({40, 20});
  Data::Detail::Setter<System::Graphic>::Set(*tinted, Key32(), picture);
  Reference<Vantor::Object> state = Aligned(*layer, *tinted);
  Core::Matrix matrix;
  Draw(*layer, matrix, {40, 20}, *state);
  const Colour later{0.25f, 0.5f, 0.75f, 1};
  // Stored between two draws with no align pass in between, so the second draw sees the new value
  // only if it reads the colour through the state at that moment.
  Data::Detail::Setter<Colour>::Set(*tinted, Key32("tint"), later);
  Draw(*layer, matrix, {40, 20}, *state);
  ASSERT_EQ(draws.size(), 2u);
  ExpectColour(draws[0].colour, kSampleTint);
  // The state keeps the colour object, not its value.
  ExpectColour(draws[1].colour, later);

  // An object without the bound colour falls back to white, and looking the colour up must not
  // create an entry on it.
  const Reference<GLX::Object> bare = SizedObject({40, 20});
  Data::Detail::Setter<System::Graphic>::Set(*bare, Key32(), picture);
  state = Aligned(*layer, *bare);
  Draw(*layer, matrix, {40, 20}, *state);
  ASSERT_EQ(draws.size(), 3u);
  ExpectColour(draws[2].colour, kWhite);
  EXPECT_EQ(Data::Detail::Setter<Colour>::Find(*bare, Data::Detail::Setter<Colour>::AddressOf(Key32("tint"))), nullptr)
      << "nothing is stored";
}

TEST_F(GraphicLayerTest, TheRedrawFunctionRunsAtTheFirstDrawAfterAnAlignOrARefresh) {
  const Reference<const Detail::Layer> layer = Make("Graphic(onredraw: &)");
  EXPECT_EQ(Graphic(layer).GetIndex(), unsigned{GraphicLayer::kCallbacks});
  const Reference<GLX::Object> object = SizedObject({40, 20});
  // The second graphic logs to a list of its own, so the fixture's list is not mixed with its
  // draws.
  std::vector<RenderLog::Draw> unused;
  RenderLog second(unused);
  unsigned int calls = 0;
  GLX::Object* calledFor = nullptr;
  SetGraphicLayerRedrawFn(
      *object,
      [&](GLX::Object& asked) -> System::Graphic& {
        calledFor = &asked;
        // Odd calls answer the first graphic and even calls the second, so each run of the
        // function swaps the graphic that the state must hold.
        return ++calls % 2 ? static_cast<System::Graphic&>(picture) : second;
      },
      Key32());
  Reference<Vantor::Object> state = Aligned(*layer, *object);
  const CallbackState& data = static_cast<const CallbackState&>(*state);
  EXPECT_EQ(data.object, object.Get());
  // The align pass only marks the redraw as due; the function itself waits for the draw.
  EXPECT_TRUE(data.redrawPending);
  Core::Matrix matrix;
  // The counts are running totals. The first draw uses up the mark left by the align pass (1), the
  // second reuses the graphic, a refreshed draw asks again (2), a new align pass marks it once
  // more (3), and the last draw reuses that graphic.
  const struct {
    bool align, refreshed;
    unsigned int calls;
  } steps[] = {{false, false, 1}, {false, false, 1}, {false, true, 2}, {true, false, 3}, {false, false, 3}};
  for (const auto& step : steps) {
    if (step.align) {
      float overdraw = 0;
      layer->OnAlign(*object, state, overdraw);
    }
    Draw(*layer, matrix, {40, 20}, *state, step.refreshed);
    EXPECT_EQ(calls, step.calls);
    EXPECT_FALSE(data.redrawPending);
    // Each new graphic is held; the one before is let go.
    EXPECT_EQ(data.graphic.Get(), calls % 2 ? static_cast<System::Graphic*>(&picture) : &second);
    // The state is the sole holder: the count is 1 for the current graphic and back to 0 for the
    // one it replaced.
    EXPECT_EQ(picture.GetRetainCount(), calls % 2 ? 1u : 0u);
    EXPECT_EQ(second.GetRetainCount(), calls % 2 ? 0u : 1u);
  }
  EXPECT_EQ(calledFor, object.Get());

  // A function stored after the state was made is not seen by that state.
  SetGraphicLayerRedrawFn(
      *object, [](GLX::Object&) -> System::Graphic& { return *NullGraphic(); }, Key32());
  // The refresh makes the state ask again, and it is the old function that answers: the total
  // rises to 4, where the new function would have left it at 3.
  Draw(*layer, matrix, {40, 20}, *state, true);
  EXPECT_EQ(calls, 4u);
  // Dropping the state releases the graphic it held. The reference called data points into that
  // state and must not be used after this.
  state = Reference<Vantor::Object>(Vantor::Detail::gNullObject);
  EXPECT_EQ(picture.GetRetainCount() + second.GetRetainCount(), 0u);
}

TEST_F(GraphicLayerTest, WithoutARedrawFunctionTheNullGraphicStays) {
  const Reference<const Detail::Layer> layer = Make("Graphic(onredraw: &missing)");
  const Reference<GLX::Object> object = SizedObject({40, 20});
  // Stored under the empty key to prove that it is no fallback when the named redraw function is
  // not found.
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  Reference<Vantor::Object> state = Aligned(*layer, *object);
  Core::Matrix matrix;
  // The refreshed draw asks for the function and the plain one does not; neither may fail or draw
  // anything.
  Draw(*layer, matrix, {40, 20}, *state, true);
  Draw(*layer, matrix, {40, 20}, *state, false);
  EXPECT_EQ(static_cast<const PlainState&>(*state).graphic.Get(), NullGraphic());
  EXPECT_TRUE(draws.empty()) << "callbacks never draw the stored graphic";
}

TEST_F(GraphicLayerTest, AGradientDrawsThroughTheGraphicAsAMaskInWhiteOverTheObject) {
  const Reference<const Detail::Layer> parsed = Make("Graphic(from: 0,228; to: 40,228)");
  EXPECT_EQ(Graphic(parsed).GetIndex(), unsigned{GraphicLayer::kGradient});
  // Made first, so that it outlives the record that holds it.
  EventGraphic gradient(renderer);
  // A copy of the parsed record, changed below so that a colour, tint or offset wrongly applied to
  // the gradient would show.
  GraphicProperties record = Graphic(parsed).GetRecord();
  record.colour = {0.5f, 0.5f, 0.5f, 0.5f};
  record.colourKey = Key32("tint");
  record.offset = {4, 4};
  record.gradient = &gradient;
  const Reference<GLX::Object> object = TintedObject({40, 20});
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  // Offset and bound colour change nothing in gradient mode.
  for (unsigned int index : {0x04u, 0x06u, 0x0Cu, 0x0Eu}) {
    SCOPED_TRACE(index);
    // The entry is made from the altered record, without the parser, so each mix of flags gets the
    // same values.
    const Reference<const Detail::Layer> layer = Entry(record, index);
    Reference<Vantor::Object> state = Aligned(*layer, *object);
    renderer.events.clear();
    renderer.masks.clear();
    Core::Matrix matrix = PlacedMatrix();
    Draw(*layer, matrix, {40, 20}, *state);
    EXPECT_EQ(renderer.events, (std::vector<std::string>{"SetMask 0", "Render", "ClearMask"}));
    ASSERT_EQ(renderer.masks.size(), 1u);
    // The object's stored graphic is the mask, passed on as the same instance.
    EXPECT_EQ(renderer.masks[0].mask, &picture);
    ExpectTransform(renderer.masks[0].transform, {7, 9, 1.5f, 2, 3, 0.5f});
    // The gradient is a unit square stretched over the object: 1.5 * 40 = 60 wide and 2 * 20 = 40
    // high. The mask above keeps the plain matrix, because it is already in object units.
    ExpectTransform(gradient.transform, {7, 9, 1.5f * 40, 2 * 20, 3, 0.5f});
    ExpectColour(gradient.tint, kWhite);
    EXPECT_TRUE(draws.empty()) << "the mask graphic is not drawn in colour";
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
  }
}

// An overlay that fills nothing used to draw its gradient over its whole box
// through an empty stencil in every pass, and kept that box as where it drew.
TEST_F(GraphicLayerTest, AGradientMaskedByTheNullGraphicDrawsNothing) {
  EventGraphic gradient(renderer);
  // The temporary layer lives to the end of this statement, long enough for its record to be
  // copied.
  GraphicProperties record = Graphic(Make("Graphic(from: 0; to: 255)")).GetRecord();
  record.gradient = &gradient;
  const Reference<const Detail::Layer> layer = Entry(record, GraphicLayer::kGradient);
  const Reference<GLX::Object> object = SizedObject({40, 20});
  // Both rounds share one object, so the order matters: once the null graphic is stored, the case
  // with nothing stored can no longer be tested on it.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "the null graphic stored" : "nothing stored");
    if (stored) Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), *NullGraphic());
    Reference<Vantor::Object> state = Aligned(*layer, *object);
    renderer.events.clear();
    Core::Matrix matrix = PlacedMatrix();
    Draw(*layer, matrix, {40, 20}, *state);
    // Having no graphic and holding the null one count as the same thing: the draw ends before the
    // mask is set.
    EXPECT_TRUE(renderer.events.empty()) << "no mask, no gradient";
    EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
  }
}

// A render that threw between SetMask and ClearMask used to leave the stencil test on for the frame.
TEST_F(GraphicLayerTest, AThrowingGradientStillClearsTheMask) {
  EventGraphic gradient(renderer);
  GraphicProperties record = Graphic(Make("Graphic(from: 0; to: 255)")).GetRecord();
  // Only the gradient throws. Setting the mask succeeds, so there is a mask to clear when the
  // exception passes through.
  gradient.throws = true;
  record.gradient = &gradient;
  const Reference<const Detail::Layer> layer = Entry(record, GraphicLayer::kGradient);
  const Reference<GLX::Object> object = SizedObject({40, 20});
  Data::Detail::Setter<System::Graphic>::Set(*object, Key32(), picture);
  Reference<Vantor::Object> state = Aligned(*layer, *object);
  renderer.events.clear();
  Core::Matrix matrix = PlacedMatrix();
  EXPECT_THROW(Draw(*layer, matrix, {40, 20}, *state), std::runtime_error);
  // "Render" is noted before the throw, and "ClearMask" must follow while the exception is on its
  // way out.
  EXPECT_EQ(renderer.events, (std::vector<std::string>{"SetMask 0", "Render", "ClearMask"}));
  EXPECT_TRUE(SameTransformBits(matrix, PlacedMatrix()));
}

TEST_F(GraphicLayerTest, AnOffsetWithAGradientIsLoggedOnceWhenTheLayerIsMade) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"Graphic(offset: 1,1; from: 0)", {kUnsupported}},
      {"Graphic(offset: 1,1; from: 0; colour: &tint; onredraw: &)", {kUnsupported}},
      {"Graphic(from: 0)", {}},
      {"Graphic(offset: 1,1)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Has to exist before the layer is made, since that is when the line is logged. Each case gets
    // a fresh one.
    const LogCapture capture;
    const Reference<const Detail::Layer> layer = Make(c.text);
    const Reference<GLX::Object> object = SizedObject({40, 20});
    // Three new states with refreshed draws follow the making of the layer; a message logged per
    // state or per draw would appear more than once.
    for (int frame = 0; frame < 3; ++frame) {
      Reference<Vantor::Object> state = Aligned(*layer, *object);
      Core::Matrix matrix;
      Draw(*layer, matrix, {40, 20}, *state, true);
    }
    EXPECT_EQ(capture.GetLines(), c.lines);
    // With no lines logged the loop has nothing to check, so it bears on the two unsupported cases
    // alone.
    for (Debug::LogType type : capture.GetTypes()) EXPECT_EQ(type, Debug::kLogFailure);
  }
}

/// What an init function was handed.
struct InitCall {
  // Kept for comparison by address; it does not keep the sheet alive.
  const StyleSheet* sheet = nullptr;
  std::vector<std::string> names;
  unsigned int calls = 0;
};

/// Stores on object an init function that records into call and installs, under "draw", a redraw function
/// answering drawn.
void InstallInit(GLX::Object& object, InitCall& call, System::Graphic& drawn) {
  // The stored function keeps references to call and drawn, so both must still exist whenever a
  // state is created for the object.
  SetGraphicLayerInitFn(
      object,
      [&call, &drawn](GLX::Object& initialised, const StyleSheet& sheet, const Detail::PropertyTable& table) {
        ++call.calls;
        call.sheet = &sheet;
        // Emptied on each call, so the names are those of the latest call while the counter keeps
        // adding up.
        call.names.clear();
        // Copied with an explicit length into strings of their own, so the list stays valid after
        // the table is gone.
        for (const auto& item : table) call.names.emplace_back(item.value.GetData(), item.value.GetSize());
        // Sorted so that the expectations do not depend on the order in which the table yields its
        // items.
        std::sort(call.names.begin(), call.names.end());
        // Installed from inside the init function, under the key that the layer's "onredraw"
        // names, so it is there only if init has run.
        SetGraphicLayerRedrawFn(
            initialised, [&drawn](GLX::Object&) -> System::Graphic& { return drawn; }, Key32("draw"));
      },
      Key32("init"));
}

// No parser filled the sheet the init function was handed.
TEST_F(GraphicLayerTest, TheInitFunctionGetsTheSheetOfTheStyleFirstAndMayInstallTheRedrawFunction) {
  Reference<StyleSheet> sheet(new (Heap{}) StyleSheet());
  Reference<Style> inner = MakeStyle();
  Reference<Vantor::Object> stored(*inner);
  sheet->OnStoreObject(Address::Of<Style>(Key32("Wave")), stored);
  // Storing the style has made the sheet its root; the rest of the test rests on this, so it stops
  // here otherwise.
  ASSERT_EQ(&inner->GetRoot(), static_cast<Style*>(sheet.Get()));
  const Reference<const Detail::Layer> layer = MakeLayer("Graphic(oninit: &init; onredraw: &draw)", *inner);
  const Reference<GLX::Object> object = SizedObject({40, 20});
  InitCall call;
  InstallInit(*object, call, picture);

  // Creating the state runs the init function once, and the align pass that follows does not run
  // it again.
  Reference<Vantor::Object> state = Aligned(*layer, *object);
  EXPECT_EQ(call.calls, 1u);
  EXPECT_EQ(call.sheet, sheet.Get());
  // The table holds the property values as written, with their "&", and "&draw" sorts before
  // "&init".
  EXPECT_EQ(call.names, (std::vector<std::string>{"&draw", "&init"}));
  Core::Matrix matrix;
  // Nothing was stored on the object but the init function, so a draw proves that init ran before
  // the redraw function was looked up.
  Draw(*layer, matrix, {40, 20}, *state);
  EXPECT_EQ(draws.size(), 1u) << "the redraw function the init function installed is used";

  // The layer does not keep the sheet alive: once it goes, later states get the null sheet.
  sheet = Reference<StyleSheet>(Vantor::Detail::NullInstance<StyleSheet>::instance);
  // No align pass here: creating a state is enough to call the init function a second time.
  state = Reference<Vantor::Object>(layer->CreateState(*object));
  EXPECT_EQ(call.calls, 2u);
  EXPECT_EQ(call.sheet, Vantor::Detail::NullInstance<StyleSheet>::instance);
}

TEST_F(GraphicLayerTest, AStyleInNoSheetHandsTheNullSheet) {
  // The fixture's own style is used as it is, without being stored in a sheet first.
  const Reference<const Detail::Layer> layer = Make("Graphic(oninit: &init)");
  const Reference<GLX::Object> object = SizedObject({40, 20});
  InitCall call;
  InstallInit(*object, call, picture);
  const Reference<Vantor::Object> state(layer->CreateState(*object));
  EXPECT_EQ(call.calls, 1u);
  // The function still runs and gets a valid object to refer to, the shared null sheet, so it
  // needs no check for a null pointer.
  EXPECT_EQ(call.sheet, Vantor::Detail::NullInstance<StyleSheet>::instance);
  EXPECT_EQ(call.names, (std::vector<std::string>{"&init"}));
}

}  // namespace
}  // namespace Vantor::GLX::Testing
