#pragma once

#include "framework/core/NullInstance.h"
#include "framework/gui/library/Style.h"

// The framework styles the editor's parts take.

namespace Plexa::Detail {

/// "Header" > "separator".
inline const Vantor::GLX::Style& GetHeaderSeparatorStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }
/// "Header" > "Transport".
inline const Vantor::GLX::Style& GetTransportStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }
/// "Nimbus" > "DownloadOverlay".
inline const Vantor::GLX::Style& GetDownloadOverlayStyle() { return *Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance; }

}  // namespace Plexa::Detail
