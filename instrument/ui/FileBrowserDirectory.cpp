#include "framework/core/StringHelpers.h"
#include "framework/core/file/Path.h"
#include "framework/system/Files.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "instrument/app/Directory.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"

#include <memory>
#include <utility>

// The rows of one folder level: its sub-folders, then its files of the
// registered types, as the folder listing sorts them.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;
using Names = Vantor::File::Directory::Names;

namespace {

/// What a worker reads of one folder.
struct Listing {
  explicit Listing(Vantor::WStringView folder) : path(folder) {}
  const WString path;
  Names folders;
  Names files;
};

}  // namespace

FileBrowser::Directory::Directory(FileBrowser& browser) : mBrowser(browser) {
  mPath = browser.mLevels[0].name;
  mPath.Append(FileBrowser::Private::kStroke);
  GetList().SetSelectionMode(GLX::AbstractList::kMulti);
}

FileBrowser::Directory::Directory(FileBrowser& browser, unsigned int level) : mBrowser(browser), mLevel(level) {
  for (unsigned int i = 0; i <= level; ++i) {
    mPath.Append(browser.mLevels[i].name.GetView());
    mPath.Append(FileBrowser::Private::kStroke);
  }
  GLX::Detail::BeginForwarding(browser, *this, GLX::MsgID::kKeyDown);
  GLX::Detail::BeginForwarding(browser, *this, GLX::MsgID::kKeyCharacter);
  GetList().SetSelectionMode(GLX::AbstractList::kMulti);
  SetStyle(StyleOrNull(StyleID::kBrowserList));
  GetList().SetCreateCallback([this](unsigned int index) -> GLX::Object& { return OnCreateItem(index); });
  if (!Vantor::System::Exists(mPath.GetView())) {
    // Sound pack folders come from the packs' indexes, which live on the main thread.
    Plexa::Directory listing(mPath, false);
    Populate(listing.folders, listing.files);
    return;
  }
  // The worker owns its copy of the path and the names it reads; the rows
  // are filled here, on the main thread, as they hold the browser's styles.
  const auto read = std::make_shared<Listing>(mPath.GetView());
  mListing = ORV::ThreadPool::CreateJob(
      [read](const ORV::ThreadPool::RunFlag& running, float&) {
        // A cancelled listing stops at its next entry.
        Vantor::File::Directory names(read->path.GetView(), false, running);
        read->folders = std::move(names.folders);
        read->files = std::move(names.files);
        return !names.stopped;
      },
      [this, read](bool) {
        mListing = nullptr;
        Populate(read->folders, read->files);
      });
}

FileBrowser::Directory::~Directory() { CancelListing(); }

void FileBrowser::Directory::CancelListing() {
  if (!mListing.Get()) return;
  ORV::ThreadPool::AbortJob(*mListing);
  // Without this reference the pool never calls back.
  mListing = nullptr;
}

void FileBrowser::Directory::Populate(const Names& folders, Names& files) {
  const Vantor::Reference<GLX::Style> folderStyle(const_cast<GLX::Style&>(StyleOrNull(StyleID::kBrowserFolderItem)));
  mItems.Reserve(folders.GetSize() + files.GetSize());
  for (const auto& entry : folders) {
    const WString& name = entry.key;
    mItems.Append(FileBrowser::Item{true, folderStyle, WString(Vantor::File::RemoveStroke(name.GetView()))});
  }
  // The file names are not searched again, so each moves into its row.
  for (auto& entry : files) {
    WString& name = entry.key;
    const auto* style = mBrowser.mFileTypes.SearchValue(Vantor::File::GetExtension(name.GetView()), nullptr);
    if (style) mItems.Append(FileBrowser::Item{false, *style, std::move(name)});
  }
  GetList().SetNumItem(mItems.GetSize());

  if (!mPendingSelection.Empty()) {
    const WString name = std::move(mPendingSelection);
    mPendingSelection = WString();
    SelectNamed(name.GetView());
    return;
  }
  if (mLevel + 1 >= mBrowser.mLevels.GetSize()) return;
  WString next(mBrowser.mLevels[mLevel + 1].name);
  next.Append(FileBrowser::Private::kStroke);
  const unsigned int row = folders.Search(next.GetView());
  if (row == Names::kNotFound) return;
  GetList().OnSelect(row);
  GetView().SetOffset({0, mBrowser.mLevels[mLevel].scroll});
}

void FileBrowser::Directory::SelectNamed(Vantor::WStringView fileName) {
  if (!IsListed()) {
    mPendingSelection = WString(fileName);
    return;
  }
  for (unsigned int i = 0; i < mItems.GetSize(); ++i) {
    const Vantor::WStringView name = mItems[i].name.GetView();
    if (name.GetSize() != fileName.GetSize() || !Vantor::StartsWith<Vantor::FoldedMatch>(name, fileName)) continue;
    SelectQuietly(i);
    return;
  }
}

GLX::Object& FileBrowser::Directory::OnCreateItem(unsigned int index) {
  if (index >= mItems.GetSize()) return *new (Vantor::Heap{}) GLX::Label(WString(), GLX::Text::kClipNone);
  const FileBrowser::Item& item = mItems[index];
  auto& label = *new (Vantor::Heap{}) GLX::Label(item.name.GetView(), GLX::Text::kClipNone);
  label.SetStyle(*item.style);
  return label;
}

WString FileBrowser::Directory::FullPath(unsigned int index) const {
  WString path = mBrowser.GetPath();
  path.Append(mItems[index].name.GetView());
  return path;
}

void FileBrowser::Directory::SelectQuietly(unsigned int index) {
  mRenameInProgress = true;
  GetList().Select(index);
  GetList().OnReveal(index);
  mRenameInProgress = false;
}

}  // namespace Plexa
