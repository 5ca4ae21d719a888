#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/library/tests/SizedObject.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/AudioPlugin.h"
#include "framework/system/linux/View.h"
#include "framework/system/tests/PrivateServer.h"
#include "instrument/ui/AudioDialog.h"
#include "instrument/ui/MidiDialog.h"
#include "shell/Instance.h"
#include "shell/PrefsDialog.h"
#include "shell/Window.h"
#include "shell/tests/ShellFixture.h"

#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Plexa::Testing {

/// The shell instance of the page tests: it hears what a host reports to
/// its client, and its editor is an empty view of a fixed size.
class DeviceInstance final : public ORV::Instance {
 public:
  explicit DeviceInstance(Vantor::System::Instance& host)
      : ORV::Instance(host, ORV::Testing::TestInstance::kProductID, Vantor::WStringView(L"Orvane"),
                      Vantor::WStringView(L"Kerf"), true) {}

  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override {
    return Vantor::Reference<Vantor::GLX::Object>(new (Vantor::Heap{})
                                                      Vantor::GLX::Testing::SizedObject({700, 560}));
  }
  void OnSetIO(unsigned int inputs, unsigned int outputs) override {
    ORV::Instance::OnSetIO(inputs, outputs);
    ++layouts;
  }
  void OnSetSampleRate(float rate) override {
    ORV::Instance::OnSetSampleRate(rate);
    heardRate = rate;
  }
  /// Audio thread.
  void OnProcess(unsigned int frames, const Vantor::System::AudioPlugin::EventBuffer&,
                 Vantor::System::AudioPlugin::EventBuffer&, const float* const*, float* const*) noexcept override {
    lastFrames.store(frames);
    blocks.fetch_add(1);
  }

  /// OnSetIO calls: one per channel layout the host reports.
  unsigned int layouts = 0;
  float heardRate = 0;
  std::atomic<unsigned int> blocks{0};
  std::atomic<unsigned int> lastFrames{0};
};

/// Setup with the "Audio" and "MIDI" pages in an editor on an X server of
/// the test's own; xdotool opens the choosers, picks their entries and
/// clicks list items. The GUI library has no renderer here, and says so
/// into a counter, never a dialog.
class DevicePagesTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    mServer = std::make_unique<Vantor::System::Linux::PrivateServer>();
    ShellTest::SetUp();
    if (!mServer->IsRunning()) GTEST_SKIP() << "no Xvfb to run a server of the test's own";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  }
  void TearDown() override {
    CloseSetup();
    ShellTest::TearDown();
    mServer.reset();
  }

  /// Opens host's editor and Setup over it with both pages, the "Audio"
  /// page shown and laid out.
  void OpenSetup(Vantor::System::AudioPlugin& host, ORV::Instance& instance) {
    OpenEditor(host);
    OpenSetup(instance);
  }
  void OpenEditor(Vantor::System::AudioPlugin& host) {
    mEditorHost = &host;
    host.OpenEditor();
  }
  /// Setup over the open editor.
  void OpenSetup(ORV::Instance& instance) {
    mDialog = new (Vantor::Heap{}) ORV::PrefsDialog(Editor().GetForeground(), instance);
    mAudio = &CreateAudioDialog(*mDialog);
    mMidi = &CreateMidiDialog(*mDialog);
    Tick(3);
    if (!mDialog->IsVisible()) mDialog->Show();
    ASSERT_TRUE(TickUntil([&] { return mAudio->GetLatencyRow().GetSize().width > 0; })) << "the page is laid out";
  }
  /// Drops Setup and closes the editor it is in.
  void CloseSetup() {
    mAudio = nullptr;
    mMidi = nullptr;
    mDialog = nullptr;
    if (mEditorHost) mEditorHost->CloseEditor();
    mEditorHost = nullptr;
  }

  static ORV::Window& Editor() {
    return static_cast<ORV::Window&>(Vantor::GLX::Core::Desktop::GetWindow(0));
  }
  static Vantor::System::Linux::View& ViewOf(ORV::Window& window) {
    return *static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow());
  }
  static std::wstring Text(const Vantor::GLX::Object& object) {
    const Vantor::WString& text = Vantor::GLX::GetText(object, Vantor::Key32());
    return std::wstring(text.GetData(), text.GetSize());
  }
  static std::wstring Value(AudioDialog::Chooser& row) { return Text(row.value); }

  /// A left click at the centre of object, once it is laid out.
  bool Click(Vantor::GLX::Object& object) {
    if (!TickUntil([&] { return object.GetSize().height > 0 && object.GetSize().width > 0; })) return false;
    const Vantor::GLX::Rect rect = Vantor::GLX::GetAbsRect(object);
    const auto window = Editor().GetRect();
    const int x = window.x + static_cast<int>(std::lround(rect.x + rect.width / 2));
    const int y = window.y + static_cast<int>(std::lround(rect.y + rect.height / 2));
    XSync(ViewOf(Editor()).GetDisplay(), False);
    ORV::Testing::RunTool("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    return true;
  }

  /// The descendants of object that show a text, in the order they were added.
  static void Texts(Vantor::GLX::Object& object, std::vector<Vantor::GLX::Object*>& found) {
    for (Vantor::GLX::Core::Object* child = object.GetLast(); child; child = child->GetPrevious()) {
      auto& entry = static_cast<Vantor::GLX::Object&>(*child);
      if (!Vantor::GLX::GetText(entry, Vantor::Key32()).Empty()) found.push_back(&entry);
      Texts(entry, found);
    }
  }
  /// Clicks row and waits for its menu; null when none opened.
  Vantor::GLX::Object* OpenMenu(Vantor::GLX::Object& row) {
    if (!Click(row)) return nullptr;
    Vantor::GLX::Object* menu = nullptr;
    TickUntil([&] {
      menu = Vantor::Data::Detail::Setter<Vantor::GLX::Object>::Get(row, Vantor::GLX::Property::kMenu);
      return menu && menu->HasWindow();
    });
    return menu && menu->HasWindow() ? menu : nullptr;
  }
  /// The texts of row's menu's entries, in order; the menu is closed again.
  std::vector<std::wstring> MenuOf(Vantor::GLX::Object& row) {
    std::vector<std::wstring> texts;
    Vantor::GLX::Object* menu = OpenMenu(row);
    EXPECT_NE(menu, nullptr) << "the menu opens";
    if (!menu) return texts;
    std::vector<Vantor::GLX::Object*> entries;
    Texts(*menu, entries);
    for (Vantor::GLX::Object* entry : entries) texts.push_back(Text(*entry));
    ORV::Testing::RunTool("xdotool key Escape");
    EXPECT_TRUE(TickUntil([&] {
      return Vantor::Data::Detail::Setter<Vantor::GLX::Object>::Get(row, Vantor::GLX::Property::kMenu) == nullptr;
    })) << "the menu closes";
    return texts;
  }
  /// Opens row's menu and clicks its entry that reads text.
  bool Choose(Vantor::GLX::Object& row, const std::wstring& text) {
    Vantor::GLX::Object* menu = OpenMenu(row);
    if (!menu) return false;
    std::vector<Vantor::GLX::Object*> entries;
    Texts(*menu, entries);
    for (Vantor::GLX::Object* entry : entries)
      if (Text(*entry) == text) return Click(*entry);
    ADD_FAILURE() << "no entry reads " << std::string(text.begin(), text.end());
    return false;
  }
  /// Clicks the item of list that reads text, once the list shows it.
  bool ClickItem(Vantor::GLX::Vector& list, const std::wstring& text) {
    Vantor::GLX::Object* item = nullptr;
    TickUntil([&] {
      std::vector<Vantor::GLX::Object*> entries;
      Texts(list, entries);
      for (Vantor::GLX::Object* entry : entries)
        if (Text(*entry) == text) item = entry;
      return item != nullptr && item->GetSize().height > 0;
    });
    return item && Click(*item);
  }
  /// The names a list shows, in order, once it shows count of them.
  std::vector<std::wstring> Shown(Vantor::GLX::Vector& list, unsigned int count) {
    std::vector<std::wstring> texts;
    TickUntil([&] {
      std::vector<Vantor::GLX::Object*> entries;
      Texts(list, entries);
      texts.clear();
      for (Vantor::GLX::Object* entry : entries) texts.push_back(Text(*entry));
      return texts.size() == count;
    });
    return texts;
  }
  /// The list's selected indices, ascending.
  static std::vector<unsigned int> Selected(Vantor::GLX::Vector& list) {
    Vantor::GLX::AbstractList::Selection selection;
    list.OnGetSelection(selection);
    std::vector<unsigned int> indices;
    for (const auto& entry : selection) indices.push_back(entry.key);
    return indices;
  }

  Vantor::Reference<ORV::PrefsDialog, false> mDialog;
  Vantor::Reference<AudioDialog, false> mAudio;
  Vantor::Reference<MidiDialog, false> mMidi;

  Vantor::GLX::Testing::MessageBoxCounter mBoxes;

 private:
  std::unique_ptr<Vantor::System::Linux::PrivateServer> mServer;
  Vantor::System::AudioPlugin* mEditorHost = nullptr;
};

}  // namespace Plexa::Testing
