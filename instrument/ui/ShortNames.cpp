/*
 * Swaps a parameter's name for its short label by comparing keys, and hands back a name without an
 * entry unchanged.
 */
#include "instrument/ui/ShortNames.h"

#include "audio/network/ParamProperties.h"

namespace Plexa {

Vantor::WString GetShortName(const Nodal::Param::Properties& properties) {
  const Vantor::WString& name = properties.GetName();
  const Vantor::Key32 key(name.GetView());
  for (const ShortName& entry : kShortNames)
    if (entry.name == key) return Vantor::WString(entry.label);
  return name;
}

}  // namespace Plexa
