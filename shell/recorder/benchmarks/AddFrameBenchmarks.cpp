#include "framework/core/Reference.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/system/linux/App.h"
#include "framework/system/primitives/Thread.h"
#include "framework/testing/TickShare.h"
#include "shell/recorder/ScreenRecorderImpl.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

// One capture of a recorded window, with the recording task taking the
// frames as it does while recording, against the 25 ms tick.

namespace {

/// A platform window showing width × height pixels of one shade.
class ShadedWindow final : public Vantor::System::Window {
 public:
  ShadedWindow(int w, int h) : width(w), height(h) {}
  void SetClient(Client& client) override { mClient = &client; }
  Client& GetClient() override { return *mClient; }
  void Attach(Vantor::System::Window&) override {}
  void Detach() override {}
  void SetTitle(Vantor::WStringView) override {}
  void SetDisplayMode(Vantor::System::WindowDisplay) override {}
  void SetRect(int, int, int, int) override {}
  void SendTop() override {}
  void SetInputMode(Vantor::System::WindowInput) override {}
  void SetMouseCursor(Vantor::System::MouseCursor) override {}
  Vantor::System::MouseCursor GetMouseCursor() const override { return Vantor::System::kMouseCursorArrow; }
  void SetMousePosition(const Vantor::System::Point<int>&) override {}
  void DragFiles(const Vantor::Array<Vantor::WString>&) override {}
  Vantor::ObjectOf<Vantor::System::ExportedBitmap>& CreateExportBitmapBuffer(unsigned char) const override {
    return *new (Vantor::Heap{}) Vantor::ObjectOf<Vantor::System::ExportedBitmap>();
  }
  void ExportBitmap(Vantor::ObjectOf<Vantor::System::ExportedBitmap>& buffer) const override {
    buffer.Get<0>() = {width, height, 0, 1};
    Vantor::Array<unsigned char>& pixels = buffer.Get<1>();
    // Three bytes per pixel without row padding: 921600 bytes for 640 x 480. No pixel values are
    // written here.
    pixels.SetSizeForOverwrite(static_cast<unsigned int>(width * height * 3));
  }
  void* GetSystemWindow() override { return this; }

 private:
  int width;
  int height;
  // Gives GetClient an object to refer to before SetClient is called.
  Client* mClient = Vantor::Detail::NullInstance<Client>::instance;
};

void BM_AddFrame(benchmark::State& state) {
  // The process id keeps runs going on at the same time in separate folders.
  const std::string home = "/tmp/kerf-recorder-bench-" + std::to_string(getpid());
  setenv("KERF_FOLDER_DESKTOP", (home + "/desktop").c_str(), 1);
  Vantor::Reference<Vantor::Object, false> core(&Vantor::AquireLibrary());
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  // Paired with the Release below, which comes after the inner block has destroyed the recorder,
  // the window and the tree.
  app.Retain();
  {
    Vantor::GLX::Core::Testing::TreeWorld world;
    Vantor::Reference<ShadedWindow, false> platform(
        new (Vantor::Heap{}) ShadedWindow(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    Vantor::Reference<Vantor::GLX::Core::Testing::TestWindow, false> window(
        new (Vantor::Heap{}) Vantor::GLX::Core::Testing::TestWindow(*platform, "recorded"));
    Vantor::Reference<ORV::ScreenRecorder> recorder(ORV::ScreenRecorder::Create(L"", {}, {}));
    // GetStage and AddFrame belong to the implementation, not to the ScreenRecorder interface.
    auto& impl = static_cast<ORV::ScreenRecorderImpl&>(*recorder);
    {
      const Vantor::GLX::Core::Testing::LogPause pause;
      recorder->Start(*window, Vantor::Flags<unsigned char>(0));
      while (impl.GetStage() != ORV::ScreenRecorderImpl::kRecording) {
        // Stages change on the clock, so without this call the loop would not end. The short sleep
        // leaves the tasks time to work.
        Vantor::GLX::Core::Desktop::OnClock(nullptr);
        Vantor::System::SuspendThread(1);
      }
      // Called directly and not through the clock, so each iteration is exactly one call.
      for (auto _ : state) impl.AddFrame(0);
      recorder->Stop(true);
      // Stop(true) aborts the recording, but the remaining stages still need clock calls to reach
      // idle.
      while (impl.GetStage() != ORV::ScreenRecorderImpl::kIdle) {
        Vantor::GLX::Core::Desktop::OnClock(nullptr);
        Vantor::System::SuspendThread(1);
      }
    }
    Vantor::Testing::SetTickShare(state);
  }
  app.Release();
  unsetenv("KERF_FOLDER_DESKTOP");
  std::error_code ignored;
  // The overload with an error code does not throw when the folder is missing or cannot be
  // removed.
  std::filesystem::remove_all(home, ignored);
}
// The arguments are width and height, read back as range(0) and range(1).
BENCHMARK(BM_AddFrame)->Args({640, 480})->Args({1280, 800})->Unit(benchmark::kMicrosecond);

}  // namespace
