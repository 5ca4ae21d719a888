#include "framework/gui/layers/GraphicLayer.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/layers/GradientLayer.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/system/DebugPrint.h"

#include <utility>

namespace Vantor::GLX {

namespace Detail {

namespace {

/// A binding's key; a literal leaves the empty key.
Key32 BoundKey(const CStringView& text) {
  Key32 key;
  ParseBinding(text, key);
  return key;
}

using InitBox = Data::Detail::Setter<GraphicLayer::InitFn>;
using RedrawBox = Data::Detail::Setter<GraphicLayer::RedrawFn>;
using ColourBox = Data::Detail::Setter<Colour>;

/// The sheet that holds style, or null for a style in none.
StyleSheet* SheetOf(const Style& style) noexcept {
  // Only walks up; the style tree's walk is not const.
  Style& root = const_cast<Style&>(style).GetRoot();
  return root.IsA<StyleSheet>() ? static_cast<StyleSheet*>(&root) : nullptr;
}

/// The table handed to the init function: the layer's copy, or an empty one
/// when it copied none.
const PropertyTable& ArgumentsOf(const GraphicProperties& record) {
  static const PropertyTable none;
  const PropertyCopy* copy = record.properties.Get();
  return copy ? copy->GetTable() : none;
}

/// Switches the stencil test off again however the masked drawing ends, so a
/// failed render does not leave the rest of the frame masked.
class MaskScope {
 public:
  MaskScope(System::Renderer& renderer, const System::Graphic& mask, const System::Transform& transform)
      : mRenderer(renderer) {
    mRenderer.SetMask(mask, transform, false);
  }
  ~MaskScope() { mRenderer.ClearMask(); }
  MaskScope(const MaskScope&) = delete;
  MaskScope& operator=(const MaskScope&) = delete;

 private:
  System::Renderer& mRenderer;
};

}  // namespace

System::Graphic& GraphicLayer::DynamicData<true>::Null(GLX::Object&) noexcept {
  return *Vantor::Detail::NullInstance<System::Graphic>::instance;
}

template <bool kRedrawn, bool kShifted, bool kMasked, bool kBound>
class GraphicLayer::Implementation final : public GraphicLayer {
  using State = DynamicData<kRedrawn>;

 public:
  explicit Implementation(const Record& record)
      : GraphicLayer(record, 0, Vantor::Detail::FlagIndex<kRedrawn, kShifted, kMasked, kBound>(), true) {}

  Vantor::Object& CreateState(GLX::Object& object) const override {
    if constexpr (!kRedrawn) {
      return *new (Heap{}) State();
    } else {
      const Record& record = GetRecord();
      // The init function goes first: it may install the redraw function.
      if (const auto* init = InitBox::Find(object, InitBox::AddressOf(record.initKey)); init && init->GetValue())
        init->GetValue()(object, *record.sheet, ArgumentsOf(record));
      // Copied before the state is made, so nothing can throw once it exists.
      const auto* stored = RedrawBox::Find(object, RedrawBox::AddressOf(record.redrawKey));
      RedrawFn redraw = stored && stored->GetValue() ? stored->GetValue() : RedrawFn();
      State& state = *new (Heap{}) State();
      state.object = &object;
      if (redraw)
        state.redraw = std::move(redraw);
      else
        state.redraw = [kept = &state](GLX::Object&) -> System::Graphic& { return *kept->graphic; };
      return state;
    }
  }

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& held, float&) const override {
    State& state = static_cast<State&>(*held);
    const Record& record = GetRecord();
    state.view = &GetContainingView(object);
    if constexpr (kRedrawn)
      state.redrawPending = true;
    else
      state.graphic = Data::Detail::Setter<System::Graphic>::Get(object, record.idKey, NullGraphic());
    if constexpr (kBound && !kMasked) {
      ObjectOf<Colour>* bound = ColourBox::Find(object, ColourBox::AddressOf(record.colourKey));
      state.colour = bound ? bound : Vantor::Detail::NullInstance<ObjectOf<Colour>>::instance;
    }
  }

  void OnDraw(Core::Matrix& matrix, const Size& size, Vantor::Object& held, bool refreshed) const override {
    State& state = static_cast<State&>(held);
    const Record& record = GetRecord();
    if constexpr (kRedrawn) {
      if (refreshed || state.redrawPending) {
        state.graphic = &state.redraw(*state.object);
        state.redrawPending = false;
      }
    }
    if constexpr (kMasked) {
      // Masked by nothing the gradient shows nothing: not drawn, it costs no pixel and leaves no drawn area.
      if (state.graphic == NullGraphic()) return;
      const MaskScope mask(library->GetRenderer(), *state.graphic, TransformOf(matrix));
      record.gradient->Render(StretchedTransform(matrix, 0, 0, size.width, size.height), kWhite);
    } else {
      const Colour& colour = kBound ? state.colour->GetValue() : record.colour;
      state.graphic->Render(kShifted ? Shifted(matrix, state) : TransformOf(matrix), colour);
    }
  }

 private:
  static System::Graphic* NullGraphic() noexcept { return Vantor::Detail::NullInstance<System::Graphic>::instance; }

  /// The matrix moved by the offset in screen pixels: the matrix scale takes
  /// it to window units and the view's pixel size through the view's zoom.
  System::Transform Shifted(const Core::Matrix& matrix, const State& state) const noexcept {
    System::Transform transform = TransformOf(matrix);
    const Size& pixel = state.view->GetPixelSize();
    transform.offsetX += GetRecord().offset.x * matrix.scale.x * pixel.width;
    transform.offsetY += GetRecord().offset.y * matrix.scale.y * pixel.height;
    return transform;
  }
};

template <bool... kFlags>
const Layer& GraphicLayer::CreateImplementation(const Record& record) {
  constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kFlags...>();
  if constexpr ((kIndex & (kOffsetGiven | kGradient)) == (kOffsetGiven | kGradient))
    Debug::Detail::Print(log, Debug::kLogFailure, "GraphicLayer: offset + gradient not supported");
  return *new (Heap{}) Implementation<kFlags...>(record);
}

PropertyCopy::PropertyCopy(const PropertyTable& source) {
  unsigned int total = 0;
  for (const PropertyTable::Item& item : source) total += item.value.GetSize();
  // Reserved whole, so the views taken below never move.
  mTexts.Reserve(total);
  for (const PropertyTable::Item& item : source) {
    const unsigned int at = mTexts.GetSize();
    mTexts.Append(item.value);
    mTable.Retrieve(item.key) = CStringView(mTexts.GetData() + at, item.value.GetSize());
  }
}

const Layer& GraphicLayer::Create(const Style& style, const PropertyTable& table) {
  GraphicProperties graphic;
  graphic.sheet = SheetOf(style);
  const CStringView* init = FindProperty(table, "oninit");
  const CStringView* redraw = FindProperty(table, "onredraw");
  if (init || redraw) graphic.flags |= kCallbacks;
  if (init) {
    graphic.initKey = BoundKey(*init);
    graphic.properties = Reference<const PropertyCopy>(*new (Heap{}) PropertyCopy(table));
  }
  if (redraw) graphic.redrawKey = BoundKey(*redraw);
  if (const CStringView* id = FindProperty(table, "id")) graphic.idKey = BoundKey(*id);
  if (const CStringView* offset = FindProperty(table, "offset")) {
    graphic.offset = ParsePoint(*offset, Point{});
    graphic.flags |= kOffsetGiven;
  }
  if (FindProperty(table, "from")) {
    Colour from, to;
    ParseGradientColours(table, from, to);
    const CStringView* axis = FindProperty(table, "axis");
    graphic.gradient = BuildUnitGradient(from, to, axis && ParseAxis(*axis));
    graphic.flags |= kGradient;
  } else if (const CStringView* colour = FindProperty(table, "colour")) {
    if (ParseBinding(*colour, graphic.colourKey))
      graphic.flags |= kColourBound;
    else
      ParseColour(*colour, graphic.colour);
  }
  return Detail::CreateImplementation<GraphicLayer>(graphic, graphic.flags);
}

}  // namespace Detail

void SetGraphicLayerInitFn(GLX::Object& object, Detail::GraphicLayer::InitFn init, Key32 key) {
  Data::Detail::Setter<Detail::GraphicLayer::InitFn>::Set(object, key, init);
}

void SetGraphicLayerRedrawFn(GLX::Object& object, Detail::GraphicLayer::RedrawFn redraw, Key32 key) {
  Data::Detail::Setter<Detail::GraphicLayer::RedrawFn>::Set(object, key, redraw);
}

}  // namespace Vantor::GLX
