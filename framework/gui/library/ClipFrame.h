#pragma once

#include "framework/core/Key.h"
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

 private:
  static void Measure(Core::Object& node, Vantor::Object& layoutData);
  static void Align(Core::Object& node, Vantor::Object& layoutData);
  void LiftLimits();

  unsigned char mClip;
  unsigned char mVariant = 0;
  Detail::LayoutPair mStandard{};
};

/// A new clip frame; only bits 0 and 1 of clip are used.
ClipFrame& CreateClipFrame(unsigned char clip);

}  // namespace Vantor::GLX
