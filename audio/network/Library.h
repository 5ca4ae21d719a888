#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/file/ResourcePool.h"

// The network library: the process-wide object that owns the standard value
// formatters and the null objects of the network (stream, document network
// and module, parameter description, allocation, component, view and
// transaction, transaction archive). Acquire it before building any network
// and hold it while networks live, as a plug-in instance does:
//
//   Vantor::Reference<Nodal::Library> library(&Nodal::AquireLibrary(pool));
//
// The null instances and the formatter pointers below are set while it
// lives. It is built in static storage: the last release ends it in place
// and the next AquireLibrary builds it again.

namespace Nodal {

/// The real and percent formatters, for modules that declare real parameters.
inline Param::Formatter* kAsReal = nullptr;
inline Param::Formatter* kAsPercent = nullptr;
inline constexpr wchar_t kPercent[] = L"%";

namespace Detail {
/// The formatters of the integer, enumeration and bool constructors.
inline Param::Formatter* kAsInteger = nullptr;
inline Param::Formatter* kAsBool = nullptr;
}  // namespace Detail

class Library : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "Nodal::Library")
 public:
  /// Exactly 3 decimals: 0.5 shows "0.500".
  static void FromReal(DSP::Integral32 value, Vantor::WString& text);
  static DSP::Integral32 ToReal(Vantor::WStringView text);
  /// Times 100 with 1 decimal and "%": 0.25 shows "25.0%".
  static void FromPercent(DSP::Integral32 value, Vantor::WString& text);
  static DSP::Integral32 ToPercent(Vantor::WStringView text);
  static void FromInt(DSP::Integral32 value, Vantor::WString& text);
  /// The nearest integer to the number in text, halves to even.
  static DSP::Integral32 ToInt(Vantor::WStringView text);
  /// "On" when the low byte is not 0, else "Off".
  static void FromBool(DSP::Integral32 value, Vantor::WString& text);
  /// True only for a two-letter "on" in any case.
  static DSP::Integral32 ToBool(Vantor::WStringView text);

 protected:
  Library() = default;
};

/// The library, built by the first call over pool (later calls, until the
/// last reference goes, return it and ignore pool). The caller gets no
/// retain of its own. Main thread: the building thread sees the context
/// value kContextLibrary outside every transaction while the library lives.
Library& AquireLibrary(Vantor::File::ResourcePool& pool);

}  // namespace Nodal
