#pragma once

#include "framework/core/Array.h"
#include "framework/core/ObjectClass.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Poti.h"
#include "instrument/engine/iDrumMap.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/MatrixView.h"
#include "instrument/ui/SamplerSelection.h"
#include "product/editor/PageState.h"
#include "product/editor/ScriptView.h"
#include "product/editor/SensitivityDrag.h"
#include "product/editor/SliceDisplay.h"
#include "product/editor/Styles.h"

#include <cstdint>

namespace Plexa {
class Instance;
}

namespace Kerf {
class Engine;
}

namespace Kerf::Editor {

class ExportButton;
class ParamArea;

/// The product's editor page: the loop's waveform, the SLICE section, the
/// range, tail and tempo rows, the export strip and the footer, all shown
/// from the slice engine whenever the page is marked for update (Update),
/// and the page's own state (PageState.h) in the engine module. The page
/// owns the slice selection every part edits. Made by the product's answer
/// table when the main view asks for its editor; the main view initialises
/// and places it. Main thread only.
class Editor : public Plexa::Editor {
  VANTOR_OBJECT_CLASS(Editor, Plexa::Editor, "Kerf::Editor")
 public:
  /// What the page's source files share (EditorPrivate.h).
  struct Private;
  using PropertyRow = Styles::PropertyRow;
  using Target = PageState::Target;

  /// Where a running MIDI learn of the root key keeps its listener on the page.
  static constexpr Vantor::Key32 kLearnListener{"LearnListener"};

  Editor(Engine& engine, Plexa::Instance& instance);
  ~Editor() override;

  /// value ms rounded to one decimal, then " ms": 12.34 gives "12.3 ms".
  static Vantor::WString MsToString(float value);

  Engine& GetEngine() const noexcept { return mEngine; }
  Plexa::Instance& GetInstance() const noexcept { return mInstance; }
  Sampler::Selection& GetSelection() const noexcept { return *mSelection; }
  const Plexa::HintFile& GetHints() const noexcept { return *mHints; }
  SliceDisplay& GetSliceDisplay() noexcept { return mSliceDisplay; }
  const PageState& GetState() const noexcept { return mState; }
  /// The page's own folder for files it makes to be dragged out.
  const Vantor::WString& GetTempFolder() const noexcept { return mTempFolder; }
  /// The windows of the script's views, open while the page has a window.
  const ScriptView::Views& GetScriptViews() const noexcept { return mScriptViews; }
  /// The Trim, Marker and Loop buttons choose it.
  void SetTarget(Target target);
  void SetTrack(bool on);
  /// Adds step semitones (a tenth of it with Shift) to the pitch of every
  /// selected slice as one step "Increment Pitch"; nothing without a focus.
  void IncrementPitch(float step);

  void OnClock(float seconds) override;
  void OnUpdate() override;
  /// Clicks, drags, menus, keys and the File menu of the page (EditorCommands.cpp).
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  // The page's parts, for its commands.
  Vantor::GLX::Button& GetPlayButton() noexcept { return mPlay; }
  Vantor::GLX::Button& GetMidiButton() noexcept { return mMidi; }
  Vantor::GLX::Button& GetPolyButton() noexcept { return mPoly; }
  Vantor::GLX::Button& GetPanicButton() noexcept { return mPanic; }
  Vantor::GLX::Button& GetTargetButton(Target target) noexcept { return *mTargetButtons[target]; }
  Vantor::GLX::Button& GetTrackButton() noexcept { return mTrack; }
  Vantor::GLX::Button& GetAllButton() noexcept { return mAll; }
  PropertyRow& GetStartRow() noexcept { return mStart; }
  PropertyRow& GetEndRow() noexcept { return mEnd; }
  Vantor::GLX::Object& GetRangeRow() noexcept { return mRangeRow; }
  Vantor::GLX::Button& GetLengthUnlinkButton() noexcept { return mLengthUnlink; }
  Vantor::GLX::Button& GetLoopEnableButton() noexcept { return mLoopEnable; }
  Vantor::GLX::Button& GetLoopUnlinkButton() noexcept { return mLoopUnlink; }
  Vantor::GLX::Button& GetTailButton() noexcept { return mTail; }
  Vantor::GLX::Button& GetFlipButton() noexcept { return mFlip; }
  Vantor::GLX::Object& GetTailRow() noexcept { return mTailRow; }
  PropertyRow& GetTailTimeRow() noexcept { return mTailTime; }
  PropertyRow& GetBpmRow() noexcept { return mBpm; }
  PropertyRow& GetBeatsRow() noexcept { return mBeats; }
  ExportButton& GetExportButton() const noexcept { return *mExport; }
  ParamArea& GetParamArea() const noexcept { return *mParamArea; }
  Vantor::GLX::Popup& GetSliceModePopup() noexcept { return mSliceMode; }
  Vantor::GLX::Object& GetOptionSlot() noexcept { return mOptionSlot; }
  Vantor::GLX::Object& GetSensitivityGroup() noexcept { return mSensitivityGroup; }
  Vantor::GLX::Poti& GetSensitivityKnob() noexcept { return mSensitivity; }
  Vantor::GLX::Popup& GetSubPopup() noexcept { return mSubPopup; }
  Vantor::GLX::Object& GetRootGroup() noexcept { return mRootGroup; }
  Vantor::GLX::Button& GetKeyButton() noexcept { return mKey; }
  Vantor::GLX::Button& GetClearButton() noexcept { return mClear; }
  Vantor::GLX::Popup& GetChokePopup() noexcept { return mChoke; }
  Vantor::GLX::Popup& GetOutputPopup() noexcept { return mOutput; }
  Sampler::MatrixView& GetMatrixView() noexcept { return mMatrix; }

 protected:
  void OnReset() override;
  /// The script's views open at the tick after the page's window, above
  /// it, and close with it.
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnEncode() const override;
  bool OnDecode(unsigned int context) override;
  void OnGetSupportedFileTypes(Vantor::Array<Vantor::WString>& types) const override;

 private:
  /// The tick after the window's attach: opens the script's views of page.
  static void OpenScriptViews(void* page);
  /// The drum map's focus: the slice of the key's group index, else the first.
  void OnDrumMapFocus(Vantor::Key32 key);

  Engine& mEngine;
  Vantor::Reference<Sampler::Selection> mSelection;
  Vantor::Reference<Plexa::HintFile> mHints;
  Vantor::Reference<Styles> mStyles;
  Plexa::Instance& mInstance;
  Vantor::SignalListener<Plexa::AbstractSelection::ChangeFlags> mSelectionListener;
  Plexa::Engine::iDrumMap* mDrumMap;
  SliceDisplay mSliceDisplay;
  Vantor::GLX::Button mPlay;
  Vantor::GLX::Button mMidi;
  Vantor::GLX::Button mPoly;
  Vantor::GLX::Button mPanic;
  Vantor::GLX::Object mModeRow;
  Vantor::GLX::Button mTrim;
  Vantor::GLX::Button mMarker;
  Vantor::GLX::Button mLoop;
  Vantor::GLX::Button mTrack;
  Vantor::GLX::Button* const mTargetButtons[PageState::kTargets] = {&mTrim, &mMarker, &mLoop};
  Vantor::GLX::Button mAll;
  Vantor::GLX::Object mRangeRow;
  PropertyRow mStart;
  PropertyRow mEnd;
  Vantor::GLX::Button mLengthUnlink;
  Vantor::GLX::Button mLoopEnable;
  Vantor::GLX::Button mLoopUnlink;
  Vantor::GLX::Button mTail;
  Vantor::GLX::Button mFlip;
  PropertyRow mTailTime;
  Vantor::GLX::Object mTailRow;
  PropertyRow mBpm;
  PropertyRow mBeats;
  Vantor::GLX::Object mTempoRow;
  Vantor::Reference<ExportButton> mExport;
  Vantor::GLX::Object mColumn;
  Vantor::GLX::Form mSliceSection;
  Vantor::GLX::Popup mSliceMode;
  Vantor::GLX::Object mOptionSlot;
  Vantor::GLX::Object mSensitivityGroup;
  Vantor::GLX::Poti mSensitivity;
  Vantor::GLX::Popup mSubPopup;
  Vantor::GLX::Object mRootGroup;
  Vantor::GLX::Button mKey;
  Vantor::GLX::Button mClear;
  /// The focused slice's parameters; its sections hold the range, tail and tempo rows and the export strip.
  Vantor::Reference<ParamArea> mParamArea;
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Object mChokeHolder;
  Vantor::GLX::Popup mChoke;
  Sampler::MatrixView mMatrix;
  Vantor::GLX::Popup mOutput;
  std::uint8_t mMode = 0;
  PageState mState;
  /// The target the range and tail rows show; none before the first update.
  Target mShownTarget = PageState::kTargets;
  /// Made at construction, deleted first at destruction: dragged MIDI files.
  Vantor::WString mTempFolder;
  Vantor::SignalListener<Vantor::Key32> mFocusListener;
  /// The instance's end: the page leaves its window while the engine lives.
  Vantor::SignalListener<Vantor::Key32> mInstanceListener;
  /// The sensitivity knob's drag, one step, its searches on a worker.
  SensitivityDrag mSensitivityDrag;
  /// The windows of the script's views while the page has a window.
  ScriptView::Views mScriptViews;
  /// Until the tick that opens the script's views.
  Vantor::Reference<Vantor::Object> mScriptViewOpener;
};

/// Asks the host for the MIDI export of the page's engine (event kExportToEventPlayer).
void ExportToEventPlayer(Editor& page);

/// The page's run-time class record: "Kerf::Editor", below the framework's editor.
inline constexpr const Vantor::ObjectClass& kObjectType = Editor::kObjectType;

}  // namespace Kerf::Editor
