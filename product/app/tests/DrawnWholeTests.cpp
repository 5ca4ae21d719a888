#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Poti.h"
#include "framework/gui/widgets/Window.h"
#include "audio/network/MatrixComponent.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/system/DebugPrint.h"
#include "instrument/ui/MatrixView.h"
#include "instrument/ui/MatrixViewConnection.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/tests/ViewSweep.h"
#include "product/app/tests/MainViewTesting.h"
#include "product/editor/Editor.h"
#include "product/editor/PageState.h"
#include "product/engine/Engine.h"
#include "shell/InterfaceSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The editor at the window's own size and at the smallest interface size it opens at: every knob, button
// and popup lies inside its window and its section, and no two of them overlap. The pan knob, floated far
// over the mix section as large as the gain knob, covered its lower half, and neither read as a knob. So on
// every pane, tab and edit target, and with one, two and the most modulators the footer's rows can hold:
// a row's knob reached below the window, and a row half in its view was drawn cut. A control that its view
// port scrolls out of sight is not shown; one of the modulator rows half in sight is a fault. A disabled control
// is dimmed once, by its own disabled state: the envelope's "Gate" switch and the LFO's "Mult", disabled inside
// their disabled controls, drew at 0.16 of their colour, their boxes gone.

namespace Kerf::Testing {
namespace {

namespace GLX = Vantor::GLX;

/// A control as drawn: what it is, where (window coordinates), the section it belongs to, and whether the
/// modulator rows' view shows it only in part.
struct Placed {
  const GLX::Object* object;
  GLX::Rect rect;
  const GLX::Object* section;
  bool cut;
};

/// The most modulators a slice holds.
constexpr unsigned int kMostModulators = 255;

bool Overlap(const GLX::Rect& a, const GLX::Rect& b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  // Rounding may let neighbours share a fraction of a pixel.
  return w > 0.5f && h > 0.5f;
}

bool Inside(const GLX::Rect& inner, const GLX::Rect& outer) {
  constexpr float kSlack = 0.5f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

bool IsControl(const GLX::Core::Object& object) {
  return object.IsA<GLX::Button>() || object.IsA<GLX::Popup>() || object.IsA<GLX::Poti>();
}

/// Whether object is seen: every object from it up to the root draws at some opacity.
bool IsShown(const GLX::Object& object) {
  for (const GLX::Core::Object* at = &object; !GLX::Core::IsNull(*at); at = &at->GetParent()) {
    const auto& styled = static_cast<const GLX::Object&>(*at);
    if (styled.GetLayoutData().cstyle->GetBlock().opacity < 0.05f) return false;
  }
  return true;
}

/// The opacity object's disabled state gives it; 1 while it is not disabled.
float DisabledOpacity(const GLX::Object& object) {
  if (!object.CheckState(GLX::kDisabled)) return 1.0f;
  return object.GetLayoutData().cstyle->GetBlock().opacity;
}

/// The disabled states that dim object, its own and its ancestors': each multiplies what is drawn.
std::vector<float> Dimmings(const GLX::Object& object) {
  std::vector<float> dimmings;
  for (const GLX::Core::Object* at = &object; !GLX::Core::IsNull(*at); at = &at->GetParent()) {
    const float opacity = DisabledOpacity(static_cast<const GLX::Object&>(*at));
    if (opacity < 1.0f) dimmings.push_back(opacity);
  }
  return dimmings;
}

std::string Describe(const Placed& placed) {
  std::string text = std::string(Vantor::Debug::GetTypeName(*placed.object).GetData());
  const Vantor::WString& label = GLX::GetText(*placed.object, Vantor::Key32());
  if (!label.Empty()) text += " '" + std::string(label.begin(), label.end()) + "'";
  for (const GLX::Core::Object* at = &placed.object->GetParent(); !GLX::Core::IsNull(*at); at = &at->GetParent()) {
    const Vantor::WString& named = GLX::GetText(static_cast<const GLX::Object&>(*at), Vantor::Key32());
    if (!named.Empty()) {
      text += " in '" + std::string(named.begin(), named.end()) + "'";
      break;
    }
  }
  const GLX::Rect& r = placed.rect;
  return text + " at " + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
         std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

class DrawnWholeTest : public MainViewTest {
 protected:
  /// The editor of a new instance with a loop loaded, at interface size scale.
  Plexa::MainViewImpl& OpenAt(float scale) {
    OpenKerf();
    ORV::SetStyleSheetScale(Engine::kClass.GetID(), scale);
    OpenEditor();
    // A new size restarts the editors at the next tick.
    for (int i = 0; i < 3; ++i) Frame();
    Plexa::MainViewImpl& view = *FindView(0);
    view.GetPrefsDialog().Hide();
    const std::string loop = mHome + "/loop.wav";
    EXPECT_EQ(std::system(("sox -q -n -r 44100 -c 1 -b 16 '" + loop + "' synth 1.0 sine 440").c_str()), 0);
    EXPECT_TRUE(view.GetEditor().Open(Wide(loop).GetView()));
    for (int i = 0; i < 6; ++i) Frame();
    return view;
  }

  /// The shown controls of the window with their sections.
  static std::vector<Placed> Controls(GLX::Window& window) {
    std::vector<Placed> controls;
    for (const Plexa::Testing::ViewSweep::Weak& weak : Plexa::Testing::ViewSweep::Below(window.GetContent())) {
      const GLX::Core::Object& node = *weak.Get();
      if (!IsControl(node)) continue;
      const auto& object = static_cast<const GLX::Object&>(node);
      const GLX::Rect rect = GLX::GetAbsRect(object);
      if (rect.width < 1 || rect.height < 1 || !IsShown(object)) continue;
      const GLX::Object* section = nullptr;
      bool hidden = false, cut = false;
      for (const GLX::Core::Object* at = &node.GetParent(); !GLX::Core::IsNull(*at); at = &at->GetParent()) {
        if (at->IsA<GLX::Form>() && !section) section = static_cast<const GLX::Object*>(at);
        if (!at->IsA<GLX::ViewPort>()) continue;
        const GLX::Rect shown = GLX::GetAbsRect(static_cast<const GLX::ViewPort*>(at)->GetBody());
        if (!Overlap(rect, shown)) hidden = true;
        else if (!Inside(rect, shown) && at->IsA<Sampler::MatrixView>()) cut = true;
      }
      if (!hidden) controls.push_back({&object, rect, section, cut});
    }
    return controls;
  }
  static bool Within(const GLX::Core::Object& inner, const GLX::Core::Object& outer) {
    for (const GLX::Core::Object* at = &inner; !GLX::Core::IsNull(*at); at = &at->GetParent())
      if (at == &outer) return true;
    return false;
  }

  /// What is drawn cut or hidden: each control outside its window or section, each pair that overlaps.
  static std::vector<std::string> Faults(GLX::Window& window) {
    const GLX::Rect& frame = window.GetRect();
    const GLX::Rect whole{0, 0, frame.width, frame.height};
    const std::vector<Placed> controls = Controls(window);
    std::vector<std::string> faults;
    for (const Placed& control : controls) {
      if (!Inside(control.rect, whole)) faults.push_back(Describe(control) + " outside the window");
      if (control.cut) faults.push_back(Describe(control) + " cut by its view");
      if (control.section && !Inside(control.rect, GLX::GetAbsRect(*control.section)))
        faults.push_back(Describe(control) + " outside its section");
      if (const std::vector<float> dimmings = Dimmings(*control.object); dimmings.size() > 1) {
        float drawn = 1.0f;
        for (const float dimming : dimmings) drawn *= dimming;
        faults.push_back(Describe(control) + " dimmed " + std::to_string(dimmings.size()) + " times, to " +
                         std::to_string(drawn));
      }
    }
    for (std::size_t a = 0; a < controls.size(); ++a)
      for (std::size_t b = a + 1; b < controls.size(); ++b) {
        const Placed& one = controls[a];
        const Placed& other = controls[b];
        if (Within(*one.object, *other.object) || Within(*other.object, *one.object)) continue;
        if (Overlap(one.rect, other.rect)) faults.push_back(Describe(one) + " overlaps " + Describe(other));
      }
    return faults;
  }

  void Settle() {
    for (int i = 0; i < 6; ++i) Frame();
  }
  /// The faults of the window, each after what was shown.
  static void Note(GLX::Window& window, const std::string& shown, std::vector<std::string>& faults) {
    for (const std::string& fault : Faults(window)) faults.push_back(shown + ": " + fault);
  }
  /// Looks with each tab of each tab group below root shown in turn, telling what is shown.
  void EachTab(GLX::Object& root, const std::string& shown, const std::function<void(const std::string&)>& look) {
    for (const Plexa::Testing::ViewSweep::Weak& weak : Plexa::Testing::ViewSweep::Below(root)) {
      if (GLX::Core::IsNull(*weak.Get()) || !weak.Get()->IsA<GLX::TabGroup>()) continue;
      auto& group = static_cast<GLX::TabGroup&>(*weak.Get());
      for (unsigned int i = 0; i < group.GetTabCount(); ++i) {
        GLX::Event::Emit(group.GetTab(i), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
        Settle();
        const Vantor::WString& name = GLX::GetText(group.GetTab(i), Vantor::Key32());
        look(shown + " tab " + std::string(name.begin(), name.end()));
      }
    }
  }
  /// The faults with each tab of each tab group below root shown in turn.
  void EachTab(GLX::Window& window, GLX::Object& root, const std::string& shown, std::vector<std::string>& faults) {
    EachTab(root, shown, [&](const std::string& tab) { Note(window, tab, faults); });
  }
  static Editor::Editor& PageOf(Plexa::MainViewImpl& view) { return static_cast<Editor::Editor&>(view.GetEditor()); }
  /// Adds modulators to the focused slice until it holds count.
  void HoldModulators(Plexa::MainViewImpl& view, unsigned int count) {
    Sampler::Selection& selection = PageOf(view).GetSelection();
    Sampler::Group& focus = *Sampler::GetFocusGroup(selection);
    while (focus.GetMatrix().GetNumConnection() < count) Sampler::AddModulator(selection, Sampler::kSrcVelocity, {});
    Settle();
  }
  /// Whether the footer's "ADD MODULATOR" shows.
  static bool AddShown(Plexa::MainViewImpl& view) {
    const GLX::Popup& add = PageOf(view).GetMatrixView().GetAddPopup();
    return IsShown(add) && IsShown(static_cast<const GLX::Object&>(add.GetParent()));
  }
  /// The modulator rows shown whole.
  static unsigned int ShownRows(Plexa::MainViewImpl& view) {
    unsigned int shown = 0;
    for (const GLX::Core::Object* row = PageOf(view).GetMatrixView().GetList().GetFirst(); row; row = row->GetNext())
      if (row->IsA<Sampler::MatrixView::Connection>() && IsShown(static_cast<const GLX::Object&>(*row))) ++shown;
    return shown;
  }
};

TEST_F(DrawnWholeTest, AtTheWindowsOwnSizeNoControlIsCutOrHidden) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  EXPECT_GT(Controls(window).size(), 40u);
  EXPECT_EQ(Faults(window), std::vector<std::string>());
}

TEST_F(DrawnWholeTest, AtTheSmallestInterfaceSizeNoControlIsCutOrHidden) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kStyleSheetSizes[0].scale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  EXPECT_GT(Controls(window).size(), 40u);
  EXPECT_EQ(Faults(window), std::vector<std::string>());
}

TEST_F(DrawnWholeTest, OnEveryPaneTabAndTargetNoControlIsCutOrHidden) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  std::vector<std::string> faults;
  for (unsigned int pane = 0; pane < view.GetPaneSelector().GetItemCount(); ++pane) {
    view.SelectSidePane(pane);
    Settle();
    Note(window, "pane " + std::to_string(pane), faults);
  }
  EachTab(window, view.GetEditor(), "editor", faults);
  for (const Editor::PageState::Target target :
       {Editor::PageState::kTrim, Editor::PageState::kMarker, Editor::PageState::kLoop}) {
    PageOf(view).SetTarget(target);
    Settle();
    Note(window, "target " + std::to_string(target), faults);
  }
  EXPECT_EQ(faults, std::vector<std::string>());
}

TEST_F(DrawnWholeTest, WithOneTwoAndTheMostModulatorsEveryRowIsWholeInsideTheWindow) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  std::vector<std::string> faults;
  for (const unsigned int count : {1u, 2u, kMostModulators}) {
    HoldModulators(view, count);
    // This window's footer holds one row beside "ADD MODULATOR" and the page arrow.
    EXPECT_GE(ShownRows(view), 1u) << count << " modulators";
    EXPECT_TRUE(AddShown(view)) << count << " modulators";
    Note(window, std::to_string(count) + " modulators", faults);
  }
  // The last page of them.
  GLX::ViewPort::View& rows = PageOf(view).GetMatrixView().GetView();
  rows.SetOffset({rows.GetMaxRange().width, 0});
  Settle();
  EXPECT_GE(ShownRows(view), 1u) << "the last page";
  EXPECT_TRUE(AddShown(view)) << "the last page";
  Note(window, "the last page", faults);
  EXPECT_EQ(faults, std::vector<std::string>());
}

// Only the first page and the last were looked at: a page between them may cut a row or show none. With three
// or more modulators "ADD MODULATOR" showed on the last page alone, a blank where it stood on the others.
TEST_F(DrawnWholeTest, OnEveryPageOfThreeAndOfTheMostModulatorsTheRowsShownAreWholeBesideTheAddPopup) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  GLX::ViewPort::View& rows = PageOf(view).GetMatrixView().GetView();
  std::vector<std::string> faults;
  for (const unsigned int count : {3u, kMostModulators}) {
    HoldModulators(view, count);
    // A page arrow moves the rows by one of them.
    const float page = PageOf(view).GetMatrixView().GetList().GetLast()->GetSize().width;
    const float last = rows.GetMaxRange().width - rows.GetViewRange().width;
    ASSERT_GT(page, 0.0f);
    unsigned int pages = 0;
    for (float at = 0.0f;; at = std::min(at + page, last)) {
      rows.SetOffset({at, 0});
      Settle();
      const std::string shown = std::to_string(count) + " modulators, page " + std::to_string(++pages);
      EXPECT_GE(ShownRows(view), 1u) << shown;
      EXPECT_TRUE(AddShown(view)) << shown;
      Note(window, shown, faults);
      if (at >= last) break;
    }
    EXPECT_GE(pages + 1, count) << "every page of " << count << " modulators";
  }
  EXPECT_EQ(faults, std::vector<std::string>());
}

// The amplitude envelope's "Gate" switch, disabled inside its disabled control, drew "On" at 0.16 with its box
// gone, as did the LFO's "Mult" while the LFO runs free.
TEST_F(DrawnWholeTest, EveryDisabledControlOfEveryTabIsDimmedOnceByItsOwnState) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  std::set<std::string> disabled;
  std::vector<std::string> faults;
  EachTab(view.GetEditor(), "editor", [&](const std::string& tab) {
    for (const Placed& control : Controls(window))
      if (Dimmings(*control.object).size() == 1) disabled.insert(Describe(control).substr(0, Describe(control).find(" at ")));
    Note(window, tab, faults);
  });
  EXPECT_EQ(disabled.count("Vantor::GLX::Button 'On' in 'Gate'"), 1u) << "the envelope's switch shown disabled";
  EXPECT_GT(disabled.size(), 3u) << "the envelope's knobs too";
  EXPECT_EQ(faults, std::vector<std::string>());
}

// Ctrl+W's sizes left a black band under the page that cannot grow taller, and sent 1920 x 1080 past the
// screen.
TEST_F(DrawnWholeTest, AtEveryCtrlWSizeThePageFillsTheWindowAcrossAndStandsInItsMiddleOnItsOwnColour) {
  Plexa::MainViewImpl& view = OpenAt(ORV::kDefaultStyleSheetScale);
  EnableFeatures({"ScreenCapture"});
  GLX::Window& window = static_cast<GLX::Window&>(view.GetWindow());
  const GLX::Size own = view.GetLayoutData().measured_size;
  const Vantor::System::Colour& colour = window.GetBackgroundColour();
  EXPECT_GT(colour.red, 0.0f) << "the view's colour, not black";
  std::vector<std::string> faults;
  for (int step = 0; step < 3; ++step) {
    ASSERT_TRUE(Press(view, Vantor::System::kKeyW, 8));
    Settle();
    const GLX::Rect& frame = window.GetRect();
    const GLX::Rect shown = GLX::GetAbsRect(view);
    const std::string size = std::to_string(static_cast<int>(frame.width)) + " x " +
                             std::to_string(static_cast<int>(frame.height));
    EXPECT_EQ(shown.x, 0.0f) << size;
    EXPECT_EQ(shown.width, frame.width) << size << ": the page fills the window across";
    EXPECT_NEAR(shown.height, own.height, 0.5f) << size;
    EXPECT_NEAR(shown.y, std::floor((frame.height - own.height) / 2), 0.5f) << size << ": in its middle";
    Note(window, size, faults);
  }
  EXPECT_EQ(faults, std::vector<std::string>());
  EnableFeatures({});
}

}  // namespace
}  // namespace Kerf::Testing
