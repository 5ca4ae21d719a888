#include "framework/system/AudioPlugin.h"

#include <cstring>

namespace Vantor::System {

namespace {

constinit Instance::InstanceList gInstances;

/// The client of a host that has none yet: it does nothing.
class NullClient final : public AudioPlugin::Client {
 public:
  constexpr NullClient() noexcept = default;

  void OnInit() override {}
  void OnDeinit() override {}
  Reference<Window> OnOpenEditor() override { return Reference<Window>(); }
  void OnCloseEditor() override {}
  void OnGetPluginChunk(Array<unsigned char>&) override {}
  void OnSetPluginChunk(ArrayViewOfType<const unsigned char>) override {}
  void OnSetIO(unsigned int, unsigned int) override {}
  void OnSetBufferSize(unsigned int) override {}
  void OnSetSampleRate(float) override {}
  void OnGetParameterInfo(unsigned int, CString&) const override {}
  float OnGetParameterValue(unsigned int) const override { return 0; }
  void OnSetParameterValue(unsigned int, float) override {}
  void OnProcess(unsigned int, const AudioPlugin::EventBuffer&, AudioPlugin::EventBuffer&, const float* const*,
                 float* const*) noexcept override {}
};

constinit NullClient gNullClient;

}  // namespace

Instance::Instance() noexcept { gInstances.Add(*this); }

Instance::InstanceList& Instance::GetList() noexcept { return gInstances; }

char kPluginHost[kPluginHostSize] = {};

void SetPluginHost(CStringView name) noexcept {
  const unsigned int length = name.GetSize() < kPluginHostSize ? name.GetSize() : kPluginHostSize - 1;
  if (length) std::memcpy(kPluginHost, name.GetData(), length);
  kPluginHost[length] = 0;
}

}  // namespace Vantor::System

namespace Vantor::Detail {
template <>
constinit System::AudioPlugin::Client* NullInstance<System::AudioPlugin::Client>::instance = &System::gNullClient;
}
