#include "services/nimbus/Local.h"

#include "framework/core/Dynamic.h"
#include "shell/Library.h"

namespace Plexa::Nimbus {

namespace {

using Types = Vantor::Data::Detail::Setter<Vantor::Array<Vantor::WString>>;

}  // namespace

void KeepLocalTypes(const Vantor::Array<Vantor::WString>& types) {
  if (!ORV::Library::Exists()) return;
  Types::Set(*ORV::global, kLocalTypesKey, types);
}

Vantor::Array<Vantor::WString> GetLocalTypes() {
  if (!ORV::Library::Exists()) return {};
  return Types::Get(*ORV::global, kLocalTypesKey, {});
}

}  // namespace Plexa::Nimbus
