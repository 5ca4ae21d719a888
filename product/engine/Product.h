#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Key.h"

// The product's answers to the framework (Plexa::Callback), registered at
// start-up; every key not below is answered empty.
//
//   key         argument                           answer
//   ----------  ---------------------------------  --------------------------------------------
//   1           -                                  8: address of Kerf::Engine::kClass
//   3           -                                  4: plug-in code 391
//   4           -                                  1: 1, an instrument
//   5           -                                  4: 128 host parameters
//   7           8: address of the Plexa::Instance  8: a new slice engine in its network, after
//                                                  "mp3", "rex", "rx2" are registered
//   11          -                                  8: key of "local", then 1
//   2009474378  8: address of a Nodal::Network,    8: a new slice engine in that network when
//              16-bit n, n 16-bit units: the      the extension is "kf" in any case; else empty
//              file's extension without its dot

namespace Nodal {
class Network;
}

namespace Kerf {

class Engine;

/// The record-store pane's domain: the key of "local".
inline constexpr Vantor::Key32 kLocalDomain{"local"};

/// The product's answer table.
Vantor::Array<unsigned char> Callback(Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> argument);
/// A new engine in the argument's network when its extension is the
/// product's preset extension; null otherwise.
Engine* OpenPreset(Vantor::Data::Decoder& decoder);

}  // namespace Kerf
