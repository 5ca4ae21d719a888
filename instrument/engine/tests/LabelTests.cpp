#include "instrument/engine/Label.h"

#include "framework/core/UTF8.h"
#include "instrument/engine/tests/EngineTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace Plexa {
namespace {

using Engine::Testing::EngineTest;
using Engine::Testing::Text;

class LabelTest : public EngineTest {
 protected:
  LabelTest() {
    char pattern[] = "/tmp/kerf-label-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
  }
  ~LabelTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  /// Saves the engine as folder/name, which becomes its file name.
  void SaveAs(const std::string& name) {
    Vantor::WString path;
    const std::string native = mFolder + "/" + name;
    Vantor::DecodeUTF8(Vantor::CStringView(native.data(), static_cast<unsigned int>(native.size())), path);
    ASSERT_TRUE(engine.Save(path, false));
  }

  std::string mFolder;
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
