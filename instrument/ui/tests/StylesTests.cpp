/*
 * Exercises the shared style object through real shell and GUI libraries: how references create,
 * share and destroy it, at which scale sheets are read, and which style an id resolves to. The
 * tests obtain it with Styles::Aquire for one of two engine classes and release it by dropping the
 * references. Two things outlast a holder within a test, the scale stored in the settings and the
 * sheets in the shell's pool. Reading a sheet at another scale therefore takes a fixed order:
 * store the scale, drop the holders, flush the pool, acquire again.
 */
#include "instrument/ui/Styles.h"

#include "framework/gui/library/Library.h"
#include "framework/gui/library/tests/MessageBoxCounter.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/ide/client/Client.h"
#include "instrument/ui/FrameworkStyle.h"
#include "shell/GlobalSettings.h"
#include "shell/InterfaceSettings.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The framework views' one style object: its life across holders, the scale
// it reads the sheet at, and the styles it keeps.

namespace Plexa::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Style;
using Vantor::GLX::StyleSheet;

// What a lookup gives when it finds no style. The tests compare its address, so identity and not
// content tells a missing style from a defined one.
Style& NullStyle() { return *Vantor::Detail::NullInstance<Style>::instance; }

/// A shell library, and a GUI library whose desktop draws nothing, both on
/// the shell's pool, where the embedded sheets are found by name.
class StylesTest : public ORV::Testing::ShellTest {
 protected:
  // Open() has to come before the desktop and the GUI library, since both are given the resource
  // pool of ORV::global.
  void SetUp() override {
    ShellTest::SetUp();
    Open();
    Vantor::GLX::Core::Desktop::Aquire(ORV::global->GetResourcePool(), mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(ORV::global->GetResourcePool(), {});
  }
  // Drops the GUI library's reference while the shell whose pool it was given is still open.
  void TearDown() override {
    mLibrary = nullptr;
    CloseAll();
    ShellTest::TearDown();
  }

  /// Frees the pooled sheets nobody holds, as closing an editor does, so
  /// that the next retrieval reads them again.
  static void FlushPool() {
    Vantor::File::ResourcePool& pool = ORV::global->GetResourcePool();
    // Flush takes the lock as its argument, so the pool's file system stays locked for the whole
    // call.
    const Vantor::File::FileSystem::Lock lock(pool.GetFileSystem());
    pool.Flush(lock);
  }
  /// Stores scale as the interface size of id, without restarting editors.
  static void StoreScale(unsigned int id, float scale) {
    unsigned char bytes[4];
    // Takes the float's bytes in memory order: on a little-endian machine 1.5f, which is
    // 0x3FC00000, is stored as 00 00 C0 3F.
    std::memcpy(bytes, &scale, sizeof bytes);
    ORV::StoreSetting(ORV::global->GetSettings(), ORV::StyleSheetScaleKey(id),
                      Vantor::Array<unsigned char>({bytes, 4u}));
  }

  // The two classes differ in id, and the scale is stored under the id, so a size stored for one
  // must leave the other at its default.
  Engine::Class mFirst{0x1001u, L"First", Key32("First"), 1u, 1u, L"fst"};
  Engine::Class mSecond{0x2002u, L"Second", Key32("Second"), 1u, 1u, L"snd"};

  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::GLX::Testing::MessageBoxCounter mBoxes;
  Reference<Vantor::GLX::Library, false> mLibrary;
};

TEST_F(StylesTest, TwoHoldersShareOneObjectWhichIsBuiltAgainForTheNextClass) {
  // Stored before either holder exists. The 1.125 expected below can then come from mFirst alone,
  // as mSecond would give 1.5.
  StoreScale(mSecond.GetID(), 1.5f);
  Reference<Styles, false> first(&Styles::Aquire(mFirst));
  Reference<Styles, false> second(&Styles::Aquire(mSecond));
  EXPECT_EQ(first.Get(), second.Get());
  EXPECT_EQ(first.Get(), styles) << "in the storage the global points at";
  EXPECT_EQ(styles->GetSheet().GetScale(), 1.125f) << "built for the first holder's class";
  EXPECT_TRUE(Vantor::Detail::The<ORV::Graphics>::IsAwake()) << "the shell's registry is held";

  // The second reference still holds the object, so it must survive the loss of the holder whose
  // class it was built for.
  first = nullptr;
  EXPECT_TRUE(Styles::IsAwake());
  second = nullptr;
  EXPECT_FALSE(Styles::IsAwake()) << "destroyed with its last holder";
  EXPECT_FALSE(Vantor::Detail::The<ORV::Graphics>::IsAwake()) << "and the registry with it";
  // Without this the sheet already read at 1.125 could be handed out again from the pool, and the
  // 1.5 of the next holder would not show.
  FlushPool();

  Reference<Styles, false> third(&Styles::Aquire(mSecond));
  EXPECT_EQ(third.Get(), styles);
  EXPECT_EQ(third->GetSheet().GetScale(), 1.5f) << "built again, for the new holder's class";
  EXPECT_EQ(third->GetSheet().GetID(), Key32("Plexa"));
}

TEST_F(StylesTest, TheSheetLoadsAtTheStoredInterfaceSizeElseAtMedium) {
  struct Case {
    const char* what;
    bool stored;
    float scale;
    float expected;
  };
  // The order matters: the settings are not cleared between cases, so the case with nothing stored
  // has to run first. The last one expects 3.0 to fall back to the default 1.125, not to be
  // clamped to the nearest allowed size.
  const Case cases[] = {
      {"nothing stored", false, 0.0f, 1.125f},
      {"Extra Large", true, 1.5f, 1.5f},
      {"Compact", true, 1.0f, 1.0f},
      {"a size out of range", true, 3.0f, 1.125f},
  };
  for (const Case& c : cases) {
    if (c.stored) StoreScale(mFirst.GetID(), c.scale);
    EXPECT_EQ(GetStyleSheetScale(mFirst), c.expected) << c.what;
    {
      // The inner scope ends this hold before the flush. A holder living on would keep both the
      // object and its sheet at the scale of this case.
      const Reference<Styles, false> held(&Styles::Aquire(mFirst));
      EXPECT_EQ(held->GetSheet().GetScale(), c.expected) << c.what;
    }
    EXPECT_EQ(GetStyleSheetScale(mSecond), 1.125f) << c.what << ": another class keeps its own";
    FlushPool();
  }
}

TEST_F(StylesTest, WithoutAChoiceAProductIsMediumAndTheFrameworksHostShowsOtherClassesAtDesignSize) {
  struct Case {
    const char* what;
    bool frameworkHost;
    const Engine::Class* product;
    float expected;
  };
  // The first and last cases differ in the host flag alone, the last two in the class alone.
  // Design size, 1.0, thus needs both the framework's host and a class other than the product's.
  const Case cases[] = {
      {"a product", false, &mSecond, 1.125f},
      {"a product that names no class", false, nullptr, 1.125f},
      {"the framework's host, the product's class", true, &mFirst, 1.125f},
      {"the framework's host, another class", true, &mSecond, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Detail::DefaultStyleSheetScale(mFirst, c.frameworkHost, c.product), c.expected) << c.what;
}

TEST_F(StylesTest, RetrieveStyleSheetReadsAProductSheetAtTheClassScale) {
  StoreScale(mFirst.GetID(), 1.25f);
  const std::string path = mHome + "/product-styles.txt";
  // The stream is a temporary, closed at the end of this statement, so the sheet is completely on
  // disk before it is retrieved. Its include names the embedded sheet without a folder.
  std::ofstream(path) << "#propertysheet\nid: Product;\ninclude: \"plexa-styles.txt\";\nPage:\n{\n\tsize: 8;\n};\n";
  const Reference<StyleSheet> sheet = RetrieveStyleSheet(mFirst, Wide(path));
  EXPECT_EQ(sheet->GetID(), Key32("Product"));
  EXPECT_EQ(sheet->GetScale(), 1.25f);
  EXPECT_NE(sheet->FindChild(Key32("Page")), nullptr);
  EXPECT_EQ(sheet->GetError(), nullptr);
}

TEST_F(StylesTest, TheSheetsGoToTheShellsIDEWithoutAnError) {
  ORV::global->EnableIDE(true);
  Vantor::IDE::Client& client = ORV::global->GetIDEClient();
  {
    // No Styles object is alive before this point, so the sheets are loaded with the IDE already
    // enabled. The scope releases them before it is disabled again.
    const Reference<Styles, false> held(&Styles::Aquire(mFirst));
    std::vector<std::string> sheets;
    client.EnumerateFiles([&](const Vantor::WString& path, const Vantor::Object& object) {
      if (!object.IsA<StyleSheet>()) return;
      sheets.emplace_back(path.begin(), path.end());
      EXPECT_EQ(client.GetError(path.GetView()), nullptr) << sheets.back();
    });
    // Compares the order as well as the names: the shell's sheet is listed before the one that
    // includes it.
    EXPECT_EQ(sheets, (std::vector<std::string>{"orv-styles.txt", "plexa-styles.txt"}));
  }
  ORV::global->EnableIDE(false);
}

TEST_F(StylesTest, EveryRowIsTheStyleAtItsPathTheShellsBlocksIncluded) {
  const Reference<Styles, false> held(&Styles::Aquire(mFirst));
  const StyleSheet& sheet = held->GetSheet();
  struct Row {
    StyleID id;
    const char* path;
  };
  // Every top-level row and the deepest ones; the rest are checked by their ids.
  const Row rows[] = {
      {StyleID::kDragOver, "DragOver"},
      {StyleID::kDragCursor, "DragCursor"},
      {StyleID::kMenu, "menu"},
      {StyleID::kMenuSection, "menu > section"},
      {StyleID::kHeader, "Header"},
      {StyleID::kHeaderInfo, "Header > Info"},
      {StyleID::kHints, "Hints"},
      {StyleID::kTutorial, "Tutorial"},
      {StyleID::kBrowser, "Browser"},
      {StyleID::kBrowserItemDisabled, "Browser > item > disabled"},
      {StyleID::kBrowserFooterAuditionProgress, "Browser > footer > audition > progress"},
      {StyleID::kBrowserSampling, "Browser > Sampling"},
      {StyleID::kPresetMenu, "presetmenu"},
      {StyleID::kPresetMenuSave, "presetmenu > save"},
      {StyleID::kSampleDisplay, "SampleDisplay"},
      {StyleID::kNimbusExtensions, "Nimbus > Extensions"},
  };
  for (const Row& row : rows) {
    // Walks the sheet by the written path, independently of the id table, so a row pointing at a
    // like-named style under another parent fails the address comparison.
    const Style* at = ORV::Testing::FindStyle(sheet, row.path);
    ASSERT_NE(at, nullptr) << row.path;
    EXPECT_EQ(&held->Get(row.id), at) << row.path;
  }
  // The shell's block used to be looked for among the framework sheet's own
  // blocks only, which gave the null style for it and its item.
  ASSERT_EQ(sheet.GetIncludes().GetSize(), 1u);
  const StyleSheet& shell = *sheet.GetIncludes()[0];
  for (const Row& row : {Row{StyleID::kNotifications, "Notifications"},
                         Row{StyleID::kNotificationsItem, "Notifications > Item"}}) {
    const Style* at = ORV::Testing::FindStyle(shell, row.path);
    ASSERT_NE(at, nullptr) << row.path;
    EXPECT_EQ(&held->Get(row.id), at) << row.path;
  }
  // Our sheets define neither the sub-menu entry nor the shop's extension button.
  for (const StylePath& path : kStylePaths) {
    const bool undefined = path.id == StyleID::kMenuSubMenu || path.id == StyleID::kNimbusExtensionsShop;
    // Rows are counted from one in the messages, so the id with value 0 is reported as row 1.
    const int row = static_cast<int>(path.id) + 1;
    EXPECT_EQ(&held->Get(path.id) == &NullStyle(), undefined) << "row " << row;
    if (!undefined) {
      // Compares the style's own id and not its ancestors; for the rows listed above, the full
      // path has been checked.
      EXPECT_EQ(held->Get(path.id).GetID(), path.child) << "row " << row;
    }
  }
}

TEST_F(StylesTest, TheFrameworkViewsTakeTheirBoxesFromTheLiveStylesUnlessASheetIsSet) {
  EXPECT_EQ(&Detail::FrameworkStyle(Key32("ValueEdit")), &NullStyle()) << "no styles alive";
  const Reference<Styles, false> held(&Styles::Aquire(mFirst));
  Style& edit = Detail::FrameworkStyle(Key32("ValueEdit"));
  EXPECT_EQ(&edit, ORV::Testing::FindStyle(held->GetSheet(), "ValueEdit"));
  EXPECT_EQ(&Detail::FrameworkStyle(Key32("menu")), &held->Get(StyleID::kMenu));

  // A bare style without children, so looking up ValueEdit in it must fail even though the live
  // styles define that box.
  const Reference<Style> own(*new (Vantor::Heap{}) Style(1.0f, Key32("Own")));
  Detail::SetFrameworkSheet(*own);
  EXPECT_EQ(&Detail::FrameworkStyle(Key32("ValueEdit")), &NullStyle()) << "the set sheet has none";
  // Setting the null style removes the override, and lookups reach the live styles again. The
  // override belongs to no object of this test, so it has to be undone before the reference to the
  // sheet goes.
  Detail::SetFrameworkSheet(NullStyle());
  EXPECT_EQ(&Detail::FrameworkStyle(Key32("ValueEdit")), &edit);
}

}  // namespace
}  // namespace Plexa::Testing
