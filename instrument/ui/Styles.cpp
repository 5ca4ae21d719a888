#include "instrument/ui/Styles.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/tree/Desktop.h"
#include "instrument/app/Instance.h"
#include "shell/InterfaceSettings.h"
#include "shell/Library.h"

namespace Plexa {

using Vantor::GLX::Style;

namespace {

constexpr Vantor::WStringView kSheetName{L"plexa-styles.txt", 16};
/// The framework's own host draws other products' views at their design size.
constexpr float kDesignScale = 1.0f;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

/// Before any shell library there is no IDE to tell of a sheet.
Vantor::IDE::Client& IDEClient() noexcept {
  return ORV::Library::Exists() ? ORV::global->GetIDEClient()
                                : *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance;
}

/// The block id of sheet, else of the sheets it includes, the last first:
/// a block of the shell's sheet is as much the framework's as its own.
const Style& TopLevel(const Vantor::GLX::StyleSheet& sheet, Vantor::Key32 id) {
  if (Style* own = sheet.FindChild(id)) return *own;
  const Vantor::GLX::StyleSheet::Includes& includes = sheet.GetIncludes();
  for (unsigned int i = includes.GetSize(); i-- > 0;)
    if (Style* included = includes[i]->FindChild(id)) return *included;
  return NullStyle();
}

}  // namespace

Styles* const styles = Vantor::Detail::StaticStorage<Styles>::Get();

const Style& StyleOrNull(StyleID id) noexcept { return Styles::IsAwake() ? styles->Get(id) : NullStyle(); }

Styles::Styles(const Engine::Class& engineClass)
    : mGraphics(&ORV::Graphics::Aquire()), mSheet(RetrieveStyleSheet(engineClass, kSheetName)) {
  for (const StylePath& path : kStylePaths) {
    const Style& style = path.parent == StyleID::kFromSheet
                             ? TopLevel(*mSheet, path.child)
                             : const_cast<Style&>(Get(path.parent)).QueryChildByID(path.child, NullStyle());
    mStyles[static_cast<unsigned int>(path.id)] = &style;
  }
}

Styles::~Styles() = default;

float Detail::DefaultStyleSheetScale(const Engine::Class& engineClass, bool frameworkHost,
                                     const Engine::Class* product) noexcept {
  return frameworkHost && &engineClass != product ? kDesignScale : ORV::kDefaultStyleSheetScale;
}

float GetStyleSheetScale(const Engine::Class& engineClass) {
  const float fallback = Detail::DefaultStyleSheetScale(engineClass, kIsPlexa, kClass.Get());
  return ORV::Library::Exists() ? ORV::GetStyleSheetScale(engineClass.GetRoot().GetID(), fallback) : fallback;
}

Vantor::Reference<Vantor::GLX::StyleSheet> RetrieveStyleSheet(const Engine::Class& engineClass,
                                                               Vantor::WStringView name) {
  return Vantor::GLX::Detail::RetrieveStyleSheet(Vantor::GLX::Core::desktop->GetResourcePool(), name,
                                                 GetStyleSheetScale(engineClass), IDEClient());
}

}  // namespace Plexa
