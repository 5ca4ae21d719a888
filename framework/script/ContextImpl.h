#pragma once

#include "framework/core/Sequence.h"
#include "framework/script/Context.h"
#include "framework/script/ExecutableImpl.h"
#include "framework/script/ReturnRecord.h"

#include <atomic>
#include <cstring>

namespace Vantor::VM::Detail {

/// The binder of the core library's "Join" of Strings, set by the core
/// library. In "s = Join(s, ...)" the interpreter lets the variable's count
/// go for the call when nothing else holds s, so that "Join" appends in place
/// (IsBuildingString). Atomic, since environments may register the core
/// library on several threads at once.
extern std::atomic<BinderEntry> gStringJoin;

/// The execution context and its interpreter.
///
/// Value stack, a byte format (little-endian, unaligned):
///
///   frame 0    8 bytes   the global layout record's address
///              L bytes   the globals, a copy of that record's image (G)
///   per call   args      what the caller pushed, the last on top
///              16 bytes  the return record (ReturnRecord.h):
///                8       return address: the calling instruction
///                4       extra bytes to drop below the arguments on return
///                4       1 when those extra bytes hold a function object's
///                        reference, released once the call is over
///              8 bytes   the callee's layout record address
///              L bytes   the frame, a copy of its image (F); parameters lie
///                        below it from -(24 + parameter size)
///   on top     temporaries and pushed values
///
/// Every object slot of a frame holds a reference from the frame's creation
/// (the null object of its type) to its end. The stack and the frame stack
/// keep their reserved capacity and never move; a call, a native call, a
/// function object's bound values or an instruction that would pass it
/// abort the run with "stack overflow".
///
/// An abort gives back every reference the run holds on the stack: the
/// frames' slots and arguments, and the temporaries above each frame that
/// its code's stack map names at the instruction the frame stands at (its
/// callee's return address, the position a native's call from script code
/// saved in its sentinel, or the position of the abort).
class ContextImpl final : public Context {
  VANTOR_OBJECT_CLASS(ContextImpl, Context, "VM::Detail::ContextImpl")
 public:
  /// 64 bits the stacks are filled with, so the end can report their depth.
  static constexpr std::uint64_t kFillPattern = 0x726b5e384413302aull;
  /// Bytes of a call's return record (ReturnRecord.h).
  static constexpr unsigned int kReturnRecord = ReturnRecord::kSize;
  static constexpr unsigned int kResultCapacity = 256;
  /// Room past the stack's limit for the pushes of the one instruction that
  /// crosses it (a value is at most 255 bytes); the loop then aborts.
  static constexpr unsigned int kStackSlack = 256;
  /// The messages of the runs the context itself ends.
  static constexpr char kErrorStopped[] = "stopped";
  static constexpr char kErrorStackOverflow[] = "stack overflow";

  explicit ContextImpl(const ExecutableImpl& executable);
  /// Releases what an abort kept, collects the tracked objects, ends
  /// frame 0 and logs the stack depths.
  ~ContextImpl() override;

  Object* GetNull(const Type* type) const override;
  Object* GetNull(unsigned int id, Object* fallback) const override;
  void Run() override;
  /// In a real-time context it makes no heap call and logs nothing: the
  /// message (its first kDeferredTextSize bytes) and the position wait for
  /// GetError, and the temporaries, which may hold the last count of what
  /// the run made, stay above the globals until the context goes.
  void Abort(CStringView message) override;
  Object* GetError() override;
  void AdoptCirculars(Context& other) override;
  const WString& GetCurrentSource() const override;
  bool DoCall(const ScriptFunction& function) override;

  const ExecutableImpl& GetExecutableImpl() const noexcept { return static_cast<const ExecutableImpl&>(mExecutable); }
  bool IsAborted() const noexcept { return mAborted; }
  /// The frames on the frame stack, frame 0 included.
  unsigned int GetFrameCount() const noexcept { return mFrames.GetSize(); }
  /// Free bytes above the stack's top.
  unsigned int GetRoom() const noexcept {
    return mStack.GetSize() < kStackCapacity ? kStackCapacity - mStack.GetSize() : 0;
  }

  /// Runs function with its arguments (and any bound values) pushed: the
  /// body of DoCall and of a function object's call from native code.
  bool CallFromNative(const ScriptFunction& function);
  /// Drops the arguments of the parameters, the last first, releasing
  /// object values, and leaves the null value of result in their place:
  /// what a call does on a context that can no longer run.
  void RefuseCall(ArrayViewOfType<const Argument> parameters, const Type* result);
  /// Pushes the null value of type: the result of a call that did not run.
  void PushNullValue(const Type* type);
  /// Ends the run at a call that does not happen: its arguments (of
  /// parameters, the last on top) and, with functionObject, the function
  /// object's reference below them are released first, as no frame owns
  /// them yet and the abort drops the stack's bytes without looking.
  void AbortCall(ArrayViewOfType<const Argument> parameters, bool functionObject, CStringView message);
  /// Whether bytes more fit with a native call's room above them.
  bool HasRoom(unsigned int bytes) const noexcept { return bytes + kNativeRoom <= GetRoom(); }
  /// Pushes a return record and, when the function has a frame layout, its
  /// frame. False (the run aborted) when the stacks have no room.
  bool EnterCall(const ScriptFunction& function, const Instruction* returnTo, unsigned int extra, bool releaseExtra,
                 bool placeNulls);
  /// Aborts with "stack overflow" unless bytes more fit with a native
  /// call's room above them.
  bool CheckRoom(unsigned int bytes);

  /// The stop poll of a backward jump or a call: whether the run stops
  /// there, for a stop request or, at every kPollsPerCheck-th poll of a run
  /// under a budget, for the budget spent or a quit asked for.
  [[gnu::always_inline]] bool PollStop() noexcept {
    if (__builtin_expect(__atomic_load_n(&mPoll, __ATOMIC_RELAXED) == 0, 1)) return false;
    if (IsStopRequested()) return true;
    if (--mPollsToCheck != 0) return false;
    return CheckBudget();
  }
  /// The message of the stop the last poll asked for: "stopped", or
  /// "stopped after N ms" for one the budget or a quit asked for.
  CStringView GetStopMessage() const noexcept;

 private:
  class RunScope;
  /// Bytes of a real-time abort's message kept for its error.
  static constexpr unsigned int kDeferredTextSize = 120;

  /// Sets the poll to bits, with the stop's bit when one is requested.
  void SetPoll(unsigned char bits) noexcept;
  /// The budget's check: reads the clock; true (the stop's message
  /// written) once the run's budget is spent or a quit is pending.
  bool CheckBudget() noexcept;
  friend void ChargeWork(std::uint64_t bytes);
  /// ChargeWork on the run this context has in progress.
  void ChargeWork(std::uint64_t bytes);
  /// Writes "stopped after N ms" for the milliseconds spent.
  void WriteStopMessage(double spent) noexcept;
  /// Stores the run-time error of message at source and logs the abort.
  void StoreError(Source source, CStringView message);
  /// The interpreter loop: runs from ip until it reaches stop, a "Quit" or
  /// an abort. Unless kGuarded, stop is only reached by a jump or a return,
  /// never by stepping past the instruction before it.
  template <bool kGuarded>
  void Execute(const Instruction* ip, const Instruction* stop);
  /// Execute, with the run-time error a native raises (a request out of
  /// range, RequestLimit.h) turned into the abort of the run.
  template <bool kGuarded>
  void Interpret(const Instruction* ip, const Instruction* stop);
  /// The call of callee from call pushed above sp, when both stacks have
  /// room: gives the new top. Otherwise null and nothing pushed, for
  /// EnterCall to report.
  unsigned char* EnterFast(unsigned char* sp, const ScriptFunction& callee, const Instruction* call,
                           bool placeNulls) noexcept;
  /// The return of a frame that releases nothing, with sp the stack's top;
  /// gives the calling instruction, or null (nothing done) for Return.
  const Instruction* ReturnFast(unsigned char*& sp, const ScriptFunction& function, bool select) noexcept;
  /// The layout record of the frame at base.
  static const unsigned char* LayoutOf(const unsigned char* base) noexcept {
    const unsigned char* layout;
    std::memcpy(&layout, base - 8, sizeof(layout));
    return layout;
  }
  /// "Return" and its optimised forms; gives the calling instruction.
  const Instruction* Return(const ScriptFunction& function, bool select);
  /// Leaves a native call's result on top, selected by the calling
  /// instruction, and drops the extra bytes below it.
  const Instruction* ReturnFromNative(const ExternalFunction& native, const Instruction* call, unsigned int extra,
                                      bool releaseExtra);
  const Instruction* BindFnObject(const Instruction* ip);
  /// "intrinsicNewObject": the new object (the null one without a factory) pushed, retained.
  void NewObject(const Type& type);
  /// Before "CallExternal" of "Join" at call: when the next instruction
  /// assigns the result to the variable whose String is the first part, and
  /// the variable and the part are its only counts, the variable holds the
  /// null String until the assignment and the call is building a String.
  void LendJoined(const unsigned char* sp, const Instruction* call, unsigned char* frame) noexcept;
  void CallNative(const ExternalFunction& native, bool fast);
  /// After an abort in the call of native: the result it pushed all the
  /// same onto the stack the abort left, which no instruction takes.
  void DropLateResult(const ExternalFunction& native);
  /// The stack's size after an abort: the globals and what the abort kept
  /// above them (mKept).
  unsigned int GetAbortTop() const noexcept;
  /// The second pass of an abort: the temporaries of every frame, the
  /// outermost first, released or kept (ReleasePending); the frames are
  /// still on the stack.
  void ReleaseTemporaries();
  /// Where the frame running code stands: at, or for a sentinel the
  /// position its call from native code saved; null when it stands
  /// nowhere in code.
  const Instruction* PositionIn(const Code& code, const Instruction* at) const noexcept;
  /// Gives back the references that map, code's, names at at and that lie
  /// between start and end, the frame's image end and its stack's top; in
  /// a real-time context, and for the function object of a native that may
  /// still run, they are moved down to kept instead.
  void ReleasePending(const Code& code, const StackMap& map, const Instruction* at, unsigned char* start,
                      const unsigned char* end, unsigned char*& kept);
  /// Releases what an abort kept above the globals.
  void ReleaseKept() noexcept;
  void PushFrame(const unsigned char* layout, bool placeNulls, const ScriptFunction* function);
  /// Releases the object arguments below the frame at base (and a function
  /// object's reference below them) for a frame that ends without returning.
  void ReleaseArguments(unsigned char* base, const ScriptFunction& function);
  /// Releases the object slots of the frame at base; with refill, puts
  /// retained null objects in them.
  void ReleaseSlots(unsigned char* base, bool refill);
  /// The position of ip, an instruction of a running frame's code, with its
  /// column; an instruction of no code here has no column.
  Source SourceOf(const Instruction* ip) const noexcept;
  void DropExtra(unsigned int extra, bool release);
  /// Pops the arguments of parameters, the last first, releasing objects.
  void DropArguments(ArrayViewOfType<const Argument> parameters);
  void BuildNullObjects();
  void Collect();
  void LogDepths() const;

  unsigned char* mGlobals = nullptr;
  unsigned char* mFrame = nullptr;
  Array<unsigned char*> mFrames;
  /// The function of each frame; none for frame 0.
  Array<const ScriptFunction*> mFrameFunctions;
  const Instruction* mIp = nullptr;
  Array<Reference<Object>> mNulls;
  Sequence<unsigned int, Object*> mNullsById;
  unsigned char mResult[kResultCapacity];
  /// The source of an instruction whose file index names no path.
  const WString mNoSource;
  bool mCompleted = false;
  bool mAborted = false;
  /// The references an abort kept above the globals: a real-time run's
  /// temporaries, released with the context, and a native's function
  /// object, released once the run is back with its host.
  unsigned int mKept = 0;

  // The budget of the outermost run in progress (Budget.h).
  unsigned int mRunDepth = 0;
  unsigned int mPollsToCheck = 0;
  unsigned int mChecks = 0;
  double mRunStart = 0;
  /// Bytes of work charged since the clock was last read.
  std::uint64_t mWork = 0;
  /// The context whose budgeted run this one's interrupted on its thread.
  ContextImpl* mOuterBudgeted = nullptr;
  /// "stopped after N ms", written by the check that stopped the run.
  char mStopText[40] = {};
  unsigned int mStopLength = 0;

  // The error of a real-time abort, made into an object by GetError.
  bool mErrorDeferred = false;
  Source mDeferredSource;
  char mDeferredText[kDeferredTextSize] = {};
  unsigned int mDeferredLength = 0;
};

}  // namespace Vantor::VM::Detail
