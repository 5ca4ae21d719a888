/*
 * Links tracked objects into their context's list and visits objects for release.
 */
#include "framework/script/Circular.h"

#include "framework/script/Context.h"

namespace Vantor::VM::Detail {

Circular::Circular(Context& context, Object& owner) noexcept : mOwner(owner), mToken(*this) {
  context.GetTrackingList().Add(mToken);
}

// A false result clears the mark, so a later visit calls OnReleaseData again.
void VisitForRelease(Object& object) {
  if (object.GetFlags() != 0) return;
  object.SetFlags(1);
  object.SetFlags(object.OnReleaseData(nullptr) ? 1 : 0);
}

}  // namespace Vantor::VM::Detail
