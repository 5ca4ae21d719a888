#include "framework/gui/library/LayoutData.h"

#include "framework/gui/library/UniformTable.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Detail {

namespace {

// Measures and aligns alike do nothing until the layout group installs its own.
constexpr UniformTable<Core::Object::LayoutFn, 256> kNoLayout(&Core::Object::Internal::OnAlignNull);

}  // namespace

const Core::Object::LayoutFn* st_accommodatefns = kNoLayout.entries;
const Core::Object::LayoutFn* st_alignfns = kNoLayout.entries;
const Core::Object::LayoutFn* st_unroundedalignfns = kNoLayout.entries;

}  // namespace Vantor::GLX::Detail
