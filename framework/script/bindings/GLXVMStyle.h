#pragma once

#include "framework/gui/library/Style.h"
#include "framework/script/Circular.h"
#include "framework/script/TBindings.h"

namespace Vantor::VM::Detail {
struct ExternalFunction;
}

namespace Vantor::GLXVM {

/// A style a script makes: a toolkit style of scale 1 and no id, tracked by
/// the context that made it, which converts what it stores into the forms
/// the style-sheet reader stores:
///
///   stored value             stored as
///   -----------------------  ----------------------------------------------
///   Array<Float32>           ObjectOf<Array<float>>, the same elements
///   Array<String>            ObjectOf<Array<CString>>, each text narrowed
///   ObjectOf<float>          ObjectOf<Array<float>> of that one number
///   anything else            unchanged, as any style stores it
///
/// The two array types come from the default bytes of the script type that
/// made the style (two type pointers; a null one turns its row off).
/// Main thread only.
class Style final : public GLX::Style, public VM::Detail::Circular {
  VANTOR_OBJECT_CLASS(Style, GLX::Style, "GLXVM::Style")
 public:
  Style(VM::Context& context, const VM::Detail::Type& type);
  ~Style() override = default;

  /// The factory of the script type "Style".
  static Reference<Vantor::Object> Create(VM::Context& context, const VM::Detail::Type& type);
  /// "opCreate" (Dynamic): a new style holding each entry of settings, in
  /// address order, stored through the conversions above.
  static GLX::Style& CreateWithParams(const VM::Detail::ExternalFunction& function, VM::Context& context,
                                      Data::Dynamic& settings);

  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;

 private:
  /// Array<Float32>, then Array<String>; not owned.
  const VM::Detail::Type* const* mArrayTypes;
};

/// The key a style sheet's tracker of one context is kept under, in the
/// sheet's bag at the tracker's type index: one tracker per context.
Key32 TrackerKey(const VM::Context& context) noexcept;
/// How many contexts hold the sheet through "RetrieveStyleSheet".
unsigned int CountTrackers(GLX::Style& sheet);

/// Registers "Style" in nameSpace (its factory Style::Create, its default
/// bytes Array<Float32> and Array<String>) with "opCreate", the tree
/// functions, its iterator, "SetID", "GetID", "SetParent", "Detach",
/// "Clear", "BranchContains", "Refresh" and "opGet". "Dynamic" and
/// Array<Float32> must be registered before. Returns the type.
const VM::Detail::Type* BindStyle(VM::TBindings& environment, Key32 nameSpace);

/// Registers "RetrieveStyleSheet" (String path) in nameSpace: the sheet of
/// the path resolved against the running script's folder, from the
/// desktop's resource pool, told to the context's IDE client.
void BindRetrieveStyleSheet(VM::TBindings& environment, Key32 nameSpace);

}  // namespace Vantor::GLXVM
