/*
 * Provides what the recorder tests share: a fake platform window with settable content, and a
 * fixture that builds the app, desktop and window around it. Tests drive time themselves: each
 * Frame call runs one tick of the desktop clock, in which a recording recorder captures the fake
 * window. Recorders made through the fixture write their callbacks into its vectors, so a test can
 * compare the whole run of stages afterwards. Set-up and tear-down run in opposite order because
 * each layer rests on the one before.
 */
#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/tree/tests/TreeFixture.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/primitives/Thread.h"
#include "framework/system/tests/AppFixture.h"
#include "shell/recorder/ScreenRecorderImpl.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ORV::Testing {

/// A platform window whose content is width × height RGB pixels of one
/// shade, and whose capture buffer reports format.
class FakePlatformWindow final : public Vantor::System::Window {
 public:
  // Keeps a pointer only; the client stays owned by the caller.
  void SetClient(Client& client) override { mClient = &client; }
  Client& GetClient() override { return *mClient; }
  void Attach(Vantor::System::Window&) override {}
  void Detach() override {}
  void SetTitle(Vantor::WStringView) override {}
  void SetDisplayMode(Vantor::System::WindowDisplay) override {}
  void SetRect(int, int, int, int) override {}
  void SendTop() override {}
  void SetInputMode(Vantor::System::WindowInput) override {}
  void SetMouseCursor(Vantor::System::MouseCursor shown) override { cursor = shown; }
  Vantor::System::MouseCursor GetMouseCursor() const override { return cursor; }
  void SetMousePosition(const Vantor::System::Point<int>&) override {}
  void DragFiles(const Vantor::Array<Vantor::WString>&) override {}
  // The buffer carries the format field with no size yet. Setting that field to 2 is how a test
  // makes a window the recorder refuses. The fake keeps no pointer to the new object, so its
  // lifetime is up to the receiver.
  Vantor::ObjectOf<Vantor::System::ExportedBitmap>& CreateExportBitmapBuffer(unsigned char) const override {
    auto& buffer = *new (Vantor::Heap{}) Vantor::ObjectOf<Vantor::System::ExportedBitmap>();
    buffer.Get<0>() = {0, 0, format, 1};
    return buffer;
  }
  void ExportBitmap(Vantor::ObjectOf<Vantor::System::ExportedBitmap>& buffer) const override {
    // The size is read anew at each export, so a test can resize the window in the middle of a
    // recording. The pixels are format 0 whatever the format field says.
    buffer.Get<0>() = {width, height, 0, 1};
    Vantor::Array<unsigned char>& pixels = buffer.Get<1>();
    const unsigned int count = static_cast<unsigned int>(width * height * 3);
    // Memory is reserved only when the frame has outgrown the buffer, so a buffer that goes round
    // keeps its storage: 320 × 240 × 3 = 230400 bytes are reserved once.
    if (count > pixels.GetCapacity()) pixels.Reserve(count);
    pixels.SetSizeForOverwrite(count);
    for (unsigned char& byte : pixels) byte = shade;
    ++exports;
  }
  void* GetSystemWindow() override { return this; }
  void OnSetProperty2(Vantor::Address address, const void* value) override {
    // Other properties are ignored. The address is built for a bool, which is what makes the cast
    // of value valid.
    if (address == Vantor::Address::Of<bool>(Vantor::System::kCapturingProperty))
      capturing.push_back(*static_cast<const bool*>(value));
  }

  int width = 320;
  int height = 240;
  int format = 0;
  unsigned char shade = 0x40;
  Vantor::System::MouseCursor cursor = Vantor::System::kMouseCursorArrow;
  // Mutable because ExportBitmap is const; tests compare it before and after a frame to count
  // captures.
  mutable unsigned int exports = 0;
  /// What the recorder said of its capture, in turn.
  std::vector<bool> capturing;

 private:
  // Starts at the library's null instance, so GetClient has an object to return before SetClient
  // is called.
  Client* mClient = Vantor::Detail::NullInstance<Client>::instance;
};

/// A desktop over the tree fixture's recording renderer, the desktop folder
/// in a temporary home, the debug ring on, and a window to record.
class RecorderTest : public Vantor::System::Linux::AppTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-recorder-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mHome = pattern;
    // Set before the app starts, so that whatever looks up the desktop folder from then on finds
    // the temporary one and not the user's own.
    setenv("KERF_FOLDER_DESKTOP", (mHome + "/desktop").c_str(), 1);
    AppTest::SetUp();
    mLog = &Vantor::Debug::Enable(*mApp, Vantor::Reference<Vantor::System::File>());
    // Remembers where the ring stands, so Logged leaves out messages from earlier tests.
    mLogStart = Vantor::Debug::GetRingCount();
    mWorld = std::make_unique<Vantor::GLX::Core::Testing::TreeWorld>();
    mPlatform = new (Vantor::Heap{}) FakePlatformWindow();
    mWindow = new (Vantor::Heap{}) Vantor::GLX::Core::Testing::TestWindow(*mPlatform, "recorded");
  }
  void TearDown() override {
    // The test window was built on the platform window and has to go first; the world and the app
    // follow, and the folder goes last, when nothing uses it any more.
    mWindow = nullptr;
    mPlatform = nullptr;
    mWorld.reset();
    mLog = nullptr;
    AppTest::TearDown();
    unsetenv("KERF_FOLDER_DESKTOP");
    std::error_code ignored;
    std::filesystem::remove_all(mHome, ignored);
  }

  /// A recorder whose status calls are written down with its status.
  Vantor::Reference<ScreenRecorderImpl> MakeRecorder(Vantor::WStringView encoder = L"") {
    // The callbacks capture the fixture, so a recorder must not outlive it; the tests hold theirs
    // in locals. Create makes a ScreenRecorderImpl, which is what the casts to that type rely on.
    ScreenRecorder& made = ScreenRecorder::Create(
        encoder, [this](Vantor::File::InStream& stream) { fileCalls.push_back(stream.remaining); },
        [this](ScreenRecorder& recorder) {
          // Both vectors grow in the same call, so equal indices belong to the same moment.
          stages.push_back(static_cast<ScreenRecorderImpl&>(recorder).GetStage());
          statuses.push_back(recorder.GetStatus());
        });
    return Vantor::Reference<ScreenRecorderImpl>(static_cast<ScreenRecorderImpl&>(made));
  }

  static void Frame() { Vantor::GLX::Core::Desktop::OnClock(nullptr); }
  /// Runs GUI frames until the recorder reaches stage; false after many.
  static bool FramesUntil(ScreenRecorderImpl& recorder, ScreenRecorderImpl::Stage stage) {
    // Gives up after 20000 frames, at least 20 seconds with the pause of 1 ms. The stage is looked
    // at before each frame, so no further frame runs once it is reached; a stage that begins and
    // ends within one frame would not be seen.
    for (unsigned int frame = 0; frame < 20000; ++frame) {
      if (recorder.GetStage() == stage) return true;
      Frame();
      Vantor::System::SuspendThread(1);
    }
    return recorder.GetStage() == stage;
  }

  /// The messages of namespace space logged since the test began.
  std::vector<std::string> Logged(const char* space = "File") const {
    std::vector<std::string> messages;
    const unsigned int key = Vantor::Key32(space).GetValue();
    // Compares with != and not <, so the walk still works if the ring's unsigned count wraps past
    // its maximum.
    for (unsigned int position = mLogStart; position != Vantor::Debug::GetRingCount(); ++position) {
      const Vantor::Debug::RingEntry entry = Vantor::Debug::GetRingEntry(position);
      // Entries are matched by the 32-bit key of the namespace's name, and the text is copied by
      // its length.
      if (entry.key == key) messages.emplace_back(entry.GetText().GetData(), entry.GetText().GetSize());
    }
    return messages;
  }

  static std::string Narrow(const Vantor::WString& text) { return std::string(text.begin(), text.end()); }
  std::string Desktop() const { return mHome + "/desktop/"; }

  std::string mHome;
  Vantor::Reference<Vantor::Debug::Library, false> mLog;
  unsigned int mLogStart = 0;
  std::unique_ptr<Vantor::GLX::Core::Testing::TreeWorld> mWorld;
  Vantor::Reference<FakePlatformWindow, false> mPlatform;
  Vantor::Reference<Vantor::GLX::Core::Testing::TestWindow, false> mWindow;
  std::vector<unsigned long long> fileCalls;
  std::vector<unsigned int> stages;
  std::vector<unsigned int> statuses;
};

}  // namespace ORV::Testing
