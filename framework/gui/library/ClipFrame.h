#pragma once

#include "framework/core/Key.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

/// The modifier key under which the frames limit or scale their content.
inline constexpr Key32 kID{0x00597832u};

/// A frame that clips or holds its content inside it while the content
/// enters, exits or resizes. Its measure is the standard one of its layout
/// byte, which then picks the alignment variant; destroying the frame lifts
/// the limits it put on its children.
///
///   variant bit  meaning
///   -----------  ------------------------------------------------
///   0, 1         the clip bits given at creation
///   2            the frame flows vertically
///   3            the frame has other than exactly one child
class ClipFrame final : public Object {
  VANTOR_OBJECT_CLASS(ClipFrame, Object, "GLX::ClipFrame")
 public:
  explicit ClipFrame(unsigned char clip) noexcept : mClip(static_cast<unsigned char>(clip & 3u)) {}
  ~ClipFrame() override;

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  bool OnReleaseData(void* context) override;

  unsigned char GetVariant() const noexcept { return mVariant; }

  /// The alignment variant of the four flags (bit i of the variant is flag i).
  template <bool kClampToPadding, bool kBoundAlongFlow, bool kFlowAlongY, bool kNotSingleChild>
  static void Align(ClipFrame& frame, Detail::LayoutData& record);

  using AlignFn = void (*)(ClipFrame& frame, Detail::LayoutData& record);
  struct AlignBinder {
    using Function = AlignFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &Align<kFlags...>;
    }
  };
  /// What every variant does until the layout group installs its table.
  static void AlignStandard(ClipFrame& frame, Detail::LayoutData& record);

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData);
  static void OnAlign(Core::Object& node, Vantor::Object& layoutData);
  void LiftLimits();

  unsigned char mClip;
  unsigned char mVariant = 0;
  Detail::LayoutPair mStandard{};
};

namespace Detail {

/// The 16 alignment variants by variant: the layout group installs its
/// table here; until then each aligns as the standard function does.
extern const ClipFrame::AlignFn* st_clipframealignfns;

}  // namespace Detail

/// A new clip frame; only bits 0 and 1 of clip are used.
ClipFrame& CreateClipFrame(unsigned char clip);

}  // namespace Vantor::GLX
