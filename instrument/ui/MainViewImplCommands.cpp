#include "framework/core/Dynamic.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Services.h"
#include "instrument/app/Folders.h"
#include "instrument/app/SoundPack.h"
#include "instrument/ui/MainViewImpl.h"
#include "instrument/ui/Tutorial.h"
#include "shell/Notifications.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

// The commands the main menu and the shortcuts share.

namespace Plexa {

namespace {

using RecorderSetter = Vantor::Data::Detail::Setter<ORV::ScreenRecorder>;

/// The widths Ctrl+W turns to after the window's own size, in turn: those a screen recording is made at.
constexpr int kRecordingWidths[] = {1280, 1920};

/// Screen index as windows are placed, y down from the top of the main screen.
Vantor::GLX::Rect ScreenFrame(unsigned int index) {
  const Vantor::System::Rect<int> main = Vantor::System::GetScreen(0);
  const Vantor::System::Rect<int> screen = Vantor::System::GetScreen(index);
  return {static_cast<float>(screen.x), static_cast<float>(main.y + main.height - (screen.y + screen.height)),
          static_cast<float>(screen.width), static_cast<float>(screen.height)};
}

/// "1920 x 1080".
std::wstring SizeText(const Vantor::GLX::Rect& rect) {
  return std::to_wstring(static_cast<int>(rect.width)) + L" x " + std::to_wstring(static_cast<int>(rect.height));
}

float Overlap(float start, float length, float otherStart, float otherLength) noexcept {
  return std::max(0.0f, std::min(start + length, otherStart + otherLength) - std::max(start, otherStart));
}

/// The screen that shows most of rect, the main one when none shows any of it.
Vantor::GLX::Rect ScreenOf(const Vantor::GLX::Rect& rect) {
  Vantor::GLX::Rect best = ScreenFrame(0);
  float most = 0.0f;
  for (unsigned int index = 0; index < Vantor::System::GetNumScreen(); ++index) {
    const Vantor::GLX::Rect screen = ScreenFrame(index);
    const float shown =
        Overlap(rect.x, rect.width, screen.x, screen.width) * Overlap(rect.y, rect.height, screen.y, screen.height);
    if (shown > most) best = screen, most = shown;
  }
  return best;
}

}  // namespace

Vantor::GLX::Rect MainViewImpl::KeepOnScreen(const Vantor::GLX::Rect& window,
                                             const Vantor::GLX::Rect& screen) noexcept {
  // A side longer than the screen's starts at its edge, so that the title bar stays in reach.
  const auto place = [](float at, float length, float start, float room) {
    return std::max(start, std::min(at, start + room - length));
  };
  return {place(window.x, window.width, screen.x, screen.width),
          place(window.y, window.height, screen.y, screen.height), std::min(window.width, screen.width),
          std::min(window.height, screen.height)};
}

ORV::ScreenRecorder* MainViewImpl::GetScreenRecorder() { return RecorderSetter::Get(*this, Vantor::Key32()); }

void MainViewImpl::StartScreenRecorder() {
  Vantor::Reference<ORV::ScreenRecorder> recorder =
      ORV::CreateScreenRecorder([](Vantor::File::InStream&) {}, [](ORV::ScreenRecorder&) {});
  RecorderSetter::Set(*this, Vantor::Key32(), *recorder);
  recorder->Start(GetWindow(), Vantor::Flags<unsigned char>(0));
}

// Replacing the stored recorder would drop its recording, or hold the
// interface until the video it is making is done.
void MainViewImpl::ToggleScreenRecorder() {
  ORV::ScreenRecorder* recorder = GetScreenRecorder();
  const unsigned int status = recorder ? recorder->GetStatus() : ORV::ScreenRecorder::kIdle;
  if (status == ORV::ScreenRecorder::kRecording)
    recorder->Stop(false);
  else if (status != ORV::ScreenRecorder::kProducing)
    StartScreenRecorder();
}

void MainViewImpl::SetWindowSize(int width) {
  Vantor::GLX::Core::Window& window = GetWindow();
  const Vantor::GLX::Rect rect = window.GetRect();
  const Vantor::GLX::Rect resized{rect.x, rect.y, static_cast<float>(width), static_cast<float>(HeightOf(width))};
  const Vantor::GLX::Rect kept = Vantor::System::GetNumScreen() ? KeepOnScreen(resized, ScreenOf(rect)) : resized;
  window.SetRect(kept);
  if (kept.width == resized.width && kept.height == resized.height) return;
  ORV::ShowNotification(*mEditor, (SizeText(resized) + L" is larger than the screen: the window is " + SizeText(kept)).c_str());
}

void MainViewImpl::FitWindow() { static_cast<Vantor::GLX::Window&>(GetWindow()).AutoFit(); }

void MainViewImpl::GrowWindowToView() {
  auto& window = static_cast<Vantor::GLX::Window&>(GetWindow());
  window.MeasureContent();
  const Vantor::GLX::Size& least = GetLayoutData().measured_size;
  const Vantor::GLX::Rect& rect = window.GetRect();
  if (rect.width >= least.width && rect.height >= least.height) return;
  window.SetRect({rect.x, rect.y, std::max(rect.width, least.width), std::max(rect.height, least.height)});
}

bool MainViewImpl::WindowIs(float width, float height) const {
  const Vantor::GLX::Rect& rect = GetWindow().GetRect();
  // The platform gives whole pixels of a size the view measured in fractions.
  return std::fabs(rect.width - width) < 1 && std::fabs(rect.height - height) < 1;
}

bool MainViewImpl::WindowHasOwnSize() const {
  const Vantor::GLX::Size& own = GetLayoutData().measured_size;
  return WindowIs(own.width, own.height);
}

void MainViewImpl::ToggleWindowSize() {
  if (WindowHasOwnSize()) return SetWindowSize(kRecordingWidths[0]);
  for (unsigned int step = 0; step + 1 < std::size(kRecordingWidths); ++step)
    if (WindowIs(static_cast<float>(kRecordingWidths[step]), static_cast<float>(HeightOf(kRecordingWidths[step]))))
      return SetWindowSize(kRecordingWidths[step + 1]);
  FitWindow();
}

void MainViewImpl::CreateTutorial(const HintFile& hints, bool force) {
  if (!force && !Tutorial::ShouldView()) return;
  // It keeps itself: the view's bag holds it until it starts.
  Tutorial& guide = *new (Vantor::Heap{}) Tutorial(*this, force);
  guide.RegisterHintFile(hints);
  guide.RegisterHintFile(*mHints);
}

void MainViewImpl::InstallSoundpack() {
  Vantor::Array<Vantor::WString> extensions;
  extensions.Append(Vantor::WString(kSndPak));
  const Vantor::WString path =
      Vantor::GLX::ShowFileDialog(false, L"Select SoundPack", extensions.GetView(), GetSoundPacksFolder().GetView());
  if (path.Empty()) return;
  if (mFileBrowser->OpenSoundPack(path.GetView())) ShowSidePane(*mFileBrowser);
}

}  // namespace Plexa
