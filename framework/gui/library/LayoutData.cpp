#include "framework/gui/library/LayoutData.h"

#include "framework/gui/library/UniformTable.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX::Detail {

namespace {

constexpr UniformTable<Core::Object::LayoutFn, 256> kNoMeasures(&Core::Object::Internal::OnAlignNull);

}  // namespace

const Core::Object::LayoutFn* st_accommodatefns = kNoMeasures.entries;

}  // namespace Vantor::GLX::Detail
