#include "instrument/app/Folders.h"
#include "instrument/ui/FileBrowserPrivate.h"

// The favourite folders, shared by every browser through the global
// settings. Paths compare exactly: two folders that differ in case only are
// two folders here.

namespace Plexa {

using Vantor::WStringView;

unsigned int FileBrowser::Private::SearchFavourites(const FileBrowser& browser, WStringView path) {
  for (unsigned int i = 0; i < browser.mFavourites.GetSize(); ++i)
    if (browser.mFavourites[i] == path) return i;
  return kNotFound;
}

void FileBrowser::Private::ClickFavourite(FileBrowser& browser) {
  const Vantor::WString path = browser.GetPath();
  const unsigned int found = SearchFavourites(browser, path);
  if (found != kNotFound) {
    browser.mFavourites.Remove(found);
    browser.mFavourite.Select(false);
  } else {
    browser.mFavourites.Append(path);
    browser.mFavourite.Select(true);
  }
  SetUserFolders(*browser.mSettings, false, browser.mFavourites);
  browser.Update();
}

}  // namespace Plexa
