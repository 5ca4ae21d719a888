#pragma once

#include "audio/dsp/Overlay.h"
#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleViewState.h"
#include "audio/dsp/WaveformDisplay.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Grid.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/Button.h"

#include <cstdint>

namespace Vantor::GLX {
class Menu;
}  // namespace Vantor::GLX

namespace DSP {

/// The zoomable view of one sample: a column of one or two channel rows
/// (waveforms or spectrograms) under a time ruler, inside a view port that
/// zooms along x and runs y upwards. The hover overlay above it carries the
/// channel button and the name label. The display decides which channels
/// and which form show, keeps its zoom in the editor's saved state and
/// shows a notice while the sample's file is missing; what the user asks
/// for (another sample, a click at a frame) it reports as messages
/// (SampleDisplayMessages.h) and leaves to its owner.
///
///   display.SetSample(sample, {0, SampleDisplay::kWhole});
///   display.Decode(decoder);  // before or after: a decoded view waits for its sample
///
/// The embedding editor adds a NameDisplay and a Markers object on it.
/// Main thread only.
class SampleDisplay : public Vantor::GLX::ViewPort {
  VANTOR_OBJECT_CLASS(SampleDisplay, Vantor::GLX::ViewPort, "DSP::SampleDisplay")
 public:
  class CStyle;
  class Content;
  class Markers;
  class NameDisplay;

  static constexpr Vantor::Key32 kContent{0xD3799980u};
  static constexpr Vantor::Key32 kMarkers{0xB4DB335Au};
  static constexpr Vantor::Key32 kInfo{0x7C9884D1u};
  static constexpr Vantor::Key32 kChannel{0xC237195Eu};
  /// The id and sub-style of the missing-file notice.
  static constexpr Vantor::Key32 kMissing{0x28536C3Fu};
  /// The sub-style of the context menu.
  static constexpr Vantor::Key32 kMenu{"menu"};
  /// A length that means the rest of the sample.
  static constexpr std::uint32_t kWhole = 0xFFFFFFFFu;
  /// Zooming in stops at this many frames across.
  static constexpr float kMinFrames = 256.0f;
  /// A pending range this large shows the whole sample.
  static constexpr float kZoomedOut = 4294967296.0f;
  /// View-mode bits.
  static constexpr std::uint8_t kChannelMask = 0x03;
  static constexpr std::uint8_t kBoth = 2;
  static constexpr std::uint8_t kSpectrogram = 0x80;

  struct Range {
    std::uint32_t start = 0;
    std::uint32_t length = kWhole;
    bool operator==(const Range&) const = default;
  };

  SampleDisplay();
  ~SampleDisplay() override;

  /// Shows frames range of sample; false when both are the ones shown. A new
  /// sample opens zoomed out unless a decoded view waits for it.
  bool SetSample(Sample& sample, Range range);
  /// The null sample, the whole range, zoomed out.
  void ClearSample();
  Sample& GetSample() const noexcept { return *mSample; }
  Range GetRange() const noexcept { return mRange; }
  std::uint8_t GetViewMode() const noexcept { return mViewMode; }
  Detail::Overlay& GetOverlay() const noexcept { return *mOverlay; }
  Vantor::GLX::Button& GetChannelButton() const noexcept { return *mChannelButton; }
  Content& GetContentObject() const noexcept { return *mContentObject; }
  WaveformDisplay& GetRow(unsigned int index) const noexcept { return *mRows[index]; }
  const Vantor::GLX::Grid& GetGrid() const noexcept { return *mGrid; }

  /// The "Load Sample" dialog; a file that loads is sent as a SampleMsg.
  void OpenSample();
  /// The context menu, with the trim commands when it comes from markers.
  bool ShowContextMenu(Markers* markers = nullptr);
  /// Zooms out to the whole sample over a quarter of a second.
  void ZoomOut();

  /// The view state (SampleViewState.h); a decoded one is applied at the
  /// next update, so it waits for the sample to arrive.
  void Encode(Vantor::Data::Encoder& encoder) const;
  void Decode(Vantor::Data::Decoder& decoder);
  void Reset();

  /// How near, in frames, a dragged marker snaps: six pixels; 0 while Shift
  /// is held.
  std::int32_t GetSnapSensitivity() const;

  /// A sample stored under (Sample's type, kContent) is shown whole.
  void OnStoreObject(Vantor::Address address, Vantor::Reference<Vantor::Object>& object) override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 private:
  /// Puts the channels of the view mode in the rows; the content height.
  float ShowChannels();
  void ShowRow(WaveformDisplay& row, unsigned int channel);
  void PlaceChannelButton();
  void ShowMissingNotice();
  void SetView(std::uint8_t mode);
  /// The display's own handling; false leaves msg to the view port.
  bool Handle(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  bool OnClick(Vantor::GLX::Object& source, unsigned char click);
  bool OnKey(Vantor::GLX::Msg& msg);
  bool OnDrop(Vantor::GLX::Msg& msg, bool drop);
  bool OnContentClick(Vantor::GLX::Msg& msg);
  bool HasSpectrogramStyle() const;
  void AddTrimCommands(Vantor::GLX::Menu& menu, Markers& markers);
  void AddViewOptions(Vantor::GLX::Menu& menu);
  /// Whether the pending view can be applied now: there is a sample to show
  /// and the view port has been laid out (before, its view is one pixel wide
  /// and every offset snaps to 0).
  bool CanApplyPending() const;
  /// A view that got its size takes a waiting pending view.
  void OnZoom();
  void ApplyPending(float height);

  Vantor::Reference<Detail::Overlay> mOverlay;
  Vantor::Reference<Sample> mSample;
  Range mRange;
  std::uint8_t mViewMode = 0;
  Vantor::SignalListener<> mZoomListener;
  Vantor::Reference<Vantor::GLX::Grid> mGrid;
  Vantor::Reference<Content> mContentObject;
  Vantor::Reference<WaveformDisplay> mRows[2];
  Vantor::Reference<Vantor::GLX::Button> mChannelButton;
  /// Offset and range to apply at the next update; a range of 1 or less is
  /// nothing pending.
  SampleViewState mPending{0.0f, kZoomedOut, 0};
  Vantor::Reference<const CStyle> mCStyle;
};

/// The compiled form of a display style, shared by the displays of that
/// style: the sub-styles it hands out. The channel style's first two
/// sub-styles style the button for the first and second channel; missing
/// ones are empty styles.
class SampleDisplay::CStyle final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(CStyle, Vantor::Object, "DSP::SampleDisplay::CStyle")
 public:
  explicit CStyle(Vantor::GLX::Style& style);
  /// The compiled form kept in style, made and kept there when absent.
  static Vantor::Reference<const CStyle> Of(Vantor::GLX::Style& style);

  Vantor::Reference<Vantor::GLX::Style> content;
  Vantor::Reference<Vantor::GLX::Style> waveform;
  Vantor::Reference<Vantor::GLX::Style> markers;
  Vantor::Reference<Vantor::GLX::Style> info;
  Vantor::Reference<Vantor::GLX::Style> channel;
  Vantor::Reference<Vantor::GLX::Style> channels[2];
};

/// The view port's content: the rows in a column, and the ruler. Every
/// align (each zoom or scroll) realigns its whole branch, so the rows
/// rebuild their geometry for the new view.
class SampleDisplay::Content final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Content, Vantor::GLX::Object, "DSP::SampleDisplay::Content")
 public:
  Content();
  Vantor::GLX::Object& GetRows() const noexcept { return *mRows; }
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

 private:
  static void Align(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);

  Vantor::Reference<Vantor::GLX::Object> mRows;
  LayoutFn mStandardAlign = nullptr;
};

/// What the context menu asks of the markers that opened it: their trim
/// range and the trim commands. The marker layers derive from it.
class SampleDisplay::Markers : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Markers, Vantor::GLX::Object, "DSP::SampleDisplay::Markers")
 public:
  /// (start, length) in frames.
  virtual Range GetTrim() const = 0;
  virtual void ZoomToTrim() = 0;
  virtual void ResetTrim() = 0;
  virtual void ApplyTrim() = 0;
};

}  // namespace DSP
