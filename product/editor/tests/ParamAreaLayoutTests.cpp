#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Group.h"
#include "framework/core/Decoder.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/VoiceFxViewEffects.h"
#include "instrument/ui/VoiceFxViewSends.h"
#include "product/editor/EnvDisplay.h"
#include "product/editor/ParamArea.h"
#include "product/editor/tests/PageTesting.h"

#include <sstream>
#include <string>
#include <vector>

// The parameter area of a page laid out at its size in the application, on
// every modulator and voice-effect tab and over chains of no, one and four
// effects: every control the area shows stands inside its section and the
// window, none covers another unless it is meant to float over it, and the
// pointer at a control's centre finds that control.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;

/// The page's size in the application's window at a first start.
constexpr int kAppPageWidth = 601, kAppPageHeight = 709;

/// A rectangle in the window's coordinates.
struct Box {
  float x, y, width, height;
  /// Below this in either direction, nothing of a control can be seen or pointed at.
  static constexpr float kSmallest = 8;
  bool Small() const { return width < kSmallest || height < kSmallest; }
  bool Inside(const Box& outer) const {
    return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width && y + height <= outer.y + outer.height;
  }
  bool Meets(const Box& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
  GLX::Point Centre() const { return {x + width / 2, y + height / 2}; }
};
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.x << ", " << box.y << ", " << box.width << " x " << box.height << ")";
}

std::string ToText(const Box& box) {
  std::ostringstream text;
  text << box;
  return text.str();
}

/// Where object stands in its window.
Box BoxOf(const GLX::Core::Object& object) {
  GLX::Point at = object.GetPosition();
  for (const GLX::Core::Object* up = &object.GetParent();
       !GLX::Core::IsNull(*up) && !GLX::Core::IsNull(up->GetParent()); up = &up->GetParent()) {
    at.x += up->GetPosition().x;
    at.y += up->GetPosition().y;
  }
  return {at.x, at.y, object.GetSize().width, object.GetSize().height};
}

bool Within(const GLX::Core::Object& found, const GLX::Core::Object& object) {
  for (const GLX::Core::Object* up = &found; !GLX::Core::IsNull(*up); up = &up->GetParent())
    if (up == &object) return true;
  return false;
}

/// A control of the area as a user meets it: what it is called here, the
/// object, the section it belongs to and the control it may float over.
struct Shown {
  std::string name;
  const GLX::Object* object;
  const GLX::Object* section;
  const GLX::Object* floatsOver = nullptr;
};

/// The modulator pages a user can show: tab and modulator index.
struct ModulatorCase {
  const char* name;
  ParamArea::Tab tab;
  unsigned int index;
};
constexpr ModulatorCase kModulatorCases[] = {
    {"Amp", ParamArea::kAmpTab, 0},   {"Mod 1", ParamArea::kModTab, 0}, {"Mod 2", ParamArea::kModTab, 1},
    {"LFO 1", ParamArea::kLfoTab, 0}, {"LFO 2", ParamArea::kLfoTab, 1},
};

/// Effect chains: the effect keys put into the first slots.
struct ChainCase {
  const char* name;
  std::vector<Vantor::Key32> effects;
};
const ChainCase kChainCases[] = {
    {"no effect", {}},
    {"one effect", {Plexa::Engine::kFxLP12}},
    {"four effects",
     {Plexa::Engine::kFxStereoWidth, Plexa::Engine::kFxChorus, Plexa::Engine::kFxShape, Plexa::Engine::kFxLP24}},
};

class ParamAreaLayout : public PageTest {
 protected:
  ParamAreaLayout() { mViewSize = {kAppPageWidth, kAppPageHeight}; }

  void TearDown() override {
    for (const Vantor::Reference<OpenPage>& page : mPages) page->Detach();
    PageTest::TearDown();
  }

  OpenPage& LaidOutPage() {
    OpenPage& page = NewPage();
    LoadLoop(page);
    // As the application's main view holds it: filling the window.
    page.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
    page.SetParent(Editor().GetForeground());
    Tick(3);
    return page;
  }

  static void Chain(OpenPage& page, const std::vector<Vantor::Key32>& effects) {
    Sampler::Group& focus = static_cast<Sampler::Group&>(*page.GetSelection().GetFocus());
    Nodal::VoiceFX::Component& chain = focus.GetVoiceFX();
    chain.Enable(true);
    // Everything the area offers takes input.
    focus.EnableAmpEnv(true);
    focus.EnableAuxes(true);
    chain.SetNumSlot(0);
    for (unsigned int slot = 0; slot < effects.size(); ++slot)
      Nodal::VoiceFX::SetSlot(chain, slot, {effects[slot], true, 0});
  }

  /// What the area shows with its modulator tab and its voice-effect tab as they stand.
  static std::vector<Shown> ShownControls(ParamArea& area) {
    std::vector<Shown> shown;
    ParamArea::Modulators& tabs = area.GetModulators();
    for (unsigned int tab = 0; tab < ParamArea::kTabs; ++tab)
      shown.push_back({"modulator tab " + std::to_string(tab), &static_cast<GLX::Object&>(tabs.GetTab(tab)), &tabs});
    const unsigned int tab = area.GetTab();
    if (tab == ParamArea::kAmpTab) {
      shown.push_back({"amp envelope button", &area.GetAmpButton(), &tabs});
    } else {
      for (unsigned int k = 0; k < 2; ++k)
        shown.push_back({"index button " + std::to_string(k + 1), &area.GetIndexButton(k), &tabs});
    }
    const Sampler::ModulatorView* view = nullptr;
    if (tab == ParamArea::kLfoTab) {
      Sampler::LfoView& lfo = area.GetLfoView();
      view = &lfo;
      shown.push_back({"sync control", &lfo.GetSyncControl(), &tabs});
      for (unsigned int i = 0; i < Sampler::LfoView::kControlCount; ++i)
        shown.push_back({"LFO control " + std::to_string(i), &lfo.GetControl(i), &tabs});
    } else {
      auto envelope = [&](auto& page) {
        view = &page;
        shown.push_back({"gate control", &page.GetGateControl(), &tabs});
        for (unsigned int i = 0; i < ParamArea::kEnvControls; ++i)
          shown.push_back({"envelope control " + std::to_string(i),
                           &page.GetControl(static_cast<ParamArea::EnvControl>(i)), &tabs});
      };
      if (tab == ParamArea::kAmpTab)
        envelope(area.GetAmpView());
      else
        envelope(area.GetModView());
    }
    shown.push_back({"display", &view->GetDisplay(), &tabs});

    GLX::Form& pitch = area.GetPitchSection();
    shown.push_back({"pitch up", &area.GetPitchUpButton(), &pitch});
    shown.push_back({"pitch down", &area.GetPitchDownButton(), &pitch});
    shown.push_back({"pitch", &area.GetPitchControl(), &pitch});
    shown.push_back({"reverse", &area.GetReverseControl(), &pitch, &area.GetPitchControl()});

    Sampler::VoiceFxView& effects = area.GetVoiceFxView();
    for (unsigned int i = 0; i < 2; ++i)
      shown.push_back(
          {"voice-effect tab " + std::to_string(i), &static_cast<GLX::Object&>(effects.GetTab(i)), &effects});
    if (effects.GetPages().GetIndex() == 0) {
      Sampler::VoiceFxView::VoiceFx& fx = effects.GetEffects();
      shown.push_back({"effect power", &fx.GetPowerButton(), &effects});
      for (unsigned int slot = 0; slot < Sampler::VoiceFxView::VoiceFx::kSlots; ++slot)
        shown.push_back({"slot " + std::to_string(slot), &fx.GetSlotButton(slot), &effects});
      unsigned int option = 0;
      for (GLX::Core::Object* child = fx.GetProperties().GetFirst(); child; child = child->GetNext())
        shown.push_back({"option " + std::to_string(option++), &static_cast<GLX::Object&>(*child), &effects});
      shown.push_back({"effect control 0", &fx.GetControl(0), &effects});
      // Every type has a first parameter; the knob of a second one the type lacks is hidden and takes no
      // pointer (Stereo Width's).
      if (fx.GetControl(1).MouseEnabled()) shown.push_back({"effect control 1", &fx.GetControl(1), &effects});
      shown.push_back({"slot power", &fx.GetSlotPower(), &effects});
      shown.push_back({"effect popup", &fx.GetPopup(), &effects});
    } else {
      Sampler::VoiceFxView::Sends& sends = effects.GetSends();
      shown.push_back({"sends power", &sends.GetPowerButton(), &effects});
      for (unsigned int send = 0; send < Sampler::VoiceFxView::Sends::kStrips; ++send) {
        Sampler::VoiceFxView::Sends::Strip& strip = sends.GetStrip(send);
        const std::string name = "send " + std::to_string(send + 1) + " ";
        shown.push_back({name + "label", &strip.GetLabel(), &effects});
        shown.push_back({name + "level", &strip.GetLevel(), &effects});
        shown.push_back({name + "enable", &strip.GetEnableButton(), &effects});
        shown.push_back({name + "output", &strip.GetOutputPopup(), &effects});
      }
    }

    GLX::Form& mix = area.GetMixSection();
    shown.push_back({"slice enable", &area.GetEnableButton(), &mix});
    shown.push_back({"gain", &area.GetGainControl(), &mix});
    shown.push_back({"pan", &area.GetPanControl(), &mix, &area.GetGainControl()});
    return shown;
  }

  static const GLX::Core::Object& Under(GLX::Core::Object& window, const GLX::Point& point) {
    GLX::Core::Matrix matrix;
    return window.FindMouseOver(matrix, GLX::Core::kMouseOverMove, 0, point);
  }
  static bool CoveredByItsFloater(const Shown& control, const std::vector<Shown>& shown) {
    for (const Shown& other : shown)
      if (other.floatsOver == control.object) return true;
    return false;
  }
  /// Whether the pointer finds object anywhere in its rectangle.
  static bool Reachable(GLX::Core::Object& window, const GLX::Core::Object& object) {
    const Box box = BoxOf(object);
    for (float y = box.y + 1; y < box.y + box.height; y += 2)
      for (float x = box.x + 1; x < box.x + box.width; x += 2)
        if (Within(Under(window, {x, y}), object)) return true;
    return false;
  }

  /// Every fault of the area's layout as it stands, one line each.
  static std::vector<std::string> Faults(ParamArea& area) {
    std::vector<std::string> faults;
    auto fault = [&](const std::string& what, const Box& box) {
      std::ostringstream line;
      line << what << " at " << box;
      faults.push_back(line.str());
    };
    GLX::Core::Object& window = GLX::Core::Desktop::GetWindow(0).GetContent();
    const Box screen{0, 0, window.GetSize().width, window.GetSize().height};
    const std::vector<Shown> shown = ShownControls(area);
    for (const Shown& control : shown) {
      const Box box = BoxOf(*control.object);
      if (box.Small()) fault(control.name + " is too small to see", box);
      if (control.object->IsA<Plexa::Control>()) {
        // A control shows its parameter through the widget it holds.
        const Box widget = BoxOf(static_cast<const Plexa::Control&>(*control.object).GetWidget());
        if (widget.Small() || !widget.Inside(box)) fault(control.name + "'s widget is hidden", widget);
      }
      if (!box.Inside(BoxOf(*control.section))) fault(control.name + " leaves its section", box);
      if (!box.Inside(screen)) fault(control.name + " leaves the window", box);
      if (box.Small()) continue;
      const GLX::Core::Object& found = Under(window, box.Centre());
      if (Within(found, *control.object)) continue;
      // A control another floats over is reached beside it.
      if (CoveredByItsFloater(control, shown) && Reachable(window, *control.object)) continue;
      fault(control.name + "'s centre finds " + found.GetClass().GetName() + " at " + ToText(BoxOf(found)) + ", not it",
            box);
    }
    for (unsigned int a = 0; a < shown.size(); ++a)
      for (unsigned int b = a + 1; b < shown.size(); ++b) {
        const Shown& one = shown[a];
        const Shown& other = shown[b];
        if (one.floatsOver == other.object || other.floatsOver == one.object) continue;
        if (BoxOf(*one.object).Meets(BoxOf(*other.object)))
          fault(one.name + " meets " + other.name, BoxOf(*one.object));
      }
    return faults;
  }
};

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

TEST_F(ParamAreaLayout, EveryControlOfEveryTabStandsInItsSectionAndAnswersThePointer) {
  OpenPage& page = LaidOutPage();
  ParamArea& area = page.GetParamArea();
  Sampler::VoiceFxView& effects = area.GetVoiceFxView();
  for (const ChainCase& chain : kChainCases)
    for (const ModulatorCase& modulator : kModulatorCases)
      for (unsigned int fxTab = 0; fxTab < 2; ++fxTab) {
        SCOPED_TRACE(std::string(chain.name) + ", " + modulator.name + ", voice-effect tab " + std::to_string(fxTab));
        Chain(page, chain.effects);
        area.GetModulators().GetPages().SetIndex(modulator.tab);
        Tick(3);
        if (modulator.tab != ParamArea::kAmpTab)
          GLX::Event::Emit(area.GetIndexButton(modulator.index), GLX::MsgID::kMouseDown, Vantor::Data::Dynamic());
        // The view shows the tab of its state.
        const unsigned char state[Sampler::VoiceFxView::kStateSize] = {static_cast<unsigned char>(fxTab), 0, 0, 0};
        Vantor::Data::Decoder decoder(state, state + sizeof state);
        effects.Decode(decoder);
        Tick(3);
        ASSERT_EQ(effects.GetPages().GetIndex(), fxTab);
        ASSERT_EQ(area.GetTab(), modulator.tab);
        ASSERT_EQ(area.GetModulatorIndex(modulator.tab), modulator.index);
        const std::vector<std::string> faults = Faults(area);
        EXPECT_TRUE(faults.empty()) << Lines(faults);
      }
}

// The mix section's gain knob touched its header and its pan knob was cut at its foot, no knob of the
// envelopes, the LFOs and the mix showed its name, and the Aux page was shorter than the FX page: the area,
// and the page under it, shrank on it.
TEST_F(ParamAreaLayout, EveryKnobStandsClearOfItsHeaderNamedUnderItAndEveryTabKeepsTheAreasHeight) {
  // The name's text under a knob, and the room above a knob in a section's body.
  constexpr float kNameRoom = 10, kHeaderGap = 2;
  OpenPage& page = LaidOutPage();
  ParamArea& area = page.GetParamArea();
  Sampler::VoiceFxView& effects = area.GetVoiceFxView();
  std::vector<float> heights;
  for (const ModulatorCase& modulator : kModulatorCases)
    for (unsigned int fxTab = 0; fxTab < 2; ++fxTab) {
      SCOPED_TRACE(std::string(modulator.name) + ", voice-effect tab " + std::to_string(fxTab));
      area.GetModulators().GetPages().SetIndex(modulator.tab);
      const unsigned char state[Sampler::VoiceFxView::kStateSize] = {static_cast<unsigned char>(fxTab), 0, 0, 0};
      Vantor::Data::Decoder decoder(state, state + sizeof state);
      effects.Decode(decoder);
      Tick(3);
      heights.push_back(BoxOf(area).height);
      for (const Shown& control : ShownControls(area)) {
        if (!control.object->IsA<Plexa::Control>()) continue;
        const auto& knob = static_cast<const Plexa::Control&>(*control.object);
        const Box box = BoxOf(knob), widget = BoxOf(knob.GetWidget());
        EXPECT_FALSE(GLX::GetText(knob, Vantor::Key32()).Empty()) << control.name << " has a name";
        EXPECT_GE(box.y + box.height - (widget.y + widget.height), kNameRoom) << control.name << "'s name under it";
        if (!control.section->IsA<GLX::Form>()) continue;
        const Box body = BoxOf(static_cast<const GLX::Form&>(*control.section).GetBody());
        EXPECT_GE(widget.y, body.y + kHeaderGap) << control.name << " clear of the header";
        EXPECT_LE(box.y + box.height, body.y + body.height) << control.name << " inside the body";
      }
    }
  for (const float height : heights) EXPECT_EQ(height, heights.front());
}

}  // namespace
}  // namespace Kerf::Editor::Testing
