#pragma once

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Allocation.h"

// The animations scripts make. "CreateAnimation" (Key32 kind, Dynamic
// settings) reads the settings by key, each from one box class, a missing
// or differently boxed entry giving the default:
//
//   kind      made by        settings read, in order        defaults
//   --------  -------------  -----------------------------  ------------------------------
//   Fade      CreateFade     target id from to time curve   null, "Fade", 1, 0, 0.25 s, linear
//   Zoom      CreateZoom     target id curve from to time   null, "Zoom", 1, 0.125, 0.5 s,
//                                                           no curve: the exponential zoom
//   Flash     CreateFlash    target state time              null, "selected", 1 s
//   Move      CreateMove     target from to time curve      null, origin, origin, 1 s, linear
//   Wait      CreateWait     time                           1 s
//   Playlist  PlayList       content                        no content: the null animation
//   Multi     Multi          content                        no content: the null animation
//   other     the null animation
//
//   key      box                                   meaning
//   target   GLX::Object                           the object animated
//   id       ObjectOf<unsigned int>, ObjectOf<Key32>  the modifier's key
//   from/to  ObjectOf<float>; ObjectOf<Point> for a move
//   time     ObjectOf<float>                       seconds
//   curve    ObjectOf<Key32>                       "ease-in", "linear", "ease-out", "ease-in-out"
//   state    ObjectOf<Key32>                       the state a flash toggles
//   content  Array<Animation>                      the scenes, in order, each held once

namespace Vantor::VM::Detail {
struct ExternalFunction;

/// Arrays of animations hold counted, cycle-tracked object elements.
template <>
struct KindOf<GLX::Animation> {
  using Type = Vantor::Object;
};
}  // namespace Vantor::VM::Detail

namespace Vantor::GLXVM {

inline constexpr Key32 kTargetKey{"target"};
inline constexpr Key32 kIdKey{"id"};
inline constexpr Key32 kFromKey{"from"};
inline constexpr Key32 kToKey{"to"};
inline constexpr Key32 kTimeKey{"time"};
inline constexpr Key32 kCurveKey{"curve"};
inline constexpr Key32 kStateKey{"state"};
inline constexpr Key32 kContentKey{"content"};

inline constexpr Key32 kFadeKind{"Fade"};
inline constexpr Key32 kZoomKind{"Zoom"};
inline constexpr Key32 kFlashKind{"Flash"};
inline constexpr Key32 kMoveKind{"Move"};
inline constexpr Key32 kWaitKind{"Wait"};
inline constexpr Key32 kPlaylistKind{"Playlist"};
inline constexpr Key32 kMultiKind{"Multi"};

/// What one kind reads from its settings; the fields it does not read keep
/// these values.
struct SceneSettings {
  GLX::Object* target = nullptr;
  Key32 id;
  float from = 1.0f;
  float to = 0.0f;
  GLX::Point fromPoint = GLX::kOrigin;
  GLX::Point toPoint = GLX::kOrigin;
  float duration = 1.0f;
  /// Null for a zoom without a curve entry.
  GLX::TransferFn curve = nullptr;
  Key32 state;
};

SceneSettings ReadFade(Data::Dynamic& settings);
SceneSettings ReadZoom(Data::Dynamic& settings);
SceneSettings ReadFlash(Data::Dynamic& settings);
SceneSettings ReadMove(Data::Dynamic& settings);
/// The curve of key: one of the four curve keys, else linear.
GLX::TransferFn SelectCurve(Key32 key) noexcept;

/// The new animation of kind (nothing holds it yet), or the null animation.
GLX::Animation& CreateAnimation(const VM::Detail::ExternalFunction& function, VM::Context& context, Key32 kind,
                                Data::Dynamic& settings);

/// Registers "Animation" (no creator; the null animation its null value),
/// Array<Animation>, "CreateAnimation", the "Fn" of UInt8 (Float32),
/// "opCreate" of a custom animation from three functions (begin, clock,
/// skip) and "Play", in that order, in nameSpace. "Dynamic" and the GUI
/// "Object" must be registered before.
void BindAnimation(VM::TBindings& environment, Key32 nameSpace, const VM::Detail::Type* unused = nullptr);

}  // namespace Vantor::GLXVM
