#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/system/AudioPlugin.h"

namespace Vantor::System {

/// What all open units of the process share: the platform library and the
/// product's Configuration, filled by OnConfigure when it is made. The first
/// open (either entry point) makes it, each unit holds a reference, the last
/// close ends it, so the next open fills a fresh Configuration.
class AU final : public Singleton<AU> {
  VANTOR_OBJECT_CLASS(AU, Object, "System::AU")
 public:
  /// The platform library, a retain of the constant "Default", then the
  /// product's Configuration.
  AU();
  ~AU() override;

  AudioPlugin::Configuration& GetConfiguration() noexcept { return mConfiguration; }
  Object& GetLibrary() const noexcept { return *mLibrary; }

 private:
  Reference<Object> mLibrary;
  AudioPlugin::Configuration mConfiguration;
};

}  // namespace Vantor::System
