#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/system/Listener.h"
#include "framework/system/linux/Connection.h"

// The clipboard on X11 is the CLIPBOARD selection: the program that owns it
// keeps the text and hands it to every program that asks, so there is
// nothing to copy anywhere while it owns it.
//
//   requestor                              owner
//   ConvertSelection (target, property) ->
//                                        <- writes the property, SelectionNotify
//   reads and deletes the property
//
// A large answer comes as INCR and then in pieces, each announced by a new
// value of the property; an empty piece ends it.

namespace Vantor::System::Linux {

/// The program's side of the clipboard: a hidden window that owns the
/// selection while the program's text is on it, and asks the owner when it
/// is not. Take it with Aquire and hold a reference while you use it; while
/// it owns the selection it holds one on itself (and so on the connection),
/// dropped on the tick after another program takes the selection. Text is
/// UTF-8 both ways. Main thread only.
class Clipboard final : public Singleton<Clipboard>, private Connection::Handler {
  VANTOR_OBJECT_CLASS(Clipboard, Object, "System::Linux::Clipboard")
 public:
  /// How long the owner may take to answer, and between pieces.
  static constexpr int kAnswerMilliseconds = 2000;

  Clipboard();
  ~Clipboard() override;

  /// The clipboard; valid while it exists.
  static Clipboard& GetInstance() noexcept;

  /// Puts text on the clipboard; false when the server refused or there is
  /// no display.
  bool SetText(CStringView text);
  /// The clipboard's text: what the owner answered for UTF8_STRING, or for
  /// STRING (Latin-1) when it has no UTF-8 to offer. Empty when there is no
  /// owner, it has no text or it does not answer in time; text that is not
  /// well-formed UTF-8 comes back empty too.
  WString GetText();
  bool IsOwner() const noexcept { return mOwner; }

 private:
  enum Transfer : unsigned char { kIdle, kWaiting, kReceiving, kDone, kFailed };

  void OnEvent(_XEvent& event) override;
  void OnSelectionRequest(const _XEvent& event) const;
  void OnSelectionClear(const _XEvent& event);
  void OnSelectionNotify(const _XEvent& event);
  void OnPiece();
  /// Converts the selection to target into mReceived; false when the owner
  /// refused or did not answer.
  bool Request(unsigned long target);
  /// A timestamp from the server, by a change to a property of the window.
  unsigned long GetServerTime() const;
  /// Writes the text into the requestor's property as target; false when
  /// the target is not one the text can be given as.
  bool Answer(unsigned long requestor, unsigned long property, unsigned long target) const;
  static void OnReleaseTick(void* user);

  Reference<Connection, false> mConnection;
  unsigned long mWindow = 0;
  unsigned long mSelection = 0;
  unsigned long mTimestampAtom = 0;
  unsigned long mTextAtom = 0;
  /// The text while the program owns the selection, as UTF-8.
  CString mText;
  unsigned long mOwnedSince = 0;
  bool mOwner = false;
  /// The clipboard holds a reference on itself.
  bool mHeld = false;
  Transfer mTransfer = kIdle;
  unsigned long mReceivedType = 0;
  CString mReceived;
  Reference<Common::Callback, false> mReleaseListener;
};

}  // namespace Vantor::System::Linux
