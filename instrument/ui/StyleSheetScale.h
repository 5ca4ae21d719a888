#pragma once

#include "instrument/engine/Class.h"

namespace Plexa {

/// The interface size the user chose for the style sheets of the root of
/// engineClass; 1.125 when none is stored (1.0 for a class other than the
/// product's inside the framework's own host).
float GetStyleSheetScale(const Engine::Class& engineClass);

}  // namespace Plexa
