#include "framework/core/Dynamic.h"
#include "instrument/ui/FileBrowserPrivate.h"

// The watch on the folder shown: one flat folder monitor in the browser's
// own bag, made by the update pass while the browser is in a window and
// dropped with every change of level.

namespace Plexa {

using MonitorSetter = Vantor::Data::Detail::Setter<ORV::FolderMonitor>;

void FileBrowser::Private::OnRefresh(FileBrowser& browser, const Vantor::WString& path, std::uint64_t checksum) {
  browser.mFolderChecksum = checksum;
  if (path == browser.mDirectory->GetPath()) browser.Open(path, true);
}

ORV::FolderMonitor* FileBrowser::Private::FindMonitor(FileBrowser& browser) {
  return MonitorSetter::Get(browser, Vantor::Key32());
}

void FileBrowser::Private::StartMonitor(FileBrowser& browser) {
  FileBrowser* owner = &browser;
  const Vantor::Reference<ORV::FolderMonitor> monitor = ORV::FolderMonitor::Create(
      browser.mDirectory->GetPath(), false,
      [owner](const Vantor::WString& path, std::uint64_t checksum) { OnRefresh(*owner, path, checksum); },
      browser.mFolderChecksum, false);
  MonitorSetter::Set(browser, Vantor::Key32(), *monitor);
}

void FileBrowser::Private::RemoveMonitor(FileBrowser& browser) {
  browser.OnRemoveObject(MonitorSetter::AddressOf(Vantor::Key32()));
}

}  // namespace Plexa
