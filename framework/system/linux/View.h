#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/system/Geometry.h"
#include "framework/system/Window.h"
#include "framework/system/linux/ClickCounter.h"
#include "framework/system/linux/Connection.h"
#include "framework/system/linux/PointerTracker.h"
#include "framework/system/linux/Xdnd.h"

namespace Vantor::System::Linux {

/// The X window behind a platform window: the window that receives its input
/// and into which the renderer puts its drawing windows. For a top-level
/// window it is the top-level X window itself; for a plug-in editor it is a
/// child of the host's window. Window::GetSystemWindow hands it out, so that
/// the renderer reaches the display and the X window through it.
///
/// Geometry is in points: the X window measures the view's size times its
/// pixel density. Main thread only.
class View final : private Connection::Handler, private DropTarget::Delegate {
 public:
  class Global;
  class FrameSource;

  /// A top-level window with style bits and the on-top flag, or a child of
  /// host's window when host is set. owner is kept alive while the view
  /// handles an event, as a client may release it from any of its calls.
  View(Object& owner, unsigned int style, bool onTop, System::Window::Host* host);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  _XDisplay* GetDisplay() const noexcept;
  /// The X window id; 0 when none could be made or it is gone.
  unsigned long GetXWindow() const noexcept { return mXWindow; }
  /// The window that shows the view: its own top-level window or the host's.
  unsigned long GetNativeWindow() const noexcept { return mNativeWindow; }
  bool IsPlugin() const noexcept { return mPlugin != nullptr; }
  /// The X window is mapped, as the server last told.
  bool IsMapped() const noexcept { return mMapped; }
  WindowDisplay GetDisplayMode() const noexcept { return mDisplayMode; }
  int GetPixelDensity() const noexcept { return mDpiFactor; }

  // What System::Window asks of the platform window.

  void SetClient(System::Window::Client& client) { mClient = &client; }
  System::Window::Client& GetClient() noexcept { return *mClient; }
  void Attach(View& parent);
  void Detach();
  void SetTitle(WStringView title);
  void SetDisplayMode(WindowDisplay mode);
  void SetRect(int x, int y, int width, int height);
  void SendTop();
  void SetMouseCursor(MouseCursor cursor);
  MouseCursor GetMouseCursor() const noexcept;
  void SetMousePosition(const Point<int>& position);
  void DragFiles(const Array<WString>& paths);
  /// A drag of files out of the window runs: it has not been dropped, nor ended.
  bool IsDragging() const noexcept { return mDragSource.IsActive(); }
  /// The window's content: the frame its source last presented, read back
  /// whole wherever the window lies; without a source, what the server
  /// shows of it on the screen, the rest the window's black background.
  /// Empty while the window is not mapped.
  void ExportBitmap(ExportedBitmap& bitmap) const;
  /// What draws into the view and reads its frames back, or null: the
  /// canvas that presented last, which takes itself back as it goes.
  void SetFrameSource(FrameSource* source) noexcept;
  FrameSource* GetFrameSource() const noexcept { return mFrameSource; }
  /// While a recorder captures the window: its frame source keeps a copy
  /// of its frames to be read and marks the window as captured.
  void SetCapturing(bool capturing) noexcept;
  /// The platform window the view works for.
  Object& GetOwner() const noexcept { return mOwner; }
  /// Waits 100 ms, then clicks the left button where the pointer is.
  void SynthesizeClick();

  /// Lets code without a menu bar of its own see the Command shortcuts that
  /// no client took: handler gets the key's character and the modifier
  /// flags and answers whether it took the key.
  using KeyEquivalentHandler = bool (*)(void* user, wchar_t character, unsigned char modifiers);
  static void SetKeyEquivalentHandler(KeyEquivalentHandler handler, void* user) noexcept;

 private:
  void CreateTopLevel(unsigned int style, bool onTop);
  void CreateChild();
  void SetWindowManagerHints(unsigned int style, bool onTop);
  /// Asks the client for the sizes it accepts now.
  void AskSizeLimits();
  void SetSizeHints();
  void OnEvent(_XEvent& event) override;
  void OnConfigure(_XEvent& event);
  void OnMapChange(bool mapped);
  void OnStateChange();
  void OnClientMessage(_XEvent& event);
  /// The view's frame, the window's position or the mode changed.
  void OnResize();
  /// The view is placed in its window.
  void OnMovedToWindow();
  /// The view's frame in points; false when the server does not tell.
  bool ReadFrame(Rect<int>& frame) const;
  void AlignSubViews(int width, int height) const;
  void SetFullScreen(bool on);
  /// Records full screen in the state property a window manager reads.
  void WriteFullScreenState(bool on);
  /// The window is or is no longer full screen.
  void ApplyFullScreen(bool on);
  void Show();
  void Activate();
  void ShowCursor() const;
  /// Ends a held press as its button's release would.
  void ReleaseButtons();
  /// ExportBitmap through the X server.
  void ExportShownPart(ExportedBitmap& bitmap) const;

  // Input (ViewInput.cpp).
  void OnButtonPress(_XEvent& event);
  void OnButtonRelease(_XEvent& event);
  void OnPress(bool right, unsigned int clicks);
  void OnLeftRelease();
  void OnRightRelease();
  void EndPress(bool right);
  void OnMotion(_XEvent& event);
  void OnCrossing(_XEvent& event);
  void OnKeyDown(_XEvent& event);
  void OnKeyUp(_XEvent& event);
  /// Hands a key event the client did not take to the window the plug-in
  /// editor lies in, so that the host sees it.
  void PassToHost(_XEvent& event) const;
  void OnFocusIn();
  void OnFocusOut();
  /// Reports a pointer position in X pixels, relative to the view.
  void ReportPointer(double x, double y);
  /// Brings the modifier flags to modifiers, telling the client what changed.
  void SyncModifiers(unsigned char modifiers);
  /// The modifier flags held now, as the server knows them.
  unsigned char QueryModifiers() const;
  void ReleaseKeys();

  // DropTarget::Delegate.
  void OnDropPosition(int rootX, int rootY) override;
  void OnDropData(const Object& data) override;
  void OnDropConcluded() override;

  Object& mOwner;
  Reference<Global, false> mGlobal;
  System::Window::Host* mPlugin = nullptr;
  Reference<System::Window::Client> mClient;
  unsigned long mNativeWindow = 0;
  WindowDisplay mDisplayMode = kWindowMinimised;
  bool mFullScreen = false;
  Rect<int> mXYWH;
  int mDpiFactor = 1;
  unsigned long mMouseCursor = 0;
  Point<double> mMousePos{-1, -1};
  /// A press made in the view is held, so a file drag may start.
  bool mMouseDownEvent = false;

  unsigned long mXWindow = 0;
  void* mInputContext = nullptr;
  unsigned int mStyle = 0;
  bool mMapped = false;
  bool mFocused = false;
  /// The frame last told to the client, so that a configure event that
  /// changes nothing is not reported.
  Rect<int> mReportedFrame{-1, -1, -1, -1};
  /// The frame to return to when full screen ends without a window manager.
  Rect<int> mSavedFrame;
  /// The sizes the client last said it accepts, in points.
  Size<int> mMinimumSize;
  Size<int> mMaximumSize{32767, 32767};
  ClickCounter mClicks;
  PointerTracker mPointer;
  /// Per X key code, the key code its press reported plus 1 (0: not down),
  /// so the release reports the same key whatever the modifiers did meanwhile.
  unsigned char mPressedKeys[256] = {};
  DropTarget mDropTarget;
  DragSource mDragSource;
  FrameSource* mFrameSource = nullptr;
  bool mCapturing = false;

  /// The view holding the current press, of all views.
  static inline View* sCapturedView = nullptr;
  static inline KeyEquivalentHandler sKeyEquivalentHandler = nullptr;
  static inline void* sKeyEquivalentUser = nullptr;
};

/// The renderer's canvas in a view, as the view sees it: it keeps the frame
/// it presented, whole even where the window lies past the screen.
class View::FrameSource {
 public:
  /// Reads the frame last presented into bitmap, red-green-blue (format 0)
  /// from the top row, reusing its bytes; false when it cannot.
  virtual bool ReadFrame(ExportedBitmap& bitmap) const = 0;
  /// Whether the view is being captured (View::SetCapturing).
  virtual void SetCapturing(bool capturing) noexcept = 0;

 protected:
  ~FrameSource() = default;
};

/// The last view made as a plug-in editor; null once it is gone.
extern View* g_pluginview;

/// What all views share: the connection and the 13 cursors.
class View::Global final : public Singleton<View::Global> {
  VANTOR_OBJECT_CLASS(Global, Object, "System::Linux::View::Global")
 public:
  Global();
  ~Global() override;

  Connection& GetConnection() const noexcept { return *mConnection; }
  /// The X cursor of value; the arrow for values out of range.
  unsigned long GetCursor(MouseCursor cursor) const noexcept;
  /// The lowest value whose cursor is cursor.
  MouseCursor FindCursor(unsigned long cursor) const noexcept;

 private:
  void CreateCursors();

  Reference<Connection, false> mConnection;
  unsigned long mCursors[kMouseCursorCount] = {};
  /// Cursors this table made and frees; the shared arrow is listed once.
  unsigned long mOwned[kMouseCursorCount] = {};
  unsigned int mOwnedCount = 0;
};

}  // namespace Vantor::System::Linux
