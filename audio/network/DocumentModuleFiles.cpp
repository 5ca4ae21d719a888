// The document operations of Nodal::Module: opening, saving, collecting and
// pasting. The module's tree, reset and session blocks are DocumentModule.cpp.

#include "audio/network/Document.h"
#include "audio/network/DocumentModule.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Log.h"
#include "audio/network/MonolithScope.h"
#include "audio/network/MonolithWriter.h"
#include "audio/network/Transaction.h"
#include "framework/core/Conversions.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

namespace Nodal {

namespace {

using Vantor::WString;
using Vantor::WStringView;
using Vantor::File::FileSystem;

/// Bytes compared at a time when two files are held side by side.
constexpr unsigned int kCompareBlock = 0x8000;

/// A module's session block as it was when taken, to put the module back.
class Snapshot {
 public:
  explicit Snapshot(Module& module) : mModule(module) {
    Vantor::Data::Encoder encoder(mBytes);
    module.Encode(encoder);
  }

  void Restore() const {
    Vantor::Data::Decoder decoder(mBytes.GetView());
    mModule.Decode(decoder);
  }

 private:
  Module& mModule;
  Vantor::Array<unsigned char> mBytes;
};

WStringView FileNamePart(WStringView path) { return Vantor::File::SplitFilename(path).Get<1>(); }

/// What the file system opens for path.
Vantor::File::InStream OpenThrough(FileSystem& fileSystem, WStringView path) {
  const FileSystem::Lock lock(fileSystem);
  WString name(path);
  std::uint64_t time = 0;
  Vantor::Key32 locator;
  return fileSystem.Open(lock, name, time, locator);
}

/// "loop.wav" with 1 is "loop 1.wav". The number goes before the extension:
/// the loaders of some formats are chosen by it.
WString Numbered(WStringView name, unsigned int number) {
  const auto parts = Vantor::File::SplitExtension(name);
  WString numbered(parts.Get<0>());
  numbered.Append(L' ');
  numbered.Append(Vantor::ToWString(number).GetView());
  if (parts.Get<1>().Empty()) return numbered;
  numbered.Append(L'.');
  numbered.Append(parts.Get<1>());
  return numbered;
}

std::filesystem::path NativePath(WStringView path) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(path, utf8);
  return std::filesystem::path(std::string_view(utf8.GetData(), utf8.GetSize()));
}

/// The same file on the disk (device and inode), by whatever path or link.
bool IsSameFile(WStringView first, WStringView second) {
  std::error_code error;
  return std::filesystem::equivalent(NativePath(first), NativePath(second), error);
}

/// Whether the file at target holds exactly what the file system opens for source.
bool HasSameBytes(FileSystem& fileSystem, WStringView source, WStringView target) {
  Vantor::File::InStream from = OpenThrough(fileSystem, source);
  Vantor::File::InStream to(Vantor::System::File::CreateRead(target, true));
  if (!from.file->Status() || !to.file->Status() || from.remaining != to.remaining) return false;
  Vantor::Array<unsigned char> ours(kCompareBlock);
  Vantor::Array<unsigned char> theirs(kCompareBlock);
  while (from.remaining > 0) {
    const auto block = static_cast<unsigned int>(std::min<std::uint64_t>(from.remaining, kCompareBlock));
    if (from.Read(ours.GetData(), block) != block || to.Read(theirs.GetData(), block) != block ||
        std::memcmp(ours.GetData(), theirs.GetData(), block) != 0)
      return false;
  }
  return true;
}

/// Where source belongs in folder: a file there that already holds it, or
/// the first free name (source's own, then numbered), which gets a copy and
/// joins made. Empty when the copy fails. Never overwrites a file.
WString CopyInto(FileSystem& fileSystem, WStringView folder, WStringView source, Vantor::Array<WString>& made) {
  const WStringView name = FileNamePart(source);
  for (unsigned int number = 0;; ++number) {
    WString target(folder);
    target.Append(number == 0 ? WString(name).GetView() : Numbered(name, number).GetView());
    if (!Vantor::System::Exists(target)) {
      if (!Vantor::File::Copy(fileSystem, source, target)) return WString();
      made.Append(target);
      return target;
    }
    if (IsSameFile(source, target) || HasSameBytes(fileSystem, source, target)) return target;
  }
}

bool SavePlain(const Module& module, WStringView target) {
  const Vantor::Array<unsigned char> document = Detail::EncodeDocument(module, module.GetPropertySet());
  return !document.Empty() && Vantor::File::Save(target, document.GetView());
}

bool SaveMonolith(const Module& module, WStringView target) {
  Detail::MonolithWriter writer(target);
  if (!writer.Status()) return false;
  {
    FileSystem& fileSystem = module.GetNetwork().GetFileSystem();
    // Held while the samples are embedded, so no other user of the file
    // system comes between; the current document's samples read by path.
    const FileSystem::Lock lock(fileSystem);
    const Detail::MonolithScope current(module);
    Module::ResourceMap resources;
    module.CollectResources(resources);
    writer.Keep([&resources](WStringView name) { return resources.Search(name) != Module::ResourceMap::kNotFound; });
    for (const auto& entry : resources) {
      if (writer.Has(entry.key)) continue;
      Vantor::File::InStream stream = OpenThrough(fileSystem, entry.key);
      if (!stream.file->Status()) {
        Vantor::Debug::Detail::Print(Core::log, Vantor::Debug::kLogTrace, "Could not embed", entry.key);
        continue;
      }
      if (!writer.Write(entry.key, stream, true)) return false;
    }
  }
  const Vantor::Array<unsigned char> document = Detail::EncodeDocument(module, module.GetPropertySet());
  return !document.Empty() && writer.Write(Detail::kDataPartition, document.GetView(), false) && writer.Commit();
}

}  // namespace

void Module::Initalise(WStringView path) {
  if (GetList() || mInitialised) return;
  // Joined, or a null one: a module's first document is no undo step.
  const Nodal::Transaction held(GetNetwork());
  if (path.Empty()) {
    Reset();
    return;
  }
  if (!ReadDocument(path)) PostOpenFailure(path, GetNetwork().GetLastError().GetView());
}

bool Module::Open(WStringView path) {
  if (IsDuringTransaction()) return false;
  WString description(L"Open '");
  description.Append(FileNamePart(path));
  description.Append(L'\'');
  const Transaction transaction(*this, description);
  Internal::ModuleRecord record(transaction.GetModuleTransaction());
  const TransactionContext context(kContextReset);
  const Snapshot before(*this);
  if (ReadDocument(path)) {
    mEditCounter = 0;
    Notify(*this, kChanged);
    return true;
  }
  // A decode that failed halfway leaves part of the document behind; the
  // snapshot puts everything back, and the step is dropped.
  const WString error(GetNetwork().GetLastError());
  before.Restore();
  record.Cancel();
  PostOpenFailure(path, error);
  return false;
}

bool Module::Save(WStringView path, bool monolith) {
  const WString target = Vantor::File::CorrectExtension(path, OnGetFileExtension());
  const TransactionContext context(kContextReset);
  if (!(monolith ? SaveMonolith(*this, target) : SavePlain(*this, target))) return false;
  mFileName = target;
  mMonolith = monolith;
  mEditCounter = 0;
  Notify(*this, kChanged);
  return true;
}

bool Module::CollectAndSave(WStringView path) {
  WString samples(Vantor::File::SplitFilename(path).Get<0>());
  samples.Append(L"Samples/");
  Vantor::File::CreatePath(samples);
  if (!Vantor::System::IsFolder(samples)) return false;
  RelocationMap relocations;
  Vantor::Array<WString> made;
  if (CopyResources(samples, relocations, made) && SaveRelocated(path, relocations)) return true;
  // Nothing of a failed collection stays behind.
  for (const WString& copy : made) Vantor::System::Delete(copy);
  return false;
}

void Module::Paste(Vantor::ArrayViewOfType<const unsigned char> bytes) {
  if (IsDuringTransaction()) return;
  const Transaction transaction(*this, L"Reset");
  const Internal::ModuleRecord record(transaction.GetModuleTransaction());
  Vantor::Data::Decoder decoder(bytes);
  Decode(decoder);
}

void Module::CollectResources(ResourceMap& resources) const {
  const unsigned int type = Vantor::Detail::TypeIndexOf<ResourceCollector>();
  // Taken first: a collector may store or remove entries.
  Vantor::Array<Vantor::Reference<Vantor::Object>> collectors;
  for (const auto& entry : GetEntries())
    if (entry.key.GetTypeIndex() == type) collectors.Append(entry.value);
  for (const auto& collector : collectors) static_cast<const ResourceCollector&>(*collector).GetValue()(resources);
  OnCollectResources(resources);
}

bool Module::ReadDocument(WStringView path) {
  Network& network = GetNetwork();
  bool monolith = false;
  if (!Detail::OpenPreset(network.GetFileSystem(), *this, path, monolith, mProperties, network.GetLastError()))
    return false;
  mMonolith = monolith;
  mInitialised = true;
  mFileName = path;
  return true;
}

void Module::PostOpenFailure(WStringView path, WStringView error) {
  WString message(L"Could not open ");
  message.Append(FileNamePart(path));
  message.Append(L" [");
  message.Append(error);
  message.Append(L']');
  PostMessage(message);
}

bool Module::CopyResources(WStringView folder, RelocationMap& relocations, Vantor::Array<WString>& made) {
  FileSystem& fileSystem = GetNetwork().GetFileSystem();
  const Detail::MonolithScope scope(*this);
  ResourceMap resources;
  CollectResources(resources);
  for (const auto& entry : resources) {
    WString target = CopyInto(fileSystem, folder, entry.key, made);
    if (target.Empty()) {
      WString message(L"Could not copy ");
      message.Append(entry.key.GetView());
      PostMessage(message);
      return false;
    }
    relocations.Retrieve(entry.key) = std::move(target);
  }
  return true;
}

bool Module::SaveRelocated(WStringView path, const RelocationMap& relocations) {
  const Transaction transaction(*this, L"Relocate Files");
  Internal::ModuleRecord record(transaction.GetModuleTransaction());
  const Snapshot before(*this);
  RelocateResources(relocations);
  if (Save(path, false)) return true;
  before.Restore();
  record.Cancel();
  return false;
}

}  // namespace Nodal
