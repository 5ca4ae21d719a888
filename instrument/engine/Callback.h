#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The product's answers to the framework: one table, asked by a 32-bit id
// or key with an argument of bytes, answering bytes. An empty answer means
// the product does not answer; the framework then does what it does by
// default. The product registers its table at start-up, before it creates
// its first module; until then (and in programs without a product) every
// request is answered empty.
//
//   request                   argument (bytes)                       answer
//   ------------------------  -------------------------------------  ----------------------------------
//   1                         4: zero                                8: address of the product's engine
//                                                                    class record (Plexa::Engine::Class)
//   kCreateComponentRequest   24: address of the module's edit       8: address of the new component,
//                             handle, component key, instance key    built on that handle
//                             (each zero-extended to 8)
//   kOpenPresetRequest        8: address of a network, then the      8: address of a new engine module
//                             extension: 16-bit count, one 16-bit    on that network that opens files
//                             unit per character                     of that extension; empty otherwise

namespace Plexa {

using CallbackTable = Vantor::Array<unsigned char> (*)(Vantor::Key32 id,
                                                        Vantor::ArrayViewOfType<const unsigned char> argument);

/// The product's engine class record.
inline constexpr Vantor::Key32 kEngineClassRequest{1u};
/// A dynamic component of a type the product knows.
inline constexpr Vantor::Key32 kCreateComponentRequest{0x5B544E0Cu};
/// An engine module for preset files of an extension, made on a network the caller owns.
inline constexpr Vantor::Key32 kOpenPresetRequest{0x77C6254Au};
static_assert(kOpenPresetRequest == Vantor::Key32("OpenPreset"));
/// Whether the product runs inside the framework's own host: 4 zero bytes; first word.
inline constexpr Vantor::Key32 kFrameworkHostRequest{12u};

/// The framework's name.
inline constexpr Vantor::WStringView kPlexa{L"Plexa", 5};

namespace Engine {
class Class;
}  // namespace Engine

namespace Detail {

/// The product's engine class record, asked of the product's answer table
/// the first time it is read (the product registers its table at start-up,
/// so reading it during static initialisation would find none).
struct ProductClass {
  const Engine::Class* Get() const noexcept;
  operator const Engine::Class*() const noexcept { return Get(); }
  const Engine::Class* operator->() const noexcept { return Get(); }
};

/// Whether the product runs inside the framework's own host (answer 12).
struct FrameworkHostMode {
  bool Get() const noexcept;
  operator bool() const noexcept { return Get(); }
};

}  // namespace Detail

/// The product's engine class record; null when the product gives none.
inline constexpr Detail::ProductClass kClass{};
/// Framework-host mode; false for a product that does not answer it.
inline constexpr Detail::FrameworkHostMode kIsPlexa{};

/// The argument of the requests that take none: a 32-bit zero. Constant
/// bytes, so nothing is made before the core library or left after it.
inline constexpr unsigned char kZeroWordBytes[4] = {};
inline constexpr Vantor::ArrayViewOfType<const unsigned char> kZeroWord{kZeroWordBytes, 4};

/// What the registered table answers; empty when it does not know the id.
Vantor::Array<unsigned char> Callback(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument);
/// Makes table the product's answers and returns the one it replaces (null
/// while none is registered); null returns to the default table. Main
/// thread, at start-up.
CallbackTable RegisterCallback(CallbackTable table) noexcept;
/// The table that answers while none is registered (at first one answering
/// nothing): a unit's own answers for programs that do not start the whole
/// product, so that whichever loads first, a registered table wins.
void RegisterDefaultCallback(CallbackTable table) noexcept;

/// The address an answer's first 8 bytes hold; null for a shorter answer.
void* ReadAddress(Vantor::ArrayViewOfType<const unsigned char> answer) noexcept;
/// An address as 8 bytes, the form of an answer or argument that names an object.
Vantor::Array<unsigned char> WriteAddress(const void* address);

}  // namespace Plexa
