#include "framework/system/DebugLibrary.h"

#include "framework/core/Singleton.h"
#include "framework/system/Profiler.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/DebugHooks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace Vantor::Debug {

namespace {

/// One entry of the ring as writers fill it. Its sequence number says what
/// the fields hold: Whole(p) once message p is complete in them, Whole(p) - 1
/// while a writer fills them with message p, 0 before the first message. A
/// reader copies the fields between two reads of the number and keeps the
/// copy only when both read Whole(p) of the message it asked for. Every field
/// is atomic (relaxed), so a copy racing a writer is torn at worst, never
/// undefined, and the number tells.
struct RingSlot {
  static constexpr unsigned int kWords = RingEntry::kTextSize / sizeof(unsigned long long);

  std::atomic<unsigned long long> sequence{0};
  std::atomic<unsigned int> key{Key32::kEmpty};
  std::atomic<LogType> type{0};
  std::atomic<unsigned char> length{0};
  std::atomic<unsigned long long> text[kWords] = {};
};
static_assert(RingEntry::kTextSize % sizeof(unsigned long long) == 0);

/// The sequence number of an entry holding message position, complete.
constexpr unsigned long long Whole(unsigned int position) noexcept {
  return (static_cast<unsigned long long>(position) + 1) << 1;
}

constinit RingSlot gRing[kRingSize];
constinit volatile unsigned int gRingCount = 0;

/// Guards the library's file and its life as seen from WriteFile, so the
/// lines of different threads never interleave.
constinit std::mutex gFileLock;
constinit Library* gLibrary = nullptr;
constinit bool gEverEnabled = false;

bool IsNullFile(const System::File& file) noexcept {
  return &file == Vantor::Detail::NullInstance<System::File>::instance;
}

void SetClock(double (*clock)() noexcept) noexcept {
  __atomic_store_n(&Detail::GetHighResTime, clock, __ATOMIC_RELAXED);
}

void WriteLine(System::File& file, CStringView prefix, CStringView text) {
  CString line;
  line.Append(prefix);
  line.Append(text);
  line.Append('\n');
  file.Write(line.GetData(), line.GetSize());
}

}  // namespace

namespace Detail {
State* state = nullptr;
}  // namespace Detail

/// Entry 0 is the very routine a namespace starts with, so "bound to nothing"
/// is one routine whether the library never lived or has ended.
template <unsigned int... kBits>
constexpr auto MakeOutputs(std::integer_sequence<unsigned int, kBits...>) noexcept {
  return std::array<OutputRoutine, sizeof...(kBits)>{
      (kBits == 0 ? OutputRoutine(&Namespace::Discard) : OutputRoutine(&Library::Output<kBits>))...};
}

namespace {
constexpr auto kOutputs = MakeOutputs(std::make_integer_sequence<unsigned int, 8>());
}

unsigned int GetRingCount() noexcept { return System::AtomicLoad(gRingCount); }

RingEntry GetRingEntry(unsigned int position) noexcept {
  const RingSlot& slot = gRing[position % kRingSize];
  RingEntry entry{Key32::kEmpty, kLogTrace, 0, {}};
  const unsigned long long whole = Whole(position);
  if (slot.sequence.load(std::memory_order_acquire) != whole) return entry;
  RingEntry copy{slot.key.load(std::memory_order_relaxed), slot.type.load(std::memory_order_relaxed),
                 slot.length.load(std::memory_order_relaxed), {}};
  unsigned long long words[RingSlot::kWords];
  for (unsigned int i = 0; i < RingSlot::kWords; ++i) words[i] = slot.text[i].load(std::memory_order_relaxed);
  // The fields are read before the number is read again.
  std::atomic_thread_fence(std::memory_order_acquire);
  if (slot.sequence.load(std::memory_order_relaxed) != whole) return entry;
  std::memcpy(copy.text, words, sizeof words);
  return copy;
}

template <unsigned int kBits>
void Library::Output(Key32 key, LogType type, CStringView text) {
  if constexpr ((kBits & kRingOutput) != 0) WriteRing(key, type, text);
  if constexpr ((kBits & kConsoleOutput) != 0) WriteConsole(text);
  if constexpr ((kBits & kFileOutput) != 0) WriteFile(key, text);
}

OutputRoutine Library::GetOutput(unsigned int bits) noexcept { return kOutputs[bits & 7]; }

void Library::WriteRing(Key32 key, LogType type, CStringView text) noexcept {
  // Wait-free, for the audio thread logs here too: the position is taken
  // first, and the entry only when no other writer is filling it (one 512
  // messages away); otherwise this message is dropped rather than waited for.
  const unsigned int position = System::AtomicIncrement(gRingCount) - 1;
  RingSlot& slot = gRing[position % kRingSize];
  unsigned long long seen = slot.sequence.load(std::memory_order_relaxed);
  if ((seen & 1) != 0 ||
      !slot.sequence.compare_exchange_strong(seen, Whole(position) - 1, std::memory_order_relaxed))
    return;
  // The number is odd before any field changes.
  std::atomic_thread_fence(std::memory_order_release);
  const auto length = static_cast<unsigned char>(std::min(text.GetSize(), RingEntry::kTextSize));
  unsigned long long words[RingSlot::kWords] = {};
  if (length) std::memcpy(words, text.GetData(), length);
  slot.key.store(key.GetValue(), std::memory_order_relaxed);
  slot.type.store(type, std::memory_order_relaxed);
  slot.length.store(length, std::memory_order_relaxed);
  for (unsigned int i = 0; i < RingSlot::kWords; ++i) slot.text[i].store(words[i], std::memory_order_relaxed);
  slot.sequence.store(Whole(position), std::memory_order_release);
}

void Library::WriteConsole(CStringView text) {
  const CString terminated(text);
  System::DebugLog(terminated.GetData());
}

void Library::WriteFile(Key32 key, CStringView text) {
  const std::lock_guard lock(gFileLock);
  if (!gLibrary) return;
  WriteLine(*gLibrary->mFile, gLibrary->GetPrefix(key), text);
}

void Library::InitOutput(Namespace& space) noexcept {
  space.SetOutput((space.GetMask() & kRingOutput) ? GetOutput(kRingOutput) : &Namespace::Discard);
}

void Library::BindOutput() noexcept {
  for (Namespace* space = Namespace::GetFirst(); space; space = space->GetNext())
    space->SetOutput(GetOutput(mMask & space->GetMask()));
}

CStringView Library::GetPrefix(Key32 key) const noexcept {
  const CString* prefix = mPrefixes.SearchValue(key, static_cast<const CString*>(nullptr));
  return prefix ? prefix->GetView() : CStringView();
}

Library::Library() {
  for (Namespace* space = Namespace::GetFirst(); space; space = space->GetNext()) {
    CString prefix("[");
    prefix.Append(space->GetName());
    prefix.Append(']');
    mPrefixes.Insert(space->GetKey(), std::move(prefix));
  }
  Detail::state = this;
  const std::lock_guard lock(gFileLock);
  gLibrary = this;
}

Library::~Library() {
  Detail::state = nullptr;
  mMask = 0;
  BindOutput();
  SetClock(&Detail::GetZeroTime);
  const std::lock_guard lock(gFileLock);
  gLibrary = nullptr;
  mFile = Reference<System::File>();
}

void Library::ReplayRing() {
  const unsigned int count = GetRingCount();
  const unsigned int held = std::min(count, kRingSize);
  for (unsigned int position = count - held; position != count; ++position) {
    // An entry being rewritten meanwhile holds no message to replay.
    const RingEntry entry = GetRingEntry(position);
    if (entry.key != Key32::kEmpty) WriteLine(*mFile, CStringView(), entry.GetText());
  }
}

Library& Enable(Object& owner, Reference<System::File> file) {
  const bool building = !Vantor::Detail::The<Library>::IsAwake();
  Library& library = Vantor::Detail::The<Library>::Aquire();
  if (building) {
    library.mOwner = &owner;
    gEverEnabled = true;
  }
  // Held already: the given file goes with its reference.
  if (library.GetRetainCount() != 0) return library;
  {
    // Namespaces bound by an earlier call may be writing lines meanwhile.
    const std::lock_guard lock(gFileLock);
    library.mFile.Swap(file);
    library.ReplayRing();
  }
  library.mMask = IsNullFile(*library.mFile) ? kRingOutput : kRingOutput | kFileOutput;
  library.BindOutput();
  SetClock(&System::GetHighResTime);
  return library;
}

bool Enabled() noexcept { return gEverEnabled; }

void FlushFileOutput() {
  const std::lock_guard lock(gFileLock);
  if (gLibrary) gLibrary->GetFile().Sync();
}

}  // namespace Vantor::Debug
