#pragma once

#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/tree/Object.h"
#include "framework/gui/tree/Window.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Listener.h"
#include "framework/system/Renderer.h"

namespace Vantor::GLX::Core {

/// The centre of the GUI toolkit: exactly one exists while the GUI library
/// lives, in static storage, reached through Core::desktop. It owns the
/// system renderer all windows draw through, keeps the nodes that want a
/// tick per frame (the clock list), holds the references that belong to no
/// single window (keyboard focus, the node under the mouse, drag source and
/// drop target) as weak references, so none ever dangles, and publishes six
/// signals about them. Its State is the change counter: every dirty mark,
/// every finished input and window handler counts one change. Main thread.
class Desktop : public Vantor::Object, public Vantor::State {
  VANTOR_OBJECT_CLASS(Desktop, Vantor::Object, "GLX::Core::Desktop")
 public:
  /// The nodes whose clock enable bit is set while attached, by address.
  using ClockList = Sequence<Core::Object*, Vantor::Detail::Null>;
  /// Newest window first.
  using WindowList = Vantor::List<Window::WindowRef, ListPolicy<false, true>>;

  /// The desktop, built in its static storage when there is none, with the
  /// renderer the options make; counted from 0 like a heap object, so the
  /// release of its last reference destroys it. The caller gets no retain.
  static Desktop& Aquire(File::ResourcePool& pool, const System::Renderer::Configuration& options);
  /// The same with a renderer made by the caller (a test's), which it keeps.
  static Desktop& Aquire(File::ResourcePool& pool, System::Renderer& renderer);
  static bool Exists() noexcept;

  /// Destroys the desktop in place; its storage stays.
  void OnDelete() const override;

  File::ResourcePool& GetResourcePool() const noexcept { return *mPool; }
  System::Renderer& GetRenderer() const noexcept { return *mRenderer; }

  /// Moves the keyboard focus to object: the old focus loses it, then the
  /// focus as the handlers left it gets it and the OnFocus signal tells.
  /// Nothing happens when object has the focus.
  void SetFocus(Core::Object& object);
  /// Points the focus at the null object and tells nobody (the detach pass,
  /// for a dying focus holder).
  void ResetFocus() noexcept;
  /// Points the mouse-over reference at object and tells nobody; the input
  /// processing runs the leave and enter calls around it.
  void SetMouseOver(Core::Object& object) noexcept { mMouseOver = &object; }

  Core::Object& GetFocus() const noexcept { return *mFocus; }
  Core::Object& GetMouseOver() const noexcept { return *mMouseOver; }
  Core::Object& GetDragSource() const noexcept { return *mDragSource; }
  Core::Object& GetDragOver() const noexcept { return *mDragOver; }

  /// Each connects listener to the signal of its name, taking it out of the
  /// signal it was in first: a listener belongs to one signal at a time.
  void ConnectOnClock(SignalListener<float>& listener) { mOnClock.Add(listener); }
  /// Connects listener (moving it from any signal) to be told of the clock before the others.
  void ConnectOnClockFirst(SignalListener<float>& listener) {
    if (SignalListener<float>* first = mOnClock.GetLast())
      mOnClock.AddNext(listener, *first);
    else
      mOnClock.Add(listener);
  }
  void ConnectOnFocus(SignalListener<Core::Object&>& listener) { mOnFocus.Add(listener); }
  void ConnectOnMouseOver(SignalListener<Core::Object&>& listener) { mOnMouseOver.Add(listener); }
  void ConnectOnDragStart(SignalListener<Core::Object&>& listener) { mOnDragStart.Add(listener); }
  void ConnectOnDragEnd(SignalListener<Core::Object&>& listener) { mOnDragEnd.Add(listener); }
  void ConnectOnDragOver(SignalListener<Core::Object&>& listener) { mOnDragOver.Add(listener); }

  /// Set by pointer movement, warps and cursor changes; the frame's mouse
  /// update clears it.
  bool IsMouseStateDirty() const noexcept { return mMouseStateDirty != 0; }
  void SetMouseStateDirty() noexcept { mMouseStateDirty = 1; }
  void ClearMouseStateDirty() noexcept { mMouseStateDirty = 0; }

  /// For every key held, the node that got its press.
  using KeyMap = Sequence<System::KeyCode, Vantor::Detail::WeakReference<Core::Object>>;
  KeyMap& GetKeyMap() noexcept { return mKeyMap; }

  // The frame (DesktopClock.cpp).

  /// The frame, at every tick of the platform's main timer: the clock list
  /// and the OnClock signal get the elapsed seconds, every window is
  /// refreshed (newest first), then the mouse update of the mouse mode runs
  /// when anything changed or the mouse moved. The clock listener calls it.
  static void OnClock(void* unused);
  /// The next frame measures its elapsed time from now.
  void ResetClock() noexcept;
  /// The seconds a frame reports for the clock's times now and last (in
  /// milliseconds), before the animation speed: at most kMaxFrameSeconds,
  /// also when the difference is not a number; no lower limit.
  static float GetFrameSeconds(double now, double last) noexcept;
  /// The float nearest 1/30 s.
  static constexpr float kMaxFrameSeconds = 0.033333335f;

  /// The screens changed: an incremental capture request gets an
  /// incremental capture again only while one is possible.
  static void OnChangeDisplays(void* unused);

  const ClockList& GetClockList() const noexcept { return mClockList; }
  /// Adds node to the clock list; no change when it is there.
  void AddToClock(Core::Object& node) { mClockList.Retrieve(&node); }
  /// Removes node from the clock list; no change when it is absent.
  void RemoveFromClock(Core::Object& node) { RemoveKey(mClockList, &node); }

  static unsigned int GetNumWindow() noexcept { return st_windows.GetCount(); }
  /// Index 0 is the oldest open window; index must be below GetNumWindow.
  static Window& GetWindow(unsigned int index) noexcept;

  static WindowList st_windows;
  /// Calls of OnUpdate, OnSetLayout, measure and align steps in the refresh
  /// of one window; zeroed before it and copied into the window after it.
  static unsigned int st_onupdatecount;
  static unsigned int st_onsetlayoutcount;
  static unsigned int st_onaccommodatecount;
  static unsigned int st_onaligncount;

 private:
  /// The drag's sequences notify the signals and hold the source.
  friend class Window::Processor;

  Desktop(File::ResourcePool& pool, System::Renderer& renderer);
  ~Desktop() override;

  /// Ticks the clock list by position, reading its count again after every
  /// call: a node that joins or leaves during the walk shifts the rest.
  void TickClockList(float seconds);
  /// Refreshes every window, newest first, each held while it refreshes.
  static void RefreshWindows();
  /// Whether the change counter moved since the last frame looked.
  bool TakeChange() noexcept;

  /// The listeners live on the platform library's main loop.
  Reference<Vantor::Object, false> mPlatform;
  Reference<File::ResourcePool> mPool;
  Reference<System::Renderer> mRenderer;
  Reference<System::Common::Callback, false> mClockListener;
  Reference<System::Common::Callback, false> mDisplayListener;
  /// Milliseconds of System::GetHighResTime; 0 before the first frame, so
  /// the first reports the longest frame.
  double mLastFrameTime = 0;
  Signal<float> mOnClock;
  Signal<Core::Object&> mOnFocus;
  Signal<Core::Object&> mOnMouseOver;
  Signal<Core::Object&> mOnDragStart;
  Signal<Core::Object&> mOnDragEnd;
  Signal<Core::Object&> mOnDragOver;
  unsigned char mMouseStateDirty = 0;
  /// The change count the last frame saw; one below the first count, so
  /// the first frame sees a change.
  unsigned int mSeenChange;
  /// Keeps the dragged node alive while the drag runs; the framework's null
  /// object otherwise.
  Reference<Vantor::Object> mDragHold;
  Vantor::Detail::WeakReference<Core::Object> mMouseOver;
  Vantor::Detail::WeakReference<Core::Object> mFocus;
  Vantor::Detail::WeakReference<Core::Object> mDragSource;
  Vantor::Detail::WeakReference<Core::Object> mDragOver;
  KeyMap mKeyMap;
  ClockList mClockList;
};

/// Multiplies every frame's elapsed time: slow motion below 1, fast forward above.
extern float st_animation_speed;

/// The desktop; valid while Desktop::Exists.
extern Desktop* desktop;

}  // namespace Vantor::GLX::Core
