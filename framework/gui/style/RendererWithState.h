#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/Assert.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/style/StandardRenderer.h"
#include "framework/gui/style/ZOrder.h"

#include <cstdint>
#include <new>

namespace Vantor::GLX::Detail {

/// The renderer of one object whose style has a layer keeping per-object
/// state: it makes and owns one state per occurrence of such a layer (the
/// background list first, each list in order), lets those layers take part
/// in the measure and align passes, and draws every layer with its state.
/// Build or reuse it through Share; the object's renderer reference owns it.
///
/// Drawing is chosen by the align pass: until the first one the object draws
/// nothing; each one installs the drawing of the children in sibling order,
/// or, while a child has a z-index, in the order of the z-order list it
/// fills under kZOrderKey of the object's property bag.
///
/// Variants by the six low renderer flags, drawn as DrawObject.h tells.
class RendererWithState : public StandardRenderer {
  VANTOR_OBJECT_CLASS(RendererWithState, StandardRenderer, "GLX::Detail::RendererWithState")
 public:
  static constexpr Key32 kKind{"RendererWithState"};
  /// Where the object's z-order list lives, apart from the standard renderer's.
  static constexpr Key32 kZOrderKey{0x0E8B0847u};

  template <unsigned int kVariant>
  class Variant;

  /// A stateful layer's occurrence and the state it made for the object.
  struct Stateful {
    const Layer* layer;
    Reference<Vantor::Object> state;
  };
  /// A layer of a list and the cell of its state: inside the states for a
  /// stateful layer, the shared null state otherwise.
  struct LayerBinding {
    const Layer* layer;
    Reference<Vantor::Object>* state;
  };

  /// Storage sized once, exactly, that never moves: bindings point into the
  /// states. Ends its elements last first.
  template <class T>
  class FixedList {
   public:
    FixedList() noexcept = default;
    ~FixedList();
    FixedList(const FixedList&) = delete;
    FixedList& operator=(const FixedList&) = delete;

    /// Room for exactly capacity elements (none for 0); raises
    /// std::bad_alloc when the standard allocator has none.
    void Reserve(unsigned int capacity);
    /// Within the reserved room.
    T& Append(T&& element) noexcept {
      VANTOR_ASSERT(mSize < mCapacity);
      return *new (mData + mSize++) T(static_cast<T&&>(element));
    }

    unsigned int GetSize() const noexcept { return mSize; }
    unsigned int GetCapacity() const noexcept { return mCapacity; }
    T* begin() const noexcept { return mData; }
    T* end() const noexcept { return mData + mSize; }
    T& operator[](unsigned int position) const noexcept {
      VANTOR_ASSERT(position < mSize);
      return mData[position];
    }

   private:
    Vantor::Detail::Allocator* mAllocator = nullptr;
    T* mData = nullptr;
    unsigned int mSize = 0;
    unsigned int mCapacity = 0;
  };

  /// The renderer of variant kVariant of style for object: its current
  /// renderer when that is a stateful renderer of this variant made from
  /// this style, else a new one. The caller retains it.
  template <unsigned int kVariant>
  static Core::Renderer& Share(const CStyle& style, GLX::Object& object);

  const FixedList<Stateful>& GetStates() const noexcept { return mStates; }
  const FixedList<LayerBinding>& GetBackgroundBindings() const noexcept { return mBackground; }
  const FixedList<LayerBinding>& GetForegroundBindings() const noexcept { return mForeground; }
  /// The object's z-order list since an align pass found a z-indexed child.
  const ZOrderList* GetZOrder() const noexcept { return mZOrder; }

  /// The content size raised to what each stateful layer needs; the
  /// re-measure flag set when one of them asks for it.
  void OnAccommodate(Core::Object& node, Vantor::Object& layoutData) override;
  /// The variants' align pass: Align with their two drawing routines.
  void OnAlign(Core::Object& node, Vantor::Object& layoutData) override = 0;
  /// The drawing the last align pass chose; nothing before the first.
  void OnDraw(Core::Matrix& matrix, Core::Object& node, bool changed) final { (this->*mDraw)(matrix, node, changed); }

 protected:
  using DrawFn = void (RendererWithState::*)(Core::Matrix& matrix, Core::Object& node, bool changed);

  /// Makes the states of the stateful layers of the lists the two flags
  /// name (the states' room is reserved for both lists whatever the flags,
  /// before the first state is made). A throw undoes what was made.
  RendererWithState(const CStyle& style, GLX::Object& object, Key32 kind, unsigned int variant, bool background,
                    bool foreground);
  ~RendererWithState() override;

  /// The content height raised to what each stateful layer needs; then
  /// siblings or zOrdered becomes the drawing, by node's z-order flag, and
  /// for the latter the z-order list is filled.
  void Align(Core::Object& node, Vantor::Object& layoutData, DrawFn siblings, DrawFn zOrdered);

  /// What the variants hand to DrawObject.
  template <bool kZOrdered>
  struct Parts {
    const RendererWithState& renderer;
    void Background(Core::Matrix& matrix, const Size& size, bool changed) const {
      DrawBindings(renderer.mBackground, matrix, size, changed);
    }
    void Foreground(Core::Matrix& matrix, const Size& size, bool changed) const {
      DrawBindings(renderer.mForeground, matrix, size, changed);
    }
    void Children(Core::Matrix& matrix, Core::Object& node, bool) const {
      // A list that could not be stored is missing: the siblings stand in.
      if constexpr (kZOrdered) {
        if (renderer.mZOrder) return DrawZOrder(matrix, *renderer.mZOrder);
      }
      DrawSiblings(matrix, node);
    }
  };

 private:
  static void DrawBindings(const FixedList<LayerBinding>& bindings, Core::Matrix& matrix, const Size& size,
                           bool changed);
  void Bind(const CStyle::Layers& layers, GLX::Object& object, FixedList<LayerBinding>& bindings);
  void DrawNothing(Core::Matrix&, Core::Object&, bool) {}

  // Declared in the order of construction: the lists end foreground first,
  // then background, then the states, last made first.
  FixedList<Stateful> mStates;
  FixedList<LayerBinding> mBackground;
  FixedList<LayerBinding> mForeground;
  ZOrderList* mZOrder = nullptr;
  DrawFn mDraw = &RendererWithState::DrawNothing;
};

template <unsigned int kVariant>
class RendererWithState::Variant final : public RendererWithState {
 public:
  static constexpr bool kBackground = (kVariant & CStyle::kRendererBackground) != 0;
  static constexpr bool kForeground = (kVariant & CStyle::kRendererForeground) != 0;

  Variant(const CStyle& style, GLX::Object& object) : RendererWithState(style, object, kKind, kVariant, kBackground, kForeground) {}

  void OnAlign(Core::Object& node, Vantor::Object& layoutData) override {
    Align(node, layoutData, static_cast<DrawFn>(&Variant::Draw<false>), static_cast<DrawFn>(&Variant::Draw<true>));
  }

  /// The children in z order (true) or sibling order (false).
  template <bool kZOrdered>
  void Draw(Core::Matrix& matrix, Core::Object& node, bool changed) {
    DrawObject<kVariant>(matrix, node, changed, GetStyle(), Parts<kZOrdered>{*this});
  }
};

template <class T>
RendererWithState::FixedList<T>::~FixedList() {
  while (mSize) mData[--mSize].~T();
  if (mData) mAllocator->OnFree(mData);
}

template <class T>
void RendererWithState::FixedList<T>::Reserve(unsigned int capacity) {
  VANTOR_ASSERT(mCapacity == 0);
  if (capacity == 0) return;
  Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator();
  void* block = allocator.Allocate(static_cast<std::uint64_t>(capacity) * sizeof(T), {});
  if (!block) throw std::bad_alloc();
  mAllocator = &allocator;
  mData = static_cast<T*>(block);
  mCapacity = capacity;
}

template <unsigned int kVariant>
Core::Renderer& RendererWithState::Share(const CStyle& style, GLX::Object& object) {
  static_assert(kVariant < kVariantCount);
  Core::Renderer& current = object.GetRenderer();
  if (Matches(current, kKind, kVariant, &style)) return current;
  return *new (Heap{}) Variant<kVariant>(style, object);
}

}  // namespace Vantor::GLX::Detail
