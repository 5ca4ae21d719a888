#include "framework/core/Dynamic.h"
#include "framework/gui/tree/Window.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "instrument/app/Folders.h"
#include "instrument/app/SoundPack.h"
#include "instrument/ui/MainViewImpl.h"
#include "instrument/ui/Tutorial.h"

// The commands the main menu and the shortcuts share.

namespace Plexa {

namespace {

using RecorderSetter = Vantor::Data::Detail::Setter<ORV::ScreenRecorder>;

/// The window size Ctrl+W turns to, and the one it turns from.
constexpr int kLargeWidth = 1920;
constexpr int kSmallWidth = 1280;

}  // namespace

ORV::ScreenRecorder* MainViewImpl::GetScreenRecorder() { return RecorderSetter::Get(*this, Vantor::Key32()); }

void MainViewImpl::StartScreenRecorder() {
  Vantor::Reference<ORV::ScreenRecorder> recorder =
      ORV::CreateScreenRecorder([](Vantor::File::InStream&) {}, [](ORV::ScreenRecorder&) {});
  RecorderSetter::Set(*this, Vantor::Key32(), *recorder);
  recorder->Start(GetWindow(), Vantor::Flags<unsigned char>(0));
}

void MainViewImpl::SetWindowSize(int width) {
  Vantor::GLX::Core::Window& window = GetWindow();
  const Vantor::GLX::Rect& rect = window.GetRect();
  window.SetRect({rect.x, rect.y, static_cast<float>(width), static_cast<float>(HeightOf(width))});
}

void MainViewImpl::ToggleWindowSize() {
  const Vantor::GLX::Rect& rect = GetWindow().GetRect();
  const bool small = rect.width == kSmallWidth && rect.height == HeightOf(kSmallWidth);
  SetWindowSize(small ? kLargeWidth : kSmallWidth);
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
