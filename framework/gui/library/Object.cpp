/*
 * Works out which style an object wears and feeds it to layout and rendering. The base style and
 * the ordered states give mStateStyle, the target; mAppliedStyle is the style in use and may
 * differ from it during a transition. OnSetLayout calls ApplyStyle, which compiles the applied
 * style, lays the mods over it, sets the renderer and returns the flags that pick the layout
 * functions. States, mods and delegates live as boxes in the property bag, looked up by Search and
 * made on demand by Retrieve.
 */
#include "framework/gui/library/Object.h"

#include "framework/core/AutoNull.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/AbstractBehaviour.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Transition.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/gui/tree/Renderer.h"

#include <cmath>

namespace Vantor::GLX {

namespace {

/// The null style: empty, at scale 1; made before the null object, which holds it.
class NullStyleImpl final : public Style {
 public:
  NullStyleImpl() : Style(1.0f, Key32()) {}
};

Vantor::Detail::AutoNullInPlace<kLibraryKey, NullStyleImpl, Style> gNullStyle(kNullRankRenderer);

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }
const Detail::CStyle& NullCStyle() noexcept { return *Vantor::Detail::NullInstance<Detail::CStyle>::instance; }

Address TransitionAddress() noexcept { return Address::Of<Detail::Transition>(Detail::Transition::kKey); }

}  // namespace

Object::TokenList Object::st_tokens;

// All three style members begin at the null style, so later code dereferences them without a test.
Object::Object()
    : Core::Object(mLayoutData), mBaseStyle(NullStyle()), mStateStyle(&NullStyle()), mAppliedStyle(&NullStyle()) {
  Relayout();
  ++Library::st_num_objects;
  st_tokens.Add(mToken);
}

Object::~Object() {
  // Emptied here and not left to the base destructor, so stored values are released while this
  // class's members still exist.
  Data::Dynamic::Clear();
  --Library::st_num_objects;
}

template <class T>
T* Object::Search() const {
  // Reading goes through the bag's query hook, which is not const.
  Vantor::Object* found = nullptr;
  const_cast<Object&>(*this).OnQueryObject(Address::Of<T>(Key32()), found);
  return found && found->IsA<T>() ? static_cast<T*>(found) : nullptr;
}

// The reference returned outlives the local one, so it relies on the bag keeping the new box.
template <class T>
T& Object::Retrieve() {
  if (T* found = Search<T>()) return *found;
  Reference<Vantor::Object> made(new (Vantor::Heap{}) T());
  T& box = static_cast<T&>(*made);
  OnStoreObject(Address::Of<T>(Key32()), made);
  return box;
}

// Offers key and value to the stored behaviours in bag order; the first answer other than the null
// object wins.
Vantor::Object& Object::operator()(Key32 key, Vantor::Object& value) {
  // The rounding choice is only noted for the next OnSetLayout, and the key still goes on to the
  // behaviours.
  if (key == kLayoutRounding && value.IsA<ObjectOf<Key32>>())
    mLayoutProvider = static_cast<ObjectOf<Key32>&>(value).GetValue() == kUnroundedLayout
                          ? &Detail::GetStandardLayoutNonQuantized
                          : &Detail::GetStandardLayout;
  Vantor::Object& none = Vantor::Detail::gNullObject;
  const unsigned int type = RunTimeTypeIndex<Detail::AbstractBehaviour>::value;
  const Entries& entries = GetEntries();
  // Entries are sorted by type first, so the behaviours form one run that starts at the lowest key
  // of their type.
  for (unsigned int i = entries.InsertionPoint(Address(type, Key32(0u))); i < entries.GetSize(); ++i) {
    if (entries[i].key.GetTypeIndex() != type) break;
    // The behaviour is held: answering may remove it.
    const Reference<Vantor::Object> behaviour(entries[i].value);
    Vantor::Object& answer = (*behaviour)(key, value);
    if (&answer != &none) return answer;
  }
  return none;
}

void Object::EnableMouse(bool first, bool second) noexcept {
  // Bits 0 and 1 form the index into st_mouseover, so (false, true) selects entry 2; the other
  // bits are kept.
  mMouseMode = static_cast<unsigned char>((mMouseMode & ~3u) | (first ? 1u : 0u) | (second ? 2u : 0u));
}

Core::Return Object::OnMouseOver(Core::MouseOver, unsigned char) { return st_mouseover[mMouseMode & 3u]; }

void Object::SetFlow(unsigned char flow) {
  // flow must stay within 0 to 15: a higher bit would land in the auto-fit bits 0x10 and 0x20.
  mLayoutData.layout_flags = static_cast<unsigned char>((mLayoutData.layout_flags & 0xF0u) | flow);
  Relayout();
}

void Object::SetAxis(bool b0, bool b1, bool b2, bool b3) {
  // One bit per argument, b0 lowest: true, false, true, false gives 5.
  SetFlow(static_cast<unsigned char>(b0 | b1 << 1 | b2 << 2 | b3 << 3));
}

void Object::EnableAutoFit(bool x, bool y, bool) {
  mLayoutData.layout_flags =
      static_cast<unsigned char>((mLayoutData.layout_flags & ~0x30u) | (x ? 0x10u : 0u) | (y ? 0x20u : 0u));
  mAutoFit = x || y;
  Relayout();
}

void Object::SetAlignment(Positioning positioning, Orientation first, Orientation second) {
  // Two bits per field, with the top two kept: positioning 1, first 2 and second 3 give 1 + 8 + 48
  // = 0x39.
  SetAlignFlags(static_cast<unsigned char>((mLayoutData.align_flags & 0xC0u) | positioning | first << 2 | second << 4));
}

void Object::SetAlignFlags(unsigned char flags) {
  mLayoutData.align_flags = flags;
  Realign();
  // The parent's sums and flex count were measured with the old byte: a
  // realign alone would share its spare room out by stale counts.
  GetParent().Accommodate();
}

void EnableFlex(Object& object, bool flex) {
  const auto second = static_cast<Orientation>((object.GetLayoutData().align_flags >> 4) & 3u);
  // Positioning becomes inline either way, so switching flex off does not bring an earlier
  // positioning back.
  object.SetAlignment(kPositioningInline, flex ? kOrientationFit : kOrientationNear, second);
}

void Object::OnSetLayout(Vantor::Object&, LayoutFn& accommodate, LayoutFn& align) {
  const Detail::LayoutPair pair = mLayoutProvider(static_cast<unsigned char>(ApplyStyle()));
  accommodate = pair.accommodate;
  align = pair.align;
}

const Object::States* Object::GetStates() const { return Search<States>(); }

void Object::SetState(Key32 key, int order) {
  // A state that is already set keeps its old order; to move it, clear it first.
  if (CheckState(key)) return;
  Retrieve<States>().GetValue().Insert(order, key);
  ApplyStateList();
}

void Object::ClearState(Key32 key) {
  States* states = Search<States>();
  if (!states) return;
  auto& list = states->GetValue();
  for (unsigned int i = 0; i < list.GetSize(); ++i) {
    if (list[i].value != key) continue;
    // SetState never lists a key twice, so the first match is the only one and the loop can end
    // here.
    list.Remove(i);
    ApplyStateList();
    return;
  }
}

bool Object::CheckState(Key32 key) const {
  const States* states = GetStates();
  if (!states) return false;
  for (const auto& entry : states->GetValue())
    if (entry.value == key) return true;
  return false;
}

void Object::Activate(bool on) {
  if (on)
    ClearState(kDisabled);
  else
    SetState(kDisabledState);
}

void Object::Select(bool on) {
  if (on)
    SetState(kSelectedState);
  else
    ClearState(kSelected);
}

Style& Object::DeriveStateStyle() const {
  Style* style = mBaseStyle.Get();
  if (const States* states = GetStates())
    for (const auto& entry : states->GetValue()) style = &style->QueryChildByID(entry.value, *style);
  return *style;
}

void Object::ApplyStateList() {
  Style& next = DeriveStateStyle();
  // An unchanged target leaves a running transition alone.
  if (&next == mStateStyle) return;
  Style& previous = *mStateStyle;
  mStateStyle = &next;
  const float transition = Detail::CompiledStyleOf(next).GetBlock().transition;
  const float duration = AnimationScope::st_enabled ? transition : 0.0f;
  // NaN compares unequal to zero, so it needs its own test to count as no transition.
  if (duration != 0 && !std::isnan(duration)) {
    Detail::Transition::Start(*this, previous, next, duration);
    return;
  }
  // A transition still stored would otherwise outlast the direct change to the new style.
  RemoveTransition();
  ApplyState::SetState(*this, next);
}

void Object::RemoveTransition() { OnRemoveObject(TransitionAddress()); }

// Unlike a state change, a new base style is applied at once, without a transition. If the derived
// style stays the same, only the base is replaced and no relayout follows.
void Object::SetStyle(const Style& style) {
  if (&style == mBaseStyle.Get()) return;
  mBaseStyle = const_cast<Style*>(&style);
  Style& next = DeriveStateStyle();
  if (&next == mStateStyle) return;
  mStateStyle = &next;
  RemoveTransition();
  {
    const Core::Context access;
    mAppliedStyle = &next;
    OnSetStyle(next);
  }
  Relayout();
}

unsigned int Object::ApplyStyle() {
  Reference<const Detail::CStyle> compiled(Detail::CompiledStyleOf(*mAppliedStyle));
  // Mods stack: each Create takes the result so far, so a later mod builds on the earlier ones.
  if (const Mods* mods = Search<Mods>())
    for (const auto& entry : mods->GetValue())
      compiled = Reference<const Detail::CStyle>(&Detail::CStyle::Create(*compiled, *entry.value));
  // Stored before the renderer is made, because CreateRenderer receives this object and would
  // otherwise meet the previous cstyle in it.
  mLayoutData.cstyle = compiled;
  const Reference<Core::Renderer> renderer(compiled->CreateRenderer(*this));
  SetRenderer(*renderer, static_cast<signed char>(compiled->GetBlock().zIndex));
  // The object's flags can only add to those of the style: 0x01 with 0x12 gives 0x13.
  return compiled->GetBlock().layoutFlags | mLayoutData.layout_flags;
}

void Object::SetMod(Key32 key, const Detail::CStyle& mod) {
  Retrieve<Mods>().GetValue().Retrieve(key) = Reference<const Detail::CStyle>(mod);
  Relayout();
}

void Object::ClearMod(Key32 key) {
  auto& mods = Retrieve<Mods>().GetValue();
  const unsigned int position = mods.Search(key);
  if (position == mods.kNotFound) return;
  mods.Remove(position);
  Relayout();
}

const Detail::CStyle& Object::SearchMod(Key32 key) const {
  const Mods* mods = Search<Mods>();
  const Reference<const Detail::CStyle>* found = mods ? mods->GetValue().SearchValue(key, nullptr) : nullptr;
  // No mod under the key yields the null compiled style, so the result can always be dereferenced.
  return found ? **found : NullCStyle();
}

void Object::SetDelegate(Key32 key, const Delegate& delegate) { Retrieve<Delegates>().GetValue().Retrieve(key) = delegate; }

void Object::ClearDelegate(Key32 key) {
  Delegates* delegates = Search<Delegates>();
  if (!delegates) return;
  const unsigned int position = delegates->GetValue().Search(key);
  if (position != Sequence<Key32, Delegate>::kNotFound) delegates->GetValue().Remove(position);
}

// The pointer leads into the stored sequence, so setting or clearing delegates may invalidate it.
const Object::Delegate* Object::SearchDelegate(Key32 key) const {
  const Delegates* delegates = Search<Delegates>();
  return delegates ? delegates->GetValue().SearchValue(key, nullptr) : nullptr;
}

bool Object::OnMessage(Object&, Msg&) { return false; }

void Object::OnSetStyle(const Style&) {}

// Leaves mStateStyle untouched, so an applied style can differ from the target the states ask for.
void Object::ApplyState::SetState(Object& object, Style& style) {
  object.mAppliedStyle = &style;
  object.OnSetStyle(style);
  object.Relayout();
}

void Object::ApplyState::Refresh(Object& object) { object.Relayout(); }

namespace Detail {

LayoutPair GetStandardLayout(unsigned char index) noexcept { return {st_accommodatefns[index], st_alignfns[index]}; }

// Only the align function differs from the standard pair; measuring is the same for both.
LayoutPair GetStandardLayoutNonQuantized(unsigned char index) noexcept {
  return {st_accommodatefns[index], st_unroundedalignfns[index]};
}

// The result is cached in the style's own bag, so a later call returns the stored object without
// compiling again. That bag entry also keeps the returned reference alive once made is gone.
const CStyle& CompiledStyleOf(Style& style) {
  using Setter = Data::Detail::Setter<CStyle>;
  if (CStyle* cached = Setter::Get(style, Style::kCompiledStyleKey)) return *cached;
  const Reference<CStyle> made(CStyle::Create(style));
  Setter::Set(style, Style::kCompiledStyleKey, *made);
  return *made;
}

}  // namespace Detail

}  // namespace Vantor::GLX
