/*
 * Opens instances whose engines have the pins a layout string names, sets host channel counts with
 * OnSetIO and compares the resulting connections with a short text. Wiring writes that text by
 * walking the pins and naming the source of each, so a whole connection scheme is one string
 * comparison. The layout is state outside the fixture: it has to be set before an instance is made
 * and is emptied at the end. The recording host keeps the delays reported to it, which the last
 * test compares.
 */
#include "audio/network/Transaction.h"
#include "framework/system/DebugLibrary.h"
#include "instrument/app/InstancePrivate.h"
#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/tests/RecordingHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Plexa {
namespace {

using Nodal::Core::Pin;

/// Instances of the test product on recording hosts, their engines with
/// the pins of EngineLayout.
class InstanceWiringTest : public Testing::AppTest {
 protected:
  void TearDown() override {
    // The recorders were made in an instance's network, so their references go first.
    mRecorders.clear();
    mInstances.clear();
    mHosts.clear();
    Testing::EngineLayout().clear();
    AppTest::TearDown();
  }

  /// An unwired instance whose engine has layout's pins and whose host input has events event pins.
  Testing::TestInstance& Open(const std::string& layout, unsigned int events = 1) {
    // The engine comes to life with its instance, so the layout has to be in place before the
    // constructor runs.
    Testing::EngineLayout() = layout;
    mRecordingHosts.emplace_back(new (Vantor::Heap{}) Engine::Testing::RecordingHost());
    mInstances.emplace_back(new (Vantor::Heap{}) Testing::TestInstance(*mRecordingHosts.back()));
    // The loops below bring the event pins to exactly the wanted number, whatever the instance
    // starts with; at most one of them runs.
    Testing::TestInstance& instance = *mInstances.back();
    while (instance.GetHostInput().GetNumEventPin() < events) instance.GetHostInput().AddEventPin();
    while (instance.GetHostInput().GetNumEventPin() > events) instance.GetHostInput().RemoveEventPin();
    return instance;
  }
  Engine::Testing::RecordingHost& Host() { return *mRecordingHosts.back(); }

  /// What feeds each pin: host-input event pin j is e<j>, its audio pin j
  /// a<j>, the engine's output at index k o<k>, the audition aud, the
  /// recorder rec, nothing "-". Listed: the engine's inputs, "|", the
  /// host-output audio pins, "|", the host-output event pin, "|", the
  /// audition's input.
  static std::string Wiring(Testing::TestInstance& instance, Nodal::Module* recorder = nullptr) {
    // Sources are told apart by address. One that is none of the known pins gives "?", so an
    // unexpected connection fails the comparison instead of passing for an open pin.
    auto name = [&](const Pin* source) -> std::string {
      if (!source) return "-";
      Nodal::ExtIn& in = instance.GetHostInput();
      for (unsigned int j = 0; j < in.GetNumEventPin(); ++j)
        if (source == &in.GetEventPin(j)) return "e" + std::to_string(j);
      for (unsigned int j = 0; j < in.GetNumAudioPin(); ++j)
        if (source == &in.GetAudioPin(j)) return "a" + std::to_string(j);
      unsigned int k = 0;
      for (const Pin& pin : instance.GetEngine().GetOutputs()) {
        if (source == &pin) return "o" + std::to_string(k);
        ++k;
      }
      if (source == &instance.GetAudition().GetOutput()) return "aud";
      if (recorder && source == recorder->GetOutputs().GetFirst()) return "rec";
      return "?";
    };
    std::string text;
    // An engine without inputs adds nothing here, so its text starts with the bar; no host outputs
    // likewise leave "| |".
    for (const Pin& pin : instance.GetEngine().GetInputs()) text += name(pin.GetSource()) + " ";
    text += "|";
    Nodal::ExtOut& out = instance.GetHostOutput();
    for (unsigned int j = 0; j < out.GetNumAudioPin(); ++j) text += " " + name(out.GetAudioPin(j).GetSource());
    text += " | " + name(out.GetEventPin().GetSource()) + " | " + name(instance.GetAudition().GetInput().GetSource());
    return text;
  }

  std::vector<Vantor::Reference<Engine::Testing::RecordingHost>> mRecordingHosts;
  std::vector<Vantor::Reference<Testing::TestInstance>> mInstances;
  std::vector<Vantor::Reference<Nodal::Module>> mRecorders;
};

// The layout lists the engine's inputs, a slash and its outputs, e for an event pin and s for an
// audio pin. The counts inputs and outputs are channels, two to an audio pin: 4 inputs with
// "ses/s" give a0 and a1.
struct WiringCase {
  const char* name;
  std::string layout;
  unsigned int events, inputs, outputs;
  std::string wiring;
};

TEST_F(InstanceWiringTest, PinsAreWiredByTheirCountsAndKinds) {
  // In "/ese" the outputs are o0 event, o1 audio and o2 event: the audition takes o1 and the host
  // event pin o2, the later of the two.
  const WiringCase cases[] = {
      {"one host event pin feeds every event input", "ees/s", 1, 2, 2, "e0 e0 a0 | aud | - | o0"},
      {"host event pins feed the event inputs in order", "ees/s", 3, 2, 2, "e0 e1 a0 | aud | - | o0"},
      {"without host event pins the event inputs stay open", "ees/s", 0, 2, 2, "- - a0 | aud | - | o0"},
      {"audio takes the first open input of its kind", "ses/s", 1, 4, 2, "a0 e0 a1 | aud | - | o0"},
      {"fewer host inputs than engine inputs", "ss/s", 1, 2, 2, "a0 - | aud | - | o0"},
      {"output 1 through the audition, output 2 directly", "s/ss", 1, 0, 4, "- | aud o1 | - | o0"},
      {"more host outputs than engine outputs", "s/s", 1, 0, 4, "- | aud - | - | o0"},
      {"no host outputs: no audition", "s/s", 1, 2, 0, "a0 | | - | -"},
      {"the later event output feeds the host", "/ese", 1, 0, 2, "| aud | o2 | o1"},
      {"event and audio outputs", "e/es", 1, 0, 2, "e0 | aud | o0 | o1"},
  };
  for (const WiringCase& test : cases) {
    SCOPED_TRACE(test.name);
    Testing::TestInstance& instance = Open(test.layout, test.events);
    instance.OnSetIO(test.inputs, test.outputs);
    EXPECT_EQ(Wiring(instance), test.wiring);
  }
}

TEST_F(InstanceWiringTest, TheSameCountsRewireOnceAndTheEncodingNotificationNever) {
  Testing::TestInstance& instance = Open("es/s");
  // Called by hand with the encoding notification on a fresh instance, Connect leaves the pins
  // open and reports no delay.
  Instance::Private::Connect(Nodal::Module::kPropertiesEncoding, instance);
  EXPECT_EQ(Wiring(instance), "- - | | - | -");
  EXPECT_TRUE(Host().delays.empty());
  const unsigned int start = Vantor::Debug::GetRingCount();
  auto connects = [start] {
    unsigned int count = 0;
    // Walks the entries added since start and counts those with Connect's text. Comparing with !=
    // keeps the loop right if the unsigned position wraps.
    for (unsigned int position = start; position != Vantor::Debug::GetRingCount(); ++position) {
      const Vantor::Debug::RingEntry entry = Vantor::Debug::GetRingEntry(position);
      const std::string text(entry.GetText().GetData(), entry.GetText().GetSize());
      count += entry.key == Vantor::Key32("NODL").GetValue() && text == "Plexa::Instance::Private::Connect";
    }
    return count;
  };
  const unsigned int before = connects();
  instance.OnSetIO(2, 2);
  instance.OnSetIO(2, 2);
  EXPECT_EQ(connects(), before + 1);
  EXPECT_EQ(Wiring(instance), "e0 a0 | aud | - | o0");
  instance.OnSetIO(2, 4);
  EXPECT_EQ(connects(), before + 2);
}

TEST_F(InstanceWiringTest, ARecorderSitsBetweenTheAuditionAndHostOutput1) {
  Testing::TestInstance& instance = Open("s/ss");
  instance.OnSetIO(0, 4);
  Nodal::Module& recorder = Testing::MakeLayoutModule(instance.GetNetwork(), "s/s");
  mRecorders.emplace_back(&recorder);
  instance.SetRecorder(&recorder);
  EXPECT_EQ(Wiring(instance, &recorder), "- | rec o1 | - | o0");
  // Wiring shows what leaves the recorder, not what enters it, so its input is checked here.
  EXPECT_EQ(recorder.GetInputs().GetFirst()->GetSource(), &instance.GetAudition().GetOutput());
  instance.SetRecorder(nullptr);
  EXPECT_EQ(Wiring(instance), "- | aud o1 | - | o0");
}

TEST_F(InstanceWiringTest, TheLargestDelayOfTheEnginesTreeIsReportedWhenTheNetworkChanged) {
  Testing::TestInstance& instance = Open("es/s");
  Engine::Module& engine = instance.GetEngine();
  Engine::Module& child = Testing::MakeLayoutModule(instance.GetNetwork(), "s/s");
  Engine::Module& grandchild = Testing::MakeLayoutModule(instance.GetNetwork(), "s/s");
  {
    // The transaction is declared before the two accesses, so they are released first and it ends
    // last, before OnSetIO looks at the tree.
    const Nodal::Transaction transaction(instance.GetNetwork());
    Nodal::Core::Access engineAccess(engine);
    Nodal::Core::Access childAccess(child);
    child.Attach(engineAccess);
    grandchild.Attach(childAccess);
  }
  instance.OnSetIO(2, 2);
  EXPECT_EQ(Host().delays, std::vector<unsigned int>{0}) << "the first wiring reports";
  instance.OnSetIO(2, 2);
  EXPECT_EQ(Host().delays.size(), 1u) << "nothing changed";
  // The second argument is what counts: of 300, 200 and 100 the host hears 300. When the
  // grandchild drops to 10, the child's 200 is the largest.
  grandchild.ReportProcessingDelay(64, 300);
  child.ReportProcessingDelay(32, 200);
  engine.ReportProcessingDelay(0, 100);
  instance.OnSetIO(2, 2);
  EXPECT_EQ(Host().delays, (std::vector<unsigned int>{0, 300})) << "a module deep in the tree has the largest";
  grandchild.ReportProcessingDelay(0, 10);
  instance.OnSetIO(2, 2);
  EXPECT_EQ(Host().delays, (std::vector<unsigned int>{0, 300, 200}));
}

}  // namespace
}  // namespace Plexa
