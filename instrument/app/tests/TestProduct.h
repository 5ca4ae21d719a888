#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iComponent.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The product of the instance tests, answering the framework through its
// callback table (registered at start-up): class record, engine module,
// host parameter count. Its engine has an event input, a stereo input and
// a stereo output, and three real parameters of -24 to 24 ("P0" to "P2").
// Each block writes its running frame number plus the left input into both
// output sides and notes where its note-ons fell, counted from the start.

namespace Plexa::Testing {

/// The product of these tests: id 7, "Kerf", the shell tests' product.
inline const Engine::Class kTestClass(7, L"Kerf", Vantor::Key32("TestKerf"), 1, 0x03000000, L"kf");

/// The running frame counter and the note-on frames.
class Counter final : public Engine::DynamicComponentOf<Nodal::Component> {
  VANTOR_OBJECT_CLASS(Counter, Nodal::Component, "Plexa::Testing::Counter")
 public:
  static constexpr unsigned int kMaxNotes = 64;

  explicit Counter(Nodal::Core::Access& access)
      : DynamicComponentOf(access, Vantor::Key32("Counter"), kPersistent) {}

  Vantor::WString GetClassName() const override { return L"Counter"; }
  void OnReset() override {}
  /// Reads every file of Samples() through the shell's file system into Opened().
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 1; }
  void OnRefresh(ProcessFn& function, Vantor::Reference<Vantor::Object>& data) override {
    function = &Process;
    data = this;
  }

  /// Audio thread: writes into fixed room only.
  static void Process(ProcessInfo& info) noexcept;

  std::uint64_t frame = 0;
  std::uint64_t notes[kMaxNotes] = {};
  unsigned int noteCount = 0;
};

class TestEngine final : public Engine::Module {
  VANTOR_OBJECT_CLASS(TestEngine, Engine::Module, "Plexa::Testing::TestEngine")
 public:
  explicit TestEngine(Nodal::Network& network);

  /// The files of Samples(), as sample files.
  void OnCollectResources(ResourceMap& resources) const override;

  Counter* counter;
  Nodal::Param::Component* parameters;
};

/// While not empty, the engines the product makes are plain engine modules
/// with these pins instead of TestEngines: the input kinds, "/", the output
/// kinds, each 'e' (event stream) or 's' (stereo stream); "es/s" is the
/// TestEngine's layout. Tests change it.
std::string& EngineLayout();
/// A plain engine module of the test class on network with layout's pins.
Engine::Module& MakeLayoutModule(Nodal::Network& network, const std::string& layout);

/// What the product answers besides ids 1 and 7: id to answer bytes; tests change it.
std::map<std::uint32_t, std::vector<unsigned char>>& Answers();
/// The files every engine refers to.
std::vector<std::wstring>& Samples();
/// What the last decode read of each of them; "(none)" when it opened nothing.
std::map<std::wstring, std::string>& Opened();
/// The first channel of each of them as the last decode loaded it through
/// the sample library (released at once); empty when it was missing.
std::map<std::wstring, std::vector<float>>& Frames();
/// The requests the product heard, in order, and the bytes of each.
std::vector<std::uint32_t>& Requests();
std::vector<std::vector<unsigned char>>& Arguments();
/// The engine module the last instance asked for.
TestEngine& LastEngine();

}  // namespace Plexa::Testing
