/*
 * Resolves the editor's style table in one pass: the constructor fetches the sheet, then looks up
 * each row of kStylePaths as a child of the sheet or of a style already stored. A lookup that
 * misses yields the null style, so Get has a style to return either way. The property row's styler
 * is registered last.
 */
#include "product/editor/Styles.h"

#include "framework/core/NullInstance.h"
#include "instrument/ui/Styles.h"
#include "product/engine/Engine.h"

namespace Kerf {

using Vantor::GLX::Style;

namespace {

constexpr Vantor::WStringView kSheetName{L"kerf-styles.txt", 15};
constexpr Vantor::Key32 kKey{"key"};
constexpr Vantor::Key32 kValue{"value"};

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

using Instance = Vantor::Detail::The<Styles>;

}  // namespace

Styles* const styles = Vantor::Detail::StaticStorage<Instance>::Get();

Styles& Styles::Aquire() { return Instance::Aquire(); }

bool Styles::IsAwake() noexcept { return Instance::IsAwake(); }

Styles::Styles() : mSheet(Plexa::RetrieveStyleSheet(Engine::kClass, kSheetName)) {
  for (const StylePath& path : kStylePaths) {
    // A parent's row must come before its children's: mStyles starts unset, so Get on a later row
    // would read an indeterminate pointer.
    Style& parent = path.parent == StyleID::kFromSheet ? *mSheet : const_cast<Style&>(Get(path.parent));
    // The null style has no children, so a missing block leaves its subtree null.
    mStyles[static_cast<unsigned int>(path.id)] = &parent.QueryChildByID(path.child, NullStyle());
  }
  Register<PropertyRow>(Get(StyleID::kPropertiesKeyValue));
}

Styles::~Styles() = default;

void Styles::InitDragEdit(PropertyRow& row) {
  Style& keyValue = const_cast<Style&>(styles->Get(StyleID::kPropertiesKeyValue));
  row.SetStyle(keyValue);
  row.key.SetStyle(keyValue.QueryChildByID(kKey, NullStyle()));
  row.value.SetStyle(keyValue.QueryChildByID(kValue, NullStyle()));
}

}  // namespace Kerf
