/*
 * Drives the parameter area as a user would, with xdotool on a real X window, and judges it by
 * parameter values and by pixels read back from the renderer. The fixture puts a page with a
 * loaded loop into the editor's window, and its helpers turn an object's absolute rectangle into
 * click points, drags and pixel areas. Input arrives asynchronously, so the tests tick the
 * application and poll with TickUntil before they look at a result. Curve checks compare masks
 * taken from the same port rectangle before and after an edit.
 */
#include "audio/network/ParamTransaction.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Component.h"
#include "audio/sampler/Global.h"
#include "audio/sampler/Group.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/engine/voicefx/RegisterVoiceFX.h"
#include "instrument/ui/ShortNames.h"
#include "instrument/ui/VoiceFxViewEffects.h"
#include "instrument/ui/VoiceFxViewSends.h"
#include "product/editor/EnvDisplay.h"
#include "product/editor/ParamArea.h"
#include "product/editor/tests/PageTesting.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

// The parameter area on the X server, drawn by the OpenGL renderer and read
// back: the amplitude envelope's curve in its port, moved by the attack knob
// dragged with xdotool, and the filter's two knobs after "LP" is chosen from
// the effect menu by the pointer.

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Detail::Setter;
using Vantor::System::Common::Testing::Picture;

/// The window's width in the application at a first start, and room below the page.
constexpr int kWidth = 601, kHeight = 900;
/// The port's fill, grey 16.
constexpr int kPortGrey = 16;

// Copies the text by its explicit size into a standard string, which gtest can compare and print.
std::wstring TextOf(const GLX::Object& object) {
  const Vantor::WString& text = GLX::GetText(object, Vantor::Key32());
  return std::wstring(text.GetData(), text.GetSize());
}

/// Window pixels inside a rectangle, a pixel in from its edges.
struct Pixels {
  // x1 and y1 are exclusive, as the loops over an area use them.
  int x0, y0, x1, y1;
};
// Leaves out the border, so that an edge line is not taken for content. A rectangle at x 10 with
// width 100 gives x0 = 11 and x1 = 109, thus the 98 columns 11 to 108.
Pixels PixelsOf(const GLX::Object& object) {
  const GLX::Rect rect = GLX::GetAbsRect(object);
  return {static_cast<int>(rect.x) + 1, static_cast<int>(rect.y) + 1, static_cast<int>(rect.x + rect.width) - 1,
          static_cast<int>(rect.y + rect.height) - 1};
}

/// The curve's pixels in area: the accent's green well above the port's grey and its grid.
std::vector<bool> CurvePixels(const Picture& picture, const Pixels& area) {
  // Filled row by row, so an index names the same pixel in two masks only when both were taken
  // with the same area.
  std::vector<bool> curve;
  for (int y = area.y0; y < area.y1; ++y)
    for (int x = area.x0; x < area.x1; ++x) {
      const std::array<int, 3> pixel = picture.At(x, y);
      // Green must exceed 64 (16 + 48) and also lead blue by more than 48. The second test rejects
      // greys however bright, since their channels are equal.
      curve.push_back(pixel[1] > kPortGrey + 48 && pixel[1] > pixel[2] + 48);
    }
  return curve;
}
int Count(const std::vector<bool>& pixels) { return static_cast<int>(std::count(pixels.begin(), pixels.end(), true)); }
// Counts pixels that differ either way, so a curve that moves counts both where it left and where
// it arrived. Both masks must have the same size, since the length of the first bounds the loop.
int Changed(const std::vector<bool>& before, const std::vector<bool>& after) {
  int changed = 0;
  for (std::size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
  return changed;
}

class ParamAreaOnX : public DrawnPageTest {
 protected:
  ParamAreaOnX() : DrawnPageTest(kWidth, kHeight, true) {}

  // The base may skip the test or fail fatally, and gtest does not stop this override for it.
  // Returning early leaves page null, which TearDown checks.
  void SetUp() override {
    DrawnPageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    page = &NewPage();
    LoadLoop(*page);
    Focus().EnableAmpEnv(true);
    page->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationNear);
    page->SetParent(Editor().GetForeground());
    Tick(3);
  }
  /// As the page picture tests: the page goes before its instance and the
  /// window, the renderer after the window.
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave the effect menu open, so it is closed before
    // the page goes.
    GLX::CloseContextMenu();
    if (page != nullptr) page->Detach();
    mPages.clear();
    CloseEditor();
    mDrawing.reset();
    PageTest::TearDown();
  }

  // Looks the focus up at each call, so after a change of selection it gives another group. A
  // focused group must exist.
  Sampler::Group& Focus() const { return static_cast<Sampler::Group&>(*page->GetSelection().GetFocus()); }
  ParamArea& Area() const { return page->GetParamArea(); }

  /// The page drawn once, over the window.
  Picture Draw() {
    // The matrix is built anew for each drawing, with the clip's far corner at the window's size
    // so that the whole page is drawn.
    return mDrawing->Draw(kWidth, kHeight, {0, 0, 0, 1}, [&](Vantor::System::Canvas& canvas) {
      GLX::Core::Matrix matrix;
      matrix.canvas = &canvas;
      matrix.clip[2] = kWidth;
      matrix.clip[3] = kHeight;
      page->GetRenderer().OnDraw(matrix, *page, true);
    });
  }

  // The window's id in decimal, as xdotool takes it after --window.
  static std::string Window() { return std::to_string(EditorView().GetXWindow()); }
  static std::pair<int, int> CentreOf(const GLX::Object& object) {
    const GLX::Rect rect = GLX::GetAbsRect(object);
    return {static_cast<int>(rect.x + rect.width / 2), static_cast<int>(rect.y + rect.height / 2)};
  }
  // Reads the position once, so object must already be laid out. The ticks afterwards let the
  // application handle the press and release before the caller looks.
  void Click(const GLX::Object& object) {
    const auto [x, y] = CentreOf(object);
    MovePointerTo(x, y);
    ORV::Testing::RunTool("xdotool click 1");
    Tick(3);
  }

  /// xdotool presses object's middle and drags up by rise pixels in steps of 8.
  void DragUp(const GLX::Object& object, int rise) {
    // The start point is kept for the whole drag, and each move is reckoned from it, not from the
    // pointer's last place.
    const auto [x, y] = CentreOf(object);
    MovePointerTo(x, y);
    ORV::Testing::RunTool("xdotool mousedown 1");
    Tick(2);
    // A rise of 32 moves to 8, 16, 24 and 32 pixels above the start. A rise that is no multiple of
    // 8 ends at the last full step, so 30 would stop at 24.
    for (int moved = 8; moved <= rise; moved += 8) {
      ORV::Testing::RunTool("xdotool mousemove --window " + Window() + " " + std::to_string(x) + " " +
                            std::to_string(y - moved));
      // Ticking between moves lets the application see a series of motions, not one jump.
      Tick(2);
    }
    ORV::Testing::RunTool("xdotool mouseup 1");
    Tick(3);
  }

  OpenPage* page = nullptr;
};

TEST_F(ParamAreaOnX, TheEnvelopeCurveDrawsInItsPortAndFollowsTheAttackKnobDraggedByThePointer) {
  ParamArea::EnvDisplay<true>& amp = Area().GetAmpView();
  // The control supplies the parameter's index, so the value read below is the one the knob edits.
  const unsigned int attack = amp.GetControl(ParamArea::kAttack).GetIndex();
  const float before = Nodal::GetReal(Focus().GetParameters(), attack);
  const Pixels port = PixelsOf(amp.GetDisplay());
  // Fatal, because a flat port would make the pixel thresholds below, which scale with its size,
  // meaningless.
  ASSERT_GT(port.y1 - port.y0, 16) << "the port has room for a curve";
  const std::vector<bool> resting = CurvePixels(StillPage(*page), port);
  // At least a quarter as many curve pixels as the port has columns: a port 400 pixels wide needs
  // more than 100.
  EXPECT_GT(Count(resting), (port.x1 - port.x0) / 4) << "the curve draws over the port's grey";

  // Up by 32 pixels: a quarter of the knob's range.
  DragUp(amp.GetControl(ParamArea::kAttack).GetWidget(), 32);
  // Waits for a rise of 0.1 where the drag should give about 0.25, which leaves slack for the
  // pointer's handling.
  ASSERT_TRUE(TickUntil([&] { return Nodal::GetReal(Focus().GetParameters(), attack) > before + 0.1f; }))
      << "the drag raised the attack";
  const std::vector<bool> dragged = CurvePixels(StillPage(*page), port);
  EXPECT_GT(Count(dragged), (port.x1 - port.x0) / 4);
  // The threshold is the port's height, so a few pixels of changed edge smoothing do not pass for
  // a moved curve.
  EXPECT_GT(Changed(resting, dragged), (port.y1 - port.y0)) << "the curve moved with the attack";

  // An edit from elsewhere shows in the next frame drawn.
  {
    // The inner scope ends the transaction before the tick, so the edit is complete when the page
    // draws.
    Nodal::Param::Component::Transaction edit(Focus().GetParameters(), static_cast<std::uint16_t>(attack), true);
    edit.SetReal(before, true);
  }
  Tick(1);
  // One tick and a single Draw, so a curve that needed more frames to catch up would fail here.
  EXPECT_GT(Changed(dragged, CurvePixels(Draw(), port)), (port.y1 - port.y0)) << "one frame after the edit";
}

/// The modulator pages, each with the knobs whose edits change its curve.
struct PageCase {
  const char* name;
  ParamArea::Tab tab;
  // Plain numbers, because the envelope pages count by EnvControl and the LFO page by bare index.
  // The test casts them back for the envelopes.
  std::vector<unsigned int> knobs;
};
// The test visits the pages in this order within one fixture, so edits made on one page are still
// there on the next.
const PageCase kPageCases[] = {
    {"Amp", ParamArea::kAmpTab, {ParamArea::kAttack, ParamArea::kHold, ParamArea::kDecay}},
    {"Mod", ParamArea::kModTab, {ParamArea::kAttack, ParamArea::kHold, ParamArea::kDecay}},
    // Shape and phase.
    {"LFO", ParamArea::kLfoTab, {0, 1}},
};

TEST_F(ParamAreaOnX, EachModulatorPageDrawsItsCurveAndFollowsAnEditOfItsKnobsInTheNextFrame) {
  ParamArea& area = Area();
  // Out of gate mode, so the hold stage shows.
  Focus().EnableSustain(false);
  Focus().EnableModEnvSustain(0, false);
  for (const PageCase& shown : kPageCases) {
    SCOPED_TRACE(shown.name);
    // Goes through the pointer even for a tab that is already showing, so each page is reached the
    // same way.
    Click(static_cast<GLX::Object&>(area.GetModulators().GetTab(shown.tab)));
    ASSERT_TRUE(TickUntil([&] { return area.GetTab() == shown.tab; }));
    Tick(3);
    const bool lfo = shown.tab == ParamArea::kLfoTab;
    // The three views have different types, so each branch is cast to the shared base to give the
    // conditional one type.
    const Sampler::ModulatorView& view =
        lfo ? static_cast<const Sampler::ModulatorView&>(area.GetLfoView())
            : shown.tab == ParamArea::kAmpTab ? static_cast<const Sampler::ModulatorView&>(area.GetAmpView())
                                              : static_cast<const Sampler::ModulatorView&>(area.GetModView());
    const Pixels port = PixelsOf(view.GetDisplay());
    ASSERT_GT(port.y1 - port.y0, 16) << "the port has room for a curve";
    std::vector<bool> last = CurvePixels(StillPage(*page), port);
    EXPECT_GT(Count(last), (port.x1 - port.x0) / 4) << "the curve draws over the port's grey";
    for (unsigned int knob : shown.knobs) {
      SCOPED_TRACE(knob);
      const Plexa::Control& control = lfo ? area.GetLfoView().GetControl(knob)
                                          : shown.tab == ParamArea::kAmpTab
                                                ? area.GetAmpView().GetControl(static_cast<ParamArea::EnvControl>(knob))
                                                : area.GetModView().GetControl(static_cast<ParamArea::EnvControl>(knob));
      // An unconnected control has no parameter to read, so the index below is taken only after
      // this check.
      ASSERT_TRUE(control.IsConnected());
      const auto index = static_cast<std::uint16_t>(control.GetIndex());
      const float value = Nodal::GetReal(Focus().GetParameters(), index);
      {
        Nodal::Param::Component::Transaction edit(Focus().GetParameters(), index, true);
        // Steps by 0.4 towards the roomier side: 0.3 becomes 0.7 and 0.8 becomes 0.4. A value
        // between 0 and 1 stays in that range, so the edit is not lost to clamping.
        edit.SetReal(value < 0.5f ? value + 0.4f : value - 0.4f, true);
      }
      Tick(1);
      const std::vector<bool> next = CurvePixels(Draw(), port);
      EXPECT_GT(Changed(last, next), port.y1 - port.y0) << "one frame after the edit";
      // Edits are not taken back, so each knob is measured against the picture left by the one
      // before it.
      last = next;
    }
  }
}

// Follows the choice from the menu through the engine's slot to the knobs: their parameter names,
// short labels, drawing and place under the pointer.
TEST_F(ParamAreaOnX, LPChosenInTheFirstSlotShowsTheFiltersTwoKnobs) {
  Sampler::VoiceFxView::VoiceFx& effects = Area().GetVoiceFxView().GetEffects();
  GLX::Popup& popup = effects.GetPopup();
  // Read afresh at each call, since the popup may have no menu until it is clicked.
  auto menuOf = [&popup] { return static_cast<GLX::Menu*>(Setter<GLX::Object>::Get(popup, GLX::Property::kMenu)); };
  Click(popup);
  ASSERT_TRUE(TickUntil([&] { return menuOf() && menuOf()->IsOpen(); })) << "the effect menu opened";
  GLX::Object* lp = nullptr;
  // Walks from the last entry to the first without stopping, so if the text occurred twice the
  // uppermost entry would win. Separators are passed over before their text is asked for.
  for (GLX::Core::Object* entry = menuOf()->GetContent().GetLast(); entry; entry = entry->GetPrevious())
    if (!GLX::MenuImpl::IsSeparator(*entry) && TextOf(static_cast<GLX::Object&>(*entry)) == L"LP")
      lp = static_cast<GLX::Object*>(entry);
  ASSERT_NE(lp, nullptr);
  // An entry without width has not been laid out, and its centre would be no place to click.
  ASSERT_TRUE(TickUntil([&] { return GLX::GetAbsRect(*lp).width > 0; }));
  Click(*lp);
  // The engine's slot is the proof that the choice arrived; the knobs are examined only after
  // that.
  ASSERT_TRUE(
      TickUntil([&] { return Nodal::VoiceFX::GetSlot(Focus().GetVoiceFX(), 0).type == Plexa::Engine::kFxLP12; }));
  Tick(3);

  const Nodal::VoiceFX::Type& filter = Focus().GetVoiceFX().GetMap().GetTypeByID(Plexa::Engine::kFxLP12);
  const Picture picture = StillPage(*page);
  for (unsigned int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    Plexa::Control& control = effects.GetControl(side);
    ASSERT_TRUE(control.IsConnected());
    const Nodal::Param::Properties& parameter =
        Focus().GetParameters().GetAllocation().GetDescription(control.GetIndex());
    EXPECT_EQ(std::wstring(parameter.GetName().GetData(), parameter.GetName().GetSize()),
              std::wstring(filter.parameters[side]->GetName().GetData(), filter.parameters[side]->GetName().GetSize()));
    const Vantor::WString shortName = Plexa::GetShortName(parameter);
    EXPECT_EQ(TextOf(control), std::wstring(shortName.GetData(), shortName.GetSize())) << "named by the filter";
    // The knob's accent ring draws where the control stands.
    const Pixels knob = PixelsOf(control.GetWidget());
    // Counts any pixel with green above 96, a looser test than CurvePixels, as one lit pixel is
    // enough here.
    int lit = 0;
    for (int y = knob.y0; y < knob.y1; ++y)
      for (int x = knob.x0; x < knob.x1; ++x) lit += picture.At(x, y)[1] > 96 ? 1 : 0;
    EXPECT_GT(lit, 0) << "the knob draws";
    const auto [x, y] = CentreOf(control.GetWidget());
    MovePointerTo(x, y);
    EXPECT_TRUE(TickUntil([&] {
      // The pointer may rest on a child of the control, so the search climbs the parents. The tree
      // ends in a null object, not a null pointer, hence IsNull.
      for (const GLX::Core::Object* up = &GLX::Core::desktop->GetMouseOver(); !GLX::Core::IsNull(*up);
           up = &up->GetParent())
        if (up == &control) return true;
      return false;
    })) << "the pointer finds the knob";
  }
}

/// The knobs of the voice-effect view: the selected slot's two parameters and the two send levels.
struct KnobCase {
  const char* name;
  // The page of the voice-effect view to open: 0 holds the effect's knobs, 1 the sends.
  unsigned int tab;
  // Chooses whether index counts send strips or the effect's controls.
  bool send;
  unsigned int index;
};
constexpr KnobCase kKnobCases[] = {
    {"the filter's first knob", 0, false, 0},
    {"the filter's second knob", 0, false, 1},
    {"send 1's level", 1, true, 0},
    {"send 2's level", 1, true, 1},
};

// Adds the knob to test to the drawn page fixture, so each case starts with a fresh page and undo
// history.
class ParamAreaKnobOnX : public ParamAreaOnX, public testing::WithParamInterface<KnobCase> {};

// Two slices are selected and one knob dragged. Both must change, the history must grow by one
// entry, and one undo must bring both values back.
TEST_P(ParamAreaKnobOnX, ADragEditsEverySelectedSliceAsOneUndoStep) {
  const KnobCase& knob = GetParam();
  Engine& engine = page->GetEngine();
  // Needs at least three slices in the loaded loop. The order matters below: slices[1] is selected
  // last and supplies the parameter's name.
  Sampler::Group* slices[2] = {engine.GetSlices().slices[2].value.group.Get(),
                               engine.GetSlices().slices[1].value.group.Get()};
  // The sends are on, and their levels live, before the slices are chosen, whose choice refreshes the view.
  {
    // Joins the edits of both slices into one step, which closes with this scope, before the
    // history is measured.
    const Engine::Transaction transaction(engine, L"Sends On");
    for (Sampler::Group* slice : slices) {
      slice->EnableAuxes(true);
      for (std::uint8_t send = 0; send < 2; ++send) slice->SetAux(send, true, 0);
    }
  }
  // What the engine's refresh of a playing instance gives the levels of sends that are on.
  for (Sampler::Group* slice : slices)
    for (unsigned int send = 0; send < 2; ++send)
      Nodal::SetFlags(slice->GetComponent().GetAccess(), slice->GetParameters(),
                      static_cast<std::uint16_t>(Sampler::VoiceFxView::Sends::Strip::kLevelParameter + send),
                      Sampler::Global::kShown);
  page->GetSelection().Select(*slices[0]);
  page->GetSelection().Select(*slices[1]);
  Sampler::VoiceFxView& view = Area().GetVoiceFxView();
  // Done for the send cases too, though only the effect cases need the filter to have knobs.
  view.GetEffects().SelectFx(Plexa::Engine::kFxLP12);
  Click(static_cast<GLX::Object&>(view.GetTab(knob.tab)));
  ASSERT_TRUE(TickUntil([&] { return view.GetPages().GetIndex() == knob.tab; }));
  Tick(3);
  Plexa::Control& control =
      knob.send ? view.GetSends().GetStrip(knob.index).GetLevel() : view.GetEffects().GetControl(knob.index);
  ASSERT_TRUE(control.IsConnected());
  const unsigned int parameter = control.GetIndex();
  if (knob.send) {
    EXPECT_EQ(parameter, Sampler::VoiceFxView::Sends::Strip::kLevelParameter + knob.index);
  }
  // Room to rise for each: a send's level starts at its top.
  for (Sampler::Group* slice : slices) Nodal::SetReal(slice->GetParameters(), parameter, 0.25f);
  Tick(3);
  float before[2];
  // Read back instead of assumed to be 0.25, because the comparison after the undo is exact.
  for (int i = 0; i < 2; ++i) before[i] = Nodal::GetReal(slices[i]->GetParameters(), parameter);
  Nodal::Network& network = engine.GetNetwork();
  // Taken after all preparation, so only the drag can move the position.
  const unsigned int steps = network.GetPosition();

  DragUp(control.GetWidget(), 32);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(TickUntil([&] { return Nodal::GetReal(slices[i]->GetParameters(), parameter) > before[i] + 0.05f; }))
        << "slice " << i;
  // The drag sends four moves to two slices, yet all of them must join into a single step.
  EXPECT_EQ(network.GetPosition(), steps + 1) << "one step";
  // The step's label is found on the entry before the current one.
  const Vantor::WString step = Nodal::Network::GetHistoryDescription(*network.GetOlder(*network.GetCurrent()));
  const Vantor::WString& name = slices[1]->GetParameters().GetAllocation().GetDescription(parameter).GetName();
  EXPECT_EQ(std::wstring(step.GetData(), step.GetSize()), L"Set " + std::wstring(name.GetData(), name.GetSize()));
  network.Undo();
  Tick(3);
  // Exact equality is meant: undo restores the stored value and does not compute it again.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Nodal::GetReal(slices[i]->GetParameters(), parameter), before[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Knobs, ParamAreaKnobOnX, testing::ValuesIn(kKnobCases),
                         [](const testing::TestParamInfo<KnobCase>& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // the cases become Case0 to Case3 and their wording stays out.
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
}  // namespace Kerf::Editor::Testing
