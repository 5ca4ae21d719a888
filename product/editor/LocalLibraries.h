#pragma once

#include "framework/core/Key.h"

namespace Kerf {

// The product's local libraries: the user's folders browsed as record
// databases, each existing through its factory schema, an embedded item:
//
//   class  library  schema item               files                     metadata
//   -----  -------  ------------------------  ------------------------  ------------------
//   1      Samples  kerf-samples-schema.xml   the sample formats        ".metadata" files
//   2      Presets  kerf-presets-schema.xml   "kf" presets              inside each preset
//
// Both name the extension "local" and are relevant to the product's client.

inline constexpr Vantor::Key32 kSamplesLibrary{1u};
inline constexpr Vantor::Key32 kPresetsLibrary{2u};

/// Installs the schema of each library that has none; a schema there is
/// kept. Every editor page asks for it as it is made, before its content
/// pane opens a library.
/// Main thread, with the shell library.
void InstallLocalLibraries();

}  // namespace Kerf
