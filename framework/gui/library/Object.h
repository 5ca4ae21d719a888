#pragma once

#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/LayoutData.h"
#include "framework/gui/render/Geometry.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX {

class Style;
class Msg;

/// How the parent's align pass places an object: in its flow, or outside
/// it by its orientations, at the position it was given, or against its
/// anchor point.
enum Positioning : unsigned char {
  kPositioningInline = 0,
  kPositioningFloat = 1,
  kPositioningAbsolute = 2,
  kPositioningAnchored = 3,
};

/// A state: its key and its order in the object's state list.
struct State {
  Key32 key;
  int order;
};

inline constexpr State kDisabledState{Key32(0x6B617C3Du), -1};
inline constexpr State kOpenState{Key32(0x7C9BD777u), 0};
inline constexpr State kHoverState{Key32(0x0F97D609u), 1000};
inline constexpr State kFocusedState{Key32(0xB9A208EEu), 2000};
inline constexpr State kSelectedState{Key32(0xFF48F66Eu), 3000};
inline constexpr State kUsed{Key32(0x7C9F2E76u), 4000};
inline constexpr Key32 kDisabled = kDisabledState.key;
inline constexpr Key32 kHover = kHoverState.key;
inline constexpr Key32 kSelected = kSelectedState.key;
inline constexpr Key32 kFocused = kFocusedState.key;

/// The setting that chooses between pixel-rounded layout and unrounded
/// layout (kUnroundedLayout), given to an object's keyed hook as a boxed key.
inline constexpr Key32 kLayoutRounding{0xA2855D80u};
inline constexpr Key32 kUnroundedLayout{0x5A2B79FFu};

namespace Detail {

/// The measure and align functions of a layout index.
struct LayoutPair {
  Core::Object::LayoutFn accommodate;
  Core::Object::LayoutFn align;
};
using LayoutProvider = LayoutPair (*)(unsigned char index);

/// The standard measure function of index with the pixel-rounding aligner,
/// or with the unrounded one.
LayoutPair GetStandardLayout(unsigned char index) noexcept;
LayoutPair GetStandardLayoutNonQuantized(unsigned char index) noexcept;

class CStyle;

}  // namespace Detail

/// The GUI toolkit's styled object: the tree node every widget is. Its look
/// comes from a base style, descended through the sub-styles of its active
/// states (ordered, signed, the newest first among equals) and compiled with
/// its keyed modifiers merged over it, in ascending key order. Changes only
/// mark the object; the next refresh compiles, picks the renderer and the
/// layout functions (OnSetLayout). A state change into a style with a
/// "transition" time morphs while animations are on. Main thread only.
class Object : public Core::Object {
  VANTOR_OBJECT_CLASS(Object, Core::Object, "GLX::Object")
 public:
  using Delegate = FnOfType<bool(Object& source, Msg& msg)>;
  /// The bag's typed entries, each under the empty key.
  using States = ObjectOf<Sequence<int, Key32>>;
  using Mods = ObjectOf<Sequence<Key32, Reference<const Detail::CStyle>>>;
  using Delegates = ObjectOf<Sequence<Key32, Delegate>>;

  /// The hit-test answer of each mouse mode: 0 passes to the children, 1
  /// takes the pointer (children may override), 2 is transparent, 3 takes it
  /// alone.
  static constexpr Core::Return st_mouseover[4] = {Core::kReturnChildren, Core::kReturnTake, Core::kReturnTransparent,
                                                   Core::kReturnTakeAlone};

  /// A living object's entry in the toolkit's object list, which the
  /// library's leak report reads.
  class Token final : public Item<Token, ListPolicy<false, true>, false> {
   public:
    explicit Token(Object& object) noexcept : mObject(object) {}
    Object& GetOwner() const noexcept { return mObject; }

   private:
    Object& mObject;
  };
  using TokenList = Vantor::List<Token, ListPolicy<false, true>>;

  Object();
  ~Object() override;

  /// Every living object, the oldest at index 0.
  static TokenList st_tokens;

  /// Answers the layout-rounding setting, then asks the behaviours in the
  /// bag in address order; the null object when none answers.
  Vantor::Object& operator()(Key32 key, Vantor::Object& value) override;

  Key32 GetID() const noexcept { return mID; }
  void SetID(Key32 id) noexcept { mID = id; }

  // Mouse.

  /// Mouse-mode bits 0 and 1.
  void EnableMouse(bool first, bool second) noexcept;
  /// Mouse-mode bit 0 in bit 0, bit 1 in bit 8.
  unsigned short MouseEnabled() const noexcept {
    return static_cast<unsigned short>((mMouseMode & 1u) | ((mMouseMode & 2u) << 7));
  }
  /// The answer of the mouse mode, whatever the reason and buttons.
  Core::Return OnMouseOver(Core::MouseOver reason, unsigned char buttons) override;

  // Layout settings.

  Detail::LayoutData& GetLayoutData() noexcept { return mLayoutData; }
  const Detail::LayoutData& GetLayoutData() const noexcept { return mLayoutData; }
  /// Layout bits 0-3 (flow below 16).
  void SetFlow(unsigned char flow);
  void SetAxis(bool b0, bool b1, bool b2, bool b3);
  /// Layout bits 4 (x) and 5 (y); the third flag does nothing.
  void EnableAutoFit(bool x, bool y, bool unused = false);
  bool AutoFitEnabled() const noexcept { return mAutoFit != 0; }
  /// Alignment bits 0-5 (each value 0 to 3, not masked); bits 6 and 7
  /// stay. Like SetAlignFlags, realigns the object and re-measures its parent.
  void SetAlignment(Positioning positioning, Orientation first, Orientation second);
  void SetAlignFlags(unsigned char flags);
  Detail::LayoutProvider GetLayoutProvider() const noexcept { return mLayoutProvider; }
  /// Compiles the style and asks the provider for the functions of its layout index.
  void OnSetLayout(Vantor::Object& layoutData, LayoutFn& accommodate, LayoutFn& align) override;

  // States.

  void SetState(Key32 key, int order);
  void SetState(const State& state) { SetState(state.key, state.order); }
  void ClearState(Key32 key);
  bool CheckState(Key32 key) const;
  /// Off sets "disabled", on clears it.
  void Activate(bool on);
  void Select(bool on);
  /// The state list, or null before the first state.
  const States* GetStates() const;

  // Styles.

  void SetStyle(const Style& style);
  Style& GetBaseStyle() const noexcept { return *mBaseStyle; }
  Style& GetStateStyle() const noexcept { return *mStateStyle; }
  Style& GetAppliedStyle() const noexcept { return *mAppliedStyle; }
  /// Compiles the applied style with the modifiers merged over it, installs
  /// it with its renderer, and returns the layout index in the low byte.
  unsigned int ApplyStyle();

  // Modifiers.

  void SetMod(Key32 key, const Detail::CStyle& mod);
  void ClearMod(Key32 key);
  const Detail::CStyle& SearchMod(Key32 key) const;

  // Delegates.

  void SetDelegate(Key32 key, const Delegate& delegate);
  void ClearDelegate(Key32 key);
  const Delegate* SearchDelegate(Key32 key) const;

  // Messages.

  /// The handler stored under a message id, tried after OnMessage.
  using Handler = ObjectOf<Delegate>;
  void SetHandler(Key32 id, const Delegate& handler);
  void ClearHandler(Key32 id);

  /// Offers msg to this object, then to each ancestor, until one takes it:
  /// the taker, or the null object when none did.
  Object& Emit(Msg& msg);
  /// Offers msg, with this object as source, to target only; true when taken.
  bool Send(Msg& msg, Object& target);

  virtual bool OnMessage(Object& source, Msg& msg);

  // Input: each hook becomes a message. An opening message (focus, enter,
  // down, key down) bubbles and its taker is remembered; the closing ones go
  // to that taker only.

  /// The remembered taker of the pair opened under key, or the null object.
  Core::Object& GetRememberedHandler(Key32 key) const;
  /// The pair key of a pressed key.
  static constexpr Key32 KeyPairOf(System::KeyCode code) noexcept {
    return Key32(0xFFFF0000u | (static_cast<unsigned int>(code) & 0xFFFFu));
  }

  void OnFocus() override;
  void OnLoseFocus() override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  /// 1 when nobody took the press, else the taker's capture answer (2 unset).
  Core::Return OnMouseClick(unsigned char buttons) override;
  void OnMouseDrag(const Point& offset) override;
  void OnMouseRelease() override;
  void OnMouseWheel(const Point& delta) override;
  bool OnKeyPress(System::KeyCode key, bool repeat) override;
  void OnKeyRelease(System::KeyCode key) override;
  bool OnCharacter(wchar_t character) override;
  /// False when nobody took it, else the taker's accept answer (true unset).
  bool OnDragOver(Core::Object& source) override;
  void OnDragEnter(Core::Object& source) override;
  void OnDragLeave(Core::Object& source) override;
  void OnDragDrop(Core::Object& source) override;
  bool OnDropExternal(const Vantor::Object& data) override;
  /// After the applied style changed.
  virtual void OnSetStyle(const Style& style);

  /// What the running morph calls on its object.
  struct ApplyState {
    static void SetState(Object& object, Style& style);
    static void Refresh(Object& object);
  };

 private:
  void Relayout() { RebuildLayout(mLayoutData.propagate); }
  /// The style the states lead to from the base style.
  Style& DeriveStateStyle() const;
  /// After the state list changed.
  void ApplyStateList();
  void RemoveTransition();
  template <class T>
  T* Search() const;
  template <class T>
  T& Retrieve();

  /// Remembers taker under key unless it is the null object.
  void Remember(Key32 key, Object& taker);
  /// Sends msg to the taker remembered under key; keep leaves the entry.
  void Deliver(Key32 key, Msg& msg, bool keep);

  Key32 mID;
  Reference<Style> mBaseStyle;
  Style* mStateStyle;
  Style* mAppliedStyle;
  unsigned char mMouseMode = 1;
  unsigned char mAutoFit = 1;
  Detail::LayoutProvider mLayoutProvider = &Detail::GetStandardLayout;
  Detail::LayoutData mLayoutData;
  Token mToken{*this};
};

/// Makes object an inline child that stretches along its parent's flow
/// (first orientation fit) or not (near), keeping its second orientation.
void EnableFlex(Object& object, bool flex);

namespace Detail {

/// The compiled form of style, from its cache, compiled and cached there
/// when absent.
const CStyle& CompiledStyleOf(Style& style);

}  // namespace Detail

}  // namespace Vantor::GLX
