/*
 * Checks which name a module shows, and what renaming, opening a preset, resetting and colouring
 * change. The fixture attaches one engine under the network's root, and several tests save it to
 * disk and open it again. The shown name comes from the module's label, else its file's name
 * without the extension, else the given fallback, else its class.
 */
#include "instrument/engine/Label.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <string>

namespace Plexa::Engine::Testing {
namespace {

/// A test engine of a class of its own, in a network with a folder on disk.
class LabelTest : public Nodal::Testing::DiskDocumentTest {
 protected:
  LabelTest() { engine.Attach(network->GetRoot().GetAccess(engine.Edit())); }

  std::wstring Label(const wchar_t* fallback) const { return Text(GetLabel(engine, fallback).GetView()); }

  // Stands before engine, which is built from it; Reset also depends on the initial preset set on
  // this class.
  Class presetClass{78, L"Preset Engine", Vantor::Key32("PresetEngine"), 1, 0x3000000, L"tst"};
  TestEngine& engine = Make<TestEngine>(*network, presetClass);
};

TEST_F(LabelTest, AModuleShowsItsLabelElseItsFileElseTheFallbackElseItsClass) {
  EXPECT_EQ(Label(L"Fallback"), L"Fallback");
  // An empty fallback counts as none, so the class's name takes over.
  EXPECT_EQ(Label(L""), L"Preset Engine");
  EXPECT_EQ(Text(GetDefaultLabel(engine).GetView()), L"Preset Engine");
  ASSERT_TRUE(engine.Save(Path("Bass Line.tst").GetView(), false));
  EXPECT_EQ(Label(L"Fallback"), L"Bass Line");
  engine.GetStandardComponent().SetLabel(L"Lead");
  EXPECT_EQ(Label(L"Fallback"), L"Lead");
}

TEST_F(LabelTest, AModuleWithoutAStandardComponentHasNoDefaultLabel) {
  Nodal::Testing::Document& document = AddDocument();
  EXPECT_TRUE(GetDefaultLabel(document).Empty());
  EXPECT_EQ(Text(GetLabel(document, L"Other").GetView()), L"Other");
}

TEST_F(LabelTest, RenamingAModuleWithoutALabelNamesItsFile) {
  ASSERT_TRUE(engine.Save(Path("Bass Line.tst").GetView(), false));
  engine.GetStandardComponent().SetLabel(L"Sub");
  // No label was set before, so the file's name stands as the old name.
  EXPECT_EQ(Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))),
            L"Rename 'Bass Line' to 'Sub'");
}

TEST_F(LabelTest, OpeningAPresetEmptiesTheLabelSoTheFileNameShows) {
  Part& part = engine.AddPart(1, 0);
  part.value = 5;
  ASSERT_TRUE(engine.Save(Path("Keys.tst").GetView(), false));
  // Changed after saving, so the 5 found later can only have come from the file.
  part.value = 0;
  engine.GetStandardComponent().SetLabel(L"Renamed");
  const unsigned int items = network->GetNumItem();
  ASSERT_TRUE(engine.Open(Path("Keys.tst").GetView()));
  EXPECT_EQ(network->GetNumItem(), items + 1) << "the open is one step; emptying the label adds none";
  EXPECT_EQ(part.value, 5);
  EXPECT_TRUE(engine.GetStandardComponent().GetLabel().Empty());
  EXPECT_EQ(Label(L""), L"Keys");
  engine.GetStandardComponent().SetLabel(L"Kept");
  EXPECT_FALSE(engine.Open(Path("Missing.tst").GetView()));
  EXPECT_EQ(Text(engine.GetStandardComponent().GetLabel()), L"Kept") << "a failed open leaves the label";
}

TEST_F(LabelTest, ResetOpensTheClassesInitialPresetOrResetsTheComponents) {
  Part& part = engine.AddPart(1, 0);
  part.value = 8;
  Reset(engine);
  EXPECT_EQ(part.value, 0) << "no initial preset: the components reset";
  part.value = 6;
  ASSERT_TRUE(engine.Save(Path("Init.tst").GetView(), false));
  const Vantor::WString preset = Path("Init.tst");
  presetClass.SetInitPreset(preset.GetView());
  EXPECT_EQ(GetInitPreset(engine).GetData(), preset.GetData());
  // Neither 0 nor 6, so the outcome tells a preset load apart from a plain reset and from no reset
  // at all.
  part.value = 1;
  Reset(engine);
  EXPECT_EQ(part.value, 6);
  // The class refers to preset's own characters, as the equal pointers above show, so it is
  // cleared before preset goes.
  presetClass.SetInitPreset({});
}

TEST_F(LabelTest, AColourReplacesTheEarlierOneAndTheModuleHoldsIt) {
  const Vantor::Address address = Vantor::Address::Of<Colour>(Vantor::Key32());
  Vantor::Reference<Colour> red(new (Vantor::Heap{}) Colour(Vantor::System::Colour{1, 0, 0, 1}));
  Vantor::Reference<Colour> blue(new (Vantor::Heap{}) Colour(Vantor::System::Colour{0, 0, 1, 1}));
  SetColour(engine, *red);
  SetColour(engine, *blue);
  Vantor::Object* stored = nullptr;
  engine.OnQueryObject(address, stored);
  EXPECT_EQ(stored, blue.Get());
  // The one reference left is red itself; the engine still holding the colour would make it two.
  EXPECT_EQ(red->GetRetainCount(), 1u) << "the first colour was let go";
}

}  // namespace
}  // namespace Plexa::Engine::Testing
