#include "framework/system/DebugLibrary.h"

#include "framework/core/Singleton.h"
#include "framework/system/Profiler.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/DebugHooks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace Vantor::Debug {

namespace {

struct Ring {
  RingEntry entries[kRingSize];
};

constexpr Ring MakeEmptyRing() noexcept {
  Ring ring{};
  for (RingEntry& entry : ring.entries) entry.key = Key32::kEmpty;
  return ring;
}

constinit Ring gRing = MakeEmptyRing();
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

const RingEntry& GetRingEntry(unsigned int position) noexcept { return gRing.entries[position % kRingSize]; }

template <unsigned int kBits>
void Library::Output(Key32 key, LogType type, CStringView text) {
  if constexpr ((kBits & kRingOutput) != 0) WriteRing(key, type, text);
  if constexpr ((kBits & kConsoleOutput) != 0) WriteConsole(text);
  if constexpr ((kBits & kFileOutput) != 0) WriteFile(key, text);
}

OutputRoutine Library::GetOutput(unsigned int bits) noexcept { return kOutputs[bits & 7]; }

void Library::WriteRing(Key32 key, LogType type, CStringView text) noexcept {
  // The slot is taken before it is written, so two writers never share one.
  RingEntry& entry = gRing.entries[(System::AtomicIncrement(gRingCount) - 1) % kRingSize];
  entry.key = key.GetValue();
  entry.type = type;
  entry.length = static_cast<unsigned char>(std::min(text.GetSize(), RingEntry::kTextSize));
  if (entry.length) std::memcpy(entry.text, text.GetData(), entry.length);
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
  for (unsigned int position = count - held; position != count; ++position)
    WriteLine(*mFile, CStringView(), GetRingEntry(position).GetText());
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
