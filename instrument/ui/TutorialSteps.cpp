#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/Align.h"
#include "framework/gui/widgets/Button.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TutorialPrivate.h"

#include <algorithm>
#include <cmath>

// One step of the guide: the ring around the control, and the hint frame
// placed at the first of eight spots around the ring that the guide shows
// whole, sliding in towards the control.

namespace Plexa {

namespace GLX = Vantor::GLX;
using GLX::Point;
using GLX::Rect;
using Vantor::Key32;

namespace {

using HighlightSetter = Vantor::Data::Detail::Setter<Rect>;
using AnchorSetter = Vantor::Data::Detail::Setter<Point>;

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

GLX::Style& ChildStyle(GLX::Style& style, const char* name) { return style.QueryChildByID(Key32(name), NullStyle()); }

/// The guide's own style; its base style is another while it is hidden.
GLX::Style& GuideStyle() { return const_cast<GLX::Style&>(StyleOrNull(StyleID::kTutorial)); }

/// One coordinate of an anchor: the middle is taken to a whole pixel.
float AnchorOn(float start, float extent, float fraction) {
  return fraction == 0.5f ? std::nearbyint(start + extent / 2) : start + extent * fraction;
}

struct Span {
  float start;
  float extent;
};

/// [start, start + extent) narrowed about its centre to lie within [0, limit];
/// a centre outside leaves nothing, on the nearer end.
Span Narrowed(float start, float extent, float limit) {
  const float centre = std::clamp(start + extent / 2, 0.0f, limit);
  const float half = std::min({extent / 2, centre, limit - centre});
  return {centre - half, 2 * half};
}

GLX::Object& NewObject(GLX::Style& style, GLX::Object& parent) {
  GLX::Object& object = *new (Vantor::Heap{}) GLX::Object();
  object.SetStyle(style);
  object.SetParent(parent);
  return object;
}

/// Takes the object of id in the guide out of the step: its ID goes first, so
/// an object still fading out is not found again.
void RemoveStepObject(Tutorial& guide, Key32 id) {
  GLX::Object* object = Tutorial::Private::FindByID(guide, id);
  if (!object) return;
  object->SetID(Key32());
  GLX::Exit(*object, true);
}

/// The text box: the hint's title and lines, then the OK button.
GLX::Object& CreateTextBox(GLX::Style& guideStyle, GLX::Style& frameStyle, GLX::Object& target, GLX::Object& parent) {
  GLX::Object& text = NewObject(ChildStyle(frameStyle, "Text"), parent);
  text.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  const HintFile::Entry* hint = GetHint(target);
  // A control without a hint still gets its frame, with an empty title.
  const HintFile::Entry none(target.GetID(), Vantor::WString(), Vantor::Array<Vantor::WString>(),
                             Vantor::Flags<std::uint8_t>());
  Detail::MakeHint(text, hint ? *hint : none, 1.0f);
  GLX::Button& ok = *new (Vantor::Heap{}) GLX::Button(Vantor::WString(L"OK"));
  ok.SetStyle(ChildStyle(guideStyle, "OK"));
  ok.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  ok.SetID(Tutorial::kOKID);
  ok.SetParent(text);
  return text;
}

}  // namespace

// Below, left, right, above, then the four corners; the arrow points back at
// the control, and the frame comes in from 64 units further out.
const Tutorial::Private::Placement Tutorial::Private::kPlacements[8] = {
    {0.5f, 1.0f, 1, Key32("North"), {0, 1}},       {0.0f, 0.5f, 5, Key32("East"), {-1, 0}},
    {1.0f, 0.5f, 3, Key32("West"), {1, 0}},        {0.5f, 0.0f, 7, Key32("South"), {0, -1}},
    {0.0f, 1.0f, 2, Key32("NorthEast"), {-1, 1}},  {1.0f, 1.0f, 0, Key32("NorthWest"), {1, 1}},
    {0.0f, 0.0f, 8, Key32("SouthEast"), {-1, -1}}, {1.0f, 0.0f, 6, Key32("SouthWest"), {1, -1}},
};

Rect Tutorial::Private::GetTargetRect(const Point& position, const GLX::Size& size) {
  // Rounded half to even, as the default rounding mode does.
  const float hx = std::nearbyint(size.width / 2);
  const float hy = std::nearbyint(size.height / 2);
  const float larger = std::max(hx, hy);
  const float smaller = std::min(hx, hy);
  // An elongated control gets a wide 4-to-1 ellipse, even a tall one.
  if (larger / (0.01f + smaller) > 4)
    return {position.x + hx - 4 * smaller, position.y + hy - smaller, 8 * smaller, 2 * smaller};
  const float half = larger + 4;
  return {position.x + hx - half, position.y + hy - half, 2 * half, 2 * half};
}

Rect Tutorial::Private::GetTargetRect(GLX::Object& target) {
  return GetTargetRect(GLX::GetAbs(target).position, target.GetSize());
}

Rect Tutorial::Private::KeepInside(const Rect& ring, const GLX::Size& room) {
  const Span x = Narrowed(ring.x, ring.width, room.width);
  const Span y = Narrowed(ring.y, ring.height, room.height);
  return {x.start, y.start, x.extent, y.extent};
}

Rect& Tutorial::Private::GetHighlight(Tutorial& guide) {
  if (auto* box = HighlightSetter::Find(guide, HighlightSetter::AddressOf(Key32()))) return box->GetValue();
  HighlightSetter::Set(guide, Key32(), Rect{});
  return HighlightSetter::Find(guide, HighlightSetter::AddressOf(Key32()))->GetValue();
}

GLX::Object* Tutorial::Private::FindByID(GLX::Core::Object& root, Key32 id) {
  for (GLX::Core::Object* child = root.GetFirst(); child; child = child->GetNext()) {
    if (!child->IsA<GLX::Object>()) continue;
    auto& object = static_cast<GLX::Object&>(*child);
    if (object.GetID() == id) return &object;
    if (GLX::Object* found = FindByID(object, id)) return found;
  }
  return nullptr;
}

void Tutorial::Private::Next(Tutorial& guide) {
  RemoveStepObject(guide, kTargetID);
  RemoveStepObject(guide, kFrameID);
  // Steps whose control the window does not hold are passed over.
  while (guide.mStepIndex < guide.mSteps.GetSize()) {
    const Key32 id = guide.mSteps[guide.mStepIndex++];
    GLX::Object* target = FindByID(guide.GetWindow().GetContent(), id);
    if (!target) continue;
    CreateText(guide, *target);
    // From the last mandatory step on: a last mandatory step passed over
    // (its control absent) must not keep the button away for good.
    if ((guide.mStepIndex >= guide.mMandatoryCount || guide.mForce) && !guide.mExit.HasWindow()) ShowExitButton(guide);
    return;
  }
  End(guide);
}

void Tutorial::Private::CreateTarget(Tutorial& guide, GLX::Object& target) {
  Rect ring = GetTargetRect(target);
  ring = {ring.x - kRingGrowth, ring.y - kRingGrowth, ring.width + 2 * kRingGrowth, ring.height + 2 * kRingGrowth};
  ring = KeepInside(ring, guide.GetSize());
  HighlightSetter::Set(guide, Key32(), ring);
  GLX::Object& circle = NewObject(ChildStyle(GuideStyle(), "Circle"), guide);
  circle.SetPosition({ring.x, ring.y});
  circle.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
  GLX::SetBounds(circle, Vantor::kZeroKey, {ring.width, ring.height}, GLX::kLarge);
  circle.SetID(kTargetID);
  GLX::Enter(circle, GLX::kEnterFade);
  guide.Realign();
}

void Tutorial::Private::CreateText(Tutorial& guide, GLX::Object& target) {
  // Positions and sizes must be current before they are read.
  GLX::Core::Object::Internal::Refresh(guide.GetParent());
  GLX::Core::Object::Internal::Refresh(target);
  CreateTarget(guide, target);
  const Rect highlight = GetHighlight(guide);

  GLX::Style& guideStyle = GuideStyle();
  GLX::Style& frameStyle = ChildStyle(guideStyle, "Frame");
  GLX::Object& frame = *new (Vantor::Heap{}) GLX::Object();
  frame.SetStyle(frameStyle);
  frame.SetID(kFrameID);
  GLX::Object& inner = NewObject(NullStyle(), frame);
  inner.SetAlignment(GLX::kPositioningAbsolute, GLX::kOrientationFit, GLX::kOrientationFit);
  CreateTextBox(guideStyle, frameStyle, target, inner);

  const Placement* fitting = nullptr;
  for (const Placement& placement : kPlacements) {
    const GLX::Orientation* orientation = GLX::Detail::kAlignmentToOrientation[placement.direction];
    AnchorSetter::Set(frame, Key32(),
                      {AnchorOn(highlight.x, highlight.width, placement.anchorX),
                       AnchorOn(highlight.y, highlight.height, placement.anchorY)});
    frame.SetAlignment(GLX::kPositioningAnchored, orientation[0], orientation[1]);
    if (&frame.GetParent() != &guide) frame.SetParent(guide);
    if (IsFullyVisible(guide, frame)) {
      fitting = &placement;
      break;
    }
  }
  // None fits: the frame stays at the last spot, without arrow or slide.
  if (fitting) {
    const GLX::Orientation* orientation = GLX::Detail::kAlignmentToOrientation[fitting->direction];
    GLX::Object& arrow = NewObject(ChildStyle(frameStyle, "Arrow"), inner);
    arrow.SetAlignment(GLX::kPositioningFloat, orientation[0], orientation[1]);
    arrow.SetState(fitting->arrow, 0);
    inner.SetPosition({fitting->slide.x * kSlideDistance, fitting->slide.y * kSlideDistance});
    GLX::Play(inner, Vantor::kZeroKey, GLX::CreateMove(inner, kFadeSeconds, GLX::kOrigin, GLX::kEaseOut));
  }
  GLX::Play(frame, Vantor::kZeroKey,
            GLX::CreateFade(frame, Vantor::kZeroKey, 0.0f, 1.0f, kFadeSeconds, GLX::kEaseInModerate));
  GLX::SkipEnter(frame, GLX::kEnterFade);
}

bool Tutorial::Private::IsFullyVisible(Tutorial& guide, GLX::Object& frame) {
  GLX::Core::Object::Internal::Refresh(guide);
  const Point& at = frame.GetPosition();
  const GLX::Size& size = frame.GetSize();
  const GLX::Size& room = guide.GetSize();
  return at.x >= 0 && at.y >= 0 && at.x + size.width <= room.width &&
         at.y + size.height <= room.height - kExitButtonSpace;
}

}  // namespace Plexa
