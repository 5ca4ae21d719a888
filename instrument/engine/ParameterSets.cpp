/*
 * Lists a module's parameter components with display names, asking the module for its name table
 * and numbering the components that have no entry there.
 */
#include "instrument/engine/ParameterSets.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/script/String.h"

namespace Plexa {

namespace {

/// "0" and the counter, cut to its last two characters.
Vantor::WString Numbered(unsigned int counter) {
  Vantor::WString text(L"0");
  text.Append(Vantor::ToWString(counter).GetView());
  // The leading zero guarantees two characters to cut: 7 gives "07", 12 goes from "012" to "12",
  // and 100 ends as "00".
  return Vantor::WString(Vantor::WStringView(text.GetData() + text.GetSize() - 2, 2));
}

}  // namespace

Vantor::Array<ParameterSet> GetParameterSets(Nodal::Module& module) {
  Vantor::Object* stored = nullptr;
  module.OnQueryObject(Vantor::Address::Of<Vantor::Data::Dynamic>(kParameterSetNamesKey), stored);
  Vantor::Data::Dynamic empty;
  // A missing object, or one of another type, is replaced by the local empty table, so the loop
  // needs no special case.
  Vantor::Data::Dynamic& names =
      stored && stored->IsA<Vantor::Data::Dynamic>() ? static_cast<Vantor::Data::Dynamic&>(*stored) : empty;
  Vantor::Array<ParameterSet> sets;
  unsigned int counter = 1;
  for (Nodal::Component& component : module.GetComponents()) {
    if (!component.IsA<Nodal::Param::Component>()) continue;
    Vantor::Reference<Nodal::Param::Component> set(static_cast<Nodal::Param::Component&>(component));
    Vantor::VM::String* name = Vantor::Data::Detail::Setter<Vantor::VM::String>::Get(names, component.GetKey());
    // The counter advances only for unnamed sets: unnamed, "Amp", unnamed gives "01", "Amp", "02".
    sets.Append(ParameterSet(std::move(set), name ? name->GetText() : Numbered(counter++)));
  }
  return sets;
}

}  // namespace Plexa
