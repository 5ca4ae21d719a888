#pragma once

#include "framework/core/Key.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Style.h"
#include "instrument/ui/Styles.h"

// The framework styles the editor's parts take. An editor outside a main
// view (none holds the framework styles then) takes the null style.

namespace Plexa::Detail {

inline const Vantor::GLX::Style& GetEditorStyle(StyleID id, Vantor::Key32 child) {
  Vantor::GLX::Style& none = *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance;
  if (!Styles::IsAwake()) return none;
  // Looking a child up caches it in the style; the styles themselves do not change.
  auto& style = const_cast<Vantor::GLX::Style&>(styles->Get(id));
  return child.IsEmpty() ? style : style.QueryChildByID(child, none);
}

/// "Header" > "separator".
inline const Vantor::GLX::Style& GetHeaderSeparatorStyle() {
  return GetEditorStyle(StyleID::kHeaderSeparator, Vantor::Key32());
}
/// "Header" > "Transport".
inline const Vantor::GLX::Style& GetTransportStyle() {
  return GetEditorStyle(StyleID::kHeader, Vantor::Key32("Transport"));
}
/// "Nimbus" > "DownloadOverlay".
inline const Vantor::GLX::Style& GetDownloadOverlayStyle() {
  return GetEditorStyle(StyleID::kNimbus, Vantor::Key32("DownloadOverlay"));
}

}  // namespace Plexa::Detail
