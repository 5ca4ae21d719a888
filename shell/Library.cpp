#include "shell/Library.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Library.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/Restart.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Context.h"
#include "framework/ide/EditedResourceLocator.h"
#include "framework/ide/client/Global.h"
#include "framework/system/DebugLibrary.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/primitives/Clock.h"
#include "shell/Analytics.h"
#include "shell/Clock.h"
#include "shell/GlobalSettings.h"
#include "shell/Product.h"
#include "shell/ProductSheet.h"
#include "shell/Table.h"
#include "shell/Window.h"
#include "shell/tether/Configuration.h"

#include <new>
#include <type_traits>

namespace ORV {

using namespace Vantor;

namespace {

/// The null objects, in the order they are built.
struct NullMembers {
  /// They hold blocks of the standard allocator, so the core library that
  /// owns it has to outlive them: for the rest of the process.
  Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Clock clock;
  Library::NullFolderMonitor folderMonitor;
  Library::NullDatabase database;
  Database::Table::Results results;
  Database::Table table;
};

/// Storage that is never destroyed: objects of other units may still reach
/// a null object while static destruction runs.
union NullStorage {
  constexpr NullStorage() noexcept : none() {}
  ~NullStorage() {}

  char none;
  NullMembers members;
};

constinit NullStorage gNulls;

[[maybe_unused]] const NullMembers* const gNullsBuilt = ::new (static_cast<void*>(&gNulls.members)) NullMembers();

/// The library's storage: its address is fixed from start-up, while the
/// library exists only between its first Aquire and its last release.
union Storage {
  constexpr Storage() noexcept : none() {}
  ~Storage() {}

  char none;
  Library library;
};

constinit Storage gStorage;
bool gAwake = false;

constexpr Key32 kDebugObject{"debug"};
constexpr CStringView kResourcePoolName{"Products", 8};

/// The service client for the file library of the process, on the service
/// the environment names.
tether::Library& StartServiceLibrary() {
  Reference<Object> files(&File::AquireLibrary(System::GetLibrary()));
  return static_cast<tether::Library&>(tether::AquireLibrary(*files, tether::ReadServiceSettings()));
}

/// The product record with its settings read, registered as the current product.
Product& StartProduct(unsigned int id, WStringView vendor, WStringView name) {
  Product& product = *new (Vantor::Heap{})
                         Product(id, ToCString(vendor).GetView(), ToCString(name).GetView());
  Reference<Product> held(product);
  product.Load();
  tether::Detail::GetLibrary().RegisterProduct(product);
  return product;
}

/// What the tick without graphics opens around its work: nothing.
struct NoScope {};

/// Open editors are closed and opened again at the next tick, to pick up
/// what changed; with none open there is nothing to do.
void RestartEditors() {
  if (Window::st_editors > 0) GLX::Restart(&FnInfo<void()>::Null);
}

/// "<desktop>Logs/<product>/<seconds>.txt", the first such name of no file,
/// from the current second on; the folders are made.
WString MakeLogPath(const tether::Product& product) {
  const WString stroke = ToWString(File::kStroke);
  WString folder(System::GetPath(System::kFolderDesktop));
  folder.Append(WStringView(L"Logs", 4));
  folder.Append(stroke.GetView());
  folder.Append(ToWString(product.GetName()).GetView());
  folder.Append(stroke.GetView());
  File::CreatePath(folder);
  for (std::int64_t seconds = System::GetTime();; ++seconds) {
    WString path(folder);
    path.Append(ToWString(static_cast<long long>(seconds)).GetView());
    path.Append(WStringView(L".txt", 4));
    if (!System::Exists(path)) return path;
  }
}

}  // namespace

Library* const global = &gStorage.library;

Library& Library::Aquire(unsigned int productID, WStringView vendor, WStringView name) {
  if (!gAwake) {
    // The services reach the settings through global while the later ones start.
    gAwake = true;
    ::new (static_cast<void*>(&gStorage.library)) Library(productID, vendor, name);
    gStorage.library.SetOnHeap(Vantor::Detail::GetGlobalAllocator());
  }
  return gStorage.library;
}

bool Library::Exists() noexcept { return gAwake; }

Library::Library(unsigned int productID, WStringView vendor, WStringView name)
    : Dynamic(Vantor::Detail::GetGlobalAllocator()),
      mServiceLibrary(&StartServiceLibrary()),
      mProduct(&StartProduct(productID, vendor, name)),
      mAnalytics(&Analytics::Session::Aquire()),
      mFileSystem(File::FileSystem::Create(true).Get()),
      mStandardLocator(File::CreateStandardLocator().Get()),
      mResourceLocator(File::CreateResourceLocator().Get()),
      mEditedResourceLocator(IDE::Detail::CreateEditedResourceLocator(GetSettings()).Get()),
      mResourcePool(File::ResourcePool::Create(kResourcePoolName, *mFileSystem).Get()),
      mTickListener(System::CreateListener(System::kNotifyTick, this, &Library::OnClock<false>)) {
  Debug::Detail::Print(File::log, Debug::kLogTrace, "ORV::Library");
  // Held while the locators attach and the IDE starts, so that a worker
  // using the file system never sees half of the list.
  File::FileSystem::Lock lock(*mFileSystem);
  // Each goes in front: the edited resources are asked first, then plain
  // files, then the embedded resources.
  mResourceLocator->Attach(lock, true);
  mStandardLocator->Attach(lock, true);
  mEditedResourceLocator->Attach(lock, true);
  mAnalytics->SetProperty(Analytics::kProduct, mProduct->GetName().GetView());
  EnableIDE(ReadBoolSetting(GetSettings(), kDebug, false));
}

Library::~Library() {
  StoreBoolSetting(GetSettings(), kDebug, IsIDEEnabled());
  Clear();
  mIDEClient = Reference<IDE::Client>();
  mAnalytics = nullptr;
  // After the session, which queues its record in the settings.
  mProduct->Save();
  mTickListener = nullptr;
  mResourcePool = nullptr;
  mFileSystem->Clear();
  mEditedResourceLocator = nullptr;
  mResourceLocator = nullptr;
  mStandardLocator = nullptr;
  mFileSystem = nullptr;
  // The service library drops its products when it ends.
  mOtherProducts.Clear();
  mProduct = nullptr;
  mServiceLibrary = nullptr;
}

void Library::OnDelete() const {
  const_cast<Library*>(this)->~Library();
  gAwake = false;
}

void Library::EnableIDE(bool on) {
  if (on) {
    IDE::Global& ide = IDE::Global::Enable(GetSettings(), *mResourcePool, MakeLogPath(*mProduct));
    // Under the product's name, the Builder's file menu lists the product's own files (a client without a
    // group stays out of it).
    mIDEClient = IDE::Client::Create(ide, ToWString(mProduct->GetName()).GetView());
    // Each holds the null object until a view reads it.
    for (const ProductSheet* sheet = ProductSheet::GetFirst(); sheet; sheet = sheet->GetNext())
      mIDEClient->AddFile(sheet->GetName(), Vantor::Detail::gNullObject);
    // The service library only holds the debug library, which keeps it as long as it lives.
    Data::Detail::Setter<Debug::Library>::Set(*mServiceLibrary, kDebugObject,
                                              Debug::Enable(System::GetLibrary(), Reference<System::File>()));
  } else {
    ReleaseStyleSheets();
    mIDEClient = Reference<IDE::Client>();
    RemoveSetting(GetSettings(), kDebug);
  }
  RestartEditors();
}

void Library::ReleaseStyleSheets() {
  // The paths first: giving a file another object changes the client's list.
  Array<WString> sheets;
  mIDEClient->EnumerateFiles([&sheets](const WString& path, const Object& object) {
    if (object.IsA<GLX::StyleSheet>()) sheets.Append(path);
  });
  for (const WString& path : sheets) mIDEClient->AddFile(path.GetView(), Vantor::Detail::gNullObject);
}

bool Library::IsIDEEnabled() const noexcept { return mIDEClient != Vantor::Detail::NullOf<IDE::Client>(); }

void Library::SetGraphicsConfiguration(const GraphicsConfiguration& configuration, bool restart) {
  Array<unsigned char> bytes;
  Data::Detail::Packer<GraphicsConfiguration>::Pack(configuration, bytes);
  BytesSetter::Set(GetSettings(), kGraphicsConfig, bytes);
  if (restart) RestartEditors();
}

Library::GraphicsConfiguration Library::GetGraphicsConfiguration() {
  GraphicsConfiguration configuration;
  if (const Bytes* stored = FindSetting(GetSettings(), kGraphicsConfig))
    Data::Detail::Packer<GraphicsConfiguration>::Unpack(stored->GetValue(), configuration);
  return configuration;
}

File::PropertySet& Library::GetSettings() const noexcept { return mProduct->GetSettings(); }

tether::Product& Library::GetProduct() const noexcept { return *mProduct; }

tether::Product& Library::RetrieveProduct(unsigned int id, CStringView vendor, CStringView name) {
  if (id == mProduct->GetID()) return *mProduct;
  Reference<Product, false>& record = mOtherProducts.Retrieve(id);
  if (!record.Get()) record = new (Vantor::Heap{}) Product(id, vendor, name);
  return *record;
}

void Library::SetTick(void* context, bool graphics) {
  mTickListener = System::CreateListener(System::kNotifyTick, context,
                                         graphics ? &Library::OnClock<true> : &Library::OnClock<false>);
}

template <bool kGraphics>
void Library::OnClock(void*) {
  // Through the storage, not the context: the listener may outlive a library.
  if (!gAwake) return;
  [[maybe_unused]] const std::conditional_t<kGraphics, GLX::Core::Context, NoScope> scope;
  global->mResourcePool->Refresh();
}

Reference<Object> Library::NullDatabase::OnCreateTableClientData(Table&, TableEncoder&, TableDecoder&) {
  return &Vantor::Detail::gNullObject;
}

Reference<Object> Library::NullDatabase::OnCreateColumnClientData(Column&, ColumnEncoder&, ColumnDecoder&) {
  return &Vantor::Detail::gNullObject;
}

Array<unsigned char> Library::NullDatabase::OnInitalise(Key32) { return {}; }

}  // namespace ORV

namespace Vantor::Detail {
template <>
constinit ORV::Clock* NullInstance<ORV::Clock>::instance = &ORV::gNulls.members.clock;
template <>
constinit ORV::FolderMonitor* NullInstance<ORV::FolderMonitor>::instance = &ORV::gNulls.members.folderMonitor;
template <>
constinit ORV::Database* NullInstance<ORV::Database>::instance = &ORV::gNulls.members.database;
template <>
constinit ORV::Database::Table::Results* NullInstance<ORV::Database::Table::Results>::instance =
    &ORV::gNulls.members.results;
template <>
constinit ORV::Database::Table* NullInstance<ORV::Database::Table>::instance = &ORV::gNulls.members.table;
}  // namespace Vantor::Detail
