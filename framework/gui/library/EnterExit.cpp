#include "framework/gui/library/EnterExit.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/WeakObject.h"
#include "framework/gui/tree/ObjectInternal.h"

namespace Vantor::GLX {

namespace {

using Detail::CStyle;
using DataSetter = Data::Detail::Setter<EnterExitData>;
using StyleSetter = Data::Detail::Setter<Style>;

/// The modifier that hides a hidden object's drawing; its bounds are under kHide.
constexpr Key32 kHideOpacity{Detail::kHide.GetValue() + 1};
constexpr float kFadeSeconds = 0.25f;
constexpr float kSizeSeconds = 0.5f;

using Detail::FlowAxis;
using Detail::OnAxis;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

void TakeFromMouse(GLX::Object& object) { object.EnableMouse(false, false); }

/// Updates and lays the object out now, so that its natural size is measured.
void MeasureNow(GLX::Object& object) { Core::Object::Internal::Refresh(object); }

/// The finishing steps, each run as the play list's last scene.
struct Finish {
  static void Size(const Detail::WeakObject& weak, const EnterExitData& data) {
    GLX::Object* object = weak.Get();
    if (!object) return;
    data.RestoreClip(*object);
    object->ClearMod(kEntering);
    object->ClearState(kEntering);
  }
  static void Fade(const Detail::WeakObject& weak) {
    GLX::Object* object = weak.Get();
    if (!object) return;
    object->ClearMod(kEntering);
    object->ClearState(kEntering);
  }
  /// The object leaves invisible and collapsed; a later Enter starts there.
  static void Detach(const Detail::WeakObject& weak, const EnterExitData& data) {
    GLX::Object* object = weak.Get();
    if (!object) return;
    data.RestoreClip(*object);
    TakeFromMouse(*object);
    object->ClearState(kEntering);
    object->GetParent().Accommodate();
    // Last: the parent may hold the only reference.
    object->Detach();
  }
  static void Hide(const Detail::WeakObject& weak, const EnterExitData& data) {
    GLX::Object* object = weak.Get();
    if (!object) return;
    data.RestoreClip(*object);
    TakeFromMouse(*object);
    Detail::Hide(*object);
    object->ClearState(kEntering);
  }
  static void Unreachable(const Detail::WeakObject& weak) {
    if (GLX::Object* object = weak.Get()) TakeFromMouse(*object);
  }
};

/// A play list whose first scene is a group, for the scenes that run together.
struct Scenes {
  Scenes() : list(*new (Vantor::Heap{}) PlayList()), together(*new (Vantor::Heap{}) Multi()) {
    list.AddScene(together);
  }

  PlayList& list;
  Multi& together;
};

/// The state comes first: with nothing timed, or animations off, the
/// finishing step runs, and clears it, inside Play.
void Start(GLX::Object& object, Scenes& scenes) {
  object.SetState(kEntering, 0);
  Play(object, kEntering, scenes.list);
}

Animation& Finisher(FnOfType<void()> step) { return CreateCallback(std::move(step)); }

void AddEnterScenes(GLX::Object& object, EnterExitData& data, Scenes& scenes) {
  const Reference<EnterExitData> held(data);
  const Detail::WeakObject weak(object);
  if (data.mode & kEnterFade)
    scenes.together.AddScene(CreateFade(object, kEntering, data.opacity, 1, kFadeSeconds - kFadeSeconds * data.opacity,
                                        kEaseInModerate));
  if (data.mode & kEnterSize) {
    const unsigned char axis = FlowAxis(object);
    MeasureNow(object);
    const float natural = OnAxis(object.GetLayoutData().measured_size, axis);
    scenes.together.AddScene(CreateResize(object, kEntering, OnAxis(data.size, axis), natural, kSizeSeconds));
    scenes.list.AddScene(Finisher([weak, held] { Finish::Size(weak, *held); }));
    data.ClipAnimatedAxis(object, axis);
    return;
  }
  if (data.mode & kEnterZoom)
    scenes.together.AddScene(CreateZoom(object, kEntering, data.magnification, 1, kSizeSeconds));
  scenes.list.AddScene(Finisher([weak] { Finish::Fade(weak); }));
}

void AddExitScenes(GLX::Object& object, EnterExitData& data, bool detach, Scenes& scenes) {
  const Reference<EnterExitData> held(data);
  const Detail::WeakObject weak(object);
  if (data.mode & kEnterFade)
    scenes.together.AddScene(CreateFade(object, kEntering, data.opacity, 0, kFadeSeconds * data.opacity, kLinear));
  if (data.mode & kEnterSize) {
    const unsigned char axis = FlowAxis(object);
    scenes.together.AddScene(CreateResize(object, kEntering, OnAxis(data.size, axis), 0, kSizeSeconds));
    data.ClipAnimatedAxis(object, axis);
  } else if (data.mode & kEnterZoom) {
    scenes.together.AddScene(CreateZoom(object, kEntering, GetMagnification(object, kEntering), 0, kSizeSeconds));
  }
  if (detach)
    scenes.list.AddScene(Finisher([weak, held] { Finish::Detach(weak, *held); }));
  else if (data.mode & kEnterFade)
    scenes.list.AddScene(Finisher([weak, held] { Finish::Hide(weak, *held); }));
  else
    scenes.list.AddScene(Finisher([weak] { Finish::Unreachable(weak); }));
}

/// Moves data into phase and stops the running entry or exit, where it
/// stops; false when data is in phase already (nothing restarts).
bool Turn(GLX::Object& object, EnterExitData& data, unsigned int phase) {
  if (data.phase == phase) return false;
  data.phase = phase;
  Stop(object, kEntering);
  return true;
}

/// The entering data with the mode of this entry.
EnterExitData& AquireEntering(GLX::Object& object, unsigned char mode) {
  EnterExitData& data = EnterExitData::Aquire(object, true);
  data.mode = mode;
  return data;
}

void DetachNow(GLX::Object& object) {
  object.GetParent().Accommodate();
  object.Detach();
}

}  // namespace

EnterExitData* EnterExitData::Search(const GLX::Object& object) {
  return DataSetter::Get(const_cast<GLX::Object&>(object), kEntering);
}

EnterExitData& EnterExitData::Aquire(GLX::Object& object, bool entering) {
  if (EnterExitData* found = Search(object)) {
    found->opacity = GetOpacity(object, kEntering);
    found->magnification = GetMagnification(object, kEntering);
    found->size = object.GetSize();
    return *found;
  }
  const Reference<EnterExitData> made(new (Vantor::Heap{}) EnterExitData());
  const unsigned short mouse = object.MouseEnabled();
  made->mouse[0] = (mouse & 1u) != 0;
  made->mouse[1] = (mouse & 0x100u) != 0;
  const auto [clipX, clipY] = object.ClipEnabled();
  made->clip[0] = clipX;
  made->clip[1] = clipY;
  if (entering) {
    SetOpacity(object, kEntering, 0, CStyle::kRenderFalse);
    made->size = kSmall;
  } else {
    made->opacity = GetOpacity(object, kEntering);
    made->magnification = GetMagnification(object, kEntering);
    made->size = object.GetSize();
  }
  DataSetter::Set(object, kEntering, *made);
  return *made;
}

void EnterExitData::RestoreClip(GLX::Object& object) const {
  object.EnableClip(clip[0], clip[1]);
  object.Redraw();
}

void EnterExitData::ClipAnimatedAxis(GLX::Object& object, unsigned char axis) const {
  const bool clipped = !(mode & kEnterNoClip) || clip[axis];
  object.EnableClip(axis == 0 ? clipped : clip[0], axis == 1 ? clipped : clip[1]);
  object.Redraw();
}

void Enter(GLX::Object& object, unsigned char mode) {
  EnterExitData& data = AquireEntering(object, mode);
  if (!Turn(object, data, EnterExitData::kEntered)) return;
  Scenes scenes;
  const Reference<Animation> held(scenes.list);
  Detail::Show(object);
  object.EnableMouse(data.mouse[0], data.mouse[1]);
  object.ClearMod(kEntering);
  AddEnterScenes(object, data, scenes);
  Start(object, scenes);
}

void Exit(GLX::Object& object, bool detach) {
  EnterExitData& data = EnterExitData::Aquire(object, false);
  if (!Turn(object, data, EnterExitData::kExited)) return;
  Scenes scenes;
  const Reference<Animation> held(scenes.list);
  MeasureNow(object);
  AddExitScenes(object, data, detach, scenes);
  Start(object, scenes);
}

void SkipEnter(GLX::Object& object, unsigned char mode) {
  EnterExitData& data = AquireEntering(object, mode);
  if (!Turn(object, data, EnterExitData::kEntered)) return;
  object.ClearMod(kEntering);
  data.RestoreClip(object);
  Detail::Show(object);
}

void SkipExit(GLX::Object& object, bool detach) {
  EnterExitData& data = EnterExitData::Aquire(object, false);
  if (!Turn(object, data, EnterExitData::kExited)) return;
  data.RestoreClip(object);
  SetOpacity(object, kEntering, 0, CStyle::kRenderFalse);
  if (data.mode & kEnterSize)
    SetBounds(object, kEntering, kSmall, kSmall);
  else if (data.mode & kEnterZoom)
    SetMagnification(object, kEntering, 0, CStyle::kRenderAuto);
  if (detach)
    DetachNow(object);
  else if (data.mode & kEnterFade)
    Detail::Hide(object);
  else
    TakeFromMouse(object);
}

bool HasEntered(const GLX::Object& object) {
  const EnterExitData* data = EnterExitData::Search(object);
  return data && data->phase == EnterExitData::kEntered;
}

bool HasExited(const GLX::Object& object) {
  const EnterExitData* data = EnterExitData::Search(object);
  return data && data->phase == EnterExitData::kExited;
}

namespace Detail {

void Hide(GLX::Object& object) {
  if (IsHidden(object)) return;
  StyleSetter::Set(object, kHide, object.GetBaseStyle());
  SetOpacity(object, kHideOpacity, 0, CStyle::kRenderFalse);
  SetBounds(object, kHide, kSmall, kSmall);
  object.SetStyle(NullStyle());
}

void Show(GLX::Object& object) {
  Style* stored = StyleSetter::Get(object, kHide);
  if (!stored) return;
  const Reference<Style> held(stored);
  object.ClearMod(kHideOpacity);
  object.ClearMod(kHide);
  if (stored != &NullStyle()) object.SetStyle(*stored);
  object.OnRemoveObject(StyleSetter::AddressOf(kHide));
}

}  // namespace Detail

}  // namespace Vantor::GLX
