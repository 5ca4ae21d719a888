#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The product's answer table with its editor page, registered by the
// product's start-up in place of the engine's (Kerf::Callback), which cannot
// see the page:
//
//   key   argument                                 answer
//   ----  ---------------------------------------  ---------------------------------------
//   9     8: address of the asking Plexa::Instance  8: address of a new Kerf::Editor on the
//         (later bytes ignored)                    instance's slice engine; empty when the
//                                                  instance holds none
//   5     none, or 8: address of the asking       as Kerf::Callback, the instance's slice
//         Plexa::Instance                          engine given its script first (Script.h)
//   kCreateComponentRequest, component key         8: address of a new script component
//         Plexa::Engine::VantorVM::kClassID       (Detail::CreateVantorVM); other keys empty
//   else  as Kerf::Callback                        as Kerf::Callback

namespace Kerf::Editor {

inline constexpr Vantor::Key32 kCreateEditorRequest{9u};

Vantor::Array<unsigned char> Callback(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument);

}  // namespace Kerf::Editor
