/*
 * Turns a path into level names and shows one level as a folder list. Open splits the path, keeps
 * the leading levels it shares with the old list and calls SetLevel, which swaps in a new
 * Directory, updates the path popup and up button, and drops the folder monitor. mLevels ends in
 * an empty entry, so the deepest folder is the one before it.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/Volumes.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Context.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/ui/FileBrowserPrivate.h"

// Where the browser is: the level list, rebuilt by Open, and the list of
// the current level, replaced by SetLevel.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;
using Vantor::WStringView;

// The first listed volume whose mount begins folder, ignoring case, gives the first level, without
// the mount's last character. Once "/media/usb/" matches "/media/usb/loops/", the first level is
// "/media/usb" and "loops/" is left to split.
Vantor::Array<WString> FileBrowser::Private::SplitLevels(WStringView folder) {
  Vantor::Array<WString> levels;
  for (const auto& volume : Vantor::File::GetVolumes()) {
    const WString& mount = volume.Get<0>();
    if (mount.Empty() || !Vantor::StartsWith<Vantor::FoldedMatch>(folder, mount.GetView())) continue;
    levels.Append(WString(Vantor::Slice(mount.GetView(), 0, mount.GetSize() - 1)));
    folder = Vantor::Slice(folder, mount.GetSize(), folder.GetSize());
    break;
  }
  for (WStringView part : Vantor::Explode(folder, kStroke)) levels.Append(WString(part));
  return levels;
}

void FileBrowser::Private::SelectFile(FileBrowser& browser, WStringView fileName) {
  browser.mDirectory->SelectNamed(fileName);
}

void FileBrowser::Open(WStringView path, bool force) {
  const GLX::Core::Context access;
  const bool isFolder = IsFolder(path);
  const WString folder = isFolder ? Vantor::File::CorrectDirectory(path)
                                  : WString(Vantor::File::SplitFilename(path).Get<0>());
  if (!isFolder && !IsFolder(folder)) return;
  if (force || !(folder == GetPath())) {
    const Vantor::Array<WString> components = Private::SplitLevels(folder);
    mLevels.Pop();
    unsigned int common = 0;
    // Shared levels keep their stored scroll. Going from "x", "a", "b" to "x", "a", "c" stops at
    // common = 2, so one entry is replaced.
    while (common < mLevels.GetSize() && common < components.GetSize() && mLevels[common].name == components[common])
      ++common;
    mLevels.Remove(common, mLevels.GetSize() - common);
    for (unsigned int i = common; i < components.GetSize(); ++i) mLevels.Append(DirState{components[i], 0});
    mLevels.Append(DirState());
    SetLevel(components.GetSize() - 1);
  }
  // Must follow SetLevel, which replaces the list the row is looked up in.
  if (!isFolder) Private::SelectFile(*this, Vantor::File::SplitFilename(path).Get<1>());
  mFolderChecksum = 0;
}

void FileBrowser::SetLevel(unsigned int level) {
  // A level beyond the list would name no folder; the deepest one stands in.
  if (level >= mLevels.GetSize() - 1) level = mLevels.GetSize() - 2;
  const unsigned int shown = mDirectory->GetLevel();
  // Open may have cut the list shorter than the level still shown, which then has no entry to take
  // its scroll.
  if (shown < mLevels.GetSize() - 1) mLevels[shown].scroll = mDirectory->GetView().GetOffset().y;
  // The latest folder asked for wins: the list leaving stops reading its own.
  mDirectory->CancelListing();
  mDirectory = new (Vantor::Heap{}) Directory(*this, level);
  GLX::Enable(mFavourite, true);
  WString name(mLevels[level].name);
  name.Append(Private::kStroke);
  WString shownName = GetDisplayPath(name, true);
  if (!shownName.Empty()) shownName.Pop();
  GLX::SetText(mPathPopup, std::move(shownName), Vantor::Key32());
  mUp.Select(level != 0);
  GLX::Enable(mUp, level != 0);
  // Compares before mLevel is overwritten below: true means moving to a shallower level.
  mPane.Enter(*mDirectory, mLevel > level);
  mLevel = level;
  Private::RemoveMonitor(*this);
  Update();
}

// Unlike Open, this leaves mLevels uncut, so the deeper levels keep their names and scroll.
void FileBrowser::Private::ClickUp(FileBrowser& browser) {
  if (browser.mLevel != 0) browser.SetLevel(browser.mLevel - 1);
}

void FileBrowser::Private::ClickArrow(FileBrowser& browser, bool next) {
  GLX::Vector& list = browser.mDirectory->GetList();
  if (next)
    list.SelectNext(false);
  else
    list.SelectPrev(false);
}

}  // namespace Plexa
