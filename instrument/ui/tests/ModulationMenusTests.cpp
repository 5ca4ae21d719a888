/*
 * Fills the modulation menus for various engines and selections, reads them back as text and
 * presses entries to see which edit follows. Entries turns a menu into one string to compare, and
 * Choose finds an entry by its text and sends it a mouse press. The add and source menus follow
 * the engine class's configuration, so three classes are built from a table of shapes; the
 * destination menu also follows the effects in the group's slots. The fixture owns the menus and
 * releases them in its teardown.
 */
#include "instrument/ui/ModulationMenus.h"

#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Sampler::Testing {
namespace {

using Nodal::Matrix::Connection;
using Vantor::GLX::MenuImpl;

/// Engine classes that differ in their optional sources.
struct Sources {
  // ConfigureShape copies these into the engine's Config; xyPad is a flag, 0 or 1, and the others
  // are counts.
  std::uint8_t randoms, xyPad, envelopes, lfos, tables;
  /// The add menu's entries, "|" for a separator.
  const wchar_t* menu;
};
// A single envelope, LFO or table has no number in its name, but a single random source is still
// "Random 1". In the second shape, with no randoms, pad or envelopes, the LFOs follow Velocity
// without a separator.
constexpr Sources kSourceShapes[] = {
    {2, 1, 2, 1, 0,
     L"PitchBend CC1 AfterTouch | Velocity Random 1 Random 2 | X Y Z | Mod Env 1 Mod Env 2 | LFO"},
    {0, 0, 0, 2, 1, L"PitchBend CC1 AfterTouch | Velocity LFO 1 LFO 2 | Table"},
    {1, 0, 1, 0, 2, L"PitchBend CC1 AfterTouch | Velocity Random 1 | Mod Env | Table 1 Table 2"},
};

// The shape is a template argument because the callback receives nothing but the Config and could
// not be told which row of the table to use.
template <unsigned int kShape>
void ConfigureShape(Config& config) {
  // Comes first, so that the shape's values replace those of the common test configuration.
  ConfigureViewSampler(config);
  const Sources& shape = kSourceShapes[kShape];
  config.randomSourceCount = shape.randoms;
  config.hasXyPad = shape.xyPad;
  config.modEnvCount = shape.envelopes;
  config.lfoCount = shape.lfos;
  config.tableSourceCount = shape.tables;
}

template <unsigned int kShape>
Class& ShapeClass() {
  // Each instantiation has its own static, made on the first call and kept to the end of the
  // program, so engines can refer to it. The number and the key both include kShape to keep the
  // classes apart: shape 2 gets 62 and 0x5A4D0002.
  static Class engineClass(60 + kShape, L"Shaped Sampler", Vantor::Key32(0x5A4D0000u + kShape), 1, L"tsh",
                           &ConfigureShape<kShape>);
  return engineClass;
}

class ModulationMenusTest : public SamplerViewTest {
 protected:
  /// Menus go before the GUI library.
  void TearDown() override {
    menus.clear();
    SamplerViewTest::TearDown();
  }
  /// The entries' texts in order, separators as "|".
  static std::wstring Entries(const MenuImpl& menu) {
    std::wstring text;
    // The content's list runs against the reading order, so the walk starts at the last object to
    // meet the menu's first entry first.
    for (const Vantor::GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
      // The space goes in front of every entry but the first, so an empty menu gives an empty
      // string with nothing to trim.
      if (!text.empty()) text += L' ';
      text += MenuImpl::IsSeparator(*entry)
                  ? std::wstring(L"|")
                  : Wide(Vantor::GLX::GetText(static_cast<const Vantor::GLX::Object&>(*entry), Vantor::Key32()));
    }
    return text;
  }
  /// Presses the entry whose text is text, as the window delivers a click.
  static void Choose(MenuImpl& menu, const wchar_t* text) {
    for (Vantor::GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious()) {
      auto& item = static_cast<Vantor::GLX::Object&>(*entry);
      if (MenuImpl::IsSeparator(item) || Wide(Vantor::GLX::GetText(item, Vantor::Key32())) != text) continue;
      Vantor::GLX::Event press(Vantor::GLX::MsgID::kMouseDown);
      item.Emit(press);
      // Leaves at once: the first match is the one pressed, and the list is not walked on after
      // the entry's handler has run.
      return;
    }
    // Marks the test as failed without ending it. The text is narrowed character by character,
    // which is enough for the ASCII names used here.
    ADD_FAILURE() << "no entry " << std::string(text, text + std::wcslen(text));
  }
  // The vector holds references and not the menus themselves, so a menu returned earlier stays
  // valid when a later call makes the vector grow.
  MenuImpl& NewMenu() {
    menus.push_back(Vantor::GLX::Menu::Create());
    return static_cast<MenuImpl&>(*menus.back());
  }

  std::vector<Vantor::Reference<Vantor::GLX::Menu>> menus;
};

TEST_F(ModulationMenusTest, SourceMenusAreGroupedByTheEngineClass) {
  Engine* engines[] = {&MakeEngine(ShapeClass<0>()), &MakeEngine(ShapeClass<1>()), &MakeEngine(ShapeClass<2>())};
  for (unsigned int shape = 0; shape < std::size(engines); ++shape) {
    // Each engine needs a Selection of its own, and a selected group in it, since the menus stay
    // empty without a focus.
    const Vantor::Reference<Selection> shaped(new (Vantor::Heap{}) Selection(*engines[shape]));
    shaped->Select(*engines[shape]->GetComponent().GetGroups().GetFirstGroup());
    MenuImpl& add = NewMenu();
    PopulateAddMenu(add, *shaped);
    EXPECT_EQ(Entries(add), kSourceShapes[shape].menu) << "shape " << shape;
    MenuImpl& source = NewMenu();
    PopulateSourceMenu(source, *shaped, 0);
    EXPECT_EQ(Entries(source), kSourceShapes[shape].menu) << "shape " << shape;
  }
}

TEST_F(ModulationMenusTest, MenusStayEmptyWithoutAFocus) {
  MenuImpl& menu = NewMenu();
  // An entry put in beforehand shows that populating clears the menu even when there is no focus
  // to fill it from.
  menu.AddItem(L"Old", Vantor::GLX::Text::kClipNone);
  PopulateAddMenu(menu, *selection);
  EXPECT_EQ(Entries(menu), L"");
  PopulateSourceMenu(menu, *selection, 0);
  EXPECT_EQ(Entries(menu), L"");
  menu.AddItem(L"Old", Vantor::GLX::Text::kClipNone);
  PopulateDestMenu(menu, *selection, 0);
  EXPECT_EQ(Entries(menu), L"");
  EXPECT_EQ(Detail::GetSeparators(*selection).GetSize(), 0u);
}

TEST_F(ModulationMenusTest, TheAddMenuAddsTheSourceToEveryGroupInOneStep) {
  const std::vector<Group*> groups = SelectGroups(3);
  MenuImpl& menu = NewMenu();
  PopulateAddMenu(menu, *selection);
  const unsigned int steps = UndoSteps();
  Choose(menu, L"CC1");
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Add Modulator");
  for (const Group* group : groups) {
    ASSERT_EQ(group->GetMatrix().GetNumConnection(), 1u);
    EXPECT_EQ(group->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, Vantor::Key32(), 0.5f}));
  }
}

TEST_F(ModulationMenusTest, TheSourceMenuSetsTheSourceOfItsRow) {
  const std::vector<Group*> groups = SelectGroups(2);
  for (Group* group : groups) {
    Add(*group, kSrcCC1, kDstAmp);
    Add(*group, kSrcCC1, kDstPan);
  }
  MenuImpl& menu = NewMenu();
  // Both rows have CC1 as their source, so the checks below show that the menu edits the row it
  // was filled for and not each row with that source.
  PopulateSourceMenu(menu, *selection, 1);
  Choose(menu, L"Velocity");
  EXPECT_EQ(NewestStep(), L"Set Modulation Source");
  for (const Group* group : groups) {
    EXPECT_EQ(group->GetMatrix().GetConnection(0).source, kSrcCC1);
    EXPECT_EQ(group->GetMatrix().GetConnection(1).source, kSrcVelocity);
  }
}

TEST_F(ModulationMenusTest, WithEmptySlotsTheDestinationMenuHasNoEffectSection) {
  const std::vector<Group*> groups = SelectGroups(1);
  Nodal::VoiceFX::SetSlot(groups[0]->GetVoiceFX(), 1, {Vantor::Key32(), true, 0});
  MenuImpl& menu = NewMenu();
  PopulateDestMenu(menu, *groups[0], [](Vantor::Key32) {});
  // The effect section goes together with its separator: a single "|" stands between Pan and Amp
  // Atk.
  EXPECT_EQ(Entries(menu),
            L"Start Loop Pitch Amp Pan | Amp Atk Amp Dcy Mod1 Atk Mod1 Dcy Mod2 Atk Mod2 Dcy | LFO Amp");
}

TEST_F(ModulationMenusTest, TheDestinationMenuListsTheModulatedEffectParameters) {
  const std::vector<Group*> groups = SelectGroups(1);
  Nodal::VoiceFX::SetSlot(groups[0]->GetVoiceFX(), 0, {Plexa::Engine::kFxBitDepth, true, 0});
  // Its first parameter is set by the page only.
  Nodal::VoiceFX::SetSlot(groups[0]->GetVoiceFX(), 1, {Plexa::Engine::kFxShape, true, 0});
  MenuImpl& menu = NewMenu();
  std::vector<Vantor::Key32> chosen;
  PopulateDestMenu(menu, *groups[0], [&chosen](Vantor::Key32 destination) { chosen.push_back(destination); });
  // Both BitDepth parameters are listed, but of Shape only Drive, which is kDstFX[3]; kDstFX[2],
  // Shape Compress, is left out.
  EXPECT_EQ(Entries(menu),
            L"Start Loop Pitch Amp Pan | BitDepth Bits BitDepth Mix Shape Drive | Amp Atk Amp Dcy Mod1 Atk Mod1 Dcy "
            L"Mod2 Atk Mod2 Dcy | LFO Amp");
  for (const wchar_t* text : {L"Shape Drive", L"Start", L"Mod2 Dcy", L"LFO Amp"}) Choose(menu, text);
  // The callback gets destination keys in the order of the presses. Shape Drive is the second
  // parameter of slot 1, hence index 1 * 2 + 1 = 3, and Mod2 is index 1 of the envelopes.
  EXPECT_EQ(chosen, (std::vector<Vantor::Key32>{kDstFX[3], kDstStart, kDstModEnvDcy[1], kDstLfoAmp[0]}));
}

TEST_F(ModulationMenusTest, TheDestinationMenuMovesTheMatchingRowsInOneStep) {
  const std::vector<Group*> groups = SelectGroups(3);
  Add(*groups[0], kSrcCC1, kDstPitch, 18.0f);
  Add(*groups[1], kSrcCC1, kDstAmp, 0.5f);
  Add(*groups[2], kSrcCC1, kDstPitch, 9.0f);
  MenuImpl& menu = NewMenu();
  PopulateDestMenu(menu, *selection, 0);
  const unsigned int steps = UndoSteps();
  Choose(menu, L"Pan");
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_EQ(NewestStep(), L"Set Modulation Destination");
  // The focus is group 2 with CC1 to Pitch, which group 0 shares. Pitch has range 36 and Pan 1, so
  // 18 becomes 0.5 and 9 becomes 0.25, while group 1 stays on Amp.
  EXPECT_EQ(groups[0]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstPan, 0.5f}));
  EXPECT_EQ(groups[1]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstAmp, 0.5f}));
  EXPECT_EQ(groups[2]->GetMatrix().GetConnection(0), (Connection{true, kSrcCC1, kDstPan, 0.25f}));
}

}  // namespace
}  // namespace Sampler::Testing
