/*
 * Has the product fill the shared Configuration after the library is acquired, and pairs the
 * default text's retain with a release.
 */
#include "hosts/audiounit/AU.h"

#include "framework/system/Library.h"
#include "hosts/audiounit/CFValues.h"

namespace Vantor::System {

AU::AU() : mLibrary(&AquireLibrary()) {
  AudioUnitV2::CF::Retain(&CFValues::GetDefaultText());
  AudioPlugin::OnConfigure(mConfiguration);
}

AU::~AU() { AudioUnitV2::CF::Release(&CFValues::GetDefaultText()); }

}  // namespace Vantor::System
