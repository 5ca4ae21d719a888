#include "instrument/ui/ApplicationViews.h"

#include "instrument/ui/VersionString.h"

namespace Plexa {

void ApplicationViews::Register() noexcept {
  static const ApplicationViews views;
  RegisterViews(views);
}

Vantor::CString ApplicationViews::GetVersionString(unsigned int version) const {
  return ORV::GetVersionString(version);
}

}  // namespace Plexa
