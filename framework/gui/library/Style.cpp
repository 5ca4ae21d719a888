/*
 * Keeps style nodes in a tree and resolves names and resources through it. Changes to values and
 * children pass through OnStoreObject, which sorts them by kind; StoreResource and CopyFrom call
 * it again with what they built or copied, so copies obey the same rules as first-time stores.
 * Lookups mostly climb: a SubStyle hands what it lacks to its parent, and FindResource walks the
 * ancestors before the included sheets. The order of storing matters, because an inherit directive
 * sees only styles stored before it.
 */
#include "framework/gui/library/Style.h"

#include "framework/gui/library/StyleMisses.h"
#include "framework/gui/library/StyleSheet.h"

#include <utility>

namespace Vantor::GLX {

// The header spells these keys as numbers; a number that no longer matches its name stops the
// build here.
static_assert(Style::kCompiledStyleKey == Key32("CStyle"));
static_assert(Style::kInheritKey == Key32("inherit"));

unsigned int kResourceRTTIDs[2] = {0, 0};

namespace {

using KeyBox = ObjectOf<Key32>;
using KeyArray = ObjectOf<Array<Key32>>;

bool IsResourceType(unsigned int typeIndex) noexcept {
  // An unset slot holds 0, so without the first test a type index of 0 would count as a resource.
  return typeIndex != 0 && (typeIndex == kResourceRTTIDs[0] || typeIndex == kResourceRTTIDs[1]);
}

/// The sheets the root of style includes, when the root is a sheet.
const StyleSheet::Includes* IncludesOf(Style& style) noexcept {
  Style& root = style.GetRoot();
  return root.IsA<StyleSheet>() ? &static_cast<StyleSheet&>(root).GetIncludes() : nullptr;
}

/// The value at address when style holds resources, or null.
Vantor::Object* QueryHeld(Style& style, Address address) {
  Vantor::Object* found = nullptr;
  if (style.HoldsResources()) style.OnQueryObject(address, found);
  return found;
}

/// Whether node is style or lies below it.
bool IsWithin(const Style& node, const Style& style) noexcept {
  for (const Style* at = &node; at; at = at->GetParent())
    if (at == &style) return true;
  return false;
}

}  // namespace

Style::Style(float scale, Key32 id, Vantor::Detail::Allocator& allocator) : Style(scale, id, false, allocator) {}

Style::Style(float scale, Key32 id, bool state, Vantor::Detail::Allocator& allocator)
    : Data::Dynamic(allocator), mScale(scale), mID(id), mState(state) {}

// The child list goes first (releasing each child), then the links to the
// parent, then the values: the bases end in that order.
Style::~Style() = default;

Reference<Style> Style::CreateState(float scale, Key32 id, Vantor::Detail::Allocator& allocator) {
  return new (Vantor::Heap(allocator)) SubStyle(scale, id, allocator);
}

Reference<Style> Style::Clone() const {
  // The copy's entries live on the global allocator, whichever one this node uses.
  Reference<Style> clone =
      mState ? CreateState(mScale, mID) : Reference<Style>(new (Vantor::Heap{}) Style(mScale, mID));
  clone->CopyFrom(*this);
  return clone;
}

Style& Style::QueryChildByID(Key32 id, Style& fallback) {
  if (Style* child = FindChild(id)) return *child;
  return Missed(id, fallback);
}

Style& Style::Missed(Key32 id, Style& fallback) const {
  if (Detail::IsNullStyle(fallback)) Detail::NoteStyleMiss(*this, id);
  return fallback;
}

Style* Style::FindChild(Key32 id) const noexcept {
  for (Style& child : *this)
    if (child.mID == id) return &child;
  return nullptr;
}

Style& Style::GetRoot() noexcept {
  Style* root = this;
  while (Style* parent = root->GetParent()) root = parent;
  return *root;
}

void Style::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  if (object->IsA<Style>()) {
    Style& child = static_cast<Style&>(*object);
    // A node stored under itself or one of its own children would make the
    // tree a cycle that nothing ever frees.
    if (IsWithin(*this, child)) return;
    Add(child);
    child.mID = address.GetKey();
    return;
  }
  if (object->IsA<Detail::PreCompiledResource>()) {
    StoreResource(address, *object);
    return;
  }
  // The directive acts at once and leaves no trace: with a = 1 stored before it and a = 2 in the
  // base, a ends as 2, while a value stored after it replaces the inherited one.
  if (address.GetKey() == kInheritKey) {
    if (object->IsA<KeyBox>()) {
      const Key32 key = static_cast<KeyBox&>(*object).GetValue();
      Inherit({&key, 1});
    } else if (object->IsA<KeyArray>()) {
      const Array<Key32>& path = static_cast<KeyArray&>(*object).GetValue();
      // Inherit reads path[0] unconditionally, so an empty array must stop here.
      if (!path.Empty()) Inherit(path.GetView());
    }
    return;
  }
  // QueryHeld passes over nodes without this mark, so a resource stored without raising it would
  // stay hidden from FindResource.
  mHoldsResources = mHoldsResources || IsResourceType(address.GetTypeIndex());
  Data::Dynamic::OnStoreObject(address, object);
}

void Style::StoreResource(Address address, Vantor::Object& block) {
  Detail::PreCompiledResource& resource = static_cast<Detail::PreCompiledResource&>(block);
  const Detail::ResourceBuilder::Build build = Detail::ResourceBuilder::Find(resource.GetKind());
  if (!build) return;
  File::PropertySheet::Item built = build(resource, address.GetKey());
  if (built.Get<1>() == 0) return;
  // Going through OnStoreObject again raises the resource mark; the address now carries the built
  // resource's type index with the block's key.
  OnStoreObject(Address(built.Get<1>(), address.GetKey()), built.Get<0>());
}

void Style::Inherit(ArrayViewOfType<const Key32> path) {
  Style* base = FindBase(path[0]);
  // For a path of two keys, the first names a visible style and the second a child of it. If
  // either is missing, base is null and nothing is copied.
  for (unsigned int i = 1; base && i < path.GetSize(); ++i) base = base->FindChild(path[i]);
  if (base) CopyFrom(*base);
}

// Only what was defined before this style at some enclosing level is
// visible, then the included sheets by their ids.
Style* Style::FindBase(Key32 name) {
  // Each level is searched backwards, so the latest of several earlier siblings with one name
  // wins, and an inner level hides an outer one. The enclosing styles themselves are not
  // candidates.
  for (Style* level = this; level; level = level->GetParent())
    for (Style* earlier = level->GetEarlierSibling(); earlier; earlier = earlier->GetEarlierSibling())
      if (earlier->mID == name) return earlier;
  const StyleSheet::Includes* includes = IncludesOf(*this);
  // With two includes the loop visits 1, then 0, so the sheet included later wins. The match is
  // the sheet itself, and further path keys name its children.
  for (unsigned int i = includes ? includes->GetSize() : 0; i-- > 0;)
    if ((*includes)[i]->GetID() == name) return (*includes)[i].Get();
  return nullptr;
}

void Style::CopyFrom(const Style& source) {
  const Entries& entries = source.GetEntries();
  for (unsigned int i = 0; i < entries.GetSize(); ++i) {
    // The cached form was compiled from the source's values, which need not be all that this node
    // holds.
    if (entries[i].key.GetKey() == kCompiledStyleKey) continue;
    Reference<Vantor::Object> value(entries[i].value);
    OnStoreObject(entries[i].key, value);
  }
  for (const Style& child : source) {
    // A node has one parent, so storing the child itself would move it out of source.
    Reference<Vantor::Object> clone(child.Clone());
    OnStoreObject(Address::Of<Style>(child.mID), clone);
  }
}

Vantor::Object* Style::FindResource(unsigned int typeIndex, Key32 key) {
  const Address address(typeIndex, key);
  for (Style* at = this; at; at = at->GetParent())
    if (Vantor::Object* found = QueryHeld(*at, address)) return found;
  const StyleSheet::Includes* includes = IncludesOf(*this);
  for (unsigned int i = includes ? includes->GetSize() : 0; i-- > 0;)
    if (Vantor::Object* found = QueryHeld(*(*includes)[i], address)) return found;
  return nullptr;
}

void SubStyle::OnQueryObject(Address address, Vantor::Object*& object) {
  Vantor::Object* own = nullptr;
  Style::OnQueryObject(address, own);
  // The search of this node uses its own variable, so object is written only on a hit here or by
  // the parent.
  if (own) {
    object = own;
    return;
  }
  // A compiled form taken from the parent would lack this state's own values.
  if (address.GetKey() == kCompiledStyleKey) return;
  if (Style* parent = GetParent()) parent->OnQueryObject(address, object);
}

Style& SubStyle::QueryChildByID(Key32 id, Style& fallback) {
  if (Style* child = FindChild(id)) return *child;
  if (id == GetID()) return *this;
  Style* parent = GetParent();
  // The call is virtual: nested states climb level by level until a plain style, which looks only
  // among its own children and handles the miss itself.
  return parent ? parent->QueryChildByID(id, fallback) : Missed(id, fallback);
}

namespace Detail {

ResourceBuilder::Build ResourceBuilder::Find(Key32 kind) noexcept {
  for (const ResourceBuilder* builder = GetFirst(); builder; builder = builder->GetNext())
    if (builder->mKind == kind) return builder->mBuild;
  return nullptr;
}

// Since the replaced function is returned, a caller can put it back with a second call.
ResourceBuilder::Build ResourceBuilder::Exchange(Key32 kind, Build build) noexcept {
  for (ResourceBuilder* builder = GetFirst(); builder; builder = builder->GetNext())
    if (builder->mKind == kind) return std::exchange(builder->mBuild, build);
  return nullptr;
}

}  // namespace Detail

}  // namespace Vantor::GLX
