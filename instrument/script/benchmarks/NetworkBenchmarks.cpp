#include "audio/network/Component.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Library.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/script/Context.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/script/NodalVM.h"

#include <benchmark/benchmark.h>

#include <chrono>

// "QueryComponents@Nodal::Component" over a module of 100 components, called
// from a script function through its binder, against the same walk written
// in C++ (the class test and the heap test per component, the results
// retained into an array). peer_ratio is the C++ walk's time over the
// script's (below 1 the script is slower); share_of_tick is one script call
// over the 25 ms main-thread tick.

namespace {

constexpr double kTickSeconds = 0.025;
constexpr unsigned int kComponents = 100;

class Part final : public Nodal::Component {
 public:
  Part(Nodal::Core::Access& access, Vantor::Key32 key) : Component(access, key, kPersistent) {}

  void OnReset() override {}
  void OnDecode(std::uint16_t, Vantor::Data::Decoder&, bool) override {}
  std::uint16_t OnEncode(Vantor::Data::Encoder&) const override { return 0; }
};

class Holder final : public Nodal::Module {
 public:
  explicit Holder(Nodal::Network& network) : Module(network, Vantor::Key32("Holder")) {
    for (unsigned int i = 0; i < kComponents; ++i) new (Vantor::Heap{}) Part(GetAccess(), Vantor::Key32(i));
  }

  Vantor::WStringView OnGetFileExtension() const override { return L"holder"; }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }
};

/// The walk a native caller would write.
unsigned int Collect(Nodal::Module& module, Vantor::Array<Vantor::Reference<Nodal::Component>>& found) {
  found.Clear();
  for (Nodal::Component& component : module.GetComponents())
    if (component.IsOnHeap() && component.IsA<Nodal::Component>()) found.Append(&component);
  return found.GetSize();
}

void BM_QueryComponents(benchmark::State& state) {
  // Held for the program's life, as the tests' environment holds it: the
  // linked units' static arrays free into its allocator at exit.
  static Vantor::Library& program = []() -> Vantor::Library& {
    Vantor::Library& library = Vantor::AquireLibrary();
    library.Retain();
    return library;
  }();
  static_cast<void>(program);
  struct HeldLibrary {
    HeldLibrary() { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library = NodalVM::AquireLibrary();
  } held;
  // The network outlives the harness, whose registry holds the module.
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  const Vantor::Reference<Vantor::File::FileSystem> files = Vantor::File::FileSystem::Create(true);
  const Vantor::Reference<Vantor::File::ResourcePool> pool =
      Vantor::File::ResourcePool::Create(Vantor::CStringView("Samples"), *files);
  const Vantor::Reference<Nodal::Library> networks(&Nodal::AquireLibrary(*pool));
  const Vantor::Reference<Nodal::Network, false> network(new (Vantor::Heap{}) Nodal::Network(*pool));
  Holder& holder = *new (Vantor::Heap{}) Holder(*network);
  Vantor::VM::Testing::ScriptHarness harness;
  holder.Attach(network->GetRoot().GetAccess(holder.Edit()));

  NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
  Vantor::VM::Detail::Bindings& registry = harness.GetEnvironment();
  const auto module = registry.GetTypes({Vantor::Key32("Nodal"), Vantor::Key32("Module")}, 1);
  registry.RegisterExternalObject(module[0].Get(), Vantor::VM::kGlobal, "gHolder", holder, true);
  harness.Source(L"main.txt", "Int32 Query() { return Nodal::QueryComponents@Nodal::Component(gHolder).GetSize(); }\n");
  const Vantor::Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
  const Vantor::VM::Detail::ScriptFunction* query = nullptr;
  for (const auto& entry :
       context->GetExecutable().GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, Vantor::Key32("Query")}))
    query = &entry.value;
  if (!query) {
    state.SkipWithError("the script did not build");
    return;
  }

  constexpr int kCalls = 1000;
  Vantor::Array<Vantor::Reference<Nodal::Component>> found;
  Vantor::VM::Detail::ValueStack& stack = context->GetStack();
  double ours = 0.0;
  double peer = 0.0;
  int size = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      context->DoCall(*query);
      size = Vantor::VM::Detail::Pop<int>(stack);
    }
    const auto middle = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(Collect(holder, found));
    const auto end = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(middle - start).count();
    peer += std::chrono::duration<double>(end - middle).count();
  }
  const double calls = static_cast<double>(state.iterations()) * kCalls;
  state.counters["components"] = size;
  state.counters["share_of_tick"] = ours / calls / kTickSeconds;
  state.counters["peer_ratio"] = peer / ours;
  found.Clear();
}
BENCHMARK(BM_QueryComponents)->Unit(benchmark::kMillisecond);

}  // namespace
