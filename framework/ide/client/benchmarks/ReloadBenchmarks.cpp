// One reload pass of the IDE over 500 pooled resources on disk, as a share of
// the 25 ms tick ("tick_share"): the pool asks the file system for the time
// of every file, finds none changed, and the pass ends without a signal.
// This is what the IDE costs every 32nd tick (0.8 s) while it is on.

#include "framework/core/Library.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/GUIAccess.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Library.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Vantor::IDE {
namespace {

constexpr int kResources = 500;

/// A desktop that is always there, with a bracket that costs nothing.
class BenchDesktop final : public GUIAccess {
 public:
  bool HasDesktop() const noexcept override { return true; }
  void BeginAccess() override {}
  void EndAccess() override {}
  bool IsStyleSheet(const Object&) const noexcept override { return false; }
};

WString Wide(const std::string& path) { return WString(WStringView(std::wstring(path.begin(), path.end()).c_str())); }

void ReloadPass(benchmark::State& state) {
  char pattern[] = "/tmp/kerf-ide-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  Reference<Object, false> core(&Vantor::AquireLibrary());
  Reference<Object, false> files(&File::AquireLibrary(Vantor::AquireLibrary()));
  Reference<Object, false> platform(&System::AquireLibrary());
  BenchDesktop desktop;
  GUIAccess& saved = GUIAccess::Install(desktop);
  {
    Reference<File::ResourcePool> pool = File::ResourcePool::Create("Bench", *File::FileSystem::Create(true));
    {
      const File::FileSystem::Lock lock(pool->GetFileSystem());
      File::CreateStandardLocator()->Attach(lock, true);
    }
    Data::Dynamic settings;
    Reference<Client> client = Client::Create(Global::Enable(settings, *pool, WStringView()), WStringView());
    std::vector<Reference<Object>> held;
    for (int i = 0; i < kResources; ++i) {
      const std::string path = folder + "/sheet" + std::to_string(i) + ".txt";
      std::ofstream(path) << "Style" << i << ": { opacity: 0.5; };\n";
      const WString name = Wide(path);
      const File::FileSystem::Lock lock(pool->GetFileSystem());
      File::ResourcePool::Token& token =
          pool->RetrieveToken(lock,
                              [](File::ResourcePool::Token&, File::InStream&) {
                                return Reference<Object>(new (Vantor::Heap{}) ObjectOf<int>(1));
                              },
                              1, name.GetView(), {});
      held.push_back(token.object);
      client->AddFile(name.GetView(), *token.object);
    }
    if (pool->GetNumItems() != kResources) state.SkipWithError("the resources were not pooled");
    Global& ide = Global::Enable(settings, *pool, WStringView());
    for (auto _ : state) {
      ide.RequestReload();
      System::TickMainTimer();
    }
    Testing::SetTickShare(state);
  }
  GUIAccess::Install(saved);
  std::filesystem::remove_all(folder);
}
BENCHMARK(ReloadPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Vantor::IDE
