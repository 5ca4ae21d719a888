#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Node.h"
#include "framework/core/Reference.h"
#include "framework/core/StaticItem.h"
#include "framework/core/file/PropertySheetInterface.h"

namespace Vantor::GLX {

class StyleSheet;

/// One node of a style tree: typed values by key (the Data::Dynamic) and
/// child styles by id, in the order they were stored. Style sheets build
/// trees from text (StyleSheet.h); objects take a node as their style, the
/// compiled styles read its values and layers look their fonts and images
/// up in it and its ancestors.
///
/// Storing is the tree's grammar, in this order of tests:
///
///   value stored           what happens
///   ---------------------  ----------------------------------------------------
///   a Style                it becomes the last child, under the key as its id
///                          (moved there when it is a child already, taken from
///                          another parent otherwise); nothing enters the map
///   a PreCompiledResource  the builder of its kind makes the resource, which is
///                          stored instead under the same key; without a builder
///                          the block is dropped
///   under "inherit"        a key or a key array is a path to a style defined
///                          earlier, whose values and children are copied in
///                          (Inherit); nothing is stored
///   anything else          the map, replacing what was at the address; a font
///                          or image set (kResourceRTTIDs) marks the node as
///                          holding resources
///
/// A state style (CreateState) is the block of an object state such as
/// "hover": it answers every value and id it lacks from its parent. A node
/// holds its children, not its parent. Main thread only.
class Style : public Data::Dynamic, public Node<Style, false> {
  VANTOR_OBJECT_CLASS(Style, Data::Dynamic, "GLX::Style")
 public:
  using Vantor::Object::operator new;
  using Vantor::Object::operator delete;

  /// Where a style caches its compiled form; cloning and inheriting skip it.
  static constexpr Key32 kCompiledStyleKey{0xAA4845B9u};
  /// The inherit directive.
  static constexpr Key32 kInheritKey{0x9E8D4758u};

  /// An empty root of the interface scale its dimension strings are read
  /// at; its entries live on allocator.
  Style(float scale, Key32 id, Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Releases the children, then leaves the parent, then the values go.
  ~Style() override;

  /// A new state style (SubStyle), linked nowhere; the caller takes the
  /// first reference.
  static Reference<Style> CreateState(float scale, Key32 id,
                                      Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());

  /// A new node of the same kind (plain or state), scale and id, with every
  /// value but the compiled style stored again in address order (the values
  /// themselves shared) and a clone of every child, in order.
  Reference<Style> Clone() const;

  /// The first child whose id is id, or fallback; a fallback to the null
  /// style is noted as a miss (Detail::StyleMisses). To ask whether a child
  /// exists, use FindChild.
  virtual Style& QueryChildByID(Key32 id, Style& fallback);

  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;

  float GetScale() const noexcept { return mScale; }
  Key32 GetID() const noexcept { return mID; }
  bool HoldsResources() const noexcept { return mHoldsResources; }
  bool IsState() const noexcept { return mState; }
  /// The style this one is a child of; null for a root.
  Style* GetParent() const noexcept { return static_cast<Style*>(GetList()); }
  /// The sibling stored just before this one; null for the first.
  Style* GetEarlierSibling() const noexcept { return GetNext(); }
  /// The topmost ancestor, this one for a root.
  Style& GetRoot() noexcept;
  /// The first child whose id is id (plain lookup, no fallback), or null.
  Style* FindChild(Key32 id) const noexcept;
  void SetID(Key32 id) noexcept { mID = id; }

  /// The resource of the type index under key: from this node or the nearest
  /// ancestor holding resources (a state style also asking its parents), then
  /// from the sheets the root sheet includes, the last first. Null when none
  /// has it.
  Vantor::Object* FindResource(unsigned int typeIndex, Key32 key);
  /// The same as a T, or T's null instance.
  template <class T>
  T& FindResource(Key32 key) {
    return *Cast<T>(FindResource(RunTimeTypeIndex<T>::value, key));
  }

 protected:
  Style(float scale, Key32 id, bool state, Vantor::Detail::Allocator& allocator);
  /// fallback for a lookup of id that found nothing, noted when it is the
  /// null style.
  Style& Missed(Key32 id, Style& fallback) const;

 private:
  /// Copies the values and children of the style path names into this one.
  void Inherit(ArrayViewOfType<const Key32> path);
  /// The style named by the first key of path, visible from this one.
  Style* FindBase(Key32 name);
  /// Stores every value of source but the compiled style, then clones of its children.
  void CopyFrom(const Style& source);
  void StoreResource(Address address, Vantor::Object& block);

  float mScale;
  Key32 mID;
  bool mHoldsResources = false;
  bool mState = false;
};

/// A state style: the block of an object state, which falls back to its
/// parent for every value and id it does not hold itself (the compiled style
/// excepted: each state compiles its own).
class SubStyle final : public Style {
  VANTOR_OBJECT_CLASS(SubStyle, Style, "GLX::SubStyle")
 public:
  SubStyle(float scale, Key32 id, Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator())
      : Style(scale, id, true, allocator) {}

  void OnQueryObject(Address address, Vantor::Object*& object) override;
  /// An own child first, then itself when id is its own, then what the
  /// parent answers; fallback for a state style without a parent.
  Style& QueryChildByID(Key32 id, Style& fallback) override;
};

/// The type indices of the resources a style can hold: fonts and image sets
/// (vector sets are image sets too), set by the units that build them; 0
/// stands for none.
extern unsigned int kResourceRTTIDs[2];

namespace Detail {

/// A @Font, @Bitmap or @VectorSet block as the style-sheet reader made it:
/// its entries and its kind ("Font", "Bitmap" or "VectorSet").
class PreCompiledResource final : public Data::Dynamic {
  VANTOR_OBJECT_CLASS(PreCompiledResource, Data::Dynamic, "GLX::Detail::PreCompiledResource")
 public:
  explicit PreCompiledResource(Key32 kind, Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator())
      : Data::Dynamic(allocator), mKind(kind) {}

  Key32 GetKind() const noexcept { return mKind; }

 private:
  Key32 mKind;
};

/// The maker of one kind of resource block, registered by the unit that
/// owns the resource type; declare one as a static. A block of a kind nobody
/// registered is dropped.
///
///   Detail::ResourceBuilder gFontBuilder("Font", &BuildFont);
class ResourceBuilder : public Vantor::Detail::StaticItem<ResourceBuilder> {
 public:
  /// The resource made from the block stored under key, with the type index
  /// it is stored under; the null item for nothing.
  using Build = File::PropertySheet::Item (*)(PreCompiledResource& block, Key32 key);

  ResourceBuilder(Key32 kind, Build build) noexcept : mKind(kind), mBuild(build) {}

  /// The builder of kind registered first, or null.
  static Build Find(Key32 kind) noexcept;
  /// Puts build in the place of the builder of kind registered first and
  /// returns the one it replaces; null, and nothing replaced, when kind has
  /// none. For tests that stand in for a resource type.
  static Build Exchange(Key32 kind, Build build) noexcept;

 private:
  Key32 mKind;
  Build mBuild;
};

}  // namespace Detail

}  // namespace Vantor::GLX
