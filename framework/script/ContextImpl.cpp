#include "framework/script/ContextImpl.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Path.h"
#include "framework/script/Budget.h"
#include "framework/script/Error.h"
#include "framework/script/Log.h"
#include "framework/script/ReturnRecord.h"
#include "framework/script/Unaligned.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Quit.h"
#include "framework/system/primitives/Clock.h"

#include <algorithm>
#include <cstring>

namespace Vantor::VM {

Reference<Context> Detail::ExecutableImpl::CreateContext() const {
  return Reference<Context>(new (Heap{}) ContextImpl(*this));
}

namespace Detail {

namespace {

constexpr char kNotDefined[] = "function not defined";
/// The frame of a program whose globals do not fit the stack.
constexpr unsigned char kEmptyLayout[4] = {};
/// Value-stack words the depth report searches.
constexpr unsigned int kDepthWords = 1024;

unsigned int ResultSize(const Function& function) noexcept {
  return function.result.type ? function.result.type->size : 0;
}

/// Appends text to the size bytes at to from at, within size; the new end.
unsigned int Put(char* to, unsigned int at, unsigned int size, CStringView text) noexcept {
  const unsigned int count = text.GetSize() < size - at ? text.GetSize() : size - at;
  if (count) std::memcpy(to + at, text.GetData(), count);
  return at + count;
}

/// Appends the decimal digits of value, as Put does.
unsigned int PutNumber(char* to, unsigned int at, unsigned int size, unsigned long long value) noexcept {
  char digits[24];
  unsigned int count = 0;
  do {
    digits[sizeof digits - ++count] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && count < sizeof digits);
  return Put(to, at, size, CStringView(digits + sizeof digits - count, count));
}

/// The context whose budgeted run is in progress on this thread, whose
/// budget built-ins charge their work to. Never set on the audio thread.
thread_local ContextImpl* tBudgeted = nullptr;

}  // namespace

/// Arms the context's budget for an outermost run and disarms it after.
class ContextImpl::RunScope {
 public:
  explicit RunScope(ContextImpl& context) noexcept : mContext(context) {
    if (context.mRunDepth++ != 0 || !(context.mBudget > 0)) return;
    context.mRunStart = System::GetHighResTime();
    context.mPollsToCheck = kPollsPerCheck;
    context.mChecks = 0;
    context.SetPoll(kPollBudget);
    if (context.mRealTime) return;
    context.mWork = 0;
    context.mOuterBudgeted = tBudgeted;
    tBudgeted = &context;
  }
  ~RunScope() {
    if (--mContext.mRunDepth != 0) return;
    if (tBudgeted == &mContext) tBudgeted = mContext.mOuterBudgeted;
    if (__atomic_load_n(&mContext.mPoll, __ATOMIC_RELAXED) & kPollBudget) mContext.SetPoll(0);
    // No native of the run is running any more. Tested here: a call from
    // native code pays for no call when nothing was kept.
    if (!mContext.mRealTime && mContext.mKept) mContext.ReleaseKept();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  ContextImpl& mContext;
};

void ContextImpl::SetPoll(unsigned char bits) noexcept {
  // A store, not a locked change: the poll is the running thread's own, but
  // for a stop's bit, which mStopRequested keeps.
  __atomic_store_n(&mPoll, static_cast<unsigned char>(bits | (IsStopRequested() ? kPollStop : 0)), __ATOMIC_RELAXED);
}

bool ContextImpl::CheckBudget() noexcept {
  mPollsToCheck = kPollsPerCheck;
  ++mChecks;
  const double spent = System::GetHighResTime() - mRunStart;
  // A quit on the main thread must not wait for the budget; the audio
  // thread makes no system call.
  const bool quit = !mRealTime && System::IsQuitPending();
  if (!quit && (spent < mBudget || mChecks < kMinChecks)) return false;
  WriteStopMessage(spent);
  return true;
}

void ContextImpl::WriteStopMessage(double spent) noexcept {
  unsigned int at = Put(mStopText, 0, sizeof mStopText, CStringView(kStoppedAfter));
  at = PutNumber(mStopText, at, sizeof mStopText, spent > 0 ? static_cast<unsigned long long>(spent) : 0);
  mStopLength = Put(mStopText, at, sizeof mStopText, CStringView(" ms"));
}

void ChargeWork(std::uint64_t bytes) {
  if (tBudgeted) tBudgeted->ChargeWork(bytes);
}

void ContextImpl::ChargeWork(std::uint64_t bytes) {
  mWork += bytes;
  if (mWork < kWorkPerCheck) return;
  mWork = 0;
  const double spent = System::GetHighResTime() - mRunStart;
  // Unlike a poll's, this check needs no count before it stops: the run is
  // working, not merely descheduled, and the piece is costed before it runs.
  if (spent + static_cast<double>(bytes) / kWorkBytesPerMs < mBudget && !System::IsQuitPending()) return;
  WriteStopMessage(spent);
  FAIL(Source{}, kErrorStageRuntime, CString(GetStopMessage()));
}

CStringView ContextImpl::GetStopMessage() const noexcept {
  if (mStopLength) return CStringView(mStopText, mStopLength);
  return CStringView(kErrorStopped);
}

ContextImpl::ContextImpl(const ExecutableImpl& executable) : Context(executable) {
  mStack.Reserve(kStackCapacity + kStackSlack);
  mStack.SetSizeForOverwrite(kStackCapacity);
  for (unsigned int at = 0; at < kStackCapacity; at += 8) Store(mStack.GetData() + at, kFillPattern);
  mStack.SetSizeForOverwrite(0);
  mFrames.Reserve(kFrameCapacity);
  mFrames.SetSizeForOverwrite(kFrameCapacity);
  for (unsigned char*& entry : mFrames) std::memcpy(&entry, &kFillPattern, sizeof(entry));
  mFrames.SetSizeForOverwrite(0);
  mFrameFunctions.Reserve(kFrameCapacity);
  BuildNullObjects();
  const unsigned char* global = executable.GetGlobalLayout();
  const bool fits = 8 + ReadU16(global) + kNativeRoom <= kStackCapacity;
  PushFrame(fits ? global : kEmptyLayout, true, nullptr);
  mGlobals = mFrame;
  if (!fits) Abort(kErrorStackOverflow);
}

void ContextImpl::BuildNullObjects() {
  const Bindings& registry = mExecutable.GetBindings();
  const Bindings::TypesByKey& types = registry.GetTypeTable();
  mNulls.SetSize(types.GetSize());
  for (Reference<Object>& entry : mNulls) entry = Reference<Object>(Vantor::Detail::gNullObject);
  Array<const Type*> byIndex(types.GetSize());
  for (const auto& entry : types) byIndex[entry.value->index] = entry.value.Get();
  for (const Type* type : byIndex) {
    if (!type || !type->IsObjectType()) continue;
    Object* null = registry.GetNullObject(*type);
    Reference<Object> made;
    if (!null && type->factory) {
      made = type->factory(*this, *type);
      made->SetOwner(mId);
      null = made.Get();
    }
    if (!null) {
      CString text{CStringView(type->objectClass->GetName())};
      text.Append(CStringView(" is non-nullable"));
      Debug::Detail::Print(log, Debug::kLogFailure, text.GetView());
      continue;
    }
    mNulls[type->index] = Reference<Object>(*null);
    mNullsById.Retrieve(type->id) = null;
  }
}

ContextImpl::~ContextImpl() {
  // First, so that what the kept references alone hold goes as it would
  // have at the abort, not as a remaining object.
  ReleaseKept();
  Collect();
  while (mFrames.GetSize()) {
    ReleaseSlots(mFrames.GetLast(), false);
    mFrames.Pop();
  }
  mFrameFunctions.Clear();
  mStack.SetSizeForOverwrite(0);
  LogDepths();
  Clear();
}

void ContextImpl::Collect() {
  TrackingList& tracked = GetTrackingList();
  if (tracked.IsEmpty()) return;
  Debug::Detail::Print(log, Debug::kLogTrace, CStringView(""));
  const unsigned int count = tracked.GetCount();
  unsigned int rounds = 0;
  while (!tracked.IsEmpty()) {
    Circular::TrackingToken& token = *tracked.GetLast();
    Object& object = token.GetCircular().GetOwner();
    object.Retain();
    tracked.Remove(token);
    VisitForRelease(object);
    object.Release();
    ++rounds;
  }
  CString text("Cleaned up ");
  text.Append(ToCString(count).GetView());
  text.Append(CStringView(" remaining objects in "));
  text.Append(ToCString(rounds).GetView());
  text.Append(CStringView(" steps"));
  Debug::Detail::Print(log, Debug::kLogFailure, text.GetView());
}

void ContextImpl::LogDepths() const {
  const unsigned char* stack = mStack.GetData();
  for (unsigned int word = 0; word < kDepthWords; ++word) {
    if (Load<std::uint64_t>(stack + 8 * word) != kFillPattern) continue;
    CString text("max stack ");
    text.Append(ToCString(8 * word).GetView());
    Debug::Detail::Print(log, Debug::kLogTrace, text.GetView());
    break;
  }
  unsigned int frames = 0xFFFFFFFFu;
  const unsigned char* entries = reinterpret_cast<const unsigned char*>(mFrames.GetData());
  for (unsigned int i = 0; i < kFrameCapacity && frames == 0xFFFFFFFFu; ++i)
    if (Load<std::uint64_t>(entries + 8 * i) == kFillPattern) frames = i;
  CString text("max stackframes ");
  text.Append(ToCString(frames).GetView());
  Debug::Detail::Print(log, Debug::kLogTrace, text.GetView());
}

Object* ContextImpl::GetNull(const Type* type) const { return mNulls[type->index].Get(); }

Object* ContextImpl::GetNull(unsigned int id, Object* fallback) const {
  Object* const* found = mNullsById.SearchValue(id, nullptr);
  return found ? *found : fallback;
}

void ContextImpl::Run() {
  if (mAborted) return;
  const RunScope scope(*this);
  const Code& main = GetExecutableImpl().GetMainCode();
  // Linked code ends in "Quit"; code made by hand may run off its end.
  if (!main.Empty() && main.GetLast().opcode == Opcode::Quit)
    Interpret<false>(main.begin(), main.end());
  else
    Interpret<true>(main.begin(), main.end());
  mValid = mCompleted && !mAborted;
}

template <bool kGuarded>
void ContextImpl::Interpret(const Instruction* ip, const Instruction* stop) {
  // The position of the native is the one the interpreter wrote before it
  // called: the abort reports the script's line, and the caller goes on.
  try {
    Execute<kGuarded>(ip, stop);
  } catch (const Error& error) {
    mBuildingString = false;
    Abort(error.GetMessage().GetView());
  }
}

bool ContextImpl::DoCall(const ScriptFunction& function) {
  if (mAborted) {
    RefuseCall(function.parameters, function.result.type);
    return false;
  }
  return CallFromNative(function);
}

bool ContextImpl::CallFromNative(const ScriptFunction& function) {
  if (!function.HasBody()) AbortCall(function.parameters, false, kNotDefined);
  const Instruction* const saved = mIp;
  // The return lands on the sentinel, whose selection keeps the whole
  // result; the loop stops on the instruction after it, which keeps the
  // position of the script code that called the native, if any, for an
  // abort to find what that code's frame holds.
  Instruction sentinel[2] = {};
  sentinel[0].opcode = Opcode::Quit;
  sentinel[0].a = ResultSize(function) << 8;
  sentinel[1].opcode = Opcode::Data;
  sentinel[1].SetPointer(mRunDepth ? saved : nullptr);
  if (!mAborted && EnterCall(function, sentinel, 0, false, !function.IsFrameWithoutObjects())) {
    const RunScope scope(*this);
    Interpret<false>(function.code.begin(), sentinel + 1);
  }
  mIp = saved;
  if (!mAborted) return mCompleted;
  // Natives may have pushed after the abort emptied the stack down to the
  // globals; the caller pops a null result in place of the real one.
  mStack.SetSizeForOverwrite(GetAbortTop());
  PushNullValue(function.result.type);
  return false;
}

void ContextImpl::DropArguments(ArrayViewOfType<const Argument> parameters) {
  for (unsigned int i = parameters.GetSize(); i-- > 0;) {
    if (IsReleasedOnReturn(parameters[i]))
      Pop<Object*>(mStack)->Release();
    else
      mStack.Shrink(ArgumentSize(parameters[i]));
  }
}

void ContextImpl::RefuseCall(ArrayViewOfType<const Argument> parameters, const Type* result) {
  DropArguments(parameters);
  PushNullValue(result);
}

void ContextImpl::AbortCall(ArrayViewOfType<const Argument> parameters, bool functionObject, CStringView message) {
  DropArguments(parameters);
  if (functionObject) Pop<Object*>(mStack)->Release();
  Abort(message);
}

void ContextImpl::PushNullValue(const Type* type) {
  if (!type || type->size == 0) return;
  if (type->IsObjectType()) {
    Object* null = GetNull(type);
    null->Retain();
    Push(mStack, null);
    return;
  }
  const unsigned int top = mStack.GetSize();
  mStack.SetSizeForOverwrite(top + type->size);
  std::memset(mStack.GetData() + top, 0, type->size);
}

bool ContextImpl::CheckRoom(unsigned int bytes) {
  if (HasRoom(bytes)) return true;
  Abort(kErrorStackOverflow);
  return false;
}

bool ContextImpl::EnterCall(const ScriptFunction& function, const Instruction* returnTo, unsigned int extra,
                            bool releaseExtra, bool placeNulls) {
  const unsigned char* layout = function.frameLayout;
  const unsigned int frame = layout ? 8 + ReadU16(layout) : 0;
  if ((layout && mFrames.GetSize() >= kFrameCapacity) || !HasRoom(kReturnRecord + frame)) {
    AbortCall(function.parameters, releaseExtra && extra == sizeof(Object*), kErrorStackOverflow);
    return false;
  }
  Push(mStack, returnTo);
  Push(mStack, extra);
  Push(mStack, static_cast<unsigned int>(releaseExtra));
  if (layout) PushFrame(layout, placeNulls, &function);
  return true;
}

void ContextImpl::PushFrame(const unsigned char* layout, bool placeNulls, const ScriptFunction* function) {
  Push(mStack, layout);
  const unsigned int length = ReadU16(layout);
  const unsigned int base = mStack.GetSize();
  mStack.SetSizeForOverwrite(base + length);
  mFrame = mStack.GetData() + base;
  if (length) std::memcpy(mFrame, layout + 4, length);
  mFrames.Append(mFrame);
  mFrameFunctions.Append(function);
  if (!placeNulls) return;
  const unsigned int slots = ReadU16(layout + 2);
  const unsigned char* slot = layout + 4 + length;
  for (unsigned int i = 0; i < slots; ++i, slot += 4) {
    Object* null = mNulls[ReadU16(slot + 2)].Get();
    null->Retain();
    Store(mFrame + ReadU16(slot), null);
  }
}

void ContextImpl::ReleaseSlots(unsigned char* base, bool refill) {
  const unsigned char* layout = LayoutOf(base);
  const unsigned int length = ReadU16(layout), slots = ReadU16(layout + 2);
  const unsigned char* slot = layout + 4 + length;
  for (unsigned int i = 0; i < slots; ++i, slot += 4) {
    unsigned char* at = base + ReadU16(slot);
    Object* held = Load<Object*>(at);
    if (refill) {
      Object* null = mNulls[ReadU16(slot + 2)].Get();
      null->Retain();
      Store(at, null);
    }
    held->Release();
  }
}

void ContextImpl::ReleaseArguments(unsigned char* base, const ScriptFunction& function) {
  const ReturnRecord record = ReturnRecord::OfFrame(base);
  const unsigned char* at = record.GetStart();
  const ArrayViewOfType<const Argument> parameters = function.parameters;
  for (unsigned int i = parameters.GetSize(); i-- > 0;) {
    at -= ArgumentSize(parameters[i]);
    if (IsReleasedOnReturn(parameters[i])) Load<Object*>(at)->Release();
  }
  if (record.ReleasesExtra()) Load<Object*>(at - record.GetExtra())->Release();
}

const Instruction* ContextImpl::Return(const ScriptFunction& function, bool select) {
  const unsigned int size = ResultSize(function);
  unsigned char* stack = mStack.GetData();
  std::memcpy(mResult, stack + mStack.GetSize() - size, size);
  ReleaseSlots(mFrame, false);
  const ReturnRecord record = ReturnRecord::OfFrame(mFrame);
  const Instruction* call = record.GetCall();
  const unsigned int extra = record.GetExtra();
  const bool releaseExtra = record.ReleasesExtra();
  mFrames.Pop();
  mFrameFunctions.Pop();
  mFrame = mFrames.GetLast();
  mStack.SetSizeForOverwrite(static_cast<unsigned int>(record.GetStart() - stack));
  const ArrayViewOfType<const Argument> parameters = function.parameters;
  for (unsigned int i = parameters.GetSize(); i-- > 0;) {
    if (IsReleasedOnReturn(parameters[i]))
      Pop<Object*>(mStack)->Release();
    else
      mStack.Shrink(ArgumentSize(parameters[i]));
  }
  DropExtra(extra, releaseExtra);
  const unsigned int offset = select ? call->a & 0xFF : 0;
  const unsigned int length = select ? call->GetSelectionLength() : size;
  const unsigned int top = mStack.GetSize();
  mStack.SetSizeForOverwrite(top + length);
  std::memcpy(mStack.GetData() + top, mResult + offset, length);
  return call;
}

void ContextImpl::DropExtra(unsigned int extra, bool release) {
  if (release) Load<Object*>(mStack.GetData() + mStack.GetSize() - extra)->Release();
  mStack.Shrink(extra);
}

void ContextImpl::CallNative(const ExternalFunction& native, bool fast) {
  if (!CheckRoom(0)) return;
  if (fast)
    reinterpret_cast<FastBinderEntry>(native.binder)(mStack);
  else
    reinterpret_cast<ContextBinderEntry>(native.binder)(native, *this);
}

void ContextImpl::DropLateResult(const ExternalFunction& native) {
  const Type* result = native.result.type;
  const unsigned int top = GetAbortTop();
  if (!result || !result->size || mStack.GetSize() != top + result->size) return;
  if (result->IsObjectType()) {
    if (mRealTime) {
      ++mKept;
      return;
    }
    Load<Object*>(mStack.GetData() + top)->Release();
  }
  mStack.SetSizeForOverwrite(top);
}

const Instruction* ContextImpl::ReturnFromNative(const ExternalFunction& native, const Instruction* call,
                                                 unsigned int extra, bool releaseExtra) {
  const unsigned int size = ResultSize(native);
  const unsigned int offset = call->a & 0xFF;
  const unsigned int length = call->GetSelectionLength();
  unsigned char* result = mStack.GetData() + mStack.GetSize() - size;
  std::memcpy(mResult, result + offset, length);
  mStack.Shrink(size);
  DropExtra(extra, releaseExtra);
  const unsigned int top = mStack.GetSize();
  mStack.SetSizeForOverwrite(top + length);
  std::memcpy(mStack.GetData() + top, mResult, length);
  return call;
}

Source ContextImpl::SourceOf(const Instruction* ip) const noexcept {
  if (!ip) return {};
  for (unsigned int i = mFrameFunctions.GetSize(); i-- > 0;)
    if (mFrameFunctions[i] && mFrameFunctions[i]->code.Holds(ip)) return mFrameFunctions[i]->code.GetSource(ip);
  const Code& main = GetExecutableImpl().GetMainCode();
  // An instruction of no code here (a native's sentinel) has no column.
  return main.Holds(ip) ? main.GetSource(ip) : ip->GetSource();
}

unsigned int ContextImpl::GetAbortTop() const noexcept {
  return static_cast<unsigned int>(mGlobals - mStack.GetData()) + ReadU16(LayoutOf(mGlobals)) + 8 * mKept;
}

const Instruction* ContextImpl::PositionIn(const Code& code, const Instruction* at) const noexcept {
  const Code& main = GetExecutableImpl().GetMainCode();
  // A sentinel's saved position may be another sentinel's, when a native
  // behind a function object called from native code calls again.
  while (at && !code.Holds(at)) {
    if (at->opcode != Opcode::Quit || main.Holds(at) || at[1].opcode != Opcode::Data) return nullptr;
    at = at[1].GetPointer<const Instruction>();
  }
  return at;
}

void ContextImpl::ReleasePending(const Code& code, const StackMap& map, const Instruction* at, unsigned char* start,
                                 const unsigned char* end, unsigned char*& kept) {
  at = PositionIn(code, at);
  const StackMap::Point* point = at && end >= start ? map.Find(code, at) : nullptr;
  if (!point) return;
  // The instruction has taken none of its operands, or a call in progress
  // owns them (its frame's arguments) or a native took them. A function
  // object's native took its arguments and left the object's reference:
  // the native, which may still run, runs on a record inside the object.
  const auto extent = static_cast<unsigned int>(end - start);
  const bool running = at->opcode == Opcode::CallFnObject && extent == point->base + 8u;
  const bool untaken = extent == point->depth || running;
  const unsigned int owned = untaken ? extent : std::min(extent, static_cast<unsigned int>(point->base));
  for (const unsigned short offset : map.GetOffsets(*point)) {
    if (offset + 8u > owned) break;
    Object* object = Load<Object*>(start + offset);
    if (!mRealTime && !(running && offset == point->base)) {
      object->Release();
      continue;
    }
    Store(kept, object);
    kept += 8;
  }
}

void ContextImpl::ReleaseKept() noexcept {
  if (!mKept) return;
  const unsigned int count = mKept;
  mKept = 0;
  const unsigned char* kept = mStack.GetData() + GetAbortTop();
  for (unsigned int i = 0; i < count; ++i) Load<Object*>(kept + 8 * i)->Release();
  if (mStack.GetSize() > GetAbortTop()) mStack.SetSizeForOverwrite(GetAbortTop());
}

void ContextImpl::ReleaseTemporaries() {
  unsigned char* const kept = mStack.GetData() + GetAbortTop();
  unsigned char* cursor = kept;
  const unsigned int frames = mFrames.GetSize();
  const ExecutableImpl& executable = GetExecutableImpl();
  for (unsigned int k = 0; k < frames; ++k) {
    unsigned char* const base = mFrames[k];
    const Code& code = k ? mFrameFunctions[k]->code : executable.GetMainCode();
    const StackMap& map = k ? mFrameFunctions[k]->stackMap : executable.GetMainStackMap();
    unsigned char* const start = base + ReadU16(LayoutOf(base));
    if (k + 1 == frames) {
      ReleasePending(code, map, mIp, start, mStack.GetData() + mStack.GetSize(), cursor);
      break;
    }
    // The frame's stack ends below its callee's arguments and extra bytes.
    const ReturnRecord record = ReturnRecord::OfFrame(mFrames[k + 1]);
    unsigned int arguments = record.GetExtra();
    for (const Argument& parameter : mFrameFunctions[k + 1]->parameters) arguments += ArgumentSize(parameter);
    ReleasePending(code, map, record.GetCall(), start, record.GetStart() - arguments, cursor);
  }
  mKept += static_cast<unsigned int>(cursor - kept) / 8;
}

void ContextImpl::Abort(CStringView message) {
  // Looked up first: the frames that hold the instruction go next.
  const Source source = SourceOf(mIp);
  // Every frame above frame 0 goes, so no slot is released twice and no
  // loop running on the context goes on over a frame that has ended. Their
  // slots and arguments go first: a real-time abort moves the temporaries
  // down over bytes this pass reads. A second abort finds the frames gone
  // and the stack above the globals the natives' own.
  for (unsigned int k = mFrames.GetSize(); k-- > 1;) {
    ReleaseSlots(mFrames[k], false);
    ReleaseArguments(mFrames[k], *mFrameFunctions[k]);
  }
  if (!mAborted) ReleaseTemporaries();
  mFrames.SetSizeForOverwrite(1);
  mFrameFunctions.SetSizeForOverwrite(1);
  // The globals of a real-time context may hold the last count of what its
  // global code made: they go with the context, on its owner's thread.
  if (!mRealTime) ReleaseSlots(mGlobals, true);
  mFrame = mGlobals;
  mStack.SetSizeForOverwrite(GetAbortTop());
  mCompleted = false;
  mAborted = true;
  mValid = false;
  if (mRealTime) {
    mDeferredSource = source;
    mDeferredLength = Put(mDeferredText, 0, sizeof mDeferredText, message);
    mErrorDeferred = true;
    return;
  }
  StoreError(source, message);
}

void ContextImpl::StoreError(Source source, CStringView message) {
  Reference<Object> error(new (Heap{}) Error(source, CString(kErrorStageRuntime), CString(message)));
  OnStoreObject(ErrorAddress(), error);
  const Array<WString>& paths = mExecutable.GetSourcePaths();
  CString text;
  if (paths.GetSize()) text = ToCString(File::SplitFilename(paths[0].GetView()).Get<1>());
  text.Append(CStringView(" aborted"));
  Debug::Detail::Print(log, Debug::kLogDeprecated, text.GetView());
}

Object* ContextImpl::GetError() {
  if (mErrorDeferred) {
    mErrorDeferred = false;
    StoreError(mDeferredSource, CStringView(mDeferredText, mDeferredLength));
  }
  return Context::GetError();
}

void ContextImpl::AdoptCirculars(Context& other) {
  TrackingList& from = other.GetTrackingList();
  TrackingList& to = GetTrackingList();
  for (Circular::TrackingToken* token = from.GetFirst(); token;) {
    Circular::TrackingToken* next = token->GetNext();
    to.Add(*token);
    token = next;
  }
}

const WString& ContextImpl::GetCurrentSource() const {
  const Array<WString>& paths = mExecutable.GetSourcePaths();
  const unsigned int file = mIp ? mIp->file : 0;
  return file < paths.GetSize() ? paths[file] : mNoSource;
}

}  // namespace Detail
}  // namespace Vantor::VM
