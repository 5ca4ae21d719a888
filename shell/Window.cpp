#include "shell/Window.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/ide/Console.h"
#include "framework/system/Quit.h"
#include "shell/GlobalSettings.h"
#include "shell/Instance.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ORV {

using namespace Vantor;
using System::WindowDisplay;

namespace {

/// The view's flag that keeps the IDE's console away from its editor.
constexpr Key32 kConsole{"Console"};

/// A state record as it is stored.
struct StoredState {
  unsigned char mode = 0;
  GLX::Point position{};
  GLX::Size size{};
};

/// The record of bytes; false when it is cut short or holds a number that is
/// not finite, which a damaged plug-in state could carry.
bool ReadState(ArrayViewOfType<const unsigned char> bytes, StoredState& state) {
  Data::Decoder decoder(bytes);
  Data::Detail::DecodeArgumentsR(decoder, state.mode, state.position.x, state.position.y, state.size.width,
                                 state.size.height);
  if (decoder.IsFailed()) return false;
  for (float value : {state.position.x, state.position.y, state.size.width, state.size.height})
    if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

unsigned int Window::st_editors = 0;

Window::Window(System::Window& platform, GLX::Library& library, Instance& instance, const GLX::Object& view)
    : GLX::Window(platform, library),
      mInstance(instance),
      mAnimations(GLX::AnimationScope::st_enabled &&
                  ReadBoolSetting(instance.GetLibrary().GetSettings(), kAnimations, true)) {
  Library& shell = instance.GetLibrary();
  if (!shell.IsIDEEnabled() || !GLX::GetFlag(view, kConsole, true)) return;
  mConsole = &IDE::AquireDebugConsole(shell.GetSettings(), library, [&shell] { shell.EnableIDE(false); });
}

Window::~Window() { StoreState(); }

void Window::Show(GLX::Object& view, bool resizable) {
  GetPlatformWindow().SetTitle(ToWString(mInstance.GetLibrary().GetProduct().GetName()).GetView());
  // Nothing animates while the view is placed and measured.
  const GLX::AnimationScope still;
  SetContent(view);
  MeasureContent();
  mMode = System::kWindowNormal;
  mPosition = kDefaultPosition;
  mSize = GetContent().GetSize();
  TakeStoredState(resizable);
  SetRect({mPosition.x, mPosition.y, mSize.width, mSize.height});
  SetDisplayMode(mMode);
  // The shared null object is nobody's view.
  if (&view != Vantor::Detail::NullInstance<GLX::Object>::instance) view.Update();
}

void Window::TakeStoredState(bool resizable) {
  const Bytes* stored = FindSetting(mInstance.GetSettings(), kWindowState);
  StoredState state;
  if (!stored || !ReadState(stored->GetValue(), state)) return;
  mPosition = state.position;
  // Only a resizable window takes a size other than its view's, or full screen.
  if (!resizable) return;
  // A size below the view's least (a record of an older view, or one stored
  // while the view was cut) would hide part of it: that side keeps the view's.
  mSize = {std::max(state.size.width, mSize.width), std::max(state.size.height, mSize.height)};
  if (state.mode == System::kWindowFullScreen) mMode = System::kWindowFullScreen;
}

void Window::StoreState() const {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  Data::Detail::EncodeArgumentsR(encoder, static_cast<unsigned char>(mMode), mPosition.x, mPosition.y, mSize.width,
                                 mSize.height);
  StoreSetting(mInstance.GetSettings(), kWindowState, std::move(bytes));
}

void Window::OnSetRect(WindowDisplay mode, const System::Rect<int>& rect, int density) {
  GLX::Window::OnSetRect(mode, rect, density);
  // The console came up before the window had its place: it moves beside it, or stays above it.
  if (mConsole.Get() && mConsole->IsA<IDE::Console>())
    static_cast<IDE::Console&>(*mConsole).GetWindow().ShowBeside(
        GetPlatformWindow(), {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                              static_cast<float>(rect.height)});
  if (mode == System::kWindowFullScreen) mMode = mode;
  if (mode != System::kWindowNormal) return;
  mMode = mode;
  mPosition = {static_cast<float>(rect.x), static_cast<float>(rect.y)};
  mSize = {static_cast<float>(rect.width), static_cast<float>(rect.height)};
}

void Window::OnClose() { System::Quit(); }

}  // namespace ORV
