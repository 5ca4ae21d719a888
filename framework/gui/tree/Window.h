#pragma once

#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/tree/Damage.h"
#include "framework/gui/tree/Geometry.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Object.h"
#include "framework/system/Canvas.h"
#include "framework/system/Profiler.h"
#include "framework/system/Window.h"

namespace Vantor::GLX::Core {

/// Joins one platform window to one tree of nodes: the platform window's
/// client, the owner of the canvas the tree is drawn into, the draw state,
/// the background colour and the tree's root (the content). The desktop's
/// frame refreshes every window; Refresh does it at once.
///
/// The platform window must outlive this window, which does not retain it,
/// and must stop calling it before it goes. A window is deleted, when its
/// last reference goes, inside a graphics access scope. Derived windows say
/// what refreshing and closing mean (OnRefresh, OnClose). Main thread.
class Window : public System::Window::Client, public Vantor::Detail::WeakReferenceTarget<Window> {
  VANTOR_OBJECT_CLASS(Window, System::Window::Client, "GLX::Core::Window")
 public:
  class Processor;

  /// A window's item in the desktop's window list: linked at the front while
  /// the window lives.
  class WindowRef final : public Item<WindowRef, ListPolicy<false, true>> {
    VANTOR_OBJECT_CLASS(WindowRef, Vantor::Object, "GLX::Core::Window::WindowRef")
   public:
    explicit WindowRef(Window& window) noexcept;
    Window& GetWindow() const noexcept { return mWindow; }

   private:
    Window& mWindow;
  };

  /// Becomes platform's client with a canvas from the desktop's renderer,
  /// the null object as content and a black background; owner is kept
  /// (retained) for the window's life. The current window does not change.
  Window(System::Window& platform, Vantor::Object& owner);
  ~Window() override;
  /// Destroys and frees the window inside a graphics access scope, as the
  /// current window.
  void OnDelete() const override;

  /// Detaches the old root, attaches root to this window and sizes it to
  /// the window.
  void SetContent(Core::Object& root);
  /// The root; the null object when there is none.
  Core::Object& GetContent() const noexcept { return *mContent; }
  void SetBackgroundColour(const Colour& colour) noexcept {
    mBackground = colour;
    mFrameWanted = true;
  }
  const Colour& GetBackgroundColour() const noexcept { return mBackground; }
  /// Stores rect and asks the platform for it, each value rounded to the
  /// nearest integer (halves to even). The canvas and the root follow when
  /// the platform reports the new rectangle.
  void SetRect(const Rect& rect);
  const Rect& GetRect() const noexcept { return mRect; }
  void SetDisplayMode(System::WindowDisplay mode);
  System::WindowDisplay GetDisplayMode() const noexcept { return mDisplayMode; }
  /// Warps the pointer to position (truncated to integers); a new position
  /// asks the next frame for a mouse update.
  void SetMousePosition(const Point& position);
  const Point& GetMousePosition() const noexcept { return mMousePosition; }

  System::Window& GetPlatformWindow() const noexcept { return mPlatform; }
  /// The object kept with the window since it was made; windows opened on
  /// its behalf keep it too.
  Vantor::Object& GetOwner() const noexcept { return *mOwner; }
  System::Canvas& GetCanvas() const noexcept { return *mMatrix.canvas; }
  Matrix& GetMatrix() noexcept { return mMatrix; }
  /// What the next frame draws again; the nodes add to it as they change.
  Core::Damage& GetDamage() noexcept { return mDamage; }
  const Debug::Profiler& GetProfiler() const noexcept { return mProfiler; }

  /// The updates, measures and aligns of the last refresh.
  unsigned int GetUpdateCount() const noexcept { return mLastUpdates; }
  unsigned int GetAccommodateCount() const noexcept { return mLastAccommodates; }
  unsigned int GetRealignCount() const noexcept { return mLastAligns; }
  /// The rectangle the last frame drawn covered, in window units: the whole
  /// window, or round what changed.
  const System::Rect<int>& GetLastDrawnRect() const noexcept { return mLastDrawn; }
  /// The rectangles the last frame drew, one pass each, in window units.
  ArrayViewOfType<const System::Rect<int>> GetLastDrawnRects() const noexcept {
    return {mLastPasses, mLastPassCount};
  }

  /// Updates, lays out and draws the window now, outside the frame; it stays
  /// the current window.
  void Refresh();
  /// Has the next frame draw the window even when its tree marked nothing:
  /// for a renderer whose picture moves without a change to its node.
  void RequestFrame() noexcept { mFrameWanted = true; }

  /// Whether a frame whose far boxes cover over a quarter of the window
  /// draws the one box round them (on unless a test turns it off).
  static void JoinLargeBoxes(bool join) noexcept { st_joinLargeBoxes = join; }
  /// The window being refreshed or handling a platform report; the null
  /// window when none has been.
  static Window& GetCurrent() noexcept { return *st_current; }
  static Window* st_current;
  static inline bool st_joinLargeBoxes = true;

  /// Ends a running mouse capture; nothing when the mouse is not captured.
  static void EndMouseCapture();
  /// Whether incremental capture can work: while fewer than two screens are attached.
  static bool CanIncrementalMouse();
  /// A capture request for incremental capture gets it while enable is true
  /// and it can work, otherwise a plain drag capture.
  static void EnableIncrementalMouse(bool enable);
  static bool IncrementalMouseEnabled() noexcept;

  // Platform reports.

  /// Derived windows impose their limits; this one none.
  void OnClipSize(System::Size<int>& minimum, System::Size<int>& maximum) override;
  void OnSetRect(System::WindowDisplay mode, const System::Rect<int>& rect, int density) override;
  void OnSetFocus() override;
  /// Cancels a running drag and takes the focus from this window's nodes.
  void OnLoseFocus() override;
  void OnRequestClose() override;
  // The pointer, the keys and drops (WindowInput.cpp): each reaches the node
  // the shared mouse state and the desktop's references choose.

  /// The window's cursor shows again, hidden while an incremental capture runs.
  void OnMouseEnter() override;
  /// The mouse position becomes (-1, -1) and nothing is under the mouse.
  void OnMouseLeave() override;
  /// Only stores the position (or, during an incremental capture, adds the
  /// step and puts the pointer back on the press point) and makes this the
  /// current window; the next frame works out what the movement means.
  void OnMouseMove(int x, int y) override;
  /// Ignored while a capture or a drag runs. The node under the pointer gets
  /// the focus and OnMouseClick, whose answer is the capture request.
  void OnMouseDown(bool secondary, bool repeated) override;
  /// Ends the capture, then drops a running drag.
  void OnMouseUp(bool secondary) override;
  /// Ignored while the mouse is captured.
  void OnMouseWheel(const System::Point<float>& delta) override;
  /// Escape cancels a running drag (answered true); a repeat goes to the
  /// node that got the first press, a press to the focus when it is in this
  /// window, else to the root.
  bool OnKeyPress(System::KeyCode code, bool repeat) override;
  /// To the node that got the press, in whatever window; nowhere without one.
  void OnKeyRelease(System::KeyCode code) override;
  /// To the focus, in whatever window.
  bool OnCharacter(wchar_t character) override;
  /// Offered to the node under the pointer, then to its ancestors, until one
  /// takes it; any capture or drag state is dropped.
  void OnDrop(const Vantor::Object& data) override;

  /// Starts an operating-system drag of the files, ending a capture and
  /// cancelling an in-window drag first.
  void DragFiles(const Array<WString>& paths);

  /// The cursor last sent to the platform window; kCursorUnknown when the
  /// next cursor must reach it whatever it is.
  System::MouseCursor GetShownCursor() const noexcept { return mShownCursor; }
  /// Sends cursor to the platform window unless it is the one shown.
  void ShowCursor(System::MouseCursor cursor);
  static constexpr System::MouseCursor kCursorUnknown = static_cast<System::MouseCursor>(255);

  /// Once per refresh, before the passes; it must not replace the content or the canvas.
  virtual void OnRefresh() = 0;
  /// The platform asks to close the window; the derived window decides what that means.
  virtual void OnClose() = 0;
  /// The node the window shows: the root, unless the root is a frame
  /// around it. The focus goes there when its holder dies in the window.
  virtual Core::Object& OnGetContent();

 protected:
  /// The null window: no platform window, the null canvas, mouse
  /// (-1024, -1024), in no window list; it becomes the current window.
  Window();

 private:
  /// The frame runs every window's refresh body.
  friend class Desktop;

  /// The window's part of a refresh: the hook, the passes, the draw, the
  /// counts and the profiler. The draw (clear, renderers, flush) is left out
  /// unless forced, the root changed, a frame was requested or the platform
  /// lost the picture: the screen keeps the last frame drawn. On a canvas
  /// that keeps its frame only the damage is drawn and presented, unless the
  /// frame is forced, requested or lost.
  void RefreshBody(bool force = false);
  /// Draws the tree into the canvas and presents it, the whole frame or only
  /// its damage; a change that spoilt no pixel draws and presents nothing.
  void Draw(Core::Object& root, System::Canvas& canvas, bool whole);
  /// Draws each box of damage that no pass of the frame has drawn whole yet.
  void DrawPasses(Core::Object& root, System::Canvas& canvas, const Core::DamageList& damage);
  /// Draws the tree inside area (window units) of the canvas: the background,
  /// then the root. clipped sets the canvas's clip to area first.
  void DrawArea(Core::Object& root, System::Canvas& canvas, const System::Rect<int>& area, bool clipped);
  /// Sets the root's size to the window's, marking it for realignment when it changes.
  void FitContent();

  System::Window& mPlatform;
  Reference<Vantor::Object> mOwner;
  WindowRef mListItem;
  Matrix mMatrix;
  Colour mBackground = kBlack;
  Reference<Core::Object> mContent;
  System::WindowDisplay mDisplayMode = System::kWindowMinimised;
  Rect mRect{};
  System::Size<int> mCanvasSize{};
  int mDensity = 0;
  Point mMousePosition{-1, -1};
  System::MouseCursor mShownCursor = System::kMouseCursorArrow;
  Debug::Profiler mProfiler;
  unsigned int mLastUpdates = 0;
  unsigned int mLastSetLayouts = 0;
  unsigned int mLastAccommodates = 0;
  unsigned int mLastAligns = 0;
  System::Rect<int> mLastDrawn;
  /// The passes of the last frame: its old boxes, then its new ones.
  System::Rect<int> mLastPasses[2 * Core::DamageList::kCapacity];
  unsigned int mLastPassCount = 0;
  /// Draw the next frame whatever the tree says: nothing is on screen yet.
  bool mFrameWanted = true;
  Core::Damage mDamage;
};

}  // namespace Vantor::GLX::Core
