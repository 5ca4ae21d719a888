#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

namespace Plexa::Nimbus {

/// Where the shell library keeps the local library's file types.
inline constexpr Vantor::Key32 kLocalTypesKey{"Nimbus/LocalTypes"};

/// Registers the local library (the user's own content as a record-store
/// repository) with the file types (extensions without the dot) the editor
/// opens. So far the library only keeps them, in the shell library, for as
/// long as it lives; a later call replaces them. Nothing without the shell
/// library. Main thread.
void RegisterLocal(const Vantor::Array<Vantor::WString>& types);
/// The types the last RegisterLocal kept; none without the shell library.
Vantor::Array<Vantor::WString> GetLocalTypes();

}  // namespace Plexa::Nimbus
