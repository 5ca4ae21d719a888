#include "framework/gui/tree/Window.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Log.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/tree/WindowProcessor.h"

#include <algorithm>
#include <cmath>

namespace Vantor::GLX::Core {

namespace {

/// The refresh profiler's threshold.
constexpr unsigned int kRefreshThreshold = 2;

/// To the nearest integer, halves to even.
int Round(float value) noexcept { return static_cast<int>(std::nearbyint(value)); }

/// A frame whose damage covers more than this share of the window draws it whole: a second pass would cost more
/// than the pixels it saves.
constexpr float kWholeShare = 0.75f;

/// A frame whose boxes cover more than this share of the window draws the one box round them: each pass walks the
/// tree again, which many large passes pay for without saving pixels that matter.
constexpr float kJoinShare = 0.25f;

/// The whole pixels of the canvas that area touches; empty (0 × 0) when it touches none.
System::Rect<int> Cover(const System::Area& area, const System::Size<int>& size) noexcept {
  if (area.IsEmpty()) return {};
  const auto clamp = [](float value, int high) {
    return value <= 0 ? 0 : value >= static_cast<float>(high) ? high : static_cast<int>(value);
  };
  const int left = clamp(std::floor(area.left), size.width);
  const int top = clamp(std::floor(area.top), size.height);
  const int right = clamp(std::ceil(area.right), size.width);
  const int bottom = clamp(std::ceil(area.bottom), size.height);
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

/// The pixels of the canvas the boxes of damage touch, overlaps counted twice.
float Covered(const DamageList& damage, const System::Size<int>& size) noexcept {
  float covered = 0;
  for (const System::Area& area : damage) {
    const System::Rect<int> rect = Cover(area, size);
    covered += static_cast<float>(rect.width) * static_cast<float>(rect.height);
  }
  return covered;
}

/// The one box round every box of damage.
Core::DamageList Bounds(const Core::DamageList& damage) noexcept {
  System::Area round;
  for (const System::Area& area : damage) round.Add(area);
  Core::DamageList joined;
  joined.Add(round);
  return joined;
}

/// Whether inner lies inside outer; an empty rectangle lies in any.
bool Inside(const System::Rect<int>& inner, const System::Rect<int>& outer) noexcept {
  return IsEmpty(inner) || (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
                            inner.y + inner.height <= outer.y + outer.height);
}

}  // namespace

Window* Window::st_current = nullptr;

Window::WindowRef::WindowRef(Window& window) noexcept : mWindow(window) { Desktop::st_windows.Add(*this); }

Window::Window(System::Window& platform, Vantor::Object& owner)
    : mPlatform(platform), mOwner(owner), mListItem(*this), mProfiler(GLX::log, "Refresh", kRefreshThreshold) {
  mMatrix.canvas = &desktop->GetRenderer().CreateCanvas(platform.GetSystemWindow());
  platform.SetClient(*this);
}

Window::Window()
    : mPlatform(*Vantor::Detail::NullInstance<System::Window>::instance),
      mOwner(Vantor::Detail::gNullObject),
      mListItem(*this),
      mMousePosition{-1024, -1024},
      mProfiler(GLX::log, "Refresh", kRefreshThreshold) {
  // The null window is never refreshed by the frame.
  Desktop::st_windows.Remove(mListItem);
  st_current = this;
}

Window::~Window() {
  if (st_current == this) st_current = Vantor::Detail::NullInstance<Window>::instance;
  Desktop::st_windows.Remove(mListItem);
  mContent->Detach();
  mContent = nullptr;
  // No drag outlives the last window: the library goes with it, and the
  // source it held would die after the library's null object.
  if (Desktop::GetNumWindow() == 0) Processor::CancelDrag();
  // The members then end the profiler and release the canvas and the owner;
  // the base repoints the weak references to the null window last.
}

void Window::OnDelete() const {
  Context scope;
  // The window is current while it goes; then the one before it is again,
  // unless that was this one (the reference then falls back to the null window).
  const Vantor::Detail::WeakReference<Window> previous(st_current);
  st_current = const_cast<Window*>(this);
  System::Window::Client::OnDelete();
  st_current = previous.Get();
  Core::Object::Internal::CountChange();
}

void Window::SetContent(Core::Object& root) {
  mFrameWanted = true;
  mContent->Detach();
  mContent = &root;
  // The null object is nobody's content: a window that lets its root go
  // must not attach it or size it.
  if (&root == Vantor::Detail::NullInstance<Core::Object>::instance) return;
  FitContent();
  Core::Object::Internal::Attach(*this, root);
}

void Window::SetRect(const Rect& rect) {
  mRect = rect;
  mPlatform.SetRect(Round(rect.x), Round(rect.y), Round(rect.width), Round(rect.height));
}

void Window::SetDisplayMode(System::WindowDisplay mode) {
  mDisplayMode = mode;
  mPlatform.SetDisplayMode(mode);
}

void Window::SetMousePosition(const Point& position) {
  mPlatform.SetMousePosition({static_cast<int>(position.x), static_cast<int>(position.y)});
  if (position != mMousePosition) desktop->SetMouseStateDirty();
  mMousePosition = position;
}

void Window::Refresh() {
  Context scope;
  st_current = this;
  RefreshBody(true);
  Core::Object::Internal::CountChange();
}

void Window::RefreshBody(bool force) {
  Desktop::st_onupdatecount = 0;
  Desktop::st_onsetlayoutcount = 0;
  Desktop::st_onaccommodatecount = 0;
  Desktop::st_onaligncount = 0;
  const double start = Debug::Detail::GetHighResTime();
  Core::Object& root = *mContent;
  System::Canvas& canvas = GetCanvas();
  OnRefresh();
  Core::Object::Internal::Visit(root);
  // Taken every frame, so a loss seen while drawing anyway is not drawn twice.
  const bool lost = canvas.TakeLostFrame();
  const bool changed = (root.GetDisplayFlags() & Core::Object::kDisplayChanged) != 0;
  if (force || changed || mFrameWanted || lost) Draw(root, canvas, force || mFrameWanted || lost);
  mLastUpdates = Desktop::st_onupdatecount;
  mLastSetLayouts = Desktop::st_onsetlayoutcount;
  mLastAccommodates = Desktop::st_onaccommodatecount;
  mLastAligns = Desktop::st_onaligncount;
  mProfiler.Record(static_cast<float>(Debug::Detail::GetHighResTime() - start));
}

// The damage holds where the changed nodes were; the first passes draw there and learn where they are now. Only
// what of that lies outside them is drawn by more passes. Each pass walks the branches that changed or that drew
// inside it, clipped; what a node draws outside the clip costs its draw call but no pixels.
void Window::Draw(Core::Object& root, System::Canvas& canvas, bool whole) {
  mFrameWanted = false;
  const System::Size<int>& size = canvas.GetSize();
  const System::Rect<int> all{0, 0, size.width, size.height};
  const bool measuring = mDamage.IsMeasuring();
  Core::DamageList first = mDamage.Begin(canvas.GetDrawnArea());
  const float window = static_cast<float>(size.width) * static_cast<float>(size.height);
  float covered = Covered(first, size);
  if (st_joinLargeBoxes && first.GetCount() > 1 && covered > kJoinShare * window) {
    first = Bounds(first);
    covered = Covered(first, size);
  }
  whole = whole || !canvas.KeepsFrame() || !canvas.GetDrawnArea() || covered > kWholeShare * window;
  mLastPassCount = 0;
  mLastDrawn = {};
  if (!whole && covered == 0 && !measuring) {
    // Only a layout that moved nothing: the screen is what a frame would draw.
    root.ClearChanged();
    mDamage.End();
    return;
  }
  canvas.SetCurrent();
  if (whole) {
    mLastPasses[mLastPassCount++] = mLastDrawn = all;
    DrawArea(root, canvas, all, false);
  } else {
    // Nodes that drew nowhere before (shown, attached) learn where they draw in a pass that draws no pixel.
    if (covered == 0) DrawArea(root, canvas, {}, true);
    DrawPasses(root, canvas, first);
    DrawPasses(root, canvas, mDamage.TakeNew());
  }
  mDamage.End();
  canvas.Flush();
}

void Window::DrawPasses(Core::Object& root, System::Canvas& canvas, const Core::DamageList& damage) {
  const System::Size<int>& size = canvas.GetSize();
  const unsigned int drawnBefore = mLastPassCount;
  for (const System::Area& area : damage) {
    const System::Rect<int> pass = Cover(area, size);
    const auto holds = [&pass](const System::Rect<int>& drawn) { return Inside(pass, drawn); };
    if (IsEmpty(pass) || std::any_of(mLastPasses, mLastPasses + drawnBefore, holds)) continue;
    mLastPasses[mLastPassCount++] = pass;
    mLastDrawn = Join(mLastDrawn, pass);
    DrawArea(root, canvas, pass, true);
  }
}

void Window::DrawArea(Core::Object& root, System::Canvas& canvas, const System::Rect<int>& area, bool clipped) {
  mMatrix.offset = kOrigin;
  mMatrix.scale = Scale{};
  mMatrix.opacity = 1;
  mMatrix.clip[0] = area.x;
  mMatrix.clip[1] = area.y;
  mMatrix.clip[2] = area.x + area.width;
  mMatrix.clip[3] = area.y + area.height;
  if (clipped) canvas.SetClip(area.x, area.y, area.width, area.height);
  mDamage.SetPass(area);
  desktop->GetRenderer().Clear(mBackground);
  root.Draw(mMatrix);
}

void Window::FitContent() {
  if (mContent.Get() == Vantor::Detail::NullInstance<Core::Object>::instance) return;
  mContent->SetSize({mRect.width, mRect.height});
}

void Window::OnClipSize(System::Size<int>&, System::Size<int>&) {}

void Window::OnSetRect(System::WindowDisplay mode, const System::Rect<int>& rect, int density) {
  if (mode != mDisplayMode) {
    mDisplayMode = mode;
    mContent->Update();
  }
  // A minimised window's rectangle means nothing.
  if (mode == System::kWindowMinimised) return;
  mRect = {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
           static_cast<float>(rect.height)};
  const System::Size<int> size{rect.width, rect.height};
  if (size == mCanvasSize && density == mDensity) return;
  mCanvasSize = size;
  mDensity = density;
  Context scope;
  st_current = this;
  GetCanvas().SetSize(size, density);
  FitContent();
  // The resized window shows its new layout without waiting for the frame.
  Refresh();
  Core::Object::Internal::CountChange();
}

void Window::OnSetFocus() {
  if (&desktop->GetFocus().GetWindow() == this) return;
  Context scope;
  st_current = this;
  desktop->SetFocus(*mContent);
  Core::Object::Internal::CountChange();
}

void Window::OnLoseFocus() {
  Context scope;
  st_current = this;
  Processor::CancelDrag();
  if (&desktop->GetFocus().GetWindow() == this)
    desktop->SetFocus(*Vantor::Detail::NullInstance<Core::Object>::instance);
  Core::Object::Internal::CountChange();
}

void Window::OnRequestClose() {
  Context scope;
  st_current = this;
  OnClose();
  Core::Object::Internal::CountChange();
}

Core::Object& Window::OnGetContent() { return *mContent; }

}  // namespace Vantor::GLX::Core
