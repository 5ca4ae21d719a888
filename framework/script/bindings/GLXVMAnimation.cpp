/*
 * Turns script settings or script functions into GUI animations and registers what scripts need to
 * make and start them. CreateAnimation compares the kind, lets a reader fill a SceneSettings from
 * the Dynamic store and hands its fields to the matching GLX factory; the two container kinds take
 * their scenes from an array of animations instead. CreateCustomAnimation wraps three script
 * functions in an object that later calls them on its context's value stack. BindAnimation
 * registers the animation type first, since the array, the function signatures and Play refer to
 * it.
 */
#include "framework/script/bindings/GLXVMAnimation.h"

#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Multi.h"
#include "framework/gui/library/PlayList.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/render/ValueParsers.h"
#include "framework/script/Context.h"
#include "framework/script/FnObject.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/GLXVMMethod.h"

#include <cstring>

namespace Vantor::GLXVM {

namespace {

using VM::Context;
using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::FnObject;
using VM::Detail::TemplateOf;
using VM::Detail::Type;
using Animations = VM::DynamicArray<GLX::Animation>;

// The script function types by their instance keys: begin and skip, and the clock.
using StepFn = TemplateOf<FnObject, Key32::kEmpty, Key32("Fn@void").GetValue()>;
using ClockFn = TemplateOf<FnObject, Key32::kEmpty, Key32("Fn@(UInt8,Float32)").GetValue()>;

// Dereferences the shared null instance, so that instance must exist before a script can reach
// CreateAnimation or Play.
GLX::Animation& NullAnimation() noexcept { return *Vantor::Detail::NullInstance<GLX::Animation>::instance; }

// Answers whether a box for T lies under key. A miss leaves value untouched, so a reader assigns
// its default first: a duration set to 0.25 stays 0.25 when no time box is found.
template <class T>
bool Read(Data::Dynamic& settings, Key32 key, T& value) {
  using Setter = Data::Detail::Setter<T>;
  const auto* box = Setter::Find(settings, Setter::AddressOf(key));
  if (!box) return false;
  value = box->GetValue();
  return true;
}

// Falls back to the null object, so a factory gets a valid reference even when the settings name
// no target.
GLX::Object& ReadTarget(Data::Dynamic& settings) {
  GLX::Object* target = Data::Detail::Setter<GLX::Object>::Get(settings, kTargetKey);
  return target ? *target : *Vantor::Detail::NullInstance<GLX::Object>::instance;
}

/// A box of unsigned int, else a Key32 box (what scripts store), else the kind.
Key32 ReadId(Data::Dynamic& settings, Key32 kind) {
  // The box type is part of an entry's address, so both boxes can lie under the one key; the
  // number is tried first and wins.
  unsigned int number = 0;
  if (Read(settings, kIdKey, number)) return Key32(number);
  Key32 id = kind;
  Read(settings, kIdKey, id);
  return id;
}

// Asks SelectCurve even when the entry is missing, unlike ReadZoom, which keeps a null curve in
// that case.
GLX::TransferFn ReadCurve(Data::Dynamic& settings) {
  Key32 curve;
  Read(settings, kCurveKey, curve);
  return SelectCurve(curve);
}

/// Room a step call needs above the stack's top: a float argument, a byte
/// result and a native's room.
constexpr unsigned int kCallRoom = 8 + VM::Context::kNativeRoom;

/// An animation whose begin, clock and skip steps are script functions run
/// on the context that made it. Once that context has released its data
/// it calls nothing: begin and skip do nothing and the clock ends it.
class CustomAnimation final : public GLX::Animation, public VM::Detail::Circular {
  VANTOR_OBJECT_CLASS(CustomAnimation, GLX::Animation, "GLXVM::CustomAnimation")
 public:
  // The context is kept as a plain pointer whose use mReleased guards; the three functions are
  // counted references.
  CustomAnimation(Context& context, FnObject& begin, FnObject& clock, FnObject& skip)
      : Circular(context, *this), mContext(&context), mBegin(&begin), mClock(&clock), mSkip(&skip) {}
  /// The members go last first: skip, clock, then begin are released.
  ~CustomAnimation() override = default;

  void OnBegin() override { Step(*mBegin); }
  // Answers true to go on and false to end the animation. Room is checked before the push because
  // the argument goes on the stack ahead of the call.
  bool OnClock(float seconds) override {
    if (mReleased || !HasRoom()) return false;
    VM::Detail::ValueStack& stack = mContext->GetStack();
    // A completed call has consumed the argument and left a one-unit result, so the size must then
    // be base + 1. With base 40, a size of 41 is read as the answer, while an aborted call that
    // left 44 is shrunk by 4.
    const unsigned int base = stack.GetSize();
    VM::Detail::Push(stack, seconds);
    const bool completed = Call(*mClock);
    // An aborted call may leave no result: the stack goes back to where it was.
    if (!completed || stack.GetSize() != base + 1) {
      // The comparison keeps the unsigned subtraction from wrapping when the stack is already
      // below base.
      if (stack.GetSize() > base) stack.Shrink(stack.GetSize() - base);
      return false;
    }
    return VM::Detail::Pop<unsigned char>(stack) != 0;
  }
  void OnSkip() override { Step(*mSkip); }
  // Only raises the flag; the functions stay referenced until the destructor runs, but no step
  // calls them any more.
  bool OnReleaseData(void*) override {
    mReleased = true;
    return true;
  }

 private:
  bool HasRoom() const {
    const VM::Detail::ValueStack& stack = mContext->GetStack();
    return stack.GetSize() + kCallRoom <= stack.GetCapacity();
  }
  // Begin and skip take no argument and give no result, so nothing is pushed before the call or
  // popped after it.
  void Step(FnObject& fn) {
    if (!mReleased && HasRoom()) Call(fn);
  }
  /// Runs fn, held for the call, with the arguments already pushed.
  bool Call(FnObject& fn) {
    // The script may drop the last outside reference to this animation or to fn while it runs;
    // these two keep both alive until the call returns. The animation may be gone once self is
    // released, so OnClock uses only its locals after Call.
    const Reference<Vantor::Object> self(this);
    const Reference<FnObject> held(&fn);
    return fn.Call(*mContext);
  }

  Context* mContext;
  Reference<FnObject> mBegin;
  Reference<FnObject> mClock;
  Reference<FnObject> mSkip;
  bool mReleased = false;
};

GLX::Animation& CreateCustomAnimation(const ExternalFunction&, Context& context, StepFn& begin, ClockFn& clock,
                                      StepFn& skip) {
  return *new (Heap{}) CustomAnimation(context, begin.Get(), clock.Get(), skip.Get());
}

// Builds a PlayList or Multi from the content entry. A missing or wrongly typed entry gives the
// null animation, whereas an empty array gives a real container without scenes.
template <class Container>
GLX::Animation& CreateContainer(const ExternalFunction& function, Data::Dynamic& settings) {
  // BindAnimation stores the array's run-time type index as the function's payload bytes. It is
  // copied out bytewise, as a byte buffer promises no alignment for an unsigned int.
  unsigned int arrayIndex = 0;
  if (function.payload.GetSize() >= sizeof arrayIndex)
    std::memcpy(&arrayIndex, function.payload.GetData(), sizeof arrayIndex);
  Vantor::Object* found = nullptr;
  settings.OnQueryObject(Address(arrayIndex, kContentKey), found);
  // The class check must come before the static_cast below, which verifies nothing itself.
  if (!found || !found->IsA<Animations>()) return NullAnimation();
  const auto& scenes = static_cast<Animations&>(*found);
  auto* container = new (Heap{}) Container();
  for (unsigned int i = 0; i < scenes.GetSize(); ++i) container->AddScene(scenes.GetElement(i));
  return *container;
}

// The null animation is shared by every failed creation, so it is answered but not started.
GLX::Animation& Play(GLX::Animation& animation) {
  if (&animation != &NullAnimation()) animation.Play();
  return animation;
}

}  // namespace

// The position of key among the curve names picks the function at the same position, so both
// tables must keep one order: a match with kTransferCurves[2] gives kTransferFns[2]. An unknown
// key falls back to index 1.
GLX::TransferFn SelectCurve(Key32 key) noexcept {
  static const Key32 kCurves[] = {Key32(GLX::kTransferCurves[0]), Key32(GLX::kTransferCurves[1]),
                                  Key32(GLX::kTransferCurves[2]), Key32(GLX::kTransferCurves[3])};
  return GLX::kTransferFns[GLX::Detail::ParseEnum(key, GLX::Detail::KeyTable(kCurves, 4), 1)];
}

SceneSettings ReadFade(Data::Dynamic& settings) {
  SceneSettings read;
  read.target = &ReadTarget(settings);
  read.id = ReadId(settings, kFadeKind);
  Read(settings, kFromKey, read.from);
  Read(settings, kToKey, read.to);
  // Replaces the 1 second that SceneSettings starts with. Settings holding only a time of 2 thus
  // fade from 1 to 0 in 2 seconds.
  read.duration = 0.25f;
  Read(settings, kTimeKey, read.duration);
  read.curve = ReadCurve(settings);
  return read;
}

SceneSettings ReadZoom(Data::Dynamic& settings) {
  SceneSettings read;
  read.target = &ReadTarget(settings);
  read.id = ReadId(settings, kZoomKind);
  Key32 curve;
  // The curve stays null only when the entry is missing, and CreateAnimation then picks the
  // factory overload without a curve. An unknown curve key still counts as present and gives the
  // linear curve.
  if (Read(settings, kCurveKey, curve)) read.curve = SelectCurve(curve);
  Read(settings, kFromKey, read.from);
  read.to = 0.125f;
  Read(settings, kToKey, read.to);
  read.duration = 0.5f;
  Read(settings, kTimeKey, read.duration);
  return read;
}

SceneSettings ReadFlash(Data::Dynamic& settings) {
  SceneSettings read;
  read.target = &ReadTarget(settings);
  read.state = GLX::kSelected;
  Read(settings, kStateKey, read.state);
  Read(settings, kTimeKey, read.duration);
  return read;
}

SceneSettings ReadMove(Data::Dynamic& settings) {
  SceneSettings read;
  read.target = &ReadTarget(settings);
  // The field's type selects the box class, so a float box under "from", right for a fade, is
  // ignored here and the origin stays.
  Read(settings, kFromKey, read.fromPoint);
  Read(settings, kToKey, read.toPoint);
  Read(settings, kTimeKey, read.duration);
  read.curve = ReadCurve(settings);
  return read;
}

// Each reader's result is used at once, while the caller's settings are still there: SceneSettings
// holds its target as a bare pointer.
GLX::Animation& CreateAnimation(const ExternalFunction& function, Context&, Key32 kind, Data::Dynamic& settings) {
  if (kind == kFadeKind) {
    const SceneSettings s = ReadFade(settings);
    return GLX::CreateFade(*s.target, s.id, s.from, s.to, s.duration, s.curve);
  }
  if (kind == kZoomKind) {
    const SceneSettings s = ReadZoom(settings);
    if (s.curve) return GLX::CreateZoom(*s.target, s.id, s.from, s.to, s.duration, s.curve);
    return GLX::CreateZoom(*s.target, s.id, s.from, s.to, s.duration);
  }
  if (kind == kFlashKind) {
    const SceneSettings s = ReadFlash(settings);
    return GLX::CreateFlash(*s.target, s.state, s.duration);
  }
  if (kind == kMoveKind) {
    const SceneSettings s = ReadMove(settings);
    return GLX::CreateMove(*s.target, s.duration, s.fromPoint, s.toPoint, s.curve);
  }
  if (kind == kWaitKind) {
    float duration = 1.0f;
    Read(settings, kTimeKey, duration);
    return GLX::CreateWait(duration);
  }
  if (kind == kPlaylistKind) return CreateContainer<GLX::PlayList>(function, settings);
  if (kind == kMultiKind) return CreateContainer<GLX::Multi>(function, settings);
  return NullAnimation();
}

void BindAnimation(VM::TBindings& environment, Key32 nameSpace, const Type*) {
  Bindings& registry = environment;
  const Type* animation = VM::Detail::Describe(
      registry.RegisterObjectType(GLX::Animation::kObjectType, nameSpace, "Animation", false, false, nullptr, {}, {}),
      "A change of objects over time, which Play starts.");
  if (GLX::Animation* null = Vantor::Detail::NullInstance<GLX::Animation>::instance)
    registry.StoreNullObject(animation->id, *null);
  const Type* const elements[] = {animation};
  VM::Detail::InstantiateTemplateContainer<Animations>(environment, "Array", VM::Detail::ViewOf(elements));

  // CreateContainer reads this index back from the payload to form the address of the content
  // entry, so both must name the same array class.
  const unsigned int arrayIndex = RunTimeTypeIndex<Animations>::value;
  const unsigned char* indexBytes = reinterpret_cast<const unsigned char*>(&arrayIndex);
  const VM::Detail::NativeEntry& create = VM::Detail::NativeOf<&CreateAnimation>::kEntry;
  const VM::Detail::Signature createSignature = create.signature(registry);
  VM::Detail::Describe(registry.RegisterFunction(false, create.GetBinder(), nameSpace, "CreateAnimation",
                                                 ExternalFunction::Standard, createSignature.result,
                                                 createSignature.GetParameters(), {}, {indexBytes, sizeof arrayIndex}),
                       {"kind, settings",
                        "An animation of kind 'Fade', 'Zoom', 'Flash', 'Move', 'Wait', 'Playlist' or 'Multi', "
                        "from the entries of settings; the null animation for another kind."});

  // The result type comes first, then the parameters. Both function types are instantiated before
  // the signature of CreateCustomAnimation is made, which names them through ClockFn and StepFn.
  const Type* const clock[] = {registry.GetUInt8(), registry.GetFloat32()};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, VM::Detail::ViewOf(clock));
  const Type* const step[] = {registry.GetVoid()};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, VM::Detail::ViewOf(step));

  const unsigned char noData[4] = {};
  // The type was registered without a creator; this argument ties opCreate to Animation instead.
  // CreateCustomAnimation ignores its payload, so the zero bytes carry nothing.
  const Argument constructed[] = {Argument(animation)};
  const VM::Detail::NativeEntry& custom = VM::Detail::NativeOf<&CreateCustomAnimation>::kEntry;
  const VM::Detail::Signature customSignature = custom.signature(registry);
  VM::Detail::Describe(
      registry.RegisterFunction(false, custom.GetBinder(), nameSpace, "opCreate", ExternalFunction::Standard,
                                customSignature.result, customSignature.GetParameters(),
                                VM::Detail::ViewOf(constructed), VM::Detail::ViewOf(noData)),
      {"begin, frame, skip",
       "An animation of script functions: begin at its start, frame(seconds) at each frame "
       "until it answers 0, skip when it is cut short."});
  Detail::Method<&Play>(registry, "Play", {"", "Starts the animation; answers it."});
}

}  // namespace Vantor::GLXVM
