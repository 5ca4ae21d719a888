#include "instrument/ui/tests/EditorTesting.h"

#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/EditorPrivate.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/PresetMenuImpl.h"
#include "instrument/ui/Styles.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The preset menu inside a running shell: its styles and hints, the folder
// menu over the shell's folders and settings, and the embed indicator
// against the shell's resource pool. Nothing is shown: the update pass runs
// on the menu alone.

namespace Plexa::Testing {
namespace {

using Vantor::Reference;
using Vantor::GLX::Object;

const Engine::Class kTpClass(82, L"Tp Shell Engine", Vantor::Key32("TpShellEngine"), 3, 0x3000000, L"tp");

std::string Narrow(Vantor::WStringView text) { return std::string(text.GetData(), text.GetData() + text.GetSize()); }

class PresetMenuShellTest : public EditorShellTestBase {
 protected:
  PresetMenuShellTest() : EditorShellTestBase(kTpClass) {}

  void SetUp() override {
    mFolders = UseDocumentFolders("/tmp/kerf-presetshell-XXXXXX");
    ASSERT_FALSE(mFolders.empty());
    // The shell takes its folders when the application starts, in the base's SetUp.
    EditorShellTestBase::SetUp();
    page->SetRect({0, 0, 400, 300});
  }
  void TearDown() override {
    menu = nullptr;
    EditorShellTestBase::TearDown();
    DropDocumentFolders(mFolders);
  }

  void MakeMenu() { menu = &static_cast<PresetMenuImpl&>(*PresetMenu::Create(*page)); }
  void UpdatePass() { Vantor::GLX::Core::Object::Internal::Refresh(*menu); }
  bool Indicated() const { return &menu->GetEmbedIndicator().GetParent() == menu.Get(); }
  std::string Factory() const { return Narrow(GetFactoryPresetsFolder(kTpClass).GetView()); }
  /// What the drop-down's popup sends as it opens, from source; the menu it carried.
  Reference<Vantor::GLX::Menu> SendMenuOpen(Object& source, Object** taker = nullptr) {
    Reference<Vantor::GLX::Menu> opened = Vantor::GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    Vantor::Data::Detail::Setter<Object>::Set(fields, Vantor::GLX::Property::kMenu, *opened);
    Vantor::GLX::Event open(Vantor::GLX::MsgID::kMenuOpen);
    open.Share(fields);
    Object& took = source.Emit(open);
    if (taker) *taker = &took;
    return opened;
  }
  /// The folder menu's entries, oldest first: their texts, "-" for a separator.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> entries;
    for (const Vantor::GLX::Core::Object* entry = menu->GetFolderMenu().GetContent().GetLast(); entry;
         entry = entry->GetPrevious()) {
      if (Vantor::GLX::MenuImpl::IsSeparator(*entry))
        entries.push_back("-");
      else
        entries.push_back(Narrow(Vantor::GLX::GetText(static_cast<const Object&>(*entry), Vantor::Key32()).GetView()));
    }
    return entries;
  }
  /// A collector of module's that adds path as a resource of kind.
  void AddResource(const std::string& path, std::uint32_t kind) {
    const Vantor::WString wide = ORV::Testing::ShellTest::Wide(path);
    Reference<Vantor::Object> collector(new (Vantor::Heap{}) Nodal::Module::ResourceCollector(
        [wide, kind](Nodal::Module::ResourceMap& resources) { resources.Insert(wide, kind); }));
    const Vantor::Address address = Vantor::Address::Of<Nodal::Module::ResourceCollector>(Vantor::Key32(wide.GetView()));
    module->OnStoreObject(address, collector);
    mCollectors.push_back(address);
  }
  void ClearResources() {
    for (const Vantor::Address& address : mCollectors) module->OnRemoveObject(address);
    mCollectors.clear();
  }

  std::string mFolders;
  std::vector<Vantor::Address> mCollectors;
  Reference<PresetMenuImpl, false> menu;
};

TEST_F(PresetMenuShellTest, EveryPartTakesItsStyleAndHint) {
  MakeMenu();
  struct Case {
    const char* name;
    Object* object;
    StyleID style;
    const char* hint;  // null: none
  };
  const Case cases[] = {
      {"previous", &menu->GetPrevious(), StyleID::kPresetMenuPrev, "Prev"},
      {"next", &menu->GetNext(), StyleID::kPresetMenuNext, "Next"},
      {"drop-down", &menu->GetDropDown(), StyleID::kPresetMenu, "PresetMenu"},
      {"embed", &menu->GetEmbedIndicator(), StyleID::kPresetMenuEmbed, "Embed"},
      {"save", &menu->GetSave(), StyleID::kPresetMenuSave, "SaveOSX"},
      {"folder bar", &menu->GetFolderBar(), StyleID::kPresetMenuFolderBar, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_NE(&styles->Get(test.style), Vantor::Detail::NullInstance<Vantor::GLX::Style>::instance) << "the sheet has it";
    EXPECT_EQ(&test.object->GetBaseStyle(), &styles->Get(test.style));
    const HintFile::Entry* hint = GetHint(*test.object);
    if (!test.hint) {
      EXPECT_EQ(hint, nullptr);
      continue;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Get<HintFile::kID>(), Vantor::Key32(test.hint));
  }
  ASSERT_NE(GetHint(*menu), nullptr);
  EXPECT_EQ(GetHint(*menu)->Get<HintFile::kID>(), Vantor::Key32("PresetMenu"));
  EXPECT_TRUE(menu->GetPrevious().CheckState(Vantor::GLX::kSelected));
  EXPECT_TRUE(menu->GetNext().CheckState(Vantor::GLX::kSelected));
}

TEST_F(PresetMenuShellTest, StartsOnTheFactoryPresetsWhenTheyExist) {
  MakeMenu();
  EXPECT_TRUE(menu->GetFolder().Empty()) << "no factory folder yet";
  ASSERT_EQ(Factory().rfind(mFolders, 0), 0u) << Factory();
  menu = nullptr;
  std::filesystem::create_directories(Factory());
  MakeMenu();
  EXPECT_EQ(Narrow(menu->GetFolder().GetView()), Factory());
  EXPECT_EQ(Narrow(Vantor::GLX::GetText(menu->GetFolderBar(), Vantor::Key32()).GetView()), "Factory Library");
}

TEST_F(PresetMenuShellTest, TheFolderMenuListsFactoryUserPresetsTheExistingUserFoldersAndBrowse) {
  const std::string kept = mHome + "/Loops/";
  std::filesystem::create_directories(kept);
  const std::string user = Narrow(Editor::Private::GetPresetFolder(*module).GetView());
  const std::string product = Narrow(GetProductName(kTpClass).GetView());
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    bool userPresets;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"every group", {kept, mHome + "/gone/"}, true,
       {product + " Factory", "-", "User Presets", "-", "Loops", "-", "Browse"}},
      {"no user folder exists: the separator stays", {mHome + "/gone/"}, false,
       {product + " Factory", "-", "-", "Browse"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::error_code ignored;
    if (test.userPresets)
      std::filesystem::create_directories(user);
    else
      std::filesystem::remove_all(user, ignored);
    Vantor::Array<Vantor::WString> folders;
    for (const std::string& folder : test.folders) folders.Append(ORV::Testing::ShellTest::Wide(folder));
    SetUserFolders(GetGlobalSettings(), false, folders.GetView());
    MakeMenu();
    Object* taker = nullptr;
    const Reference<Vantor::GLX::Menu> opened = SendMenuOpen(menu->GetDropDown(), &taker);
    EXPECT_EQ(taker, menu.Get());
    EXPECT_EQ(FolderEntries(), test.entries);
    EXPECT_EQ(&menu->GetFolderMenu().GetBaseStyle(), &styles->Get(StyleID::kMenu));
  }
}

TEST_F(PresetMenuShellTest, TheDropDownsMenuHoldsTheFolderBarThenTheListBoundedByTheEditor) {
  MakeMenu();
  const Reference<Vantor::GLX::Menu> opened = SendMenuOpen(menu->GetDropDown());
  const Vantor::GLX::Core::Object* first = opened->GetContent().GetLast();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, &menu->GetFolderBar());
  EXPECT_EQ(&first->GetPrevious()->GetFirst()->GetParent(), first->GetPrevious()) << "the list's scroller follows";
  const float height = page->GetSize().height - page->EnableHeader().GetSize().height;
  const auto bounds = Vantor::GLX::GetBounds(*opened, Vantor::Key32());
  EXPECT_EQ(bounds.first.width, 0);
  EXPECT_EQ(bounds.second.width, 1024);
  EXPECT_EQ(bounds.first.height, height);
  EXPECT_EQ(bounds.second.height, height);
}

TEST_F(PresetMenuShellTest, AMenuOpenFromAnotherChildIsNotTaken) {
  MakeMenu();
  Object* taker = nullptr;
  const Reference<Vantor::GLX::Menu> opened = SendMenuOpen(menu->GetSave(), &taker);
  EXPECT_NE(taker, menu.Get());
  EXPECT_EQ(opened->GetContent().GetFirst(), nullptr);
}

TEST_F(PresetMenuShellTest, TheIndicatorShowsWhenEveryResourceWasFoundByALocatorOfOurs) {
  struct Resource {
    const char* path;
    int entry;  // 0: none in the pool, 1: one no locator found, 2: one a keyed locator found
  };
  struct Case {
    const char* name;
    std::vector<Resource> resources;
    bool shown;
  };
  const Case cases[] = {
      {"no resources", {}, false},
      {"one the pool does not hold", {{"/s/a.wav", 0}}, false},
      {"one found by a keyed locator", {{"/s/b.wav", 2}}, true},
      {"one no locator found", {{"/s/c.wav", 1}}, false},
      {"every one must be found", {{"/s/d.wav", 2}, {"/s/e.wav", 1}}, false},
      {"both found", {{"/s/f.wav", 2}, {"/s/g.wav", 2}}, true},
  };
  Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
  MakeMenu();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ClearResources();
    for (const Resource& resource : test.resources) {
      AddResource(resource.path, 7);
      if (resource.entry == 0) continue;
      const Vantor::Reference<Vantor::Object> sample(*new (Vantor::Heap{}) Vantor::Object());
      Vantor::File::ResourcePool::Token& token =
          pool.InsertToken(ORV::Testing::ShellTest::Wide(resource.path).GetView(), 1, 7, *sample);
      if (resource.entry == 2) token.locator = Vantor::Key32("Factory");
    }
    // Code 3, as the plug-in state is stored, asks again.
    Nodal::Module::Notify(*module, Nodal::Module::kPropertiesEncoding);
    UpdatePass();
    EXPECT_EQ(Indicated(), test.shown);
  }
  ASSERT_TRUE(Indicated());
  ClearResources();
  Nodal::Module::Notify(*module, Nodal::Module::kChanged);
  UpdatePass();
  EXPECT_TRUE(Indicated()) << "with label, edits and monolith as they were, only code 3 checks again";
  Nodal::Module::Notify(*module, Nodal::Module::kPropertiesEncoding);
  UpdatePass();
  EXPECT_FALSE(Indicated());
}

}  // namespace
}  // namespace Plexa::Testing
