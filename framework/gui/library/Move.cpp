#include "framework/core/NullInstance.h"
#include "framework/gui/library/NormalisedScene.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/WeakObject.h"

#include <cmath>

// The moves: the one-point move from where the object is, and the two-point
// move inside a placeholder that keeps the object's layout slot.

namespace Vantor::GLX {

namespace {

/// Absolute positioning, both orientations fit: the object covers its slot.
constexpr unsigned char kFillSlot = 0x3E;
constexpr unsigned char kOtherAlignFlags = 0xC0;

/// Halves to even.
Point Rounded(const Point& point) noexcept { return {std::rint(point.x), std::rint(point.y)}; }

Point Between(const Point& from, const Point& to, float eased) noexcept {
  return {(to.x - from.x) * eased + from.x, (to.y - from.y) * eased + from.y};
}

bool HasParent(const Core::Object& object) noexcept {
  return &object.GetParent() != Vantor::Detail::NullInstance<Core::Object>::instance;
}

/// The start is read when the scene is made, so a restart begins there again.
class MoveTo final : public NormalisedScene<MoveTo> {
 public:
  MoveTo(GLX::Object& object, float duration, const Point& target, TransferFn transfer)
      : NormalisedScene(duration, transfer),
        mObject(object),
        mAlignFlags(object.GetLayoutData().align_flags),
        mStart(object.GetPosition()),
        mTarget(target) {}

  void SceneBegin() { Place(mStart); }
  void SceneUpdate(float eased) {
    Place(Between(mStart, mTarget, eased));
    if (GetPosition() >= 1) HandBack();
  }
  void SceneEnd() {
    Place(mTarget);
    HandBack();
  }

 private:
  void Place(const Point& position) const {
    if (GLX::Object* object = mObject.Get()) object->SetPosition(Rounded(position));
  }
  /// The layout takes the object over again at its layout position.
  void HandBack() const {
    if (GLX::Object* object = mObject.Get()) object->SetAlignFlags(mAlignFlags);
  }

  Detail::WeakObject mObject;
  unsigned char mAlignFlags;
  Point mStart;
  Point mTarget;
};

/// The placeholder takes the object's slot among its siblings while the
/// object moves inside it; the scene owns it and never leaves it attached.
class MoveBetween final : public NormalisedScene<MoveBetween> {
 public:
  MoveBetween(GLX::Object& object, float duration, const Point& from, const Point& to, TransferFn transfer)
      : NormalisedScene(duration, transfer),
        mObject(object),
        mPlaceholder(new (Vantor::Heap{}) GLX::Object()),
        mFrom(from),
        mTo(to) {}
  ~MoveBetween() override {
    if (HasParent(*mPlaceholder)) GiveBack();
  }

  void SceneBegin() {
    GLX::Object* object = mObject.Get();
    if (!object) return;
    // A restart finds the object in the placeholder already.
    if (&object->GetParent() != mPlaceholder.Get()) Lift(*object);
    object->SetPosition(Rounded(mFrom));
  }
  void SceneUpdate(float eased) {
    Place(Between(mFrom, mTo, eased));
    if (GetPosition() >= 1) End();
  }
  void SceneEnd() {
    Place(mTo);
    End();
  }

 private:
  void Lift(GLX::Object& object) {
    mPlaceholder->SetAlignFlags(object.GetLayoutData().align_flags);
    if (!HasParent(object)) return;
    mPlaceholder->InsertAfter(object);
    mPlaceholder->SetPosition(object.GetPosition());
    object.SetPosition(mFrom);
    object.SetAlignFlags(static_cast<unsigned char>((object.GetLayoutData().align_flags & kOtherAlignFlags) | kFillSlot));
    object.SetParent(*mPlaceholder);
  }
  void Place(const Point& position) const {
    if (GLX::Object* object = mObject.Get()) object->SetPosition(Rounded(position));
  }
  void End() {
    if (mTo.x == 0 && mTo.y == 0 && HasParent(*mPlaceholder)) GiveBack();
  }
  void GiveBack() {
    // Only from the placeholder: an object taken elsewhere (or dying, when
    // the scene goes with its property bag) stays where it is.
    GLX::Object* object = mObject.Get();
    if (object && &object->GetParent() == mPlaceholder.Get()) {
      object->SetAlignFlags(mPlaceholder->GetLayoutData().align_flags);
      object->InsertAfter(*mPlaceholder);
      object->SetPosition(mPlaceholder->GetPosition());
    }
    mPlaceholder->GetParent().Accommodate();
    mPlaceholder->Detach();
  }

  Detail::WeakObject mObject;
  Reference<GLX::Object> mPlaceholder;
  Point mFrom;
  Point mTo;
};

}  // namespace

Animation& CreateMove(GLX::Object& object, float duration, const Point& target, TransferFn transfer) {
  return *new (Vantor::Heap{}) MoveTo(object, duration, target, transfer);
}

Animation& CreateMove(GLX::Object& object, float duration, const Point& from, const Point& to, TransferFn transfer) {
  return *new (Vantor::Heap{}) MoveBetween(object, duration, from, to, transfer);
}

}  // namespace Vantor::GLX
