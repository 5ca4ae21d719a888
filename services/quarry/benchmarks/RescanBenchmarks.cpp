// Rescan: a local database's background rescan of 20,000 files in 20
// folders (a read hook that takes no file), against a std::filesystem
// recursive walk with one stat per file over the same tree, reported as
// "walk_ratio" (rescan time over walk time). Abort: the time Abort takes
// when a rescan of the same tree is under way ("abort_us").

#include "framework/core/Library.h"
#include "framework/core/file/Library.h"
#include "framework/system/Library.h"
#include "framework/system/linux/App.h"
#include "services/quarry/LocalDatabaseImpl.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace Quarry::Local {
namespace {

namespace fs = std::filesystem;

void Types(const Quarry::Database&, FileTypes& types) { types.Insert(Vantor::WString(L"wav")); }
bool Skip(const Quarry::Database&, Vantor::File::FileSystem&, Vantor::WStringView, Vantor::Array<unsigned char>&) {
  return false;
}

/// A record store in a folder of its own with one local database over a
/// tree of 20,000 files.
struct Store {
  Store() {
    char pattern[] = "/tmp/kerf-quarry-rescan-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* name : {"user", "shared", "files"}) fs::create_directories(root / name);
    setenv("KERF_FOLDER_USER_DATA", (root / "user/").c_str(), 1);
    setenv("KERF_FOLDER_SHARED_DATA", (root / "shared/").c_str(), 1);
    for (int folder = 0; folder < 20; ++folder) {
      fs::create_directories(root / "files" / std::to_string(folder));
      for (int file = 0; file < 1000; ++file)
        std::ofstream(root / "files" / std::to_string(folder) / (std::to_string(file) + ".wav"));
    }
    app = &Vantor::System::Linux::App::Aquire();
    session = &Session::Aquire(false);
    RegisterClass(*session, &Types, &Skip, nullptr);
    database = &static_cast<DatabaseImpl&>(session->Retrieve(Vantor::Key32("local"), Vantor::Key32(1u)));
    Settle();
    Vantor::WString folder;
    for (const char c : (root / "files").string() + "/") folder.Append(static_cast<wchar_t>(c));
    database->SetPaths(Vantor::ArrayViewOfType<const Vantor::WString>(&folder, 1));
    Settle();
  }
  ~Store() {
    database = nullptr;
    session = nullptr;
    app = nullptr;
    fs::remove_all(root);
  }
  void Settle() {
    while (database->IsSynchronising()) {
      Vantor::System::TickMainTimer();
      std::this_thread::yield();
    }
  }
  /// Starts a rescan and waits for its worker, without the tick that installs it.
  Quarry::Synchroniser& Start() {
    database->Synchronise();
    Vantor::Object* found = nullptr;
    database->OnQueryObject(Vantor::Address::Of<Quarry::Synchroniser>(Vantor::Key32()), found);
    return *static_cast<Quarry::Synchroniser*>(found);
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  fs::path root;
  Vantor::Reference<Vantor::Object> app;
  Vantor::Reference<Session> session;
  Vantor::Reference<DatabaseImpl, false> database;
};

double WalkSeconds(const fs::path& folder) {
  const auto start = std::chrono::steady_clock::now();
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    struct stat status;
    if (stat(entry.path().c_str(), &status) == 0) ++count;
  }
  benchmark::DoNotOptimize(count);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Rescan(benchmark::State& state) {
  Store store;
  double rescan = 0;
  double walk = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    Quarry::Synchroniser& running = store.Start();
    while (running.IsWorking()) std::this_thread::yield();
    rescan += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    store.Settle();
    walk += WalkSeconds(store.root / "files");
    state.ResumeTiming();
  }
  state.counters["walk_ratio"] = rescan / walk;
}
BENCHMARK(Rescan)->Unit(benchmark::kMillisecond)->Iterations(5);

void Abort(benchmark::State& state) {
  Store store;
  double total = 0;
  for (auto _ : state) {
    store.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto start = std::chrono::steady_clock::now();
    Quarry::Synchroniser::Abort(*store.database);
    total += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["abort_us"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(Abort)->Iterations(20);

}  // namespace
}  // namespace Quarry::Local
