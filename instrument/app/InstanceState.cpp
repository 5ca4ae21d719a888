/*
 * Stores an instance's session in its settings as two blocks, the embedded files and the engine's
 * encoding, and restores it from them. The property set's notifications start both directions.
 * While files are collected or the engine decodes, a locator over mResources stands in front of
 * the shell's file system, so files that exist only in the session are still found. A restore
 * therefore has to put the new table in place before the engine decodes. Just a restore replaces
 * the table; a store reads it.
 */
#include "audio/network/Log.h"
#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/MemoryReader.h"
#include "framework/system/DebugPrint.h"
#include "instrument/app/InstancePrivate.h"

#include <cstring>
#include <utility>

namespace Plexa {

using Vantor::File::FileSystem;
using Vantor::File::InStream;
using Setter = Vantor::Data::Detail::Setter<ByteBlock>;

// Both keys are derived from text. Stored sessions are looked up by the value, so a changed
// spelling or derivation stops the build here instead of leaving old sessions without their files.
static_assert(Instance::Private::kResourcesKey.GetValue() == 0x17CD0B00u &&
              Instance::Private::Resources::kLocatorKey.GetValue() == 0x0D1D0E82u);

namespace {

void Log(const char* text) { Vantor::Debug::Detail::Print(Nodal::Core::log, Vantor::Debug::kLogTrace, text); }

// Takes over the bytes without copying them; the caller's array is not to be used afterwards.
void Store(Vantor::File::PropertySet& set, Vantor::Key32 key, Vantor::Array<unsigned char>&& bytes) {
  Vantor::Reference<ByteBlock> block(*new (Vantor::Heap{}) ByteBlock());
  block->GetValue() = std::move(bytes);
  Setter::Set(set, key, *block);
}

}  // namespace

bool Instance::Private::Resources::OnOpen(Vantor::WString& path, InStream& stream, std::uint64_t& time) const {
  // The stream reads the table's own bytes, so the entry must outlive it. A miss leaves stream and
  // time untouched.
  const Vantor::Array<unsigned char>* bytes = mInstance.mResources.SearchValue(path.GetView(), nullptr);
  if (!bytes) return false;
  stream = Vantor::File::ReadMemory(bytes->GetView());
  time = 1;
  return true;
}

// Works in two passes: the first opens every file and adds up the sizes, the second writes.
// Nothing reaches the encoder before the limit is checked, so a refusal leaves the output as it
// was.
bool Instance::Private::Resources::Encode(Vantor::Data::Encoder& encoder) const {
  Nodal::Module::ResourceMap paths;
  mInstance.mEngine->CollectResources(paths);
  Vantor::Array<InStream> streams;
  std::uint64_t total = 0;
  ORV::Library& library = mInstance.GetLibrary();
  {
    FileSystem& fileSystem = library.GetFileSystem();
    const FileSystem::Lock lock(fileSystem);
    for (const auto& path : paths) {
      // A copy, because Open takes a path it may write to, while the entry must be stored under
      // the original key.
      Vantor::WString opened(path.key);
      std::uint64_t time = 0;
      Vantor::Key32 locator;
      // Appended even when the open fails, so that streams[i] keeps belonging to paths[i] in the
      // second pass.
      streams.Append(fileSystem.Open(lock, opened, time, locator));
      total += streams.GetLast().remaining;
      if (auto* token = library.GetResourcePool().Query(lock, path.value, path.key.GetView()))
        token->locator = kLocatorKey;
    }
  }
  // Reaching the limit is already too much: with 16 MiB, 16777215 bytes pass and 16777216 do not.
  // A limit of 0 refuses even an empty list.
  if (total >= mLimit) return false;
  unsigned int count = 0;
  // This test must stay the same as the one that skips entries below, since Decode reads exactly
  // as many entries as the count says.
  for (const InStream& stream : streams) count += stream.file->Status() && stream.remaining > 0;
  Vantor::Data::Encode(encoder, count);
  for (unsigned int i = 0; i < paths.GetSize(); ++i) {
    InStream& stream = streams[i];
    // A path no source opened used to be written empty, and its empty entry
    // then hid the real file at every later restore.
    if (!stream.file->Status() || stream.remaining == 0) continue;
    Vantor::Data::Detail::EncodeLegacyText(encoder, paths[i].key.GetView());
    Vantor::Array<unsigned char> bytes;
    bytes.SetSize(static_cast<unsigned int>(stream.remaining));
    // Shrinks to what was really read, so the length written next matches the data after a short
    // read.
    bytes.SetSize(stream.Read(bytes.GetData(), bytes.GetSize()));
    Vantor::Data::Encode(encoder, bytes.GetSize());
    encoder.Write(bytes.GetData(), bytes.GetSize());
  }
  return true;
}

bool Instance::Private::Resources::Decode(Vantor::ArrayViewOfType<const unsigned char> bytes,
                                          Instance::Resources& table) {
  Vantor::Data::Decoder decoder(bytes);
  std::uint32_t count = 0;
  decoder.Read(&count, sizeof count);
  Instance::Resources decoded;
  // Stopping at the first failure keeps a damaged count, say 0xFFFFFFFF, from running on once the
  // bytes have ended.
  for (std::uint32_t i = 0; i < count && !decoder.IsFailed(); ++i) {
    Vantor::WString path;
    Vantor::Data::Detail::DecodeLegacyText(decoder, path);
    std::uint32_t length = 0;
    decoder.Read(&length, sizeof length);
    const unsigned char* data = decoder.Take(length);
    // An empty entry is skipped only after its path and length have been consumed, so the next
    // entry is read from the right place.
    if (decoder.IsFailed() || length == 0) continue;
    Vantor::Array<unsigned char>& stored = decoded.Retrieve(path.GetView());
    stored.SetSize(length);
    std::memcpy(stored.GetData(), data, length);
  }
  if (decoder.IsFailed()) return false;
  table = std::move(decoded);
  return true;
}

// The lock is declared before the scope, so it is taken first and released last: the locator comes
// and goes while it is held.
Instance::Private::ScopedResources::ScopedResources(Instance& instance, std::uint64_t limit)
    : mLock(instance.GetLibrary().GetFileSystem()),
      mScope(*new (Vantor::Heap{}) Resources(instance, limit), mLock) {
  mScope.Get().Attach(mLock, true);
}

void Instance::Private::OnPropertySetNotification(unsigned int notification, Instance& instance) {
  if (notification == Vantor::File::PropertySet::kPropertiesEncoding) {
    OnStoreSession(instance);
    return;
  }
  if (notification != Vantor::File::PropertySet::kPropertiesDecoded) return;
  const ByteBlock* recall = Setter::Get(instance.GetLibrary().GetSettings(), kRecallLastSessionKey);
  // A plug-in restores whatever the setting says. The standalone application restores when the
  // setting is absent or bit 0 is set; a setting that is present but empty counts as off.
  if (recall && !instance.mPluginMode && (recall->GetValue().Empty() || (recall->GetValue()[0] & 1) == 0)) return;
  OnRestoreSession(instance);
}

void Instance::Private::OnStoreSession(Instance& instance) {
  Vantor::File::PropertySet& session = instance.GetSettings();
  const ByteBlock* setting = Setter::Get(instance.GetLibrary().GetSettings(), kEmbedSamplesKey);
  bool on = false;
  std::uint32_t limit = kDefaultEmbedLimit;
  // Five bytes are the flag and the 32-bit limit. Anything shorter leaves both at their defaults.
  if (setting && setting->GetValue().GetSize() >= 5) {
    on = (setting->GetValue()[0] & 1) != 0;
    std::memcpy(&limit, setting->GetValue().GetData() + 1, sizeof limit);
  }
  // A session that already carries files goes on embedding with the setting off, so saving it does
  // not lose them.
  if (on || Setter::Get(session, kResourcesKey)) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    bool complete = false;
    {
      // Files known only from the table are opened through this locator and so embedded again. The
      // block gives up the file system lock before the session is written.
      const ScopedResources served(instance, limit);
      complete = served.Get().Encode(encoder);
    }
    // Over the limit an empty entry used to replace the one stored before,
    // losing the earlier embedded files unseen.
    if (complete)
      Store(session, kResourcesKey, std::move(bytes));
    else
      Log("Embedded samples over the size limit; the earlier embedded samples are kept");
  } else {
    session.OnRemoveObject(Setter::AddressOf(kResourcesKey));
  }
  Vantor::Array<unsigned char> engine;
  Vantor::Data::Encoder encoder(engine);
  instance.mEngine->Encode(encoder);
  Store(session, kChunkKey, std::move(engine));
}

void Instance::Private::OnRestoreSession(Instance& instance) {
  Vantor::File::PropertySet& session = instance.GetSettings();
  const Nodal::Transaction transaction(*instance.mNetwork);
  Instance::Resources previous;
  bool replaced = false;
  if (const ByteBlock* resources = Setter::Get(session, kResourcesKey)) {
    // Inside Private, plain Resources is the locator class; the table type needs the Instance::
    // prefix.
    Instance::Resources decoded;
    replaced = Resources::Decode(resources->GetValue().GetView(), decoded);
    if (replaced) {
      previous = std::move(instance.mResources);
      instance.mResources = std::move(decoded);
    } else {
      Log("Damaged embedded samples; the table is kept");
    }
  }
  // Placed after the swap, so the engine's decoding finds the files of the session being restored.
  const ScopedResources served(instance);
  const ByteBlock* chunk = Setter::Get(session, kChunkKey);
  // Without an engine block the engine stays as it is, while a table decoded above remains in
  // place.
  if (!chunk) return;
  Vantor::Data::Decoder decoder(chunk->GetValue().GetView());
  if (instance.mEngine->Decode(decoder)) return;
  // The whole session is refused, so the instance goes back to what it had:
  // an engine that did not restore used to be left as far as it had got,
  // and stored as the session at the next save.
  Log("The engine does not restore; the session is refused");
  // The old table returns before the state does, so whatever is reopened then finds the earlier
  // files. Without a replacement there is nothing to put back.
  if (replaced) instance.mResources = std::move(previous);
  instance.RefuseState();
}

}  // namespace Plexa
