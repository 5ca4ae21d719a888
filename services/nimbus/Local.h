#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

namespace Plexa::Nimbus {

/// Where the shell library keeps the local library's file types.
inline constexpr Vantor::Key32 kLocalTypesKey{"Nimbus/LocalTypes"};

/// Keeps the file types (extensions without the dot) the editor opens, in
/// the shell library, for as long as it lives, in their order; a later call
/// replaces them. The local library's registration (Plexa::Nimbus::
/// RegisterLocal of the views) calls it. Nothing without the shell library.
/// Main thread.
void KeepLocalTypes(const Vantor::Array<Vantor::WString>& types);
/// The types the last KeepLocalTypes kept; none without the shell library.
Vantor::Array<Vantor::WString> GetLocalTypes();

}  // namespace Plexa::Nimbus
