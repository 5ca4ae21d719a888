#include "instrument/engine/SampleLoaders.h"

#include "audio/dsp/FindZeroX.h"
#include "audio/network/Log.h"
#include "framework/core/Constants.h"
#include "framework/core/Singleton.h"
#include "framework/core/UTF8.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/DynamicLibrary.h"
#include "framework/system/Library.h"
#include "instrument/engine/GlobalNotification.h"
#include "shell/Library.h"
#include "shell/Vendor.h"
#include "shell/tether/ProductPath.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace REX {

/// The REX Shared Library's result codes; kREXError_NoError is success.
enum REXError : std::int32_t {
  kREXError_NoError = 1,
  kREXError_OutOfMemory = 105,
  kREXError_FileCorrupt = 106,
  kREXError_DLLNotInitialized = 200,
  kREXError_InvalidTempo = 210,
  kREXError_Undefined = 666,
};

}  // namespace REX

namespace Plexa::Engine::Detail {

namespace {

// The library's calls: every one answers a REXError.
using Handle = void*;
using Void = std::int32_t (*)();
using Create = std::int32_t (*)(Handle*, const void* bytes, std::int32_t size, void* callback, void* data);
using Delete = std::int32_t (*)(Handle*);
using WithHandle = std::int32_t (*)(Handle);
using WithValue = std::int32_t (*)(Handle, std::int32_t);
using GetInfo = std::int32_t (*)(Handle, std::int32_t size, std::int32_t* info);
using RenderBatch = std::int32_t (*)(Handle, std::int32_t frames, float** outputs);
using GetSliceInfo = std::int32_t (*)(Handle, std::int32_t slice, std::int32_t size, std::int32_t* info);

constexpr const char* kSymbols[] = {
    "REXInitializeDLL",      "REXUninitializeDLL", "REXCreate",        "REXDelete",
    "REXSetOutputSampleRate", "REXGetInfo",         "REXStartPreview",  "REXSetPreviewTempo",
    "REXRenderPreviewBatch",  "REXStopPreview",     "REXGetSliceInfo",  "REXRenderSlice"};
enum Symbol : unsigned int {
  kInitializeDLL, kUninitializeDLL, kCreate, kDelete, kSetOutputSampleRate, kGetInfo, kStartPreview,
  kSetPreviewTempo, kRenderPreviewBatch, kStopPreview, kGetSliceInfo, kRenderSlice, kSymbolCount
};

constexpr int kRate = 44100;
constexpr int kTicksPerQuarter = 15360;
constexpr int kLargestBatch = 65535;
/// How far back a slice start may move to reach a zero crossing.
constexpr int kSnapBefore = 661;

struct Failure {
  std::int32_t code;
};

/// Throws the code unless it says success.
void Check(std::int32_t code) {
  if (code != REX::kREXError_NoError) throw Failure{code};
}

struct ErrorName {
  std::int32_t code;
  const char* name;
};

constexpr ErrorName kErrorNames[] = {
    {2, "OperationAbortedByUser"}, {3, "NoCreatorInfoAvailable"}, {105, "OutOfMemory"},
    {106, "FileCorrupt"},          {107, "REX2FileTooNew"},        {108, "FileHasZeroLoopLength"},
    {200, "DLLNotInitialized"},    {201, "DLLAlreadyInitialized"}, {202, "InvalidHandle"},
    {203, "InvalidSize"},          {204, "InvalidArgument"},       {205, "InvalidSlice"},
    {206, "InvalidSampleRate"},    {207, "BufferTooSmall"},        {208, "IsBeingPreviewed"},
    {209, "NotBeingPreviewed"},    {210, "InvalidTempo"},          {666, "Undefined"}};

/// The name a code is logged with; empty for a code the table lacks.
Vantor::CStringView GetErrorName(std::int32_t code) {
  for (const ErrorName& entry : kErrorNames)
    if (entry.code == code) return Vantor::CStringView(entry.name);
  return Vantor::CStringView();
}

}  // namespace

namespace Rx2File {

/// The process's binding of the REX Shared Library: the loaded code and its
/// calls, each null when the library lacks it. ORV::Library keeps it while
/// the shell lives; the last release uninitialises the library and lets a
/// later load bind it again.
class Library : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Library, Vantor::Object, "Plexa::Engine::Detail::LoadREX::Rx2File::Library")
 public:
  Library() = default;
  ~Library() override {
    if (mFunctions[kInitializeDLL] && mFunctions[kUninitializeDLL])
      reinterpret_cast<Void>(mFunctions[kUninitializeDLL])();
  }

  /// Loads the library at path and binds its calls; initialises it, or says
  /// to every instance that it could not be loaded.
  void InitaliseDirect(Vantor::WStringView path) {
    mLibrary = Vantor::System::DynamicLibrary::Create(path);
    for (unsigned int i = 0; i < kSymbolCount; ++i) mFunctions[i] = mLibrary->GetFunction(Vantor::CString(kSymbols[i]));
    if (!mFunctions[kInitializeDLL]) return PostGlobalNotification(L"Could not load REX library");
    reinterpret_cast<Void>(mFunctions[kInitializeDLL])();
  }

  /// The call, or a REX failure when the library lacks it.
  template <class F>
  F Get(Symbol symbol) const {
    if (!mFunctions[symbol]) throw Failure{REX::kREXError_DLLNotInitialized};
    return reinterpret_cast<F>(mFunctions[symbol]);
  }
  bool Has(Symbol symbol) const noexcept { return mFunctions[symbol] != nullptr; }
  bool IsInitialised() const noexcept { return mFunctions[kInitializeDLL] != nullptr; }

 private:
  Vantor::Reference<Vantor::System::DynamicLibrary> mLibrary;
  void* mFunctions[kSymbolCount] = {};
};

}  // namespace Rx2File

namespace {

using Binding = Vantor::Detail::The<Rx2File::Library>;

/// Batch imports load REX files on worker threads: two first loads must not
/// both build the binding.
std::mutex gBindingLock;

/// Where the library is looked for: the file KERF_REX_LIBRARY names, else
/// "<shared data>/Orvane/REX/64bit/REX Shared Library.so".
Vantor::WString GetLibraryPath() {
  Vantor::WString path;
  if (const char* named = std::getenv("KERF_REX_LIBRARY"); named && *named) {
    Vantor::DecodeUTF8(Vantor::CStringView(named), path);
    return path;
  }
  path = tether::Detail::GetPath(Vantor::System::kFolderSharedData, ORV::kOrvane, L"REX");
  path.Append(Vantor::WStringView(L"64bit/REX Shared Library.so"));
  return path;
}

/// The binding a worker made: a worker may not touch the shell library, so
/// this keeps it (later workers share it) until the main thread hands it to
/// ORV::global. A plain pointer holding a retain, so static destruction
/// never ends the binding after the libraries it needs. Guarded by
/// gBindingLock.
const Rx2File::Library* gPending = nullptr;

/// Main thread, under gBindingLock: the shell keeps library (or, without a
/// shell, nothing does), the pending binding is released.
void KeepInShell(const Rx2File::Library* library) {
  if (library && ORV::Library::Exists()) {
    Vantor::Reference<Vantor::Object> kept(const_cast<Rx2File::Library*>(library));
    ORV::global->OnStoreObject(Vantor::Address::Of<Rx2File::Library>(Vantor::Key32()), kept);
  }
  if (!gPending) return;
  // The pending binding is the process's one binding, so library (when given) is it too.
  const Rx2File::Library* pending = gPending;
  gPending = nullptr;
  pending->Release();
}

/// The binding, made by the first load (and the first after the last one
/// went); ORV::Library keeps one reference to it while the shell lives.
Vantor::Reference<Rx2File::Library> AquireBinding() {
  const std::lock_guard<std::mutex> lock(gBindingLock);
  const bool binding = !Binding::IsAwake();
  Vantor::Reference<Rx2File::Library> library(Binding::Aquire());
  if (binding) library->InitaliseDirect(GetLibraryPath());
  if (Vantor::IsMainThread()) {
    KeepInShell(library.Get());
  } else if (binding) {
    library->Retain();
    gPending = library.Get();
  }
  return library;
}

}  // namespace

void KeepPendingREXBinding() {
  const std::lock_guard<std::mutex> lock(gBindingLock);
  KeepInShell(gPending);
}

namespace {

/// A file opened by the library, deleted on every way out.
class File {
 public:
  explicit File(const Rx2File::Library& library) : mLibrary(library) {}
  ~File() {
    if (mHandle && mLibrary.Has(kDelete)) mLibrary.Get<Delete>(kDelete)(&mHandle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  Handle* operator&() noexcept { return &mHandle; }
  operator Handle() const noexcept { return mHandle; }

 private:
  const Rx2File::Library& mLibrary;
  Handle mHandle = nullptr;
};

/// The info record's fields the loader reads, by position.
struct Info {
  std::int32_t fields[9] = {};
  int Channels() const noexcept { return fields[0]; }
  int Slices() const noexcept { return fields[2]; }
  /// Thousandths of a beat per minute.
  int Tempo() const noexcept { return fields[4]; }
  /// Ticks of kTicksPerQuarter to the quarter note.
  int Length() const noexcept { return fields[5]; }
};

/// Renders the loop of what remains of stream into sample, its slice starts
/// as transients snapped back to zero crossings; throws a Failure.
void Render(const Rx2File::Library& library, Vantor::File::InStream& stream, DSP::Sample& sample,
            unsigned int divisor) {
  if (!library.IsInitialised()) throw Failure{REX::kREXError_DLLNotInitialized};
  File file(library);
  Info info;
  {
    const unsigned int size = stream.remaining > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<unsigned int>(stream.remaining);
    Vantor::Array<unsigned char> bytes(size);
    stream.Read(bytes.GetData(), size);
    stream.remaining = 0;
    Check(library.Get<Create>(kCreate)(&file, size ? bytes.GetData() : nullptr, static_cast<std::int32_t>(size),
                                       nullptr, nullptr));
  }
  Check(library.Get<WithValue>(kSetOutputSampleRate)(file, kRate));
  Check(library.Get<GetInfo>(kGetInfo)(file, sizeof info.fields, info.fields));

  // A tempo that divides to nothing would give an endless loop, a channel
  // count the two output pointers cannot carry a write past the planes.
  const unsigned int tempo = static_cast<unsigned int>(info.Tempo()) / std::max(divisor, 1u);
  if (info.Tempo() <= 0 || tempo == 0) throw Failure{REX::kREXError_InvalidTempo};
  if (info.Channels() != 1 && info.Channels() != 2) throw Failure{REX::kREXError_FileCorrupt};
  if (info.Length() <= 0 || info.Slices() < 0) throw Failure{REX::kREXError_FileCorrupt};
  const double frameCount = info.Length() * (double{kRate} / kTicksPerQuarter) / (tempo * (1.0 / 60000.0));
  if (frameCount >= 4294967295.0) throw Failure{REX::kREXError_OutOfMemory};
  const auto frames = static_cast<unsigned int>(frameCount);
  sample.SetRate(static_cast<float>(kRate));
  if (!sample.Allocate(static_cast<unsigned int>(info.Channels()), frames)) throw Failure{REX::kREXError_OutOfMemory};

  float* outputs[2] = {sample.GetPlane(0), info.Channels() == 2 ? sample.GetPlane(1) : nullptr};
  Check(library.Get<WithHandle>(kStartPreview)(file));
  Check(library.Get<WithValue>(kSetPreviewTempo)(file, static_cast<std::int32_t>(tempo)));
  const auto render = library.Get<RenderBatch>(kRenderPreviewBatch);
  for (unsigned int remaining = frames; remaining > 0;) {
    const unsigned int batch = std::min<unsigned int>(remaining, kLargestBatch);
    Check(render(file, static_cast<std::int32_t>(batch), outputs));
    for (float*& output : outputs)
      if (output) output += batch;
    remaining -= batch;
  }
  library.Get<WithHandle>(kStopPreview)(file);

  DSP::Sample::Beats::Store(sample, DSP::Sample::kBeats, info.Length() * (1.0 / kTicksPerQuarter));
  Vantor::Array<Vantor::Tuple<int, float>> markers;
  const auto sliceInfo = library.Get<GetSliceInfo>(kGetSliceInfo);
  for (int i = 0; i < info.Slices(); ++i) {
    std::int32_t slice[2] = {};
    sliceInfo(file, i, sizeof slice, slice);
    const int estimate = static_cast<int>(static_cast<double>(frames) * slice[0] / info.Length());
    markers.Append({DSP::FindZeroX(sample.GetPlane(0), std::max(frames, 1u), estimate, kSnapBefore, 0), 1.0f});
  }
  DSP::Sample::Transients::Store(sample, Vantor::Key32(), markers, Vantor::Key32("REX"));
}

}  // namespace

bool LoadREX(Vantor::File::InStream& stream, DSP::Sample& sample, unsigned int tempoDivisor) {
  const Vantor::Reference<Rx2File::Library> library = AquireBinding();
  try {
    Render(*library, stream, sample, tempoDivisor);
    return true;
  } catch (const Failure& failure) {
    Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogFailure,
                                 "REX error", GetErrorName(failure.code));
    sample.Allocate(0, 0);
    sample.SetRate(1.0f);
    return false;
  }
}

}  // namespace Plexa::Engine::Detail

namespace Plexa::Engine {

bool LoadREX(Vantor::File::InStream& stream, DSP::Sample& sample) { return Detail::LoadREX(stream, sample, 1); }

void BindREX() { Detail::AquireBinding(); }

}  // namespace Plexa::Engine
