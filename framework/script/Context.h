#pragma once

#include "framework/core/Dynamic.h"
#include "framework/script/Circular.h"
#include "framework/script/Stack.h"
#include "framework/script/Type.h"

namespace Vantor::VM {

class Executable;

namespace Detail {
struct ScriptFunction;
}

/// One running instance of a linked program: the value stack (the globals at
/// its bottom, the frames of running script functions above them), the null
/// object of every registered type, the error of an aborted run and the
/// objects that may form cycles. Run executes the main code once; DoCall then
/// runs script functions for native code, which is how bindings call back
/// into scripts. Hosts and bindings store objects on it by address, the
/// error of an aborted run among them (ErrorAddress).
///
/// One thread at a time runs a context; only RequestStop may come from
/// another. Made by Executable::CreateContext.
class Context : public Data::Dynamic, private Detail::TrackingList {
  VANTOR_OBJECT_CLASS(Context, Data::Dynamic, "VM::Context")
 public:
  // The list base brings allocation functions of its own; objects use these.
  using Data::Dynamic::operator new;
  using Data::Dynamic::operator delete;

  /// The value stack's fixed capacity, reserved once: the stack holds raw
  /// addresses into itself, so it never grows or moves.
  static constexpr unsigned int kStackCapacity = 16384;
  /// The frames a context can hold, frame 0 (the globals) included.
  static constexpr unsigned int kFrameCapacity = 256;
  /// Room a native call gets: the largest result a type can have.
  static constexpr unsigned int kNativeRoom = 256;
  /// The room the variadic scratch starts with.
  static constexpr unsigned int kVariadicRoom = 256;

  /// The null object of the type, by its registry index.
  virtual Object* GetNull(const Detail::Type* type) const = 0;
  /// The null object registered for a run-time type id, else fallback.
  virtual Object* GetNull(unsigned int id, Object* fallback) const = 0;
  /// Executes the main code from its first instruction; IsValid tells the outcome.
  virtual void Run() = 0;
  /// Ends the run in progress with a run-time error of that message; every
  /// later DoCall does nothing and returns false.
  virtual void Abort(CStringView message) = 0;
  /// Moves the other context's tracked objects to the front of this one's list.
  virtual void AdoptCirculars(Context& other) = 0;
  /// The path of the file of the instruction being executed.
  virtual const WString& GetCurrentSource() const = 0;
  /// Runs a script function whose arguments the caller has pushed; its
  /// result is left on the stack for the caller to pop. True when the main
  /// code has completed and no abort has happened.
  virtual bool DoCall(const Detail::ScriptFunction& function) = 0;

  /// Asks the running code to stop, from any thread: the interpreter reads
  /// the request at every backward jump and call, then aborts the run.
  void RequestStop() noexcept {
    __atomic_store_n(&mStopRequested, true, __ATOMIC_RELAXED);
    __atomic_or_fetch(&mPoll, kPollStop, __ATOMIC_RELAXED);
  }
  bool IsStopRequested() const noexcept { return __atomic_load_n(&mStopRequested, __ATOMIC_RELAXED); }

  /// How long, in milliseconds, each outermost run of the context's code
  /// may take: Run, and a DoCall or a function object's call that no code
  /// of the context is running under; 0, the default, is no limit. A run
  /// over it aborts with "stopped after N ms" (Budget.h); so does a run on a
  /// thread that is not real-time once the application is asked to quit.
  /// Set by the thread that runs the context.
  void SetBudget(double milliseconds) noexcept { mBudget = milliseconds; }
  double GetBudget() const noexcept { return mBudget; }
  /// Whether the context runs on the audio thread: there an abort makes no
  /// heap call and logs nothing (its error object is made when GetError
  /// asks, on another thread after the run), and the globals stay as they
  /// were until the context goes.
  void SetRealTime(bool realTime) noexcept { mRealTime = realTime; }
  bool IsRealTime() const noexcept { return mRealTime; }

  const Executable& GetExecutable() const noexcept { return mExecutable; }
  /// The value stack; binders pop their arguments and push their results here.
  Detail::ValueStack& GetStack() noexcept { return mStack; }
  /// Where a variadic native's arguments are copied for its call; empty
  /// between calls.
  Detail::ValueStack& GetVariadicScratch() noexcept { return mVariadic; }
  /// Stamped on every object made for this context.
  unsigned short GetId() const noexcept { return mId; }
  /// The outcome of the last Run: its main code reached its final "Quit".
  bool IsValid() const noexcept { return mValid; }
  /// True during the native call of "s = Join(s, ...)" in which the variable
  /// s let its count go: "Join" may then append to s in place.
  bool IsBuildingString() const noexcept { return mBuildingString; }
  /// The list of cycle-tracked objects, newest first.
  Detail::TrackingList& GetTrackingList() noexcept { return *this; }
  const Detail::TrackingList& GetTrackingList() const noexcept { return *this; }

  /// Where the error of an aborted run is stored.
  static Address ErrorAddress() noexcept;
  /// The error of the last abort, or null.
  virtual Object* GetError();

 protected:
  /// The bits of the stop poll: a stop requested, a budget armed.
  static constexpr unsigned char kPollStop = 1;
  static constexpr unsigned char kPollBudget = 2;

  /// Holds a count on the executable; takes the next context id.
  explicit Context(const Executable& executable) noexcept;
  ~Context() override;

  const Executable& mExecutable;
  Detail::ValueStack mStack;
  Detail::ValueStack mVariadic;
  unsigned short mId;
  bool mValid = false;
  bool mBuildingString = false;
  bool mRealTime = false;
  /// What the interpreter polls at backward jumps and calls (kPoll...): 0
  /// while there is nothing to look at, so that the poll costs one load.
  /// The running thread stores it whole as it arms and disarms a budget: a
  /// stop requested meanwhile is still read from mStopRequested.
  unsigned char mPoll = 0;
  bool mStopRequested = false;
  double mBudget = 0;
};

}  // namespace Vantor::VM
