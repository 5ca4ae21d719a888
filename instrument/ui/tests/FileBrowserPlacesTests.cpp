/*
 * Checks the places menu and the favourite button by the text and bytes they produce. The menu is
 * filled through PopulateMenu and flattened to strings, so a whole menu is compared with one
 * expected list. The button is pressed by handing the browser a mouse-down event, after which the
 * favourites are read both from the browser and as raw bytes from the global settings. Desktop and
 * documents lie in temporary folders that the fixture creates, so deleting one on disk affects
 * nothing else.
 */
#include "framework/core/file/Volumes.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/app/Folders.h"
#include "instrument/engine/Class.h"
#include "instrument/ui/FileBrowserPrivate.h"
#include "instrument/ui/tests/FileBrowserTesting.h"
#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The places menu and the favourite button, with the documents and desktop
// folders of the test's own.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;

/// The entries of menu, "-" for a separator.
std::vector<std::wstring> Entries(GLX::Menu& menu) {
  std::vector<std::wstring> out;
  GLX::Core::Object& content = static_cast<GLX::MenuImpl&>(menu).GetContent();
  // The first entry of the menu is the last child of its content, so the walk runs backwards to
  // give the order the user reads.
  for (GLX::Core::Object* at = content.GetLast(); at; at = at->GetPrevious()) {
    GLX::Object& entry = static_cast<GLX::Object&>(*at);
    out.push_back(GLX::MenuImpl::IsSeparator(entry) ? L"-" : Std(GLX::GetText(entry, Vantor::Key32()).GetView()));
  }
  return out;
}

class FileBrowserPlacesTest : public FileBrowserTest {
 protected:
  std::vector<std::wstring> Places() {
    browser->OnUpdate();
    const Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    FileBrowser::Private::PopulateMenu(*browser, *menu);
    return Entries(*menu);
  }
  void ClickFavourite() {
    GLX::Event down(GLX::MsgID::kMouseDown);
    // The event goes straight to OnMessage with the button as its sender, so no window or pointer
    // position is involved. Callers read the button's selected state after the update that
    // follows.
    EXPECT_TRUE(browser->OnMessage(browser->GetFavouriteButton(), down));
    browser->OnUpdate();
  }
  std::vector<unsigned char> StoredFavourites() {
    const ORV::Bytes* stored = ORV::FindSetting(ORV::global->GetSettings(), kUserPaths[0]);
    // An absent setting and one stored empty both come back as an empty vector.
    if (!stored) return {};
    return std::vector<unsigned char>(stored->GetValue().begin(), stored->GetValue().end());
  }
  std::vector<std::wstring> Favourites() const {
    std::vector<std::wstring> out;
    for (const Vantor::WString& path : browser->GetFavourites()) out.push_back(Std(path.GetView()));
    return out;
  }
};

TEST_F(FileBrowserPlacesTest, TheMenuListsHomeTheVolumesTheFactoryContentAndTheFavouritesThatExist) {
  MakeBrowser();
  std::vector<std::wstring> expected{L"Home"};
  for (const auto& volume : Vantor::File::GetVolumes()) expected.push_back(Std(volume.Get<1>().GetView()));
  expected.push_back(L"-");
  // A record with ID 0 gets no entry; the others appear under their name with " Factory" appended,
  // in the order of the linked list.
  for (const Engine::Class* record = Engine::Class::GetFirst(); record; record = record->GetNext())
    if (record->GetID() != 0) expected.push_back(Std(record->GetName()) + L" Factory");
  expected.push_back(L"-");
  expected.push_back(L"documents");
  expected.push_back(L"desktop");
  // Stops the test here if there are no volumes, because the next check indexes element 0.
  ASSERT_FALSE(Vantor::File::GetVolumes().Empty());
  EXPECT_EQ(Std(Vantor::File::GetVolumes()[0].Get<0>().GetView()), L"/") << "the root comes first";
  EXPECT_EQ(Places(), expected);

  std::filesystem::remove_all(Desktop());
  // Drops "desktop", which the expected list holds last, to match the folder just removed.
  expected.pop_back();
  EXPECT_EQ(Places(), expected) << "a favourite deleted on disk is left out";
  EXPECT_EQ(browser->GetFavourites().GetSize(), 2u) << "but it is still stored";
}

// The user's home was among no places: a loop there could not be reached from the root's mounts.
TEST_F(FileBrowserPlacesTest, HomeOpensTheUsersHomeFolder) {
  const char* previous = std::getenv("HOME");
  // Copied before setenv, which may invalidate the pointer that getenv returned. Afterwards
  // previous serves only to tell whether HOME was set at all.
  const std::string kept = previous ? previous : "";
  setenv("HOME", root.c_str(), 1);
  MakeBrowser();
  const Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
  FileBrowser::Private::PopulateMenu(*browser, *menu);
  GLX::Object& home = static_cast<GLX::Object&>(*static_cast<GLX::MenuImpl&>(*menu).GetContent().GetLast());
  EXPECT_EQ(Std(GLX::GetText(home, Vantor::Key32()).GetView()), L"Home");
  // HOME still points at root while the entry is built and pressed. It is put back before the
  // final check, and no ASSERT stands in between that could return early and leave it changed for
  // later tests.
  GLX::Event::Emit(home, GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
  if (previous)
    setenv("HOME", kept.c_str(), 1);
  else
    unsetenv("HOME");
  EXPECT_EQ(Std(browser->GetPath().GetView()), Std(Path("").GetView()));
}

TEST_F(FileBrowserPlacesTest, AddingAndRemovingTheShownFolderRestoresTheStoredBytes) {
  Folder("Drums");
  Folder("drums");
  MakeBrowser();
  // Writes the two favourites explicitly, so the setting already has bytes to compare with once a
  // folder has been added and removed again.
  SetUserFolders(ORV::global->GetSettings(), false,
                 Vantor::Array<Vantor::WString>{Wide(documents), Wide(Desktop())});
  const std::vector<unsigned char> stored = StoredFavourites();
  browser->Open(Path("Drums/"), false);
  browser->OnUpdate();
  EXPECT_FALSE(browser->GetFavouriteButton().CheckState(GLX::kSelected));

  ClickFavourite();
  EXPECT_TRUE(browser->GetFavouriteButton().CheckState(GLX::kSelected));
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{Std(Wide(documents)), Std(Wide(Desktop())), Std(Path("Drums/"))}));
  browser->Open(Path("drums/"), false);
  browser->OnUpdate();
  EXPECT_FALSE(browser->GetFavouriteButton().CheckState(GLX::kSelected)) << "paths differing in case are two folders";
  browser->Open(Path("Drums/"), false);
  browser->OnUpdate();
  ClickFavourite();
  EXPECT_FALSE(browser->GetFavouriteButton().CheckState(GLX::kSelected));
  EXPECT_EQ(StoredFavourites(), stored);

  // Documents is the first of the two favourites. The first click removes it, leaving only
  // desktop, and the second appends it, giving desktop, documents.
  browser->Open(Wide(documents), false);
  ClickFavourite();
  ClickFavourite();
  EXPECT_EQ(Favourites(), (std::vector<std::wstring>{Std(Wide(Desktop())), Std(Wide(documents))}))
      << "removed and added again, it moves to the end";
}

}  // namespace
}  // namespace Plexa::Testing
