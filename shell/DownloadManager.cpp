#include "shell/DownloadManager.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Hex.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Directory.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Thread.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tether/ProductPath.h"

#include <cstring>

namespace ORV {

using namespace Vantor;
using tether::Detail::Http;

namespace {

constexpr Key32 kURL{0x0B882758u};
constexpr Key32 kClass{0xA6BF38E3u};
constexpr Key32 kClientData{0xB79D551Eu};
constexpr Key32 kPaused{0xC9991EE7u};

constexpr WStringView kFolderName{L"downloads", 9};
constexpr WStringView kRecordSuffix{L".inf", 4};
constexpr unsigned int kUnknownTotal = 0xFFFFFFFFu;
/// What a transfer that answered wrong counts as received.
constexpr unsigned int kNotReceived = 0xFFFFFFFFu;
constexpr unsigned int kWholeAnswer = 200;
constexpr unsigned int kPartAnswer = 206;

/// The progress cells are read by the main thread while a task writes them.
void Store(unsigned int& cell, unsigned int value) noexcept { __atomic_store_n(&cell, value, __ATOMIC_RELAXED); }
unsigned int Load(const unsigned int& cell) noexcept { return __atomic_load_n(&cell, __ATOMIC_RELAXED); }

void SetProgress(tether::Detail::Progress& progress, unsigned int total, unsigned int received) noexcept {
  Store(progress.Get<0>(), total);
  Store(progress.Get<1>(), received);
}

/// A slot of count below limit, taken in one step, so that two tasks never
/// both take the last one.
bool TakeSlot(std::atomic<unsigned int>& count, unsigned int limit) noexcept {
  unsigned int taken = count.load();
  while (taken < limit)
    if (count.compare_exchange_weak(taken, taken + 1)) return true;
  return false;
}

WString RecordPath(WStringView dataPath) {
  WString path(dataPath);
  path.Append(kRecordSuffix);
  return path;
}

ArrayViewOfType<const unsigned char> BytesOf(CStringView text) {
  return {reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()};
}

/// The host before the URL's first "/" and the path after it; nothing for a
/// URL without one. The platform's client puts the "/" between them itself.
Tuple<CStringView, CStringView> SplitURL(CStringView url) {
  for (unsigned int i = 0; i < url.GetSize(); ++i)
    if (url[i] == '/')
      return {CStringView(url.GetData(), i), CStringView(url.GetData() + i + 1, url.GetSize() - i - 1)};
  return {};
}

/// The record file's entries; false when the bytes do not unpack.
bool UnpackRecord(ArrayViewOfType<const unsigned char> bytes, Data::Dynamic& record) {
  return File::ibinary.OnUnpack(bytes, record, File::ErrorHandler());
}

void LogStatus(const char* status, const CString& url) {
  const WString wide = ToWString(url);
  const Tuple<WStringView, WStringView> parts = File::SplitFilename(wide);
  Debug::Detail::Print(File::log, Debug::kLogTrace, status, ToCString(parts.Get<1>()));
}

}  // namespace

/// The steps of a download, in the order it meets them.
struct DownloadManager::Private {
  static WString GetTempFilename(const DownloadManager& manager, Key32 key);
  static void RefreshList(DownloadManager& manager);
  static void StoreItem(DownloadManager& manager, CStringView url, Key32 classKey,
                        ArrayViewOfType<const unsigned char> clientData);
  static void StartItem(DownloadManager& manager, Key32 key, File::Detail::Lock& lock);
  static bool RestoreItem(Item& item, Key32 key, ArrayViewOfType<const unsigned char> bytes);
  template <bool kHoldsLock>
  static void PerformDownload(DownloadManager& manager, Item& item);
  static bool Transfer(DownloadManager& manager, Item& item);
  static void OnClock(void* manager);
  static const Installer* GetInstaller(const DownloadManager& manager, const Item& item);
  static void PerformInstall(DownloadManager& manager, Item& item, const WString& dataPath,
                             const InstallFunction& install);
  static void CleanUp(Item& item, WStringView dataPath, Status status);
  static void MarkPaused(WStringView recordPath);
  static void Retire(DownloadManager& manager, unsigned int position);
};

DownloadManager::Item::Item(Item&& source) noexcept
    : url(std::move(source.url)),
      classKey(source.classKey),
      clientData(std::move(source.clientData)),
      status(source.status.load()),
      lock(std::move(source.lock)),
      stream(std::move(source.stream)),
      progress(source.progress),
      installProgress(source.installProgress),
      abortMode(source.abortMode.load()),
      task(std::move(source.task)) {
  if (!source.running) running.Clear();
}

void DownloadManager::Item::Abort(unsigned char mode) noexcept {
  abortMode = mode;
  running.Clear();
  // Ends a transfer that waits for a silent server too.
  task->Terminate();
}

DownloadManager& DownloadManager::Wake() {
  if (IsAwake()) return Aquire();
  DownloadManager& manager = Aquire();
  Data::Detail::Setter<DownloadManager>::Set(*global, Key32(), manager);
  return manager;
}

DownloadManager::DownloadManager() {
  mFolder = tether::Detail::GetPath(System::kFolderUserData, global->GetProduct());
  mFolder.Append(kFolderName);
  mFolder.Append(ToWString(File::kStroke).GetView());
  Debug::Detail::Print(File::log, Debug::kLogTrace, "ORV::DownloadManager");
  File::CreatePath(mFolder);
  Private::RefreshList(*this);
  mClock.Start_(this, &Private::OnClock);
}

DownloadManager::~DownloadManager() {
  for (Items::Item& active : mActive) active.value.Abort(kAbortStop);
  // Each item waits for its task.
  mActive.Clear();
  Debug::Detail::Print(File::log, Debug::kLogTrace, "ORV::~DownloadManager");
  mClock.Stop();
}

Key32 DownloadManager::Start(CStringView url, Key32 classKey, ArrayViewOfType<const unsigned char> clientData) {
  const Key32 key = GetKey(url);
  if (mActive.Search(key) != Items::kNotFound) return key;
  mHistory.Remove(mHistory.Search(key));
  Reference<File::Detail::Lock> lock(new (Vantor::Heap{})
                                         File::Detail::Lock(Private::GetTempFilename(*this, key), true));
  if (lock->locked) {
    Private::StoreItem(*this, url, classKey, clientData);
    Private::StartItem(*this, key, *lock);
  }
  return key;
}

void DownloadManager::Cancel(Key32 key) {
  Item* item = mActive.SearchValue(key, nullptr);
  if (item && item->lock != Vantor::Detail::NullOf<File::Detail::Lock>()) item->Abort(kAbortCancel);
}

void DownloadManager::ClearHistory() { mHistory.Clear(); }

void DownloadManager::RegisterInstaller(Key32 classKey, InstallFunction install, DoneFunction done) {
  mInstallers.Retrieve(classKey) = Installer(std::move(install), std::move(done));
}

// The steps.

WString DownloadManager::Private::GetTempFilename(const DownloadManager& manager, Key32 key) {
  const unsigned int value = key.GetValue();
  unsigned char bytes[4];
  std::memcpy(bytes, &value, sizeof bytes);
  WString path(manager.mFolder);
  path.Append(ToWString(Data::BytesToHex({bytes, 4}, false)).GetView());
  return path;
}

void DownloadManager::Private::RefreshList(DownloadManager& manager) {
  Reference<System::Directory> listing = System::Directory::Create(manager.mFolder, false);
  bool isFolder = false;
  WString name;
  while (listing->GetNext(isFolder, name)) {
    // The lock folders among them.
    if (isFolder) continue;
    const Array<unsigned char> bytes = Data::HexToBytes(ToCString(name));
    if (bytes.GetSize() != 4) continue;
    unsigned int value = 0;
    std::memcpy(&value, bytes.GetData(), sizeof value);
    const Key32 key(value);
    if (manager.mActive.Search(key) != Items::kNotFound) continue;
    WString path(manager.mFolder);
    path.Append(name);
    Reference<File::Detail::Lock> lock(new (Vantor::Heap{})
                                           File::Detail::Lock(path, true));
    StartItem(manager, key, *lock);
  }
}

void DownloadManager::Private::StoreItem(DownloadManager& manager, CStringView url, Key32 classKey,
                                         ArrayViewOfType<const unsigned char> clientData) {
  Data::Dynamic record;
  const unsigned int classValue = classKey.GetValue();
  BytesSetter::Set(record, kURL, Array<unsigned char>(BytesOf(url)));
  BytesSetter::Set(record, kClass,
                   Array<unsigned char>({reinterpret_cast<const unsigned char*>(&classValue), sizeof classValue}));
  BytesSetter::Set(record, kClientData, Array<unsigned char>(clientData));
  Array<unsigned char> bytes;
  File::ibinary.OnPack(record, bytes);
  if (!File::Save(RecordPath(GetTempFilename(manager, GetKey(url))), bytes))
    Debug::Detail::Print(File::log, Debug::kLogFailure, "ORV::DownloadManager cannot write the record of", url);
}

void DownloadManager::Private::StartItem(DownloadManager& manager, Key32 key, File::Detail::Lock& lock) {
  manager.mHistory.Remove(manager.mHistory.Search(key));
  const Array<unsigned char> record = File::Open(RecordPath(GetTempFilename(manager, key)));
  if (record.Empty()) return;
  Item& item = manager.mActive.Retrieve(key);
  if (!RestoreItem(item, key, record)) {
    manager.mActive.Remove(manager.mActive.Search(key));
    return;
  }
  if (lock.locked) {
    item.lock = &lock;
    Reference<System::File> file = System::File::CreateWrite(GetTempFilename(manager, key), true);
    const std::uint64_t size = file->GetSize();
    // Behind the bytes already there: the transfer appends to them.
    file->SetPosition(size);
    item.stream.file = std::move(file);
    SetProgress(item.progress, kUnknownTotal, static_cast<unsigned int>(size));
    if (item.status == kStatusPaused) {
      manager.Notify();
      return;
    }
    item.task = System::Task::Create(
        [&manager, &item](const System::Task::RunFlagStruct&) { PerformDownload<true>(manager, item); });
  } else {
    SetProgress(item.progress, kUnknownTotal, 0);
    item.task = System::Task::Create(
        [&manager, &item](const System::Task::RunFlagStruct&) { PerformDownload<false>(manager, item); });
  }
  manager.Notify();
}

bool DownloadManager::Private::RestoreItem(Item& item, Key32 key, ArrayViewOfType<const unsigned char> bytes) {
  Data::Dynamic record;
  const Bytes* url = UnpackRecord(bytes, record) ? FindSetting(record, kURL) : nullptr;
  const CStringView text(reinterpret_cast<const char*>(url ? url->GetValue().GetData() : nullptr),
                         url ? url->GetValue().GetSize() : 0);
  // A record that is not this file's would make the transfer write, and its
  // end delete, the files of another download.
  if (!url || GetKey(text) != key) {
    Debug::Detail::Print(File::log, Debug::kLogFailure,
                         "ORV::DownloadManager damaged record, left as it is:", key.GetValue());
    return false;
  }
  item.url = text;
  if (const Bytes* data = FindSetting(record, kClientData)) item.clientData = data->GetValue();
  if (const Bytes* classBytes = FindSetting(record, kClass); classBytes && classBytes->GetValue().GetSize() >= 4) {
    unsigned int value = 0;
    std::memcpy(&value, classBytes->GetValue().GetData(), sizeof value);
    item.classKey = Key32(value);
  }
  const Bytes* paused = FindSetting(record, kPaused);
  const bool isPaused = paused && !paused->GetValue().Empty() && Data::Detail::kChar_2_Bool[paused->GetValue()[0] & 1];
  item.status = isPaused ? kStatusPaused : kStatusDownloading;
  return true;
}

template <bool kHoldsLock>
void DownloadManager::Private::PerformDownload(DownloadManager& manager, Item& item) {
  const WString dataPath = GetTempFilename(manager, GetKey(item.url));
  const Tuple<CStringView, CStringView> target = SplitURL(item.url);
  // Their content is installed: only a server whose certificate verifies serves it.
  const tether::Detail::Headers headers = Http(true, target.Get<0>(), target.Get<1>(), CStringView()).GetHeaders();
  if (headers.Empty()) {
    if constexpr (kHoldsLock)
      CleanUp(item, dataPath, kStatusUnavailable);
    else
      item.status = kStatusUnavailable;
    return;
  }
  const CString* length = headers.SearchValue(Key32(tether::Detail::kContentLength), nullptr);
  Store(item.progress.Get<0>(), length ? static_cast<unsigned int>(ToInt(length->GetView())) : 0);
  if constexpr (kHoldsLock) {
    item.status = kStatusDownloading;
    if (Transfer(manager, item)) return;
    if (item.abortMode == kAbortStop) return;
    CleanUp(item, dataPath, item.abortMode == kAbortCancel ? kStatusCancelled : kStatusFailed);
  } else {
    item.status = kStatusWatching;
    // The lock folder outlives a holder that crashed; the lock itself does not.
    while (item.abortMode == kAbortNone) {
      if (File::Detail::Lock(dataPath, true).locked) return;
      System::SuspendThread(kPollMilliseconds);
    }
  }
}

bool DownloadManager::Private::Transfer(DownloadManager& manager, Item& item) {
  const unsigned int total = Load(item.progress.Get<0>());
  const unsigned int received = Load(item.progress.Get<1>());
  // A data file complete already needs no request (its range would end before it starts).
  if (received != 0 && received == total) {
    item.stream = File::OutStream();
    item.status = kStatusPendingInstall;
    return true;
  }
  if (received > total) return false;
  while (!TakeSlot(manager.mTransfers, kMaxTransfers)) {
    System::SuspendThread(kPollMilliseconds);
    if (item.abortMode != kAbortNone) return false;
  }
  const Tuple<CStringView, CStringView> target = SplitURL(item.url);
  Http http(true, target.Get<0>(), target.Get<1>(), CStringView());
  const bool resume = received != 0;
  const unsigned int answer = resume ? http.Get(item.stream, received, total - received, item.progress, item.running)
                                     : http.Get(item.stream, item.progress, item.running);
  if (answer != (resume ? kPartAnswer : kWholeAnswer)) Store(item.progress.Get<1>(), kNotReceived);
  item.stream = File::OutStream();
  manager.mTransfers.fetch_sub(1);
  if (Load(item.progress.Get<1>()) != Load(item.progress.Get<0>())) return false;
  item.status = kStatusPendingInstall;
  return true;
}

void DownloadManager::Private::OnClock(void* context) {
  DownloadManager& manager = *static_cast<DownloadManager*>(context);
  for (unsigned int position = manager.mActive.GetSize(); position-- > 0;) {
    Item& item = manager.mActive[position].value;
    if (item.task == Vantor::Detail::NullOf<System::Task>() || item.task->IsBusy()) continue;
    item.task = Reference<System::Task>();
    // A watcher's download belongs to another process.
    if (item.lock == Vantor::Detail::NullOf<File::Detail::Lock>()) {
      manager.mActive.Remove(position);
      continue;
    }
    const WString dataPath = GetTempFilename(manager, manager.mActive[position].key);
    switch (item.status.load()) {
      case kStatusPaused:
        LogStatus("kStatusPaused ", item.url);
        MarkPaused(RecordPath(dataPath));
        break;
      case kStatusPendingInstall:
        LogStatus("kStatusPendingInstall ", item.url);
        if (const Installer* installer = GetInstaller(manager, item)) {
          const InstallFunction install = installer->Get<0>();
          item.task = System::Task::Create([&manager, &item, dataPath, install](const System::Task::RunFlagStruct&) {
            PerformInstall(manager, item, dataPath, install);
          });
        }
        break;
      default:
        LogStatus("*Completed or cancelled* ", item.url);
        Retire(manager, position);
        break;
    }
  }
  manager.Notify();
  if (!manager.mActive.Empty()) return;
  manager.mClock.Stop();
  // Releases the manager: nothing of it may be touched after this.
  global->OnRemoveObject(Address::Of<DownloadManager>(Key32()));
}

void DownloadManager::Private::Retire(DownloadManager& manager, unsigned int position) {
  const Key32 key = manager.mActive[position].key;
  Item& item = manager.mActive[position].value;
  Item& done = manager.mHistory.Retrieve(key);
  done.classKey = item.classKey;
  done.url = std::move(item.url);
  done.status = item.status.load();
  done.clientData = std::move(item.clientData);
  SetProgress(done.progress, Load(item.progress.Get<0>()), Load(item.progress.Get<1>()));
  done.installProgress = 1.0f;
  // Its lock goes with it, and the lock folder with the lock.
  manager.mActive.Remove(position);
  if (done.status != kStatusCompleted) return;
  if (const Installer* installer = GetInstaller(manager, done)) installer->Get<1>()(done);
}

void DownloadManager::Private::MarkPaused(WStringView recordPath) {
  const Array<unsigned char> bytes = File::Open(recordPath);
  Data::Dynamic record;
  if (bytes.Empty() || !UnpackRecord(bytes, record)) return;
  BytesSetter::Set(record, kPaused, Array<unsigned char>{Data::kBool_2_Char[1]});
  Array<unsigned char> packed;
  File::ibinary.OnPack(record, packed);
  File::Save(recordPath, packed);
}

const DownloadManager::Installer* DownloadManager::Private::GetInstaller(const DownloadManager& manager,
                                                                         const Item& item) {
  return manager.mInstallers.SearchValue(item.classKey, nullptr);
}

void DownloadManager::Private::PerformInstall(DownloadManager& manager, Item& item, const WString& dataPath,
                                              const InstallFunction& install) {
  item.installProgress = 0;
  while (!TakeSlot(manager.mInstalls, 1)) {
    System::SuspendThread(kPollMilliseconds);
    if (item.abortMode == kAbortStop) return;
    if (item.abortMode == kAbortCancel) return CleanUp(item, dataPath, kStatusCancelled);
  }
  item.status = kStatusInstalling;
  const bool installed = install(item, dataPath, item.installProgress);
  if (item.abortMode != kAbortStop)
    CleanUp(item, dataPath,
            item.abortMode == kAbortCancel ? kStatusCancelled
            : installed                    ? kStatusCompleted
                                           : kStatusFailed);
  manager.mInstalls.fetch_sub(1);
}

void DownloadManager::Private::CleanUp(Item& item, WStringView dataPath, Status status) {
  item.status = status;
  // Closes the data file and its advisory lock, which would keep it.
  item.stream = File::OutStream();
  if (System::Delete(RecordPath(dataPath))) System::Delete(dataPath);
}

}  // namespace ORV
