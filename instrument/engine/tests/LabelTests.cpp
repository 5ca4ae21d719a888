#include "instrument/engine/Label.h"

#include "instrument/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <string>

namespace Plexa {
namespace {

using Engine::Testing::Text;

/// An attached test engine on a network whose documents go to a folder of the test's own.
class LabelTest : public Nodal::Testing::DiskDocumentTest {
 protected:
  LabelTest() { engine.Attach(network->GetRoot().GetAccess(engine.Edit())); }

  /// Saves the engine as name in the folder, which becomes its file name.
  void SaveAs(const std::string& name) { ASSERT_TRUE(engine.Save(Path(name), false)); }

  Engine::Testing::TestEngine& engine = Engine::Testing::Make<Engine::Testing::TestEngine>(*network);
};

TEST_F(LabelTest, TheLabelIsTheFirstOfComponentLabelFileNameFallbackAndClassName) {
  EXPECT_EQ(Text(GetLabel(engine, L"Fallback")), L"Fallback");
  EXPECT_EQ(Text(GetLabel(engine, {})), L"Test Engine") << "no fallback: the default label";
  SaveAs("Bass Line.kf");
  EXPECT_EQ(Text(GetLabel(engine, L"Fallback")), L"Bass Line") << "without folder and extension";
  engine.GetStandardComponent().SetLabel(L"Lead");
  EXPECT_EQ(Text(GetLabel(engine, L"Fallback")), L"Lead");
}

TEST_F(LabelTest, AnEngineModuleAnswersItsClassNameAsDefaultLabel) {
  EXPECT_EQ(Text(GetDefaultLabel(engine)), L"Test Engine");
  EXPECT_TRUE(GetDefaultLabel(network->GetRoot()).Empty()) << "a module that does not answer";
  EXPECT_EQ(Text(GetLabel(network->GetRoot(), {})), L"");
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
  EXPECT_EQ(red->GetRetainCount(), 1u) << "the first colour was let go";
}

}  // namespace
}  // namespace Plexa
