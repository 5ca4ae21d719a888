#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/system/Listener.h"

union _XEvent;

// Drag and drop between programs on X11, by the XDND protocol (version 5):
// client messages between the source's and the target's windows, the data
// going through the XdndSelection selection. Files travel as text/uri-list.
//
//   source                      target
//   XdndEnter (types)    ->
//   XdndPosition (x, y)  ->
//                        <-     XdndStatus (accepted)
//   XdndDrop (time)      ->
//                        <-     converts XdndSelection, the source answers
//                        <-     XdndFinished
//
// XdndLeave instead of XdndDrop ends a drag without a drop.

namespace Vantor::System::Linux {

class Connection;

/// Takes drops of files and text for one X window, but none of a drag that
/// window started itself.
class DropTarget {
 public:
  /// What the window does with a drop.
  class Delegate {
   public:
    /// The drop happens at this position of the root window.
    virtual void OnDropPosition(int rootX, int rootY) = 0;
    /// The dropped data: an ObjectOf<Array<WString>> of paths or an
    /// ObjectOf<CString> of text, alive during the call only.
    virtual void OnDropData(const Object& data) = 0;
    /// The drop is over, taken or not.
    virtual void OnDropConcluded() = 0;

   protected:
    ~Delegate() = default;
  };

  static constexpr long kVersion = 5;

  /// Announces window as a drop target.
  void Attach(Connection& connection, unsigned long window, Delegate& delegate);
  /// Handles the protocol's events for the window; false for other events.
  bool OnEvent(_XEvent& event);

 private:
  enum State : unsigned char { kIdle, kOffered, kConverting, kReceiving };

  void OnEnter(const _XEvent& event);
  void OnPosition(const _XEvent& event);
  void OnDrop(const _XEvent& event);
  void OnSelectionNotify(const _XEvent& event);
  void OnChunk();
  /// The first of the source's types that a drop can take, 0 for none.
  unsigned long ChooseType(const unsigned long* types, unsigned long count) const;
  void ReadTypeList(unsigned long source, Array<unsigned long>& types) const;
  void Deliver();
  void Finish(bool taken);
  void SendToSource(unsigned long type, long l1, long l2, long l3, long l4) const;

  Connection* mConnection = nullptr;
  unsigned long mWindow = 0;
  Delegate* mDelegate = nullptr;
  State mState = kIdle;
  unsigned long mSource = 0;
  unsigned long mType = 0;
  int mRootX = 0;
  int mRootY = 0;
  CString mData;
};

/// Drags files from a window to other programs. One drag runs at a time per
/// window; it ends when the button goes up, Escape is pressed, or the target
/// stays silent too long.
class DragSource {
 public:
  /// How long a target may take to finish a drop, in milliseconds.
  static constexpr double kFinishTimeout = 5000;

  DragSource() = default;
  DragSource(const DragSource&) = delete;
  DragSource& operator=(const DragSource&) = delete;
  ~DragSource() { Cancel(); }

  bool IsActive() const noexcept { return mConnection != nullptr; }
  /// Starts a drag of paths from window while a button is held: grabs the
  /// pointer with cursor and offers the files at the pointer's place.
  void Start(Connection& connection, unsigned long window, const Array<WString>& paths, unsigned long cursor);
  /// Handles the drag's events; false for events the window handles itself.
  bool OnEvent(_XEvent& event);
  /// Ends the drag without a drop.
  void Cancel();

 private:
  void MoveTo(int rootX, int rootY, unsigned long time);
  void SendPosition();
  void Release(unsigned long time);
  void Drop();
  void OnStatus(const _XEvent& event);
  void OnSelectionRequest(const _XEvent& event) const;
  /// The XDND-aware window under the root position and its version.
  unsigned long FindTarget(int rootX, int rootY, long& version) const;
  long ReadAwareVersion(unsigned long window) const;
  void Send(unsigned long type, long l1, long l2, long l3, long l4) const;
  void End();
  static void OnTick(void* user);

  Connection* mConnection = nullptr;
  unsigned long mWindow = 0;
  CString mUriList;
  unsigned long mTarget = 0;
  long mTargetVersion = 0;
  int mRootX = 0;
  int mRootY = 0;
  unsigned long mTime = 0;
  /// A position went out and its status has not come back.
  bool mAwaitingStatus = false;
  /// The pointer moved while the status was awaited.
  bool mMovedMeanwhile = false;
  bool mAccepted = false;
  bool mReleased = false;
  bool mDropped = false;
  double mDeadline = 0;
  Reference<Common::Callback, false> mTick;
};

}  // namespace Vantor::System::Linux
