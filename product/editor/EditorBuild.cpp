// The page's tree, built once at construction.

#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/engine/ParamFactories.h"
#include "instrument/ui/EditorHeader.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/PresetMenu.h"
#include "instrument/ui/StylePaths.h"
#include "instrument/ui/Styles.h"
#include "instrument/ui/TransportView.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/ExportButton.h"
#include "product/editor/ParamArea.h"
#include "product/editor/Placement.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using namespace Placement;

namespace {

constexpr Key32 kSliceSectionStyle{"SliceSection"};
constexpr Key32 kLabel{"label"};
constexpr Key32 kSpecial{"special"};
constexpr Key32 kV2{"V2"};
constexpr Key32 kLastChild{"last-child"};

/// The tail-time field's range, ms.
constexpr float kMaxTailTime = 1000.0f;
/// BPM and Beats: range, decimals and drag sensitivity.
constexpr float kMinTempo = 1.0f;
constexpr float kMaxTempo = 999.0f;
constexpr unsigned int kTempoDecimals = 1;
constexpr float kTempoSensitivity = 16.0f;
constexpr float kDefaultSensitivity = 0.75f;

// Fallback for the sheet lookup in BuildSliceSection: when the sheet has no style under that key,
// SetStyle still receives a valid object and the caller needs no test.
GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// A header button: hint, style, and inline near fit in group.
void AddHeaderButton(GLX::Button& button, GLX::Object& group, const Plexa::HintFile& hints, Key32 hint, StyleID style) {
  Plexa::SetHint(button, hints, hint);
  button.SetStyle(Look(style));
  // A newly placed button joins after those already in the group, so the order of calls to this
  // helper is the order of the buttons.
  Editor::Private::Place(button, group, kInline, kNear, kFit);
}

/// The transport keeps only its tempo field: the page has a play button of its own.
void StripTransport(GLX::Object& header) {
  // The walk runs from the oldest child to the newest over the header's direct children only, so
  // the buttons inside the left and right groups are not visited.
  for (GLX::Core::Object* child = header.GetLast(); child; child = child->GetPrevious()) {
    if (!child->IsA<Plexa::TransportView>()) continue;
    // The oldest child is the restart and play group, the newest the sync switch.
    if (GLX::Core::Object* oldest = child->GetLast()) oldest->Detach();
    // The ends are read again after the first detach, and a child that is then both first and last
    // is spared. With A, B and C from oldest to newest, A and C go and B stays; with just A and B,
    // only A goes.
    if (GLX::Core::Object* newest = child->GetFirst(); newest && newest != child->GetLast()) newest->Detach();
    return;
  }
}

/// Inline, near, fit, before the parent's other children.
void PlaceFirst(GLX::Object& row, GLX::Object& section) {
  Editor::Private::Place(row, section, kInline, kNear, kFit);
  // SendBottom orders the row among its siblings, so it has to follow Place, which gives the row
  // its parent. Two rows sent into the same section would end up with the later call first.
  row.SendBottom();
}

/// A labelled property row with the tempo fields' settings.
void PrepareTempoField(Editor::PropertyRow& row, const Plexa::HintFile& hints, Key32 hint) {
  Plexa::SetHint(row, hints, hint);
  row.value.SetPrecision(kTempoDecimals);
  // The range starts at 1, so zero lies outside it for both tempo fields, unlike the tail time,
  // whose range includes 0.
  row.value.SetRange(kMinTempo, kMaxTempo, 0.0f);
  row.value.SetSensitivity(kTempoSensitivity);
}

}  // namespace

void Editor::Private::BuildHeader(Editor& page) {
  const Plexa::HintFile& hints = *page.mHints;
  Plexa::Editor::Header& header = page.EnableHeader();
  GLX::Object& left = header.GetLeftGroup();
  AddHeaderButton(page.mPlay, left, hints, Key32("Play"), StyleID::kHeaderPlay);
  AddHeaderButton(page.mMidi, left, hints, Key32("MIDI"), StyleID::kHeaderMidi);
  // No member of the page keeps the separator: once placed, it is reached only through the left
  // group.
  GLX::Object& separator = *new (Vantor::Heap{}) GLX::Object();
  separator.SetStyle(Plexa::StyleOrNull(Plexa::StyleID::kHeaderSeparator));
  separator.SetState(kSpecial, 0);
  Place(separator, left, kInline, kNear, kFit);
  // The local reference holds the menu until the group has it as a child, and lets go when the
  // function returns.
  const Vantor::Reference<Plexa::PresetMenu> presets = Plexa::PresetMenu::Create(page);
  Place(*presets, left, kInline, kFit, kFit);
  GLX::Object& right = header.GetRightGroup();
  AddHeaderButton(page.mPoly, right, hints, Key32("Poly"), StyleID::kHeaderPoly);
  AddHeaderButton(page.mPanic, right, hints, Key32("Panic"), StyleID::kHeaderPanic);
  StripTransport(header);
}

// Has to run before BuildRows and BuildFooter: the column placed here receives the parameter area
// below the slice section, and the footer follows the column on the page.
void Editor::Private::BuildSliceSection(Editor& page) {
  const Plexa::HintFile& hints = *page.mHints;
  Place(page.mSliceDisplay, page, kInline, kNear, kFit);
  Place(page.mColumn, page, kInline, kNear, kFit);
  GLX::Form& section = page.mSliceSection;
  section.SetStyle(styles->GetSheet().QueryChildByID(kSliceSectionStyle, NullStyle()));
  Place(section, page.mColumn, kInline, kNear, kFit);
  section.GetHeader().Accommodate();
  Plexa::SetHint(page.mAll, hints, Key32("All"));
  page.mAll.SetStyle(Look(StyleID::kParamAreaAll));
  Place(page.mAll, section.GetHeader(), kFloat, kFar, kCentre);

  page.mModeRow.SetStyle(Look(StyleID::kPropertiesSection));
  // The table holds references, so the loop sets up the page's own buttons. Its order is the order
  // in the row, and the same as in mTargetButtons, though nothing ties the two together.
  const struct {
    GLX::Button& button;
    Key32 hint;
    StyleID style;
  } modes[] = {{page.mTrim, Key32("Trim"), StyleID::kPropertiesTrim},
               {page.mMarker, Key32("Marker"), StyleID::kPropertiesMarker},
               {page.mLoop, Key32("Loop"), StyleID::kPropertiesLoop}};
  for (const auto& mode : modes) {
    Plexa::SetHint(mode.button, hints, mode.hint);
    mode.button.SetStyle(Look(mode.style));
    Place(mode.button, page.mModeRow, kInline, kNear, kFit);
  }
  Plexa::SetHint(page.mTrack, hints, Key32("Track"));
  page.mTrack.SetStyle(Look(StyleID::kPropertiesTrack));
  Place(page.mTrack, page.mModeRow, kFloat, kFar, kFit);
  // The row becomes a child of the section itself, not of its body, because it has to be ordered
  // against the section's header.
  page.mModeRow.SetParent(section);
  // Above the title.
  page.mModeRow.SendBottom();

  GLX::Object& body = section.GetBody();
  Plexa::SetHint(page.mSliceMode, hints, Key32("SliceMode"));
  page.mSliceMode.SetStyle(Look(StyleID::kParamAreaPopup));
  Place(page.mSliceMode, body, kInline, kNear, kFit);
  page.mOptionSlot.SetAxis(true, false, false, false);
  // Nothing is put into the slot here, but placing it now fixes its position between the mode
  // popup and the root key group.
  Place(page.mOptionSlot, body, kInline, kFit, kFit);
  Plexa::SetHint(page.mRootGroup, hints, Key32("RootKey"));
  page.mRootGroup.SetStyle(Look(StyleID::kParamAreaRoot));
  Place(page.mRootGroup, body, kInline, kNear, kFit);
  page.mKey.SetStyle(Look(StyleID::kParamAreaRootKey));
  page.mKey.SetState(kV2, 0);
  Place(page.mKey, page.mRootGroup, kInline, kFit, kFit);
  page.mClear.SetStyle(Look(StyleID::kParamAreaRootClear));
  // Clear gets an alignment but no parent, so after building the root key group holds the key
  // button alone.
  page.mClear.SetAlignment(kInline, kNear, kFit);

  // The sensitivity group and the sub popup are made ready here without a parent. The knob sits
  // inside the group, so placing the group later brings in caption and knob together.
  GLX::SetText(page.mSensitivityGroup, Vantor::WString(L"Sens"), Key32());
  page.mSensitivityGroup.SetStyle(Look(StyleID::kParamAreaSensitivity));
  Plexa::SetHint(page.mSensitivity, hints, Key32("Sensitivity"));
  page.mSensitivity.SetStyle(Look(StyleID::kParamAreaSensitivityPoti));
  page.mSensitivity.SetDefault(kDefaultSensitivity);
  Place(page.mSensitivity, page.mSensitivityGroup, kFloat, kCentre, kNear);
  page.mSubPopup.SetStyle(Look(StyleID::kParamAreaSubPopup));
}

void Editor::Private::BuildRows(Editor& page) {
  const Plexa::HintFile& hints = *page.mHints;
  ParamArea& area = *page.mParamArea;
  area.SetStyle(Look(StyleID::kParamArea));
  area.SetAxis(true, false, false, false);
  Place(area, page.mColumn, kInline, kFit, kFit);

  for (PropertyRow* row : {&page.mStart, &page.mEnd}) Place(*row, page.mRangeRow, kInline, kFit, kFit);
  // Each row goes first into its section of the area.
  PlaceFirst(page.mRangeRow, area.GetModulators());
  const struct {
    GLX::Button& button;
    Key32 hint;
    StyleID style;
  } rangeButtons[] = {{page.mLengthUnlink, Key32("LengthUnlink"), StyleID::kPropertiesUnlink},
                      {page.mLoopEnable, Key32("LoopEnable"), StyleID::kPropertiesPower},
                      {page.mLoopUnlink, Key32("LoopUnlink"), StyleID::kPropertiesUnlink}};
  for (const auto& button : rangeButtons) {
    Plexa::SetHint(button.button, hints, button.hint);
    button.button.SetStyle(Look(button.style));
    // Only the alignment is set, so the three buttons stay out of the tree until they are placed.
    // Place compares the parent as well as the alignment, so setting this early does not make it
    // skip them.
    button.button.SetAlignment(kInline, kNear, kFit);
  }

  page.mTailRow.SetStyle(Look(StyleID::kPropertiesSection));
  PlaceFirst(page.mTailRow, area.GetPitchSection());
  page.mTailTime.SetState(kLastChild, 10);
  // The row was constructed with an empty label; taking its key part out leaves no blank label
  // beside the value.
  page.mTailTime.key.Detach();
  page.mTailTime.value.SetRange(0.0f, kMaxTailTime, 0.0f);
  // The first function makes the text shown, the second reads typed text back, so the second has
  // to understand the unit the first appends: 12.34 appears as "12.3 ms", and that text can be
  // edited in place.
  page.mTailTime.value.SetTextConverter(
      [](float value) { return MsToString(value); },
      [](const Vantor::WString& text) { return Plexa::Engine::StringToMilliseconds(text.GetView()); });
  // The flip button and the tail time row are prepared in this function, but neither gets a parent
  // in it.
  Plexa::SetHint(page.mFlip, hints, Key32("LoopFlip"));
  page.mFlip.SetStyle(Look(StyleID::kPropertiesLoopFlip));

  PrepareTempoField(page.mBpm, hints, Key32("Tempo"));
  PrepareTempoField(page.mBeats, hints, Key32("Beats"));
  for (PropertyRow* row : {&page.mBpm, &page.mBeats}) Place(*row, page.mTempoRow, kInline, kFit, kFit);
  PlaceFirst(page.mTempoRow, area.GetVoiceFxView());
  // With this, four sections of the area each begin with a part of the page: the range row in the
  // modulators, the tail row in pitch, the tempo row in the voice FX view and the export strip in
  // the mix section.
  PlaceFirst(*page.mExport, area.GetMixSection());
}

// Runs last, which puts the footer after the slice display and the column. Its own order is Choke,
// matrix, Output, again from the order of placing.
void Editor::Private::BuildFooter(Editor& page) {
  const Plexa::HintFile& hints = *page.mHints;
  page.mFooter.SetStyle(Look(StyleID::kFooter));
  Place(page.mFooter, page, kInline, kNear, kFit);
  page.mChokeHolder.SetStyle(Look(StyleID::kFooterPopup));
  // Choke sits in a holder of its own, while Output goes straight into the footer. If Choke is
  // taken out, the holder still keeps its position ahead of the matrix.
  Place(page.mChokeHolder, page.mFooter, kInline, kNear, kFit);
  Plexa::SetHint(page.mChoke, hints, Key32("Choke"));
  // The caption is stored under the label key, apart from text kept under another key, such as the
  // empty one used for the "Sens" caption.
  GLX::SetText(page.mChoke, Vantor::WString(L"Choke"), kLabel);
  page.mChoke.SetStyle(Look(StyleID::kFooterPopup));
  Place(page.mChoke, page.mChokeHolder, kInline, kNear, kFit);
  page.mMatrix.SetStyle(Look(StyleID::kFooterMatrix));
  page.mMatrix.SetViewBarCtrs(GLX::ViewPort::kCreatePaginator, GLX::ViewPort::kCreateNullBar, true, false);
  page.mMatrix.GetContent().SetAxis(false, false, false, false);
  Place(page.mMatrix, page.mFooter, kInline, kFit, kFit);
  Plexa::SetHint(page.mOutput, hints, Key32("Output"));
  GLX::SetText(page.mOutput, Vantor::WString(L"Output"), kLabel);
  page.mOutput.SetStyle(Look(StyleID::kFooterPopup));
  Place(page.mOutput, page.mFooter, kInline, kNear, kFit);
}

}  // namespace Kerf::Editor
