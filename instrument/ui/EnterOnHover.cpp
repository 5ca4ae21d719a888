/*
 * Fades one object in and out as the pointer enters and leaves another. EnableEnterOnHover sets
 * the starting opacity and puts one handler per direction on hover; both come from Fading and end
 * in FadeTowards, which looks the faded object up anew at each event.
 */
#include "instrument/ui/EnterOnHover.h"

#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/TransferFunctions.h"

#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Weak = Vantor::Detail::WeakReference<GLX::Core::Object>;

/// The opacity a full hover reaches, and the time a full fade takes.
constexpr float kShownOpacity = 0.75f;
constexpr float kSecondsPerUnit = 0.25f;

void FadeTowards(const Weak& faded, float target) {
  GLX::Core::Object& alive = *faded;
  // The handlers sit on hover, which may outlast faded. The weak reference then yields the null
  // instance, which must not reach the cast and the animation below.
  if (&alive == Vantor::Detail::NullInstance<GLX::Core::Object>::instance) return;
  auto& object = static_cast<GLX::Object&>(alive);
  const float from = GLX::GetOpacity(object, Vantor::Key32());
  // The time uses the unscaled target: entering at opacity 0 takes 1 × 0.25 = 0.25 s, leaving at
  // 0.75 takes 0.1875 s.
  GLX::Play(object, Vantor::Key32(),
            GLX::CreateFade(object, Vantor::Key32(), from, target * kShownOpacity,
                            std::fabs(target - from) * kSecondsPerUnit, GLX::kLinear));
}

GLX::Object::Delegate Fading(const Weak& faded, float target) {
  return [faded, target](GLX::Object&, GLX::Msg&) {
    FadeTowards(faded, target);
    return true;
  };
}

}  // namespace

void EnableEnterOnHover(GLX::Object& hover, GLX::Object& faded) {
  GLX::SetOpacity(faded, Vantor::Key32(), 0.0f, GLX::Detail::CStyle::kRenderFalse);
  const Weak weak(static_cast<GLX::Core::Object&>(faded));
  GLX::SetEventHandler(hover, GLX::MsgID::kMouseEnter, Fading(weak, 1.0f));
  GLX::SetEventHandler(hover, GLX::MsgID::kMouseLeave, Fading(weak, 0.0f));
}

}  // namespace Plexa
