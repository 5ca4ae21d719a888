/*
 * Plays the product for the instance tests: Answer receives the framework's requests, logs them,
 * and returns an address, a new engine or bytes chosen by the test. Tests steer it through shared
 * process-wide containers such as Samples() and EngineLayout(), and read the outcome from others
 * such as Requests() and Opened(). The engine's Counter fills Opened() and Frames() when its state
 * is decoded, and produces a predictable signal when it processes audio.
 */
#include "instrument/app/tests/TestProduct.h"

#include "audio/dsp/Library.h"
#include "audio/network/Library.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "framework/core/Conversions.h"
#include "instrument/app/tests/AppTesting.h"
#include "instrument/engine/Callback.h"
#include "shell/Library.h"

namespace Plexa::Testing {

namespace {

// Set only when a TestEngine is made, and it does not own the engine; modules made from a layout
// leave it unchanged. LastEngine() dereferences it, so a TestEngine has to exist first.
TestEngine* sLastEngine = nullptr;

Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  // Both logs grow together, so entry n of one belongs to entry n of the other. Logging comes
  // before the choice of answer, so requests that get an empty answer are recorded too.
  Requests().push_back(id.GetValue());
  Arguments().emplace_back(argument.GetData(), argument.GetData() + argument.GetSize());
  if (id == kEngineClassRequest) return WriteAddress(&kTestClass);
  if (id == kCreateEngineRequest) {
    auto& instance = *static_cast<Instance*>(ReadAddress(argument));
    if (!EngineLayout().empty()) return WriteAddress(&MakeLayoutModule(instance.GetNetwork(), EngineLayout()));
    sLastEngine = new (Vantor::Heap{}) TestEngine(instance.GetNetwork());
    return WriteAddress(sLastEngine);
  }
  const auto answer = Answers().find(id.GetValue());
  if (answer == Answers().end()) return {};
  Vantor::Array<unsigned char> bytes;
  for (unsigned char byte : answer->second) bytes.Append(byte);
  return bytes;
}

// Initialising this constant registers Answer at start-up; the comma expression only supplies a
// value for it.
const bool kRegistered = (RegisterCallback(&Answer), true);

}  // namespace

std::map<std::uint32_t, std::vector<unsigned char>>& Answers() {
  // Being local to the function, the map is built at first use, whatever the order in which other
  // files initialise. Changes last for the whole process unless a test undoes them.
  static std::map<std::uint32_t, std::vector<unsigned char>> answers{{5, {128, 0, 0, 0}}};
  return answers;
}

std::string& EngineLayout() {
  static std::string layout;
  return layout;
}

Engine::Module& MakeLayoutModule(Nodal::Network& network, const std::string& layout) {
  auto& module = *new (Vantor::Heap{}) Engine::Module(network, kTestClass);
  Nodal::Core::Access access(module);
  bool input = true;
  for (char kind : layout) {
    // Everything after the slash becomes an output; characters other than 'e' and 's' create no
    // pin.
    if (kind == '/') input = false;
    if (kind == 'e') new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(access, input);
    if (kind == 's') new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(access, input);
  }
  return module;
}

std::vector<std::uint32_t>& Requests() {
  static std::vector<std::uint32_t> requests;
  return requests;
}

std::vector<std::vector<unsigned char>>& Arguments() {
  static std::vector<std::vector<unsigned char>> arguments;
  return arguments;
}

std::vector<std::wstring>& Samples() {
  static std::vector<std::wstring> samples;
  return samples;
}

std::map<std::wstring, std::string>& Opened() {
  static std::map<std::wstring, std::string> opened;
  return opened;
}

std::map<std::wstring, std::vector<float>>& Frames() {
  static std::map<std::wstring, std::vector<float>> frames;
  return frames;
}

void Counter::OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) {
  for (const std::wstring& path : Samples()) {
    const Vantor::WStringView view(path.data(), static_cast<unsigned int>(path.size()));
    Opened()[path] = ReadThrough(ORV::global->GetFileSystem(), view);
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(view);
    std::vector<float>& frames = Frames()[path];
    // Cleared first, so a missing sample leaves an empty list and not the frames of an earlier
    // decode.
    frames.clear();
    if (!sample->IsMissing()) frames.assign(sample->GetPlane(0), sample->GetPlane(0) + sample->GetFrames());
  }
}

void TestEngine::OnCollectResources(ResourceMap& resources) const {
  for (const std::wstring& path : Samples())
    resources.Retrieve(Vantor::WStringView(path.data(), static_cast<unsigned int>(path.size()))) = 1;
}

TestEngine& LastEngine() { return *sLastEngine; }

void Counter::Process(ProcessInfo& info) noexcept {
  Counter& counter = info.GetData<Counter>();
  const auto& events = info.GetInput<Nodal::EventStream>(0);
  const auto& in = info.GetInput<Nodal::StereoStream>(1);
  const auto& out = info.GetOutput<Nodal::StereoStream>(0);
  // Event times count from the start of the block, so this loop has to run before the next one
  // advances the frame: at frame 64, an event at time 10 is noted as 74. Notes beyond kMaxNotes
  // are dropped.
  for (unsigned int i = 0; i < events.GetCount(); ++i)
    if (events.GetEvent(i).type == Nodal::kEventTypeControlTrigger && counter.noteCount < kMaxNotes)
      counter.notes[counter.noteCount++] = counter.frame + events.GetTime(i);
  for (unsigned int i = 0; i < info.frames; ++i, ++counter.frame) {
    const float level = static_cast<float>(counter.frame) + in.GetChannel(0)[i];
    out.GetChannel(0)[i] = level;
    out.GetChannel(1)[i] = level;
  }
}

TestEngine::TestEngine(Nodal::Network& network) : Module(network, kTestClass) {
  // Process addresses pins by index, so the order matters: events are input 0, stereo is input 1.
  new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(GetAccess(), true);
  new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), true);
  new (Vantor::Heap{}) Nodal::PinOf<Nodal::StereoStream>(GetAccess(), false);
  counter = new (Vantor::Heap{}) Counter(GetAccess());
  RegisterStaticComponent_(*counter);
  parameters = new (Vantor::Heap{}) Nodal::Param::Component(GetAccess(), Vantor::Key32("Parameters"));
  Vantor::Reference<Nodal::Param::Allocation> allocation(new (Vantor::Heap{}) Nodal::Param::Allocation(3));
  for (unsigned int i = 0; i < 3; ++i) {
    Vantor::WString name(L"P");
    name.Append(Vantor::ToWString(i).GetView());
    auto& properties = *new (Vantor::Heap{})
        Nodal::Param::Properties(std::move(name), -24.0f, 24.0f, 0.0f, 0.0f, *Nodal::kAsReal, 0);
    // Ids start at 1 while names start at 0, so "P0" has id 1.
    allocation->AddParam(GetAccess(), 1, Vantor::Key32(i + 1), properties);
  }
  parameters->Populate(GetAccess(), *allocation);
}

}  // namespace Plexa::Testing
