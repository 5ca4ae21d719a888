#pragma once

#include "audio/dsp/Library.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/tests/HostedNetwork.h"
#include "instrument/ui/AuditionBar.h"
#include "instrument/ui/HintFile.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"
#include "shell/tests/ShellFixture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Plexa::Testing {

/// An audition module between the host's input and output of a network of
/// its own, run a block at a time with silence coming in.
struct AuditionRig : Engine::Testing::HostedNetwork {
  static constexpr unsigned int kBlock = 512;

  AuditionRig() {
    network->SetVariable(Nodal::Core::kBufferSize, DSP::Integral32(static_cast<std::int32_t>(kBlock)));
    network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
    in.GetAudioPin(0).AddDestination(access, audition.GetInput());
    audition.GetOutput().AddDestination(access, out.GetAudioPin(0));
    network->Refresh();
  }
  void Block() {
    network->Refresh();
    for (unsigned int c = 0; c < 2; ++c) {
      in.GetInputChannels()[c] = inputs[c].data();
      out.GetOutputChannels()[c] = outputs[c].data();
    }
    Engine::ProcessNetwork(*network, kBlock);
  }
  Engine::Audition& audition = Attach(new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Engine::Audition>(*network));
  std::vector<float> inputs[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
  std::vector<float> outputs[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
};

/// A view over a rig, headless, on Shell (a ShellTest): each test opens a
/// shell instance, whose pool the GUI library (drawing into a recording
/// renderer) and the samples come from, as in the product, and gives the
/// rig and empty hints to the view it makes.
template <class Shell = ORV::Testing::ShellTest>
class AuditionViewTest : public Shell {
 protected:
  void SetUp() override {
    Shell::SetUp();
    this->Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), renderer);
    gui = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
    // The library outlives the rig, whose audition holds its null sample.
    samples = DSP::AquireLibrary(ORV::global->GetResourcePool(), &DSP::Sample::Create);
    rig.emplace();
    hints = HintFile::Parse({}, L"none");
  }
  void TearDown() override {
    hints = nullptr;
    rig.reset();
    samples = nullptr;
    gui = nullptr;
    this->CloseAll();
    Shell::TearDown();
  }

  Vantor::GLX::Testing::RecordingRenderer renderer;
  Vantor::GLX::Testing::MessageBoxCounter boxes;
  Vantor::Reference<Vantor::GLX::Library, false> gui;
  Vantor::Reference<Vantor::Object> samples;
  std::optional<AuditionRig> rig;
  Vantor::Reference<HintFile> hints;
};

/// The audition bar's view, with a record session whose cloud databases
/// wait for their records, so that cloud items resolve to cache paths.
template <class Shell = ORV::Testing::ShellTest>
class AuditionBarViewTest : public AuditionViewTest<Shell> {
 protected:
  void SetUp() override {
    AuditionViewTest<Shell>::SetUp();
    session = &Quarry::Session::Aquire(false);
    session->RegisterNamespace(Nimbus::kNamespace, [](Quarry::Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
      return new (Vantor::Heap{}) Quarry::Testing::WaitingDatabase(domain, cls);
    });
  }
  void TearDown() override {
    bar = nullptr;
    owner = nullptr;
    session = nullptr;
    AuditionViewTest<Shell>::TearDown();
  }

  /// A bar inside an owner that takes every OpenFileEvent and keeps its path.
  void MakeBar() {
    owner = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    bar = new (Vantor::Heap{}) AuditionBar(this->rig->audition, *this->hints);
    bar->SetParent(*owner);
    owner->SetDelegate(kOpenFileEvent, [this](Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
      const Vantor::WString path = Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, kPathProperty, Vantor::WString());
      opened.emplace_back(path.GetData(), path.GetSize());
      return true;
    });
  }

  Vantor::Reference<Quarry::Session> session;
  Vantor::Reference<Vantor::GLX::Object, false> owner;
  Vantor::Reference<AuditionBar, false> bar;
  std::vector<std::wstring> opened;
};

}  // namespace Plexa::Testing
