#include "instrument/script/tests/WidgetsTesting.h"

#include "audio/dsp/SampleDisplay.h"
#include "framework/core/Conversions.h"
#include "framework/gui/layout/BringUpToDate.h"
#include "instrument/script/LfoDisplayForVM.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/TableEditor.h"
#include "instrument/ui/XyPad.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <string>

// A layout document whose typed blocks name the instrument's widget kinds:
// each block makes its widget, and the standard layout stacks them.

namespace PlexaVM::Testing {
namespace {

constexpr const char* kLayout =
    "#propertysheet\n"
    "flow: y;\n"
    "@Plexa::Control knob: { };\n"
    "@Plexa::SampleDisplay wave: { };\n"
    "@Plexa::TableEditor table: { };\n"
    "@Plexa::LfoEditor lfo: { };\n"
    "@Plexa::XyPad pad: { };\n";

class WidgetsLayoutTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    char pattern[] = "/tmp/kerf-widgets-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::ofstream(folder + "/layout.txt") << kLayout;
  }
  void TearDown() override {
    WidgetsTest::TearDown();
    if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
  }

  /// Builds and runs text as main.txt beside the layout.
  void RunBeside(const std::string& text) {
    const Vantor::WString path = Vantor::ToWString(Vantor::CStringView((folder + "/main.txt").c_str()));
    harness->Source(path.GetView(), Vantor::CStringView(text.c_str()));
    context.reset();
    context.emplace(harness->BuildAndRun(path.GetView()));
    ASSERT_TRUE((*context)->IsValid()) << harness->Error(path.GetView()).message;
  }

  std::string folder;
};

TEST_F(WidgetsLayoutTest, EachKindsBlockMakesItsWidgetAndTheyStackDownTheRoot) {
  RunBeside(
      "GLX::Object root = GLX::CreateLayout(\"layout.txt\"); Keep(root);\n"
      "GLX::Size s; s.w = 60f; s.h = 20f;\n"
      "foreach (k : ['knob', 'wave', 'table', 'lfo', 'pad']) {\n"
      "  GLX::Object o = GLX::GetElementByID(root, k); o.SetBounds('t', s, s); Keep(o); }\n");
  ASSERT_EQ(kept.objects.size(), 6u);
  Vantor::GLX::Object& root = KeptObject(0);
  EXPECT_TRUE(KeptObject(1).IsA<Plexa::Control>());
  EXPECT_TRUE(KeptObject(2).IsA<DSP::SampleDisplay>());
  EXPECT_TRUE(KeptObject(3).IsA<Plexa::TableEditor>());
  EXPECT_NE(dynamic_cast<Plexa::LfoDisplayForVM*>(&KeptObject(4)), nullptr);
  EXPECT_TRUE(KeptObject(5).IsA<Plexa::XyPad>());
  root.EnableAutoFit(false, false);
  root.SetSize({300, 200});
  Vantor::GLX::Detail::BringUpToDate(root);
  // Every widget fills the root's width; the two curve contents, meant for a
  // view port, measure as their content (one unit) and keep no bounds.
  const struct { float y, height; } expected[] = {{0, 20}, {20, 20}, {40, 1}, {41, 1}, {42, 20}};
  for (unsigned int i = 1; i <= 5; ++i) {
    Vantor::GLX::Object& widget = KeptObject(i);
    const char* name = widget.GetClass().GetName();
    EXPECT_EQ(&widget.GetParent(), &root) << name;
    EXPECT_EQ(widget.GetPosition().x, 0.0f) << name;
    EXPECT_EQ(widget.GetPosition().y, expected[i - 1].y) << name;
    EXPECT_EQ(widget.GetSize().width, 300.0f) << name;
    EXPECT_EQ(widget.GetSize().height, expected[i - 1].height) << name;
  }
}

}  // namespace
}  // namespace PlexaVM::Testing
