/*
 * Carries messages between processes as files, with a main thread and a background task joined by
 * two rings. SendMessage puts an entry in the outgoing ring; the next background pass numbers it
 * and renames it into the destination's inbox. Registering, unregistering and sending move the
 * time of the root's touch file, and a pass that sees a new time lists the client folders again
 * and publishes a fresh map. Published maps are not edited in place: a changed copy replaces them.
 */
#include "instrument/app/IPC.h"

#include "framework/core/ByteOrder.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Hex.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Directory.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/app/IPCPrivate.h"
#include "shell/Library.h"
#include "shell/Vendor.h"

#include <cstring>

namespace Plexa {

using namespace Vantor;

// Shared by all keys in the process, so the ids under one key need not be consecutive. It is
// incremented before use, which leaves 0 free to mean unregistered.
std::atomic<unsigned int> IPC::Private::st_id{0};

namespace {

constexpr unsigned int kDestinationSize = 8;
// The pause between two background passes, which limits the polling to about 40 passes a second.
constexpr unsigned int kPassMilliseconds = 25;
constexpr unsigned int kTouchMilliseconds = 25;
/// About a second of a lock held elsewhere, or of a file that cannot be made.
constexpr unsigned int kTouchAttempts = 40;
constexpr unsigned int kCounterMilliseconds = 10;
constexpr std::int64_t kAliveSeconds = 60;

constexpr WStringView kStroke{L"/", 1};
constexpr WStringView kStaging{L".part", 5};

/// The parts joined, as paths are composed here.
template <class... Parts>
WString Compose(const Parts&... parts) {
  // No separator is added between the parts, so a folder must bring its own closing stroke.
  WString path;
  (path.Append(WStringView(parts)), ...);
  return path;
}

/// Calls visit (client, client folder) for every client folder below root
/// whose key and id folders have eight-digit hex names.
template <class Visit>
void ForEachClient(const WString& root, Visit visit) {
  Reference<System::Directory> keys = System::Directory::Create(root, false);
  bool isFolder = false;
  unsigned int key = 0;
  for (WString keyName; keys->GetNext(isFolder, keyName);) {
    // The root also holds the touch and counter files, which are neither folders nor eight digits
    // long.
    if (!isFolder || !IPC::Private::ToBytes(keyName, key)) continue;
    const WString keyFolder = Compose(root, keyName, kStroke);
    Reference<System::Directory> clients = System::Directory::Create(keyFolder, false);
    unsigned int id = 0;
    bool clientIsFolder = false;
    for (WString idName; clients->GetNext(clientIsFolder, idName);) {
      if (IPC::Private::ToBytes(idName, id)) visit(IPC::ClientID(key, id), Compose(keyFolder, idName, kStroke));
    }
  }
}

/// Publishes a copy of the instance map changed by edit (main thread).
template <class Edit>
void EditInstances(DSP::ReferenceMT<IPC::InstanceMap>& instances, Edit edit) {
  // Readers may hold the current map, so the edit goes to a copy they cannot see before Publish.
  // This needs a single writer: two edits at once would copy the same map, and the later Publish
  // would lose the other's change.
  IPC::InstanceMap& next = *new (Heap{}) IPC::InstanceMap(instances.GetCurrent().GetValue());
  edit(next.GetValue());
  instances.Publish(next);
  instances.Collect();
}

}  // namespace

IPC& IPC::Aquire(unsigned int serviceKey) {
  using Setter = Data::Detail::Setter<IPC>;
  // ORV::global is dereferenced from here on, so the library has to exist first.
  VANTOR_ASSERT(ORV::Library::Exists());
  if (IPC* service = Setter::Get(*ORV::global, Key32())) return *service;
  IPC& service = *new (Heap{}) IPC(serviceKey);
  Setter::Set(*ORV::global, Key32(), service);
  return service;
}

// Both maps start out empty but present, so a reader that comes before the first listing finds a
// map. MakePath gives mRoot its closing stroke.
IPC::IPC(unsigned int serviceKey)
    : mRoot(Compose(System::GetPath(System::kFolderCaches), ORV::kOrvane, kStroke, Private::MakePath(serviceKey))),
      mInstanceMap(*new (Heap{}) InstanceMap()),
      mClientMap(*new (Heap{}) ClientMap()) {
  // The folder comes before the clock, whose first tick starts a task that works on files in it.
  File::CreatePath(mRoot);
  mClock.Start_(this, &Private::OnForegroundFirst);
}

IPC::~IPC() {
  // Cleared before the task is released, because OnBackground and the retry loop in Increment run
  // until they see 0 and the join would wait for them for ever.
  mRunning = 0;
  // The last reference joins the thread.
  mTask = Reference<System::Task>();
  mClock.Stop();
}

void IPC::GetClients(Reference<ClientMap>& clients) {
  // Retain keeps the current map alive until clients has its own reference, so a listing published
  // in between cannot take it away.
  ClientMap& current = mClientMap.Retain();
  clients = current;
  current.Release();
}

// The low byte comes first: 1 gives 01000000 and 256 gives 00010000, so names do not sort in
// numeric order.
WString IPC::Private::ToHex(unsigned int value) {
  unsigned char bytes[4];
  Vantor::Detail::StoreLittleEndian(bytes, value);
  return ToWString(Data::BytesToHex({bytes, 4}, false).GetView());
}

WString IPC::Private::MakePath(unsigned int value) { return Compose(ToHex(value), kStroke); }

bool IPC::Private::ToBytes(WStringView name, unsigned int& value) {
  if (name.GetSize() != 8) return false;
  // Characters beyond ASCII are refused before the name is narrowed for HexToBytes.
  for (const wchar_t character : name)
    if (character > 0x7F) return false;
  const Array<unsigned char> bytes = Data::HexToBytes(ToCString(name).GetView());
  // Only a name that yields exactly four bytes is accepted; otherwise value keeps what it held.
  // 0a000000 gives 10.
  if (bytes.GetSize() != 4) return false;
  value = Vantor::Detail::LoadLittleEndian<unsigned int>(bytes.GetData());
  return true;
}

bool IPC::Private::Touch(WStringView folder, WStringView name) {
  const WString path = Compose(folder, name);
  for (unsigned int attempt = 0; attempt < kTouchAttempts; ++attempt) {
    // 40 attempts have 39 pauses between them, 975 ms in all. Registration calls this on the main
    // thread, which can be held up that long.
    if (attempt != 0) System::SuspendThread(kTouchMilliseconds);
    Reference<System::File> file = System::File::CreateWrite(path, true);
    if (!file->Status()) continue;
    // Under the lock, so two touches never cross.
    System::SetFileTime(path, static_cast<std::uint64_t>(System::GetTime()));
    return true;
  }
  return false;
}

bool IPC::Private::CheckTouched(WStringView folder, StepFilter<std::uint64_t>& seen) {
  std::uint64_t time = 0;
  // Without a touch file there is nothing to compare, and seen keeps its last time.
  if (!System::GetFileTime(Compose(folder, kTouch), time)) return false;
  return seen.Step(time);
}

unsigned int IPC::Private::Increment(IPC& service, WStringView folder, WStringView name) {
  const WString path = Compose(folder, name);
  // The file stays locked from the read to the write back, so two processes cannot draw the same
  // number. Only getting the lock or the end of the service ends the wait.
  while (service.mRunning != 0) {
    Reference<System::File> file = System::File::CreateWrite(path, true);
    if (!file->Status()) {
      System::SuspendThread(kCounterMilliseconds);
      continue;
    }
    unsigned char bytes[4] = {};
    unsigned int value = 0;
    // A new, still empty file leaves value at 0, so the first number is 1. Stored bytes 09 00 00
    // 00 are read as 9, and 10 is written back and returned.
    if (file->GetSize() == sizeof bytes && file->Read(bytes, sizeof bytes) == sizeof bytes)
      value = Vantor::Detail::LoadLittleEndian<unsigned int>(bytes);
    Vantor::Detail::StoreLittleEndian(bytes, ++value);
    // The read has moved the position past the old value; without this the new one would be
    // written after it.
    file->SetPosition(0);
    file->Write(bytes, sizeof bytes);
    // A damaged counter of another length would otherwise stay damaged and
    // hand out 1 for ever, each message overwriting the one before.
    file->Truncate();
    return value;
  }
  return 0;
}

unsigned int IPC::Private::Load(System::File& file, Array<unsigned char>& bytes) {
  const std::uint64_t size = file.GetSize();
  // A size beyond the array limit loads nothing, instead of being cut to 32 bits.
  bytes.SetSizeForOverwrite(size < Vantor::Detail::ArrayCore::kMaxSize ? static_cast<unsigned int>(size) : 0);
  file.SetPosition(0);
  return file.Read(bytes.GetData(), bytes.GetSize());
}

bool IPC::Private::Deliver(WStringView folder, WStringView name, const unsigned char* data, unsigned int size) {
  // Written beside the inbox and moved in whole, so a reader never sees a
  // message before its last byte.
  const WString staging = Compose(folder, name, kStaging);
  bool written = false;
  {
    // The inner scope closes the file and gives up its lock before the rename.
    Reference<System::File> file = System::File::CreateWrite(staging, true);
    if (!file->Status()) return false;
    // Opening for writing keeps existing content, so a longer leftover under the same name would
    // add its tail to this message.
    file->Truncate();
    file->Write(data, size);
    written = file->GetSize() == size;
  }
  // The rename fails when the client has no inbox, and the staging file is then removed.
  if (written && System::Rename(staging, Compose(folder, kInbox, kStroke, name))) return true;
  System::Delete(staging);
  return false;
}

void IPC::Private::SendMessages(IPC& service) {
  bool wrote = false;
  for (Reference<ByteBlock> entry; service.mOutgoing.Read(entry);) {
    const Array<unsigned char>& bytes = entry->GetValue();
    if (bytes.GetSize() < kDestinationSize) continue;
    const unsigned int key = Vantor::Detail::LoadLittleEndian<unsigned int>(bytes.GetData());
    const unsigned int id = Vantor::Detail::LoadLittleEndian<unsigned int>(bytes.GetData() + 4);
    const unsigned int number = Increment(service, service.mRoot, kCounter);
    const WString folder = Compose(service.mRoot, MakePath(key), MakePath(id));
    // The eight destination bytes are not part of the file: an entry of 13 bytes delivers a
    // message of 5.
    wrote |= Deliver(folder, ToHex(number), bytes.GetData() + kDestinationSize, bytes.GetSize() - kDestinationSize);
  }
  // One touch serves the whole batch, since it only tells the processes to look again.
  if (wrote) Touch(service.mRoot, kTouch);
}

void IPC::Private::CollectClients(IPC& service, Reference<ClientMap>& previous) {
  ClientMap& found = *new (Heap{}) ClientMap();
  // A reference of its own, so the map is still there to become previous after it has been
  // published.
  Reference<ClientMap> held(found);
  ForEachClient(service.mRoot, [&found](const ClientID& client, const WString& folder) {
    Reference<System::File> description = System::File::CreateRead(Compose(folder, kDesc), true);
    // A client whose description is missing or still locked by its writer is left out.
    // Registration touches the root as its last step, so a later pass finds it.
    if (description->Status()) Load(*description, found.GetValue().Retrieve(client));
  });
  service.mClientMap.Publish(found);
  service.mClientMap.Collect();
  // Set after Publish, so whoever sees the flag finds the new map already in place.
  service.mBackgroundChanged = true;
  previous = held;
}

void IPC::Private::CollectInbox(IPC& service, const ClientID& client, WStringView inbox) {
  Reference<System::Directory> messages = System::Directory::Create(inbox, false);
  bool isFolder = false;
  for (WString name; messages->GetNext(isFolder, name);) {
    Reference<System::File> message = System::File::CreateRead(Compose(inbox, kStroke, name), true);
    if (!message->Status()) continue;
    // The entry holds only the client's address; the message itself stays in its file.
    ByteBlock& entry = *new (Heap{}) ByteBlock(kDestinationSize);
    Vantor::Detail::StoreLittleEndian(entry.GetValue().GetData(), client.Get<0>());
    Vantor::Detail::StoreLittleEndian(entry.GetValue().GetData() + 4, client.Get<1>());
    service.mIncoming.Write(Reference<ByteBlock>(entry));
  }
}

void IPC::Private::PurgeTheDead(IPC& service) {
  Debug::Detail::Print(File::log, Debug::kLogTrace, "purging");
  {
    // Own clients come first: registration touches alive just once, so after 60 seconds the loop
    // below would delete this process's own folders.
    DSP::ReferenceMT<InstanceMap>::Retained own(service.mInstanceMap);
    for (const auto& entry : own->GetValue())
      Touch(Compose(service.mRoot, MakePath(entry.key.Get<0>()), MakePath(entry.key.Get<1>())), kAlive);
  }
  const std::int64_t threshold = System::GetTime() - kAliveSeconds;
  ForEachClient(service.mRoot, [&service, threshold](const ClientID&, const WString& folder) {
    std::uint64_t alive = 0;
    // At time 1000 the threshold is 940: an alive time of 940 is kept, 939 is deleted. A folder
    // without an alive file is spared, as it may belong to a client still registering or to a
    // destroyed one whose id stays taken.
    if (!System::GetFileTime(Compose(folder, kAlive), alive) || static_cast<std::int64_t>(alive) >= threshold) return;
    File::DeletePath(folder);
    Touch(service.mRoot, kTouch);
  });
}

void IPC::Private::OnForegroundFirst(void* context) {
  IPC& service = *static_cast<IPC*>(context);
  // Starting the clock again with OnForeground replaces this callback, so the task is created
  // once.
  service.mClock.Start_(&service, &OnForeground);
  service.mTask = System::Task::Create([&service](const System::Task::RunFlagStruct&) { OnBackground(service); },
                                       System::kPriorityLow);
}

void IPC::Private::OnForeground(void* context) {
  IPC& service = *static_cast<IPC*>(context);
  // Reading and clearing in one step keeps a flag that the task sets in the meantime from being
  // lost.
  if (service.mBackgroundChanged.exchange(false))
    Debug::Detail::Print(File::log, Debug::kLogTrace, "m_global_instances_changed_bg");
  // Nothing takes received entries further yet; emptying the ring keeps it open.
  Reference<ByteBlock> entry;
  while (service.mIncoming.Read(entry)) {
  }
}

void IPC::Private::OnBackground(IPC& service) {
  Reference<ClientMap> clients(service.mClientMap.GetCurrent());
  StepFilter<std::uint64_t> touched;
  while (service.mRunning != 0) {
    // Sending comes before the check, so the pass can notice its own touch. The destructor may
    // have to wait for one pass and its pause.
    SendMessages(service);
    if (CheckTouched(service.mRoot, touched)) CollectClients(service, clients);
    System::SuspendThread(kPassMilliseconds);
  }
}

IPC::Instance::Instance(IPC& service, unsigned int key, ArrayViewOfType<const unsigned char> description)
    : mService(service), mKey(key) {
  Debug::Detail::Print(File::log, Debug::kLogTrace, "CreateClient");
  // Joining the list comes before the claim, so GetList tells whether the service is still there
  // even when the claim fails.
  service.mLocalClients.Add(*this);
  const WString keyFolder = Compose(service.mRoot, Private::MakePath(key));
  System::CreateDirectory(keyFolder);
  if (!ClaimID(keyFolder)) {
    Debug::Detail::Print(File::log, Debug::kLogFailure, "CreateClient: no client folder in", keyFolder);
    return;
  }
  const WString folder = Compose(service.mRoot, mFolder);
  Reference<System::File> file = System::File::CreateWrite(Compose(folder, Private::kDesc), true);
  if (file->Status()) {
    file->SetPosition(0);
    file->Truncate();
    file->Write(description.GetData(), description.GetSize());
  }
  // Closes the description and frees its lock before the client is announced, so that listings can
  // open it.
  file = Reference<System::File>();
  System::CreateDirectory(Compose(folder, Private::kInbox));
  Private::Touch(folder, Private::kAlive);
  EditInstances(service.mInstanceMap, [this](auto& instances) { instances.Insert(ClientID(mKey, mID), this); });
  // Other processes list their clients again when this time moves.
  Private::Touch(service.mRoot, Private::kTouch);
}

IPC::Instance::~Instance() {
  // A service that ended first has unlinked its clients: nothing is left to undo.
  if (!GetList() || !IsRegistered()) return;
  // Leaves the map before the folder is emptied; otherwise a purge could touch alive and create it
  // there again.
  EditInstances(mService.mInstanceMap, [this](auto& instances) {
    const unsigned int position = instances.Search(ClientID(mKey, mID));
    if (position != instances.kNotFound) instances.Remove(position);
  });
  // With desc gone, the next listing leaves this client out.
  File::DeleteDirectoryContent(Compose(mService.mRoot, mFolder));
  Private::Touch(mService.mRoot, Private::kTouch);
}

bool IPC::Instance::SendMessage(const ClientID& destination, Array<unsigned char>&& message) {
  // Once the service has ended mService refers to a destroyed object, so this test must come
  // before any use of it.
  if (!GetList()) return false;
  ByteBlock& entry = *new (Heap{}) ByteBlock();
  Reference<ByteBlock> held(entry);
  Array<unsigned char>& bytes = entry.GetValue();
  bytes.SetSizeForOverwrite(kDestinationSize + message.GetSize());
  Vantor::Detail::StoreLittleEndian(bytes.GetData(), destination.Get<0>());
  Vantor::Detail::StoreLittleEndian(bytes.GetData() + 4, destination.Get<1>());
  // An empty message still makes an entry of eight bytes; its data pointer may be null, which
  // memcpy does not allow.
  if (!message.Empty()) std::memcpy(bytes.GetData() + kDestinationSize, message.GetData(), message.GetSize());
  return mService.mOutgoing.Write(std::move(held));
}

bool IPC::Instance::ClaimID(const WString& keyFolder) {
  for (;;) {
    const unsigned int id = ++Private::st_id;
    const WString folder = Compose(keyFolder, Private::MakePath(id));
    // Creating a folder succeeds for one process only, which makes it the claim. If ids 1 and 2
    // exist on disk, a process starting from 0 fails twice and gets 3.
    if (System::CreateDirectory(folder)) {
      mID = id;
      mFolder = Compose(Private::MakePath(mKey), Private::MakePath(id));
      return true;
    }
    // Only a folder that exists, another client's, sends the claim on to the next id.
    if (!System::Exists(folder)) return false;
  }
}

}  // namespace Plexa
