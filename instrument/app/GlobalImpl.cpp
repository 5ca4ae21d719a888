/*
 * Holds the process-wide state and decides which locators the shell's file system asks, and in
 * what order. The constructor starts the services, gathers the products and runs the first
 * rebuild; later a settings notification or RegisterSearchPath calls RebuildPaths, which works
 * only while g_pathschanged is set. A rebuild takes the file system's lock, empties the list and
 * attaches the sources again, passing the lock to its helpers. The opened packs are kept, and
 * GetSoundPacks hands them to the path functions.
 */
#include "instrument/app/GlobalImpl.h"
#include "instrument/app/Views.h"

#include "audio/dsp/Library.h"
#include "framework/core/Conversions.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/app/Folders.h"
#include "instrument/app/InstalledSoundPacks.h"
#include "services/nimbus/Entry.h"
#include "services/nimbus/Locator.h"
#include "services/nimbus/ModuleMetaData.h"
#include "services/nimbus/Sample.h"
#include "services/nimbus/SampleInfo.h"
#include "shell/Library.h"
#include "shell/Vendor.h"

#include <utility>

namespace Plexa {

using Vantor::Array;
using Vantor::Reference;
using Vantor::WString;
using Vantor::WStringView;
using Vantor::File::FileSystem;

bool g_pathschanged = true;

namespace {

using TheGlobal = Vantor::Detail::The<GlobalImpl>;

/// The tempo a sample without one is taken to have.
constexpr float kDefaultTempo = 120.0f;

template <class T>
void ReleaseLastFirst(Array<Reference<T>>& references) {
  while (!references.Empty()) references.Pop();
}

}  // namespace

GlobalImpl::GlobalImpl()
    : mNetworkLibrary(&Nodal::AquireLibrary(ORV::global->GetResourcePool())),
      mSampleLibrary(DSP::AquireLibrary(ORV::global->GetResourcePool(), &Nimbus::Detail::CreateSample).Get()),
      mChangeListener(ORV::global->GetSettings(), [this](unsigned int notification) { RebuildPaths(notification); }) {
  Nimbus::GetSampleInfo(*Vantor::Detail::NullOf<DSP::Sample>())->tempo = kDefaultTempo;
  // Before any module saves or opens: presets carry their metadata, and
  // content references fetch through the record store.
  Nimbus::RegisterModuleMetaData();
  mSession = Nimbus::StartNimbus();
  mCloudLocator = new (Vantor::Heap{}) Nimbus::Locator();
  GetViews().RegisterExtensions();
  ORV::Library& library = *ORV::global;
  const Vantor::CString vendor = Vantor::ToCString(ORV::kOrvane);
  for (const Engine::Class* record = Engine::Class::GetFirst(); record; record = record->GetNext()) {
    if (record->GetID() == 0) continue;
    mProducts.Append(Reference<tether::Product>(library.RetrieveProduct(
        record->GetRoot().GetID(), vendor.GetView(), Vantor::ToCString(record->GetName()).GetView())));
  }
  // The flag may have been cleared by a state that has gone since, together
  // with the locators it attached.
  g_pathschanged = true;
  // Comes last, as the rebuild walks mProducts and dereferences mCloudLocator, both set above.
  RebuildPaths(Vantor::File::PropertySet::kPropertiesDecoded);
}

GlobalImpl::~GlobalImpl() {
  // The file system belongs to the shell library and can outlive this object, so its list is
  // emptied before the references to the locators go.
  if (ORV::Library::Exists()) ORV::global->GetFileSystem().Clear();
  ReleaseLastFirst(mPathLocators);
  ReleaseLastFirst(mSoundPacks);
  ReleaseLastFirst(mProducts);
}

GlobalImpl& GlobalImpl::Aquire() { return TheGlobal::Aquire(); }

bool GlobalImpl::Exists() noexcept { return TheGlobal::IsAwake(); }

void GlobalImpl::RegisterSearchPath(WStringView folder, Vantor::Key32 key) {
  // Registering a folder again replaces its key. No setting changes here, so no notification would
  // come and the rebuild is called directly.
  mRegisteredPaths.Retrieve(folder) = key;
  g_pathschanged = true;
  RebuildPaths(Vantor::File::PropertySet::kPropertiesDecoded);
}

Array<Reference<SoundPack>> GlobalImpl::GetSoundPacks() const { return mSoundPacks; }

void GlobalImpl::RebuildPaths(unsigned int) {
  if (!g_pathschanged) return;
  // Cleared before the work, so a change flagged while the rebuild runs is kept for the next call.
  g_pathschanged = false;
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogTrace, "RebuildPaths");
  ORV::Library& library = *ORV::global;
  FileSystem& fileSystem = library.GetFileSystem();
  const FileSystem::Lock lock(fileSystem);
  // This drops the shell's own locators too, so they are attached again below. Each Attach goes in
  // front, so what is attached last is asked first: user folders A and B are asked as B, then A,
  // and the embedded resources, attached first, are the last resort.
  fileSystem.Clear();
  ReleaseLastFirst(mPathLocators);
  library.GetResourceLocator().Attach(lock, true);
  for (const WString& folder : GetUserFolders(library.GetSettings(), false))
    AttachSearchPath(lock, folder.GetView(), Vantor::Key32());
  for (const Reference<tether::Product>& product : mProducts)
    AttachSearchPath(lock, GetFactoryPresetsFolder(*product).GetView(),
                     Vantor::Key32(Vantor::ToWString(product->GetName().GetView()).GetView()));
  for (const auto& path : mRegisteredPaths) AttachSearchPath(lock, path.key.GetView(), path.value);
  AttachSoundPacks(lock);
  mCloudLocator->Attach(lock, true);
  library.GetStandardLocator().Attach(lock, true);
  library.GetEditedResourceLocator().Attach(lock, true);
}

void GlobalImpl::AttachSearchPath(const FileSystem::Lock& lock, WStringView folder, Vantor::Key32 key) {
  // A blank entry in the user's list makes no search path.
  if (folder.Empty()) return;
  Reference<FileSystem::Locator> locator = Vantor::File::CreateSearchPath(folder, key);
  locator->Attach(lock, true);
  mPathLocators.Append(std::move(locator));
}

void GlobalImpl::AttachSoundPacks(const FileSystem::Lock& lock) {
  ReleaseLastFirst(mSoundPacks);
  Vantor::Sequence<WString, Reference<SoundPack>> byName;
  for (const auto& installed : GetInstalledSoundPacks()) {
    // A pack that is gone or damaged stays installed: its drive may come back.
    if (!Plexa::Exists(installed.value.GetView())) continue;
    Reference<SoundPack> pack(new (Vantor::Heap{}) SoundPack(installed.value.GetView()));
    if (pack->Status()) byName.Insert(WString(pack->GetName()), std::move(pack));
  }
  // The packs come sorted by name: "Alpha" is attached before "Beta", so the file system asks
  // "Beta" first, while a walk through mSoundPacks begins with "Alpha".
  for (auto& entry : byName) {
    entry.value->Attach(lock, true);
    mSoundPacks.Append(std::move(entry.value));
  }
}

Array<Reference<SoundPack>> GetSoundPacks() {
  // Tested first because Aquire would build the state when there is none.
  if (!GlobalImpl::Exists()) return Array<Reference<SoundPack>>();
  return GlobalImpl::Aquire().GetSoundPacks();
}

}  // namespace Plexa
