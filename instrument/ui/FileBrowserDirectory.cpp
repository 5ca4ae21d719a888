#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "instrument/app/Directory.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"

#include <utility>

// The rows of one folder level: its sub-folders, then its files of the
// registered types, as the folder listing sorts them.

namespace Plexa {

namespace GLX = Vantor::GLX;
using Vantor::WString;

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
  Populate();
}

FileBrowser::Directory::~Directory() = default;

void FileBrowser::Directory::Populate() {
  Plexa::Directory listing(mPath, false);
  const Vantor::Reference<GLX::Style> folderStyle(const_cast<GLX::Style&>(StyleOrNull(StyleID::kBrowserFolderItem)));
  mItems.Reserve(listing.folders.GetSize() + listing.files.GetSize());
  for (const auto& entry : listing.folders) {
    const WString& name = entry.key;
    mItems.Append(FileBrowser::Item{true, folderStyle, WString(Vantor::File::RemoveStroke(name.GetView()))});
  }
  // The file names are not searched again, so each moves into its row.
  for (auto& entry : listing.files) {
    WString& name = entry.key;
    const auto* style = mBrowser.mFileTypes.SearchValue(Vantor::File::GetExtension(name.GetView()), nullptr);
    if (style) mItems.Append(FileBrowser::Item{false, *style, std::move(name)});
  }
  GetList().SetNumItem(mItems.GetSize());

  if (mLevel + 1 >= mBrowser.mLevels.GetSize()) return;
  WString next(mBrowser.mLevels[mLevel + 1].name);
  next.Append(FileBrowser::Private::kStroke);
  const unsigned int row = listing.folders.Search(next.GetView());
  if (row == Plexa::Directory::Names::kNotFound) return;
  GetList().OnSelect(row);
  GetView().SetOffset({0, mBrowser.mLevels[mLevel].scroll});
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
