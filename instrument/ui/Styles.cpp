/*
 * Resolves the table of style paths into pointers once, when the first holder builds Styles, and
 * picks the scale its sheet is read at. The constructor retrieves the sheet, then fills mStyles
 * row by row; a name not found becomes the null style, so Get has a style to return for each row.
 */
#include "instrument/ui/Styles.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/StyleMisses.h"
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

}  // namespace

Styles* const styles = Vantor::Detail::StaticStorage<Styles>::Get();

// Without the IsAwake test, Get would read mStyles in storage where no instance has been built.
const Style& StyleOrNull(StyleID id) noexcept { return Styles::IsAwake() ? styles->Get(id) : NullStyle(); }

Styles::Styles(const Engine::Class& engineClass)
    : mGraphics(&ORV::Graphics::Aquire()), mSheet(RetrieveStyleSheet(engineClass, kSheetName)) {
  // Get(path.parent) reads a slot this same loop has filled, which holds only because parents come
  // first: kHeaderUndo (16) reads slot 7.
  for (const StylePath& path : kStylePaths) {
    const Style& style = path.parent == StyleID::kFromSheet
                             ? Find(path.child)
                             : const_cast<Style&>(Get(path.parent)).QueryChildByID(path.child, NullStyle());
    mStyles[static_cast<unsigned int>(path.id)] = &style;
  }
}

Styles::~Styles() = default;

const Style& Styles::Find(Vantor::Key32 id) const {
  // A block of the shell's sheet is as much the framework's as its own.
  if (Style* own = mSheet->FindChild(id)) return *own;
  const Vantor::GLX::StyleSheet::Includes& includes = mSheet->GetIncludes();
  // Testing i before the decrement lets the unsigned index stop at 0: two includes are visited as
  // 1, then 0, and an empty list not at all.
  for (unsigned int i = includes.GetSize(); i-- > 0;)
    if (Style* included = includes[i]->FindChild(id)) return *included;
  // Reached only when neither the sheet nor an include has the block.
  Vantor::GLX::Detail::NoteStyleMiss(*mSheet, id);
  return NullStyle();
}

float Detail::DefaultStyleSheetScale(const Engine::Class& engineClass, bool frameworkHost,
                                     const Engine::Class* product) noexcept {
  return frameworkHost && &engineClass != product ? kDesignScale : ORV::kDefaultStyleSheetScale;
}

float GetStyleSheetScale(const Engine::Class& engineClass) {
  const float fallback = Detail::DefaultStyleSheetScale(engineClass, kIsPlexa, kClass.Get());
  // A derived class (id 0) shares the size chosen for its root.
  const unsigned int id = engineClass.GetRoot().GetID();
  // The stored size is asked for only once the shell library exists; before that the fallback is
  // the answer.
  return ORV::Library::Exists() ? ORV::GetStyleSheetScale(id, fallback) : fallback;
}

Vantor::Reference<Vantor::GLX::StyleSheet> RetrieveStyleSheet(const Engine::Class& engineClass,
                                                               Vantor::WStringView name) {
  return Vantor::GLX::Detail::RetrieveStyleSheet(Vantor::GLX::Core::desktop->GetResourcePool(), name,
                                                 GetStyleSheetScale(engineClass), IDEClient());
}

}  // namespace Plexa
