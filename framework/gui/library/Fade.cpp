#include "framework/gui/library/NormalisedScene.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/WeakObject.h"

// The scenes on a modifier's opacity or magnification: the fade, the
// two-level flash made of fades, and the eased zoom.

namespace Vantor::GLX {

namespace {

using Detail::CStyle;

/// The opacity goes with the render mode the modifier had when the scene was
/// made (false when there was none).
class Fade final : public NormalisedScene<Fade> {
 public:
  Fade(GLX::Object& object, Key32 key, float from, float to, float duration, TransferFn transfer)
      : NormalisedScene(duration, transfer),
        mObject(object),
        mKey(key),
        mRender(object.SearchMod(key).GetBlock().render),
        mFrom(from),
        mTo(to) {}

  void SceneBegin() { Set(mFrom); }
  void SceneUpdate(float eased) { Set((mTo - mFrom) * eased + mFrom); }
  void SceneEnd() { Set(mTo); }

 private:
  void Set(float opacity) const {
    if (GLX::Object* object = mObject.Get()) SetOpacity(*object, mKey, opacity, mRender);
  }

  Detail::WeakObject mObject;
  Key32 mKey;
  CStyle::Render mRender;
  float mFrom;
  float mTo;
};

class Zoom final : public NormalisedScene<Zoom> {
 public:
  Zoom(GLX::Object& object, Key32 key, float from, float to, float duration, TransferFn transfer)
      : NormalisedScene(duration, transfer), mObject(object), mKey(key), mFrom(from), mTo(to) {}

  void SceneBegin() { Set(mFrom); }
  void SceneUpdate(float eased) { Set(eased * (mTo - mFrom) + mFrom); }
  void SceneEnd() { Set(mTo); }

 private:
  void Set(float magnification) const {
    if (GLX::Object* object = mObject.Get()) SetMagnification(*object, mKey, magnification, CStyle::kRenderAuto);
  }

  Detail::WeakObject mObject;
  Key32 mKey;
  float mFrom;
  float mTo;
};

}  // namespace

Animation& CreateFade(GLX::Object& object, Key32 key, float from, float to, float duration, TransferFn transfer) {
  return *new (Vantor::Heap{}) Fade(object, key, from, to, duration, transfer);
}

Animation& CreateFlash(GLX::Object& object, Key32 key, float a, float b, float period) {
  PlayList& flash = *new (Vantor::Heap{}) PlayList();
  flash.EnableLoop(true);
  flash.AddScene(CreateFade(object, key, b, a, period / 2, kEaseInOut));
  flash.AddScene(CreateFade(object, key, a, b, period / 2, kEaseInOut));
  return flash;
}

Animation& CreateZoom(GLX::Object& object, Key32 key, float from, float to, float duration, TransferFn transfer) {
  return *new (Vantor::Heap{}) Zoom(object, key, from, to, duration, transfer);
}

}  // namespace Vantor::GLX
