/*
 * Holds the process-wide state that hosts share: the list each one joins as it is built, the
 * do-nothing client and the hosting application's name.
 */
#include "framework/system/AudioPlugin.h"

#include "framework/core/StringHelpers.h"

namespace Vantor::System {

namespace {

constinit Instance::InstanceList gInstances;

/// The client of a host that has none yet.
constinit AudioPlugin::NullClient gNullClient;

}  // namespace

Instance::Instance() noexcept { gInstances.Add(*this); }

Instance::InstanceList& Instance::GetList() noexcept { return gInstances; }

char kPluginHost[kPluginHostSize] = {};

// The limit of 255 characters leaves the last byte for the terminator.
void SetPluginHost(CStringView name) noexcept { CopyTerminated(kPluginHost, name, kPluginHostSize - 1); }

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::AudioPlugin::Client* NullInstance<System::AudioPlugin::Client>::instance = &System::gNullClient;
}
