#include "audio/dsp/Library.h"

#include "audio/dsp/Log.h"
#include "audio/dsp/MarkersCStyle.h"
#include "audio/dsp/SampleReaders.h"

#include "framework/core/Compare.h"
#include "framework/core/Sequence.h"
#include "framework/core/Singleton.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/RIFF.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace DSP {

namespace {

using Vantor::File::ResourcePool;
using Vantor::File::Detail::ChunkId;
using Formats = Vantor::Sequence<Vantor::WString, Sample::Loader, Vantor::CaseInsensitive>;

/// What the table lists without a reader of its own: WAV and AIFF are read
/// by content before the table is asked.
constexpr const wchar_t* kInitialFormats[] = {L"flac", L"wav", L"aif", L"aiff"};
/// Where a recognised MPEG header sends a file, whatever its name.
constexpr wchar_t kMpegExtension[] = L"mp3";

// Locks are taken in this order only: the pool's file-system lock, then
// gLibraryLock, then gFormatsLock. A session restore loads samples while it
// holds the file system, so building or ending the library, which reaches
// the pool, takes the file system first too. Import workers load while the
// main thread registers formats and builds or ends the library.
std::mutex gLibraryLock;
std::mutex gFormatsLock;

// Under gLibraryLock.
bool gAwake = false;
Sample::CreateFn gCreateSampleFn = &Sample::Create;
// Under gFormatsLock: the live library's table, null without a library.
Formats* gFormats = nullptr;

bool LoadSampleDummy(Sample::InStream&, Sample&) { return false; }

/// The library's null sample: its allocation of zero frames fails, which
/// leaves one zero frame at 44100 Hz.
class NullSample final : public Sample {
 public:
  NullSample() : Sample(Vantor::WString(), 44100.0f, 1, 0) {}
};

/// Lives in static storage and counts like a heap object: the last release
/// ends it in place, and a later AquireLibrary builds it again.
class LibraryImpl final : public Vantor::Object {
 public:
  explicit LibraryImpl(ResourcePool& pool);
  ~LibraryImpl() override;

  /// Ends the library unless AquireLibrary handed it out again meanwhile.
  void OnDelete() const override;

  ResourcePool& GetPool() const noexcept { return *mPool; }

 private:
  Vantor::Reference<ResourcePool> mPool;
  NullSample mNullSample;
  Formats mFormats;
  MarkersCStyle mMarkerStyle;
};

using Storage = Vantor::Detail::StaticStorage<LibraryImpl>;

LibraryImpl::LibraryImpl(ResourcePool& pool) : mPool(pool) {
  SetOnHeap(Vantor::Detail::GetGlobalAllocator());
  Vantor::Detail::NullInstance<Sample>::instance = &mNullSample;
  Vantor::Detail::NullInstance<MarkersCStyle>::instance = &mMarkerStyle;
  mPool->InsertToken(Vantor::WStringView(), 0, Vantor::Detail::TypeIndexOf<Sample>(), mNullSample);
  {
    const std::lock_guard lock(gFormatsLock);
    gFormats = &mFormats;
  }
  for (const wchar_t* extension : kInitialFormats) Sample::RegisterFormat(extension, &LoadSampleDummy);
}

LibraryImpl::~LibraryImpl() {
  {
    const std::lock_guard lock(gFormatsLock);
    gFormats = nullptr;
  }
  {
    const Vantor::File::FileSystem::Lock lock(mPool->GetFileSystem());
    mPool->Flush(lock);
    // The null sample dies with the library, so no token may keep it.
    // Samples still held elsewhere live on, no longer pooled.
    mPool->Clear(lock, Vantor::Detail::TypeIndexOf<Sample>());
  }
  Vantor::Detail::NullInstance<Sample>::instance = nullptr;
  Vantor::Detail::NullInstance<MarkersCStyle>::instance = nullptr;
}

void LibraryImpl::OnDelete() const {
  Vantor::Reference<ResourcePool> pool;
  {
    const std::lock_guard lock(gLibraryLock);
    if (!gAwake || GetRetainCount() != 0) return;
    pool = mPool;
  }
  const Vantor::File::FileSystem::Lock files(pool->GetFileSystem());
  const std::lock_guard lock(gLibraryLock);
  // Between the release that brought the count to 0 and these locks, another
  // thread may have acquired the library again, or ended it and built a
  // new one, which this call must leave alone.
  if (!gAwake || GetRetainCount() != 0 || mPool.Get() != pool.Get()) return;
  const_cast<LibraryImpl*>(this)->~LibraryImpl();
  gAwake = false;
}

Sample::Loader FindLoader(Vantor::WStringView extension) {
  const std::lock_guard lock(gFormatsLock);
  const Sample::Loader* loader = gFormats ? gFormats->SearchValue(extension, nullptr) : nullptr;
  return loader ? *loader : &LoadSampleDummy;
}

/// An MPEG-1 Layer III frame header at 128 or 192 kbit/s, 44.1 kHz, joint
/// stereo, without CRC: the frames MP3 encoders start with.
bool IsMpegHeader(const unsigned char (&head)[4]) noexcept {
  return head[0] == 0xFF && head[1] == 0xFB && (head[2] == 0x90 || head[2] == 0xB0) &&
         (head[3] == 0x44 || head[3] == 0x64);
}

/// The sample of the file at path as it is now, made the pool's entry of
/// path unless the file is missing; holders of the old entry keep theirs.
Vantor::Reference<Sample> LoadAnew(ResourcePool& pool, const Vantor::File::FileSystem::Lock& lock,
                                   Sample::CreateFn create, Vantor::WStringView path) {
  ResourcePool::Token token;
  token.type = Vantor::Detail::TypeIndexOf<Sample>();
  token.name = path;
  token.path = path;
  Sample::InStream stream = pool.GetFileSystem().Open(lock, token.path, token.time, token.locator);
  token.missing = !stream.file->Status();
  if (token.missing) stream = Sample::InStream();
  Vantor::Reference<Sample> sample = create(token, stream);
  if (!token.missing) pool.InsertToken(path, token.time, token.type, *sample);
  return sample;
}

}  // namespace

Vantor::Reference<Vantor::Object> AquireLibrary(ResourcePool& pool, Sample::CreateFn create) {
  const Vantor::File::FileSystem::Lock files(pool.GetFileSystem());
  const std::lock_guard lock(gLibraryLock);
  gCreateSampleFn = create;
  if (!gAwake) {
    ::new (static_cast<void*>(Storage::bytes)) LibraryImpl(pool);
    gAwake = true;
  }
  // Retained under the lock, so the library cannot end in between.
  return Vantor::Reference<Vantor::Object>(*Storage::Get());
}

namespace {

/// The sample of path from the library's pool: the pooled one, or with
/// written, the file as it is now, which takes the place of an older entry
/// without a word to the pool's listeners (they would take the path for a
/// discarded resource and drop the users of the file).
Vantor::Reference<Sample> RetrievePooled(Vantor::WStringView path, bool written) {
  // The locators refuse names that climb with "..", which must not lead a
  // preset's name out of a search folder; a plain path is first made the
  // path of the file it names. One that climbs above the root stays refused.
  Vantor::WString resolved;
  if (Vantor::File::HasParentReference(path))
    resolved = Vantor::File::ResolveAbsolute(Vantor::System::GetCurrentFolder(), path);
  if (!resolved.Empty()) path = resolved.GetView();
  // Declared before the pool's lock, so the library is let go after it.
  Vantor::Reference<Vantor::Object, false> library;
  Sample::CreateFn create = nullptr;
  {
    const std::lock_guard lock(gLibraryLock);
    if (gAwake) library = Storage::Get();
    create = gCreateSampleFn;
  }
  if (!library.Get()) return new (Vantor::Heap{}) Sample(path, 1.0f, 0, 0);

  ResourcePool& pool = static_cast<LibraryImpl&>(*library).GetPool();
  const unsigned int type = Vantor::Detail::TypeIndexOf<Sample>();
  const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
  if (written && pool.Query(lock, type, path)) return LoadAnew(pool, lock, create, path);
  const ResourcePool::Factory factory(
      [create](ResourcePool::Token& token, Sample::InStream& stream) -> Vantor::Reference<Vantor::Object> {
        return create(token, stream);
      });
  ResourcePool::Token& token = pool.RetrieveToken(lock, factory, type, path, {});
  // Retained while the pool is locked: a worker's Flush could free a bare pointer.
  return Vantor::Reference<Sample>(Vantor::Cast<Sample>(token.object.Get()));
}

}  // namespace

Vantor::Reference<Sample> Sample::Retrieve(Vantor::WStringView path) { return RetrievePooled(path, false); }

Vantor::Reference<Sample> Sample::RetrieveWritten(Vantor::WStringView path) { return RetrievePooled(path, true); }

void Sample::RegisterFormat(Vantor::WStringView extension, Loader loader) {
  const std::lock_guard lock(gFormatsLock);
  if (gFormats) gFormats->Retrieve(extension) = loader;
}

Vantor::Array<Vantor::WString> Sample::GetFormats() {
  Vantor::Array<Vantor::WString> extensions;
  const std::lock_guard lock(gFormatsLock);
  if (gFormats)
    for (const Formats::Item& item : *gFormats) extensions.Append(item.key);
  return extensions;
}

Sample::Sample(const Token& token, InStream& stream) : mMissing(token.missing), mName(token.path) {
  InStream taken = std::exchange(stream, InStream());
  try {
    Load(taken);
  } catch (const Failure& failure) {
    // Said, or the loop would only play as one silent frame; a missing file
    // is reported by the pool's owner as missing. The path comes last: the
    // log keeps a message's first 128 bytes.
    if (!mMissing && !mName.Empty()) {
      Vantor::CString why("sample file not read (");
      why.Append(Vantor::CStringView(failure.text));
      why.Append(Vantor::CStringView("):"));
      Vantor::Debug::Detail::Print(log, Vantor::Debug::kLogFailure, why, mName);
    }
    InitNull();
  }
  // A loader that reported success without filling the sample leaves it silent too.
  if (!mPlanes[0]) InitNull();
}

void Sample::Load(InStream& stream) {
  Vantor::System::File& file = *stream.file;
  const std::uint64_t start = file.GetPosition();
  const std::uint64_t size = stream.remaining;
  {
    // Only the chunk headers are read here; the readers take the chunks
    // they need, and the audio is decoded straight from the file.
    Vantor::File::Detail::RIFF listing(file, size);
    Detail::FileChunks chunks(listing, file);
    switch (listing.GetType()) {
      case ChunkId("AIFC"):
        return ReadAiff(chunks, true);
      case ChunkId("WAVE"):
        return ReadWave(chunks);
      case ChunkId("AIFF"):
        return ReadAiff(chunks, false);
      default:
        break;
    }
  }
  file.SetPosition(start);
  stream.remaining = size;
  if (size <= 4) Detail::Fail("unknown format");
  unsigned char head[4];
  stream.Read(head, sizeof head);
  file.SetPosition(start);
  stream.remaining = size;
  if (std::memcmp(head, "fLaC", 4) == 0) Detail::Fail("unknown format");
  const Loader loader =
      FindLoader(IsMpegHeader(head) ? Vantor::WStringView(kMpegExtension) : Vantor::File::GetExtension(mName));
  if (!loader(stream, *this)) Detail::Fail("unknown format");
}

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Sample* NullInstance<DSP::Sample>::instance = nullptr;
}  // namespace Vantor::Detail
