#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "audio/network/MatrixComponent.h"
#include "audio/network/tests/DocumentTesting.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/tests/TestEngine.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "instrument/ui/SamplerSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the sampler-view tests share: a GUI library over the recording
// renderer, an audio network holding one sampler engine, and its selection.

namespace Sampler::Testing {

/// Two envelopes, one LFO, two random sources, the XY pad, no tables.
inline void ConfigureViewSampler(Config& config) {
  config.groupName = L"Slice";
  config.maxVoices = 8;
  config.defaultPolyphony = 8;
  config.hasXyPad = 1;
  config.randomSourceCount = 2;
  config.modEnvCount = 2;
  config.lfoCount = 1;
}

/// Named apart from the sampler tests' own class, which other tests of this
/// binary use too.
inline Class& ViewSamplerClass() {
  static Class engineClass(43, L"Selection Sampler", Vantor::Key32("SelectionSampler"), 1, L"tss",
                           &ConfigureViewSampler);
  return engineClass;
}

inline std::wstring Wide(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

class SamplerViewTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  /// A new engine of engineClass attached to the network, with its group 0.
  TestEngine& MakeEngine(Class& engineClass = ViewSamplerClass()) {
    auto& made = Nodal::Testing::Make<TestEngine>(*network, engineClass);
    made.Attach(network->GetRoot().GetAccess(made.Edit()));
    return made;
  }
  /// The engine's groups after group 0, count in all, each selected.
  std::vector<Group*> SelectGroups(unsigned int count) {
    std::vector<Group*> groups{engine.GetComponent().GetGroups().GetFirstGroup()};
    while (groups.size() < count) groups.push_back(&Group::Create(engine));
    for (Group* group : groups) selection->Select(*group);
    return groups;
  }
  static void Add(Group& group, Vantor::Key32 source, Vantor::Key32 destination, float amount = 0.5f) {
    group.GetMatrix().AddConnection({true, source, destination, amount});
  }

  unsigned int UndoSteps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    return Wide(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  Vantor::Reference<Nodal::Library> nodal{&Nodal::AquireLibrary(*mPool)};
  Vantor::Reference<Nodal::Network, false> network{&Nodal::Testing::Make<Nodal::Network>(*mPool)};
  TestEngine& engine = MakeEngine();
  Vantor::Reference<Selection> selection{new (Vantor::Heap{}) Selection(engine)};
};

}  // namespace Sampler::Testing
