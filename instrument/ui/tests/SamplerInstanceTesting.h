#pragma once

#include "audio/dsp/Sample.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "audio/sampler/tests/SamplerTesting.h"
#include "framework/core/Reference.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/iContentReference.h"
#include "instrument/engine/iModuleMetaData.h"
#include "shell/Vendor.h"

#include <memory>
#include <string>
#include <vector>

// A plug-in instance of the framework whose engine is the plain sampler's
// test engine, on the standalone host's virtual devices, for the tests of
// views that need a whole instance but no product: the product's answer
// table is replaced while a SamplerProduct lives.

namespace Plexa::Testing {

/// While it lives, the product's engine module is a sampler test engine,
/// with kHostSlots host parameters; every other request goes to the table
/// it replaced. The class record request is among them: the framework keeps
/// its first answer for the whole process, so a test's would outlive it.
class SamplerProduct {
 public:
  SamplerProduct() : mPrevious(RegisterCallback(&Answer)) { sPrevious = mPrevious; }
  ~SamplerProduct() {
    RegisterCallback(mPrevious);
    sPrevious = nullptr;
  }
  SamplerProduct(const SamplerProduct&) = delete;
  SamplerProduct& operator=(const SamplerProduct&) = delete;

  static constexpr unsigned char kHostSlots = 16;

  static Sampler::Class& GetClass() { return Sampler::Testing::TestClass(); }

 private:
  static Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
    if (id == kParameterCountRequest) return Vantor::Array<unsigned char>{kHostSlots, 0, 0, 0};
    if (id == kCreateEngineRequest) {
      auto& instance = *static_cast<Instance*>(ReadAddress(argument));
      return WriteAddress(new (Vantor::Heap{}) Sampler::Testing::TestEngine(instance.GetNetwork(), GetClass()));
    }
    return sPrevious ? sPrevious(id, argument) : Vantor::Array<unsigned char>();
  }

  static inline CallbackTable sPrevious = nullptr;
  CallbackTable mPrevious;
};

/// The instance of the sampler test class.
class SamplerInstance final : public Instance {
 public:
  explicit SamplerInstance(Vantor::System::Instance& host) : Instance(host, SamplerProduct::GetClass(), ORV::kOrvane) {}

  Sampler::Testing::TestEngine& GetSampler() const {
    return static_cast<Sampler::Testing::TestEngine&>(GetEngine());
  }
};

/// Sampler instances on hosts of their own, made while the product's table
/// is the sampler's; they go, last first, before the table does.
class SamplerInstances {
 public:
  SamplerInstances()
      : mMetaData(Engine::iModuleMetaData::Get()), mContentReference(Engine::iContentReference::Get()) {}
  /// The first instance registers the online services for the process and
  /// never takes them back; tests that come later in the same program
  /// expect the implementations that were there before.
  ~SamplerInstances() {
    Clear();
    Engine::iModuleMetaData::Register(mMetaData);
    Engine::iContentReference::Register(mContentReference);
  }

  /// A new instance on a host with a stereo output; the host holds it.
  SamplerInstance& Open() {
    mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
    auto& instance = *new (Vantor::Heap{}) SamplerInstance(mHosts.back()->Get());
    mHosts.back()->Attach(instance);
    return instance;
  }
  Vantor::Testing::StandaloneHost& GetHost(unsigned int index) const { return *mHosts[index]; }
  void Clear() {
    while (!mHosts.empty()) mHosts.pop_back();
  }

 private:
  Engine::iModuleMetaData& mMetaData;
  Engine::iContentReference& mContentReference;
  SamplerProduct mProduct;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

/// groups groups after the engine's first, and one zone per file of paths,
/// each retrieved through the sample library.
inline void AddGroupsAndZones(Sampler::Engine& engine, unsigned int groups, const std::vector<Vantor::WString>& paths) {
  for (unsigned int i = 0; i < groups; ++i) Sampler::Group::Create(engine);
  for (const Vantor::WString& path : paths)
    new (Vantor::Heap{}) Sampler::Zone(engine.GetComponent(), *DSP::Sample::Retrieve(path.GetView()));
}

}  // namespace Plexa::Testing
