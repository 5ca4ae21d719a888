#include "product/editor/Editor.h"

#include "framework/core/Object.h"
#include "framework/core/TypeIndex.h"

namespace Kerf::Editor {

constexpr Vantor::ObjectClass kObjectType{&Vantor::Object::kObjectType, &Vantor::RunTimeTypeIndex<Editor>::value,
                                          "Kerf::Editor", Vantor::Key32("Kerf::Editor")};

}  // namespace Kerf::Editor
