/*
 * Keeps the rows, the ruler, the channel button and the visible stretch of one sample in step with
 * mSample, mRange, mViewMode and mPending. SetSample(), Decode(), Reset() and SetView() change
 * these members and call Update(); OnUpdate() then fills the rows, takes the content height from
 * ShowChannels() and sets the view. A wanted zoom is parked in mPending until there is a sample
 * and a laid-out size, and is applied once, by OnUpdate() or by the view's change notification.
 * Rows must be cleared before the sample they read is let go.
 */
#include "audio/dsp/SampleDisplay.h"

#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/Spectrogram.h"
#include "audio/dsp/Waveform.h"
#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPortScrolling.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Services.h"

#include <cmath>

namespace DSP {

using namespace Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::WString;

namespace {

/// The encoded view of a missing sample: nothing to come back to.
constexpr float kMissingRange = 1e9f;
/// Nothing is pending while the pending range is this or less.
constexpr float kNothingPending = 1.0f;
/// Six pixels, the marker snap radius.
constexpr float kSnapPixels = 6.0f;
/// The ruler: frames to milliseconds, as the labels have always been made.
constexpr float kMillisecondsPerSecond = 999.99994f;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }
Sample& NullSample() noexcept { return *Vantor::Detail::NullInstance<Sample>::instance; }

/// The first object with id in a depth-first walk of root's branch, oldest
/// child first; null when there is none.
Object* FindByID(Core::Object& root, Key32 id) {
  // root itself is not tested. A child that is not a GUI object is skipped together with
  // everything below it.
  for (Core::Object* child = root.GetLast(); child; child = child->GetPrevious()) {
    if (!child->IsA<Object>()) continue;
    Object& object = static_cast<Object&>(*child);
    if (object.GetID() == id) return &object;
    if (Object* found = FindByID(object, id)) return found;
  }
  return nullptr;
}

/// The i-th sub-style of style in the order they were stored, or null.
Style* SubStyleAt(Style& style, unsigned int index) {
  // An index past the last sub-style runs the walk off the end and gives null, which the caller
  // has to handle.
  Style* child = style.GetLast();
  for (; child && index > 0; --index) child = child->GetPrevious();
  return child;
}

// Scales frames by the time one frame takes: 22050 frames at rate 44100 come to about 500 ms.
WString MillisecondsLabel(float frames, float rate) {
  WString text = Vantor::ToWString(frames * (kMillisecondsPerSecond / rate), 1);
  text.Append(Vantor::WStringView(L" ms", 3));
  return text;
}

}  // namespace

// Compiled style.

SampleDisplay::CStyle::CStyle(Style& style)
    : content(style.QueryChildByID(kContent, NullStyle())),
      waveform(content->QueryChildByID(WaveformDisplay::kID, NullStyle())),
      markers(content->QueryChildByID(kMarkers, NullStyle())),
      info(style.QueryChildByID(kInfo, NullStyle())),
      channel(style.QueryChildByID(kChannel, NullStyle())) {
  // The lookups above lean on declaration order, since members are initialised in that order:
  // content must stay declared before waveform and markers, which are searched inside it. Each
  // missing channel style gets an empty style of its own, so channels[] never holds null.
  for (unsigned int i = 0; i < 2; ++i) {
    Style* found = SubStyleAt(*channel, i);
    channels[i] = found ? Reference<Style>(*found) : Reference<Style>(new (Vantor::Heap{}) Style(1.0f, Key32()));
  }
}

Reference<const SampleDisplay::CStyle> SampleDisplay::CStyle::Of(Style& style) {
  using Setter = Vantor::Data::Detail::Setter<CStyle>;
  // A cached form is returned as it is. Sub-styles are looked up just once, when the form is made,
  // so a later change of sub-styles does not show while the cached form stays in the style.
  if (CStyle* cached = Setter::Get(style, Style::kCompiledStyleKey)) return Reference<const CStyle>(cached);
  // Held here: a style that keeps nothing (the null style) does not keep it either.
  Reference<CStyle> made(new (Vantor::Heap{}) CStyle(style));
  Setter::Set(style, Style::kCompiledStyleKey, *made);
  return Reference<const CStyle>(made.Get());
}

// Content.

SampleDisplay::Content::Content() : mRows(new (Vantor::Heap{}) Object()) {}

// Hooks Align() in front of the standard align function, which is kept in mStandardAlign because
// Align() still has to call it.
void SampleDisplay::Content::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const Vantor::GLX::Detail::LayoutPair pair =
      Vantor::GLX::Detail::GetStandardLayout(static_cast<unsigned char>(ApplyStyle()));
  accommodate = pair.accommodate;
  mStandardAlign = pair.align;
  align = &Content::Align;
}

// Static because layout functions are plain pointers; node is the Content that installed it, which
// makes the cast valid. OnSetLayout() must have run first, or mStandardAlign is still null.
void SampleDisplay::Content::Align(Core::Object& node, Vantor::Object& layoutData) {
  Content& content = static_cast<Content&>(node);
  Core::RealignBranch(content);
  content.mStandardAlign(node, layoutData);
}

// Display.

SampleDisplay::SampleDisplay()
    : ViewPort(true, false, true),
      mOverlay(new (Vantor::Heap{}) Detail::Overlay()),
      mSample(NullSample()),
      mRange{0, 0},
      mZoomListener(GetView(), [this] { OnZoom(); }),
      mGrid(new (Vantor::Heap{}) Grid(false)),
      mContentObject(new (Vantor::Heap{}) Content()),
      mRows{Reference<WaveformDisplay>(new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID)),
            Reference<WaveformDisplay>(new (Vantor::Heap{}) WaveformDisplay(WaveformDisplay::kID))},
      mChannelButton(new (Vantor::Heap{}) Button()),
      mCStyle(CStyle::Of(NullStyle())) {
  EnableViewBars(true, false);
  Vantor::Data::Detail::Setter<Grid>::Set(*mContentObject, Key32(), *mGrid);
  GetView().SetMinRange({kMinFrames, 1.0f});
  Object& rows = mContentObject->GetRows();
  rows.SetAxis(true, false, false, false);
  // Only the first row joins the tree here. ShowChannels() attaches the second one when both
  // channels are shown and detaches it otherwise.
  mRows[0]->SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  mRows[0]->SetParent(rows);
  rows.SetAlignment(kPositioningInline, kOrientationNear, kOrientationFit);
  rows.SetParent(*mContentObject);
  SetContent(*mContentObject);
  Core::Object::Internal::Refresh(*this);
  mOverlay->SetAlignment(kPositioningFloat, kOrientationFit, kOrientationFit);
  mOverlay->SetParent(*this);
  // mRange starts as {0, 0}, which differs from Range{} with its length of kWhole. That difference
  // gets this call past the early return in SetSample(), so the bounds and ruler are set up even
  // for the null sample.
  SetSample(NullSample(), Range{});
}

SampleDisplay::~SampleDisplay() {
  // The view port's tree keeps the rows past the sample this display holds
  // last: they must not read its planes after it.
  for (const Reference<WaveformDisplay>& row : mRows) row->ClearContent();
}

bool SampleDisplay::SetSample(Sample& sample, Range range) {
  if (range == mRange && &sample == mSample.Get()) return false;
  mRange = range;
  if (&sample != mSample.Get()) {
    // The rows' peak tables and spectrograms read the old sample's planes,
    // which go with it: a row must not show them past that.
    for (const Reference<WaveformDisplay>& row : mRows) row->ClearContent();
    mSample = sample;
  }
  // As a float, kWhole rounds up to 4294967296, the same value as kZoomedOut.
  SetBounds(mContentObject->GetRows(), Key32(), {0, 0}, {static_cast<float>(range.length), 1e9f});
  // Animations still attached were started for the former sample or range and would go on moving
  // the view.
  RemoveAll(Vantor::RunTimeTypeIndex<Animation>::value);
  const float rate = sample.GetRate();
  // The rate is captured by value, so the labels do not depend on the sample staying alive; the
  // function has to be set again for each new sample.
  mGrid->SetUnit(1.0f, [rate](float frames) { return MillisecondsLabel(frames, rate); });
  if (Object* info = FindByID(*this, kInfo)) info->Update();
  // A pending range above 1 is a view that still waits, perhaps a decoded one, and is left alone.
  // Otherwise the new sample gets a zoomed-out view to apply at the next update.
  if (mPending.range <= kNothingPending) mPending = {0.0f, kZoomedOut, mViewMode};
  Update();
  return true;
}

// Overwrites the pending offset and range even if a decoded view was waiting, which SetSample()
// alone would have kept. The view mode stays.
void SampleDisplay::ClearSample() {
  SetSample(NullSample(), Range{});
  mPending.offset = 0.0f;
  mPending.range = kZoomedOut;
}

void SampleDisplay::ZoomOut() { Zoom(*this, false, 0.25f, 0.0f, static_cast<float>(mSample->GetFrames()), 0.0f); }

void SampleDisplay::Encode(Vantor::Data::Encoder& encoder) const {
  SampleViewState state{GetView().GetOffset().x, GetView().GetViewRange().width, mViewMode};
  // A view decoded but not applied yet is still the one to keep.
  if (mPending.range > kNothingPending) state = {mPending.offset, mPending.range, mViewMode};
  // Comes last so that it wins over both the current and the pending view: the view of a missing
  // sample is not worth restoring, but its mode is.
  if (mSample->IsMissing()) state = {0.0f, kMissingRange, mViewMode};
  state.Encode(encoder);
}

void SampleDisplay::Decode(Vantor::Data::Decoder& decoder) {
  SampleViewState state;
  // Input that does not decode leaves the pending view and the mode untouched.
  if (!state.Decode(decoder)) return;
  mPending = state;
  mViewMode = state.mode;
  Update();
}

void SampleDisplay::Reset() {
  // Going through mPending means a reset also works without a sample or a size: it is applied once
  // both are there.
  mPending = {0.0f, kZoomedOut, 0};
  mViewMode = 0;
  Update();
}

std::int32_t SampleDisplay::GetSnapSensitivity() const {
  if ((Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0) return 0;
  // Pixel size is frames per pixel here, so the radius grows when zoomed out: at 10.3 frames per
  // pixel it is floor(61.8) = 61 frames, and below one sixth of a frame per pixel it is 0.
  return static_cast<std::int32_t>(std::floor(kSnapPixels * GetView().GetPixelSize().width));
}

void SampleDisplay::OnStoreObject(Vantor::Address address, Reference<Vantor::Object>& object) {
  const Vantor::Address sampleAddress(Vantor::RunTimeTypeIndex<Sample>::value, kContent);
  // Range{} starts at 0 and runs to the end. The base class gets the object afterwards whether or
  // not it was a sample for this display.
  if (object.Get() && address == sampleAddress && object->IsA<Sample>())
    SetSample(static_cast<Sample&>(*object), Range{});
  ViewPort::OnStoreObject(address, object);
}

void SampleDisplay::OnUpdate() {
  ViewPort::OnUpdate();
  const float height = ShowChannels();
  if (Object* info = FindByID(*this, kInfo)) info->Update();
  // Stopped before the view is set below, so that a running movement does not override it.
  Stop(*this, Key32("x"));
  View& view = GetView();
  // With nothing to apply, the horizontal position and zoom stay as they are and only the height
  // is refitted, since the number or form of the rows may have changed.
  if (CanApplyPending())
    ApplyPending(height);
  else
    view.SetView({view.GetOffset().x, 0.0f}, {view.GetViewRange().width, height});
  ShowMissingNotice();
}

bool SampleDisplay::CanApplyPending() const {
  // A view port not laid out yet is one pixel wide.
  return mPending.range > kNothingPending && mSample.Get() != &NullSample() && GetView().GetViewSize().width > 1.0f;
}

// Called on view changes, including the one ApplyPending() causes. The rows are not touched, so
// the current height is handed back unchanged.
void SampleDisplay::OnZoom() {
  if (CanApplyPending()) ApplyPending(GetView().GetViewRange().height);
}

void SampleDisplay::ApplyPending(float height) {
  // Taken first: the view's notification comes back here.
  const SampleViewState pending = mPending;
  // A range of 0 makes CanApplyPending() false, so the OnZoom() triggered by SetView() below ends
  // at once. Clearing it after the call would recurse.
  mPending.range = 0.0f;
  GetView().SetView({pending.offset, 0.0f}, {pending.range, height});
}

float SampleDisplay::ShowChannels() {
  Sample& sample = *mSample;
  const bool spectrogram = (mViewMode & kSpectrogram) != 0;
  const unsigned int choice = mViewMode & kChannelMask;
  unsigned int rows = 1;
  // With a single channel the channel choice in the mode is ignored but kept, so it takes effect
  // again with the next sample that has two.
  if (sample.GetChannels() < 2) {
    ShowRow(*mRows[0], 0);
  } else if (choice == kBoth) {
    ShowRow(*mRows[0], 0);
    ShowRow(*mRows[1], 1);
    mRows[1]->SetParent(mContentObject->GetRows());
    mRows[1]->SendBottom();
    mChannelButton->SetStyle(*mCStyle->channel);
    rows = 2;
  } else {
    // A choice no command makes (3) shows the first channel.
    const unsigned int channel = choice == 1 ? 1 : 0;
    ShowRow(*mRows[0], channel);
    mChannelButton->SetStyle(*mCStyle->channels[channel]);
  }
  if (rows == 1) {
    // Detach() only takes the row out of the tree while mRows still holds it, so its content is
    // cleared as well and no longer refers to a sample.
    mRows[1]->ClearContent();
    mRows[1]->Detach();
  }
  PlaceChannelButton();
  // A spectrogram row is 1 high and a waveform row 2. Mode 0x02 on two channels gives 2 * 2 = 4,
  // mode 0x82 gives 2 * 1 = 2.
  return static_cast<float>(rows) * (spectrogram ? 1.0f : 2.0f);
}

void SampleDisplay::ShowRow(WaveformDisplay& row, unsigned int channel) {
  if ((mViewMode & kSpectrogram) != 0)
    row.SetContent(*Spectrogram::Aquire(*mSample, channel));
  else
    row.SetContent(*Waveform::Aquire(*mSample, channel), mRange.start);
}

void SampleDisplay::PlaceChannelButton() {
  if (mSample->GetChannels() < 2) {
    mChannelButton->Detach();
    return;
  }
  mChannelButton->SetAlignment(kPositioningFloat, kOrientationFar, kOrientationFar);
  // This runs at each update; the test keeps a button that is already in place from being attached
  // again.
  if (&mChannelButton->GetParent() != mOverlay.Get()) mChannelButton->SetParent(*mOverlay);
}

void SampleDisplay::ShowMissingNotice() {
  Object* notice = FindByID(*this, kMissing);
  if (!mSample->IsMissing()) {
    if (notice) Exit(*notice, true);
    return;
  }
  if (!notice) {
    notice = new (Vantor::Heap{}) Object();
    notice->SetAlignment(kPositioningFloat, kOrientationCenter, kOrientationCenter);
    notice->SetParent(*this);
    // The id is how later updates find this notice again instead of adding a second one.
    notice->SetID(kMissing);
    notice->SetMouseCursor(Vantor::System::kMouseCursorPointer);
    // The name is read at the time of the click, so a notice kept for another missing sample
    // reports the current one.
    SetEventHandlerVoid(*notice, MsgID::kMouseDown, [this] { MissingPathMsg::Emit(*this, mSample->GetName()); });
    notice->SetStyle(GetAppliedStyle().QueryChildByID(kMissing, NullStyle()));
  }
  // The text follows the sample: a notice kept from another missing file
  // would name the wrong one.
  WString text(Vantor::WStringView(L"'", 1));
  text.Append(Vantor::File::SplitFilename(mSample->GetName()).Get<1>());
  // The length must match the literal: one quote, two spaces and eight letters make 11.
  text.Append(Vantor::WStringView(L"' not found", 11));
  SetText(*notice, std::move(text), Key32());
  // Also needed for a notice that was found, as an earlier update may have told it to exit.
  Enter(*notice, 0);
}

// Sets the whole mode byte, not the zoom; a caller that wants to keep a bit has to pass it along.
void SampleDisplay::SetView(std::uint8_t mode) {
  mViewMode = mode;
  Update();
}

void SampleDisplay::OnSetStyle(const Style& style) {
  ViewPort::OnSetStyle(style);
  // The const_cast is needed because Of() stores the compiled form inside the style.
  mCStyle = CStyle::Of(const_cast<Style&>(style));
  mContentObject->SetStyle(*mCStyle->content);
  for (const Reference<WaveformDisplay>& row : mRows) row->SetStyle(*mCStyle->waveform);
  // Markers and info are added from outside and may be absent.
  if (Object* markers = FindByID(*this, kMarkers)) markers->SetStyle(*mCStyle->markers);
  if (Object* info = FindByID(*this, kInfo)) info->SetStyle(*mCStyle->info);
  // A general style for now: the update below lets ShowChannels() pick the one for a single shown
  // channel.
  mChannelButton->SetStyle(*mCStyle->channel);
  Update();
}

}  // namespace DSP
