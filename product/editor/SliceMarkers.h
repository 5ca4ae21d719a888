#pragma once

#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Object.h"
#include "instrument/ui/SampleDisplay.h"
#include "instrument/ui/SamplerSelection.h"
#include "product/editor/SliceMarkersPrivate.h"
#include "product/engine/Engine.h"

#include <cstdint>

namespace Kerf {

class SliceDisplay;

/// The slice display's marker layer: a line and a foot handle per slice, and
/// every mouse gesture on the waveform as a slice edit. Left: select and
/// audition (sweeping auditions each slice in turn), add a slice at a zero
/// crossing (the bottom strip, or Alt), drag starts, own ends and shifts
/// (play mode's top strip). Right: erase by sweeping, "Link Length" on an
/// own end, the slice menu in a slice's body. Each gesture is one undo step.
/// It floats over the sample view's content and tells its owner through the
/// hover callback which slice the pointer is on. Main thread only.
class SliceMarkers final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(SliceMarkers, Vantor::GLX::Object, "Kerf::SliceMarkers")
 public:
  /// Called with kHoverGroup and the group's address, or kHoverCleared and 0.
  using HoverFn = void (*)(Vantor::GLX::Object& owner, Vantor::Key32 key, std::uint64_t argument);
  using HoverCallback = Vantor::Tuple<Vantor::GLX::Object*, HoverFn>;
  static constexpr Vantor::Key32 kHoverGroup{"Kerf::SliceMarkers::HoverGroup"};
  static constexpr Vantor::Key32 kHoverCleared{"Kerf::SliceMarkers::HoverCleared"};
  /// The preview x while no add-slice preview shows: far outside any view.
  static constexpr float kNoPreview = -1000.0f;

  SliceMarkers(SliceDisplay& display, HoverCallback hover);
  ~SliceMarkers() override;

  Engine& GetEngine() const noexcept { return *mEngine; }
  SliceDisplay& GetDisplay() const noexcept { return mDisplay; }
  Sampler::Selection& GetSelection() const noexcept { return *mSelection; }
  Plexa::SampleDisplay& GetSampleView() const noexcept { return mSampleView; }
  /// What the last hit test found (SliceMarkersPrivate::Part and Zone).
  std::uint8_t GetPart() const noexcept { return mHit.part; }
  std::uint8_t GetZone() const noexcept { return mHit.zone; }
  std::int32_t GetIndex() const noexcept { return mHit.index; }
  float GetPreviewX() const noexcept { return mPreviewX; }
  const SliceMarkersPrivate::Geometry& GetGeometry() const noexcept { return mGeometry; }
  /// The add-slice preview's fade: the strip and the preview line are drawn this opaque.
  float GetPreviewOpacity() const;

  /// The hit test at the pointer; with cursor also the pointer's shape.
  void ProcessMouseOver(bool cursor);
  /// The group of slice index, or null past the map.
  Sampler::Group* GroupAt(std::int32_t index) const;
  /// Tells the owner the pointer is on group, or on no slice.
  void SendHover(const Sampler::Group& group);
  void SendHoverCleared();
  /// The slice's context menu.
  void OpenMenu(Sampler::Group& group);

  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;
  /// Play mode follows the engine's mode byte; the geometry is rebuilt.
  void OnUpdate() override;
  Vantor::GLX::Core::Return OnMouseOver(Vantor::GLX::Core::MouseOver reason, unsigned char buttons) override;
  void OnMouseLeave() override;
  /// While the preview fades in or out: each step is drawn.
  void OnClock(float seconds) override;
  /// Presses, drags and releases (SliceMarkersGestures.cpp).
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// One gesture's edit, fed with drag distances in frames; it ends (and its
  /// undo step is filed) when the layer lets it go.
  class DragTransaction : public Vantor::Object {
    VANTOR_OBJECT_CLASS(DragTransaction, Vantor::Object, "Kerf::SliceMarkers::Private::DragTransaction")
   public:
    virtual void OnDrag(float distance) = 0;
  };

 private:
  static void OnAlign(Vantor::GLX::Core::Object& node, Vantor::Object& layoutData);
  bool OnPress(Vantor::GLX::Msg& msg, unsigned char click);
  bool OnLeftPress(Vantor::GLX::Msg& msg, std::uint8_t modifiers);
  bool OnRightPress(Vantor::GLX::Msg& msg);
  void AddSliceAtPointer();

  Vantor::Reference<Engine> mEngine;
  Vantor::Reference<Sampler::Selection> mSelection;
  SliceDisplay& mDisplay;
  HoverCallback mHover;
  Plexa::SampleDisplay& mSampleView;
  SliceMarkersPrivate::Hit mHit;
  bool mPlayMode = false;
  /// Never placed: only its fade is used. Outside the tree, its steps mark
  /// nothing, so the layer follows them on the clock (OnClock).
  Vantor::GLX::Object mPreview;
  /// The preview's opacity the layer last drew, and the one its fade ends at.
  float mPreviewShown = 0.0f;
  float mPreviewTarget = 0.0f;
  float mPreviewX = kNoPreview;
  float mPointerX = 0.0f;
  SliceMarkersPrivate::Geometry mGeometry;
  Vantor::Reference<SliceMarkersPrivate::Workspace> mWorkspace;
  Vantor::Reference<DragTransaction, false> mDrag;
};

}  // namespace Kerf
