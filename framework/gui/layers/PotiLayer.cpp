#include "framework/gui/layers/PotiLayer.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/layers/LayerTransform.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/SharedPrimitives.h"
#include "framework/gui/render/Outline.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/gui/render/Workspaces.h"

#include <cmath>

// The 8 entries have 4 behaviours: bit 0 (indent) is read but never applied.
//
//   bit  flag               align reads                 draws the
//   ---  -----------------  --------------------------  -------------------
//   0    Indent             nothing                     -
//   1    BackgroundBinding  the bound track colour      track in the state's
//   2    ColourBinding      the bound arc colour        arc in the state's

namespace Vantor::GLX::Detail {

namespace {

/// Where the track starts and how far it runs, in turns.
constexpr float kTrackStart = 0.125f;
constexpr float kTrackSweep = 0.75f;
/// The dot's angle is worked out with these rounded constants, not with pi
/// to full float precision, so it lands where the knobs always drew it.
constexpr float kHalfTurnRadians = 3.14159f;
constexpr float kTurnRadians = 6.28318f;

/// A binding sets key and bit; anything else is a literal colour.
void ReadColour(const CStringView* text, Key32& key, Colour& colour, unsigned char bit, unsigned char& flags) {
  if (!text) return;
  if (ParseBinding(*text, key))
    flags |= bit;
  else
    ParseColour(*text, colour);
}

/// The colour object holds under key, or white; nothing is stored.
Colour BoundColour(GLX::Object& object, Key32 key) { return Data::Detail::Setter<Colour>::Get(object, key, kWhite); }

/// The Value object holds under key, or the null Value.
Value& FindValue(GLX::Object& object, Key32 key) {
  return *Data::Detail::Setter<Value>::Get(object, key, Vantor::Detail::NullOf<Value>());
}

/// Whether the raw value sits on the origin; a NaN on either side counts as
/// equal, so a broken Value shows no arc colour.
bool AtOrigin(const Value& value) noexcept { return !(value.value < value.origin || value.value > value.origin); }

}  // namespace

template <bool kIndent, bool kBackgroundBinding, bool kColourBinding>
class PotiLayer::Implementation final : public PotiLayer {
  static constexpr unsigned int kIndex = Vantor::Detail::FlagIndex<kIndent, kBackgroundBinding, kColourBinding>();

 public:
  explicit Implementation(const Record& record) : PotiLayer(record, 0, kIndex, true) {}

  void OnAlign(GLX::Object& object, Reference<Vantor::Object>& state, float&) const override {
    ObjectProperties& knob = static_cast<ObjectProperties&>(*state);
    if constexpr (kBackgroundBinding) knob.GetValue().background = BoundColour(object, GetRecord().backgroundKey);
    if constexpr (kColourBinding) knob.GetValue().colour = BoundColour(object, GetRecord().colourKey);
    Build(knob, ValueOf(object, knob), object.GetSize(), TrackColour(knob), ArcColour(knob));
  }

  void OnDraw(Core::Matrix& matrix, const Size&, Vantor::Object& state, bool) const override {
    const ObjectProperties& knob = static_cast<const ObjectProperties&>(state);
    Draw(matrix, knob, TrackColour(knob), ArcColour(knob));
  }

 private:
  const Colour& TrackColour(const ObjectProperties& knob) const noexcept {
    if constexpr (kBackgroundBinding) return knob.GetValue().background;
    return GetRecord().background;
  }
  const Colour& ArcColour(const ObjectProperties& knob) const noexcept {
    if constexpr (kColourBinding) return knob.GetValue().colour;
    return GetRecord().colour;
  }
};

template <bool... kFlags>
const Layer& PotiLayer::CreateImplementation(const Record& record) {
  return *new (Heap{}) Implementation<kFlags...>(record);
}

const Layer& PotiLayer::Create(const Style&, const PropertyTable& table) {
  Record poti;
  ParseIndent(table, poti);
  poti.flags &= LayerProperties::kIndentGiven;
  if (const CStringView* value = FindProperty(table, "value")) ParseBinding(*value, poti.valueKey);
  ReadColour(FindProperty(table, "bg-colour"), poti.backgroundKey, poti.background, kBackgroundBound, poti.flags);
  ReadColour(FindProperty(table, "colour"), poti.colourKey, poti.colour, kColourBound, poti.flags);
  if (const CStringView* width = FindProperty(table, "width")) poti.lineWidth = ToFloat(*width);
  const CStringView* dotSize = FindProperty(table, "dot-size");
  if (dotSize) poti.dotSize = ToFloat(*dotSize);
  if (const CStringView* position = FindProperty(table, "dot-position"))
    poti.dotPosition = ToFloat(*position);
  else if (dotSize)
    poti.dotPosition = 2 * poti.dotSize;
  return Detail::CreateImplementation<PotiLayer>(poti, poti.flags);
}

Vantor::Object& PotiLayer::CreateState(GLX::Object& object) const {
  return *new (Heap{}) ObjectProperties(GetRecord(), FindValue(object, GetRecord().valueKey));
}

const Value& PotiLayer::ValueOf(GLX::Object& object, const ObjectProperties& state) const {
  return state.lookUp ? FindValue(object, GetRecord().valueKey) : *state.value;
}

void PotiLayer::Build(ObjectProperties& state, const Value& value, const Size& size, const Colour& track,
                      const Colour& arc) const {
  const Record& record = GetRecord();
  const Rect rect{0, 0, size.width, size.height};
  const float origin = value.normalisedOrigin, at = value.normalisedValue;
  // A list is built again only when what it shows changed, a still knob
  // never. A moving knob's arc takes its new points in place, so it makes
  // no list a frame, unless somebody else holds the list, which must then
  // stay as it is. A NaN never equals, so it rebuilds.
  System::Renderer& renderer = GetGeometryRenderer();
  const bool reshaped =
      state.builtBy != &renderer || state.builtSize.width != size.width || state.builtSize.height != size.height;
  Array<Point>& points = TakePointWorkspace();
  if (reshaped) {
    AddPieOutline(points, rect, record.lineWidth, kTrackStart, kTrackSweep, kNormal);
    state.track = &renderer.CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
  }
  if (reshaped || !(state.builtOrigin == origin) || !(state.builtValue == at)) {
    points.Clear();
    AddPieOutline(points, rect, record.lineWidth, kTrackStart + kTrackSweep * origin, kTrackSweep * (at - origin),
                  kNormal);
    if (!reshaped && state.arc->GetRetainCount() == 1)
      state.arc = &RefillTriangles(*state.arc, points.GetView(), false);
    else
      state.arc = &renderer.CreatePrimitives(System::kPrimitiveTriangles, points.GetView(), 0, 1.0f);
  }
  state.builtSize = size;
  state.builtBy = &renderer;
  state.builtOrigin = origin;
  state.builtValue = at;

  // The turn runs half a turn ahead of the track's, so that the sine and the
  // cosine of the angle are the track convention's -sin and cos.
  float turn = 0.625f + kTrackSweep * at;
  if (turn > 1) turn -= 1;
  const float angle = kHalfTurnRadians - kTurnRadians * turn;
  const float s = std::sin(angle), c = std::cos(angle);
  const float inset = record.dotPosition, dot = record.dotSize;
  // The dot circles the square of the object's width, whatever its height.
  const float width = size.width;
  state.pointerPosition = {width * (inset - dot / 2 + (0.5f * s + 0.5f) * (1 - 2 * inset)),
                           width * (inset - dot / 2 + (0.5f * c + 0.5f) * (1 - 2 * inset))};
  state.pointerSize = {dot * size.width, dot * size.height};
  state.pointerColour = AtOrigin(value) ? track : arc;
}

void PotiLayer::Draw(Core::Matrix& matrix, const ObjectProperties& state, const Colour& track, const Colour& arc) {
  const System::Transform placed = TransformOf(matrix);
  state.track->Render(placed, track);
  state.arc->Render(placed, arc);
  kSolidCircle[1]->Render(StretchedTransform(matrix, state.pointerPosition.x, state.pointerPosition.y,
                                             state.pointerSize.width, state.pointerSize.height),
                          state.pointerColour);
}

}  // namespace Vantor::GLX::Detail
