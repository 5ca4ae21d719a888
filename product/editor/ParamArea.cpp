// The area's tree, built once, and what it shows of the focused slice.

#include "product/editor/ParamArea.h"

#include "audio/sampler/Group.h"
#include "audio/sampler/ParamIDs.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/ModulationEdits.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/EnvDisplay.h"
#include "product/editor/Placement.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using namespace Placement;

namespace {

/// The main parameters' positions in a group's parameters.
enum MainParam : unsigned int { kPitchParam, kReverseParam, kGainParam, kPanParam };

/// Hint (when given) and style.
void Dress(GLX::Object& object, const Plexa::HintFile& hints, Key32 hint, StyleID style) {
  // An empty key means no hint: the index buttons and the enable button get a style only.
  if (!hint.IsEmpty()) Plexa::SetHint(object, hints, hint);
  object.SetStyle(Look(style));
}

}  // namespace

// The listener asks for an update on every selection change, whatever its flags say, so the update
// must cope with any focus, including none.
ParamArea::ParamArea(Editor& page)
    : mPage(page),
      mHints(page.GetHints()),
      mSelection(page.GetSelection()),
      mSelectionListener(mSelection, [this](Plexa::AbstractSelection::ChangeFlags) { Update(); }),
      mAmpView(new (Vantor::Heap{}) EnvDisplay<true>(page)),
      mModView(new (Vantor::Heap{}) EnvDisplay<false>(page)),
      mLfoView(mSelection, mHints, Look(StyleID::kParamAreaModulator)),
      mPitchSection(Vantor::WString(L"Pitch")),
      mVoiceFx(mSelection, mHints),
      mMixSection(Vantor::WString(L"Mix")) {
  BuildModulators();
  BuildPitch();
  mVoiceFx.SetStyle(Look(StyleID::kParamAreaVoiceFX));
  Editor::Private::Place(mVoiceFx, *this, kInline, kNear, kFit);
  BuildMix();
  // The listener reports later changes only, so the selection present at construction is shown
  // here, once all sections are built.
  Update();
}

// Defined in this file, where EnvDisplay is a complete type for the two view references; the
// header only declares it.
ParamArea::~ParamArea() = default;

void ParamArea::BuildModulators() {
  mTabs.SetStyle(Look(StyleID::kSection));
  Editor::Private::Place(mTabs, *this, kInline, kFit, kFit);
  const GLX::Style& tab = mTabs.GetTabStyle();
  // The order of the items must match the Tab enum, because OnTabSelected uses the selected
  // position directly as a Tab: 0 Amp, 1 Mod, 2 LFO.
  mTabs.AddItem_(tab, L"Amp", *mAmpView);
  mTabs.AddItem_(tab, L"Mod", *mModView);
  mTabs.AddItem_(tab, L"LFO", mLfoView);
  mTabs.GetPages().SetIndex(kAmpTab);
  GLX::Object& holder = GetHeaderHolder();
  Editor::Private::Place(holder, mTabs.GetTabBar(), kFloat, kFar, kFit);
  holder.SendTop();
  Dress(mAmpButton, mHints, Key32("AmpEnv"), StyleID::kSectionHeaderPower);
  // The Amp button starts out in the holder because mTab starts as kAmpTab; from then on
  // OnTabSelected swaps the header buttons.
  Editor::Private::Place(mAmpButton, holder, kFloat, kFar, kCentre);
  const wchar_t* const texts[2] = {L"1", L"2"};
  for (unsigned int k = 0; k < 2; ++k) {
    GLX::SetText(mIndexButtons[k], Vantor::WString(texts[k]), Key32());
    Dress(mIndexButtons[k], mHints, Key32(), StyleID::kSectionHeaderIndex);
    // Aligned but given no parent yet: OnTabSelected puts both into the holder when the Mod or LFO
    // tab is chosen.
    mIndexButtons[k].SetAlignment(kInline, kNear, kCentre);
  }
}

void ParamArea::BuildPitch() {
  mPitchSection.SetStyle(Look(StyleID::kSection));
  Editor::Private::Place(mPitchSection, *this, kInline, kNear, kFit);
  GLX::Label& header = mPitchSection.GetHeader();
  header.SetAxis(false, true, false, false);
  Dress(mPitchUp, mHints, Key32("PitchInc"), StyleID::kParamAreaInc);
  Editor::Private::Place(mPitchUp, header, kInline, kNear, kCentre);
  Dress(mPitchDown, mHints, Key32("PitchDec"), StyleID::kParamAreaDec);
  Editor::Private::Place(mPitchDown, header, kInline, kNear, kCentre);
  // The handlers capture this reference by reference, which binds them to the Editor itself and
  // not to a local that ends with this function. The page must therefore outlive the two buttons'
  // handlers.
  Editor& page = mPage;
  GLX::SetEventHandlerVoid(mPitchUp, GLX::MsgID::kMouseDown, [&page] { page.IncrementPitch(1.0f); });
  GLX::SetEventHandlerVoid(mPitchDown, GLX::MsgID::kMouseDown, [&page] { page.IncrementPitch(-1.0f); });
  GLX::Object& body = mPitchSection.GetBody();
  Dress(mPitch, mHints, Key32("Pitch"), StyleID::kParamAreaParam);
  // Pitch, gain and pan carry modulation destination IDs for drag and drop; the reverse control is
  // given none.
  mPitch.SetDragDropID(Sampler::kDstPitch);
  mPitch.SetSensitivity(kPitchSensitivity);
  Editor::Private::Place(mPitch, body, kInline, kNear, kCentre);
  Dress(mReverse, mHints, Key32("Reverse"), StyleID::kParamAreaSubParam);
  GLX::SetText(mReverse, Vantor::WString(L"Rev"), Key32());
  mReverse.SetCaption(Vantor::WString(L"Rev"));
  Editor::Private::Place(mReverse, body, kFloat, kCentre, kFar);
}

void ParamArea::BuildMix() {
  mMixSection.SetStyle(Look(StyleID::kSection));
  Editor::Private::Place(mMixSection, *this, kInline, kNear, kFit);
  // Has no handler of its own, unlike the pitch buttons: its clicks come through OnMessage, and
  // OnPress recognises the button by address.
  Dress(mEnable, mHints, Key32(), StyleID::kSectionHeaderPower);
  Editor::Private::Place(mEnable, mMixSection.GetHeader(), kFloat, kFar, kCentre);
  GLX::Object& body = mMixSection.GetBody();
  Dress(mGain, mHints, Key32("Gain"), StyleID::kParamAreaParam);
  mGain.SetDragDropID(Sampler::kDstAmp);
  Editor::Private::Place(mGain, body, kInline, kNear, kCentre);
  Dress(mPan, mHints, Key32("Pan"), StyleID::kParamAreaSubParam);
  mPan.SetDragDropID(Sampler::kDstPan);
  Editor::Private::Place(mPan, body, kFloat, kCentre, kFar);
}

void ParamArea::OnUpdate() {
  if (Sampler::Group* focus = Sampler::GetFocusGroup(mSelection))
    ShowFocus(*focus);
  else
    ShowNoFocus();
}

void ParamArea::ShowFocus(Sampler::Group& focus) {
  const bool ampOn = focus.AmpEnvEnabled();
  GLX::Enable(mAmpButton, true);
  GLX::Select(mAmpButton, ampOn);
  // The amplitude envelope passes its real on state and the fixed index 0. The modulation envelope
  // is passed as on, with the index chosen on its own tab.
  mAmpView->Connect(focus, ampOn, 0);
  mModView->Connect(focus, true, mIndex[kModTab]);
  // Each tab's own index is used, not the shown tab's, so hidden views keep their choice: after
  // "2" on Mod and no press on LFO, the Mod view gets 1 and the LFO view 0.
  mLfoView.Connect(mIndex[kLfoTab]);
  Nodal::Param::Component& parameters = focus.GetParameters();
  // The positions count from 0 as pitch, reverse, gain, pan and must follow the order of the
  // group's parameters.
  mPitch.Connect(parameters, kPitchParam, mSelection);
  mReverse.Connect(parameters, kReverseParam, mSelection);
  const Engine::Slice* slice = GetSlice(mPage.GetEngine().GetSlices(), focus);
  // A group without a slice shows as off, the same reading ToggleEnabled starts from, so the
  // button and the next press agree.
  GLX::Select(mEnable, slice && (slice->flags & Engine::Slice::kEnabled) != 0);
  mGain.Connect(parameters, kGainParam, mSelection);
  mPan.Connect(parameters, kPanParam, mSelection);
  for (GLX::Button& button : mIndexButtons) GLX::Select(button, false);
  // The entries are only ever 0 or 1, which keeps this within the two buttons. On the Amp tab the
  // entry is 0, so "1" is selected although it is detached.
  GLX::Select(mIndexButtons[mIndex[mTab]], true);
}

void ParamArea::ShowNoFocus() {
  // ShowFocus enables the button again when a slice gains the focus.
  GLX::Enable(mAmpButton, false);
  GLX::Select(mAmpButton, false);
  mAmpView->Disconnect();
  mModView->Disconnect();
  // The LFO page shows its own empty state.
  mLfoView.Update();
  // Leaves no control tied to the parameters of the slice that last had the focus.
  for (Plexa::Control* control : {&mPitch, &mReverse, &mGain, &mPan}) control->Disconnect();
  // Only deselected, not disabled: a press without a focus does nothing, because OnMessage calls
  // OnPress only with a focus group.
  GLX::Select(mEnable, false);
}

}  // namespace Kerf::Editor
