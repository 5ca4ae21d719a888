// One refresh of the history pane after a counted network change, as a
// share of the 25 ms tick ("tick_share"): a knob drag counts a change every
// frame, and each change updates the labels, the row count and the selected
// row and makes the shown rows again. The history holds 200 steps, 50 of
// them undone; the pane is 600 units tall. "heap_calls_per_refresh" and
// "allocator_calls_per_refresh" count 10 watched refreshes, per refresh;
// "rows" is how many row objects a refresh makes.

#include "audio/network/Component.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Library.h"
#include "framework/testing/AudioThreadCounter.h"
#include "framework/testing/TickShare.h"
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/app/Instance.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/HistoryView.h"
#include "instrument/ui/Styles.h"
#include "shell/Vendor.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace Plexa {
namespace {

constexpr int kSteps = 200;
constexpr int kUndone = 50;
constexpr int kWatchedRefreshes = 10;

const Engine::Class kBenchClass(0x4856u, L"Kerf", Vantor::Key32("HistoryBench"), 1, 0x3000000, L"hb");

/// One number; every Set is an undoable step.
class Counter final : public Nodal::Component {
  VANTOR_OBJECT_CLASS(Counter, Nodal::Component, "Plexa::Counter")
 public:
  explicit Counter(Nodal::Core::Access& access) : Component(access, Vantor::Key32("Counter"), kPersistent) {}

  void Set(std::int32_t value) {
    const Record record(*this, L"Set Counter");
    mValue = value;
  }

  void OnReset() override { mValue = 0; }
  void OnDecode(std::uint16_t, Vantor::Data::Decoder& decoder, bool) override { Vantor::Data::Decode(decoder, mValue); }
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override {
    Vantor::Data::Encode(encoder, mValue);
    return 1;
  }

 private:
  std::int32_t mValue = 0;
};

Counter* sCounter = nullptr;

/// The product: an engine module of kBenchClass with one counter.
Vantor::Array<unsigned char> Answer(Vantor::Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  if (id == kEngineClassRequest) return WriteAddress(&kBenchClass);
  if (id != kCreateEngineRequest) return {};
  auto& instance = *static_cast<Instance*>(ReadAddress(argument));
  auto& engine = *new (Vantor::Heap{}) Engine::Module(instance.GetNetwork(), kBenchClass);
  Nodal::Core::Access access(engine);
  sCounter = new (Vantor::Heap{}) Counter(access);
  return WriteAddress(&engine);
}

class BenchInstance final : public Instance {
 public:
  explicit BenchInstance(Vantor::System::Instance& host) : Instance(host, kBenchClass, ORV::kOrvane) {}
};

/// A home of its own, set before the platform library fixes the folders:
/// no user setting is read or written.
std::filesystem::path MakeHome() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kerf-history-benchmark";
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("KERF_FOLDER_USER_DATA", (folder / "data").c_str(), 1);
  setenv("KERF_FOLDER_DESKTOP", (folder / "desktop").c_str(), 1);
  return folder;
}

void Refresh(HistoryView& view, Nodal::Network& network) {
  network.CountChange();
  view.OnClock(0.025f);
  Vantor::GLX::Core::Object::Internal::Refresh(view);
}

void HistoryViewRefresh(benchmark::State& state) {
  const std::filesystem::path home = MakeHome();
  Vantor::Object& platform = Vantor::System::AquireLibrary();
  platform.Retain();
  const CallbackTable former = RegisterCallback(&Answer);
  {
    auto host = std::make_unique<Vantor::Testing::StandaloneHost>(0, 2);
    Vantor::Reference<BenchInstance, false> instance(new (Vantor::Heap{}) BenchInstance(host->Get()));
    host->Attach(*instance);
    Vantor::GLX::Testing::HeadlessLibrary headless;
    const Vantor::Reference<Styles, false> held(&Styles::Aquire(kBenchClass));
    Nodal::Network& network = instance->GetNetwork();
    for (int step = 1; step <= kSteps; ++step) sCounter->Set(step);
    for (int step = 0; step < kUndone; ++step) instance->Undo();

    Vantor::Reference<HistoryView, false> view(new (Vantor::Heap{}) HistoryView(*instance));
    view->SetSize({240, 600});
    Refresh(*view, network);
    if (view->GetList().GetNumItem() != kSteps + 1) state.SkipWithError("the history lost steps");
    for (auto _ : state) Refresh(*view, network);
    Vantor::Testing::SetTickShare(state);
    Vantor::Testing::AudioThreadCounter counter;
    for (int i = 0; i < kWatchedRefreshes; ++i) Refresh(*view, network);
    counter.Stop();
    state.counters["heap_calls_per_refresh"] = counter.GetHeapCalls() / static_cast<double>(kWatchedRefreshes);
    state.counters["allocator_calls_per_refresh"] =
        counter.GetFrameworkCalls() / static_cast<double>(kWatchedRefreshes);
    state.counters["rows"] = view->GetList().GetCachedCount();
    view = nullptr;
    instance = nullptr;
  }
  RegisterCallback(former);
  platform.Release();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
}
BENCHMARK(HistoryViewRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Plexa
