#pragma once

#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/tree/Object.h"

namespace Vantor::GLX::Core {

/// The tree's passes, each a family of routines specialised by flags and
/// reached through a table whose index bit k is flag k:
///
///   family           flags  entries  index formed by the caller
///   ---------------  -----  -------  --------------------------------------------------
///   AttachRecursive  5      32       enable & 0x0F, + 0x10 when the target window is real
///   DetachRecursive  8      256      enable (bits 0-5), + 0x40 leave the parent, + 0x80 dying
///   ProcessUpdate    2      4        dirty & ~busy & 3
///   ProcessRefresh   6      64       dirty & ~busy
///   ParseMouseOver   (4 answers)     the node's OnMouseOver answer
///
/// Each member contains only the steps its flags ask for. The step order of
/// each family is written at its definition (AttachRecursive.cpp,
/// DetachRecursive.h, ProcessUpdate.cpp, ProcessRefresh.cpp, ParseMouseOver.cpp).
struct Object::Internal {
  using AttachFn = void (*)(Window& window, Object& node);
  /// Returns parent unchanged.
  using DetachFn = Object* (*)(Object* parent, Object* node);
  /// True ends the search: a target was found and no older sibling is searched.
  using ParseFn = bool (*)(Matrix& matrix, Object& node, MouseOver reason, unsigned char extra, const Point& point,
                           Object*& hit);
  /// A parent's set of the children that have a z-index, in its property bag.
  using ZRegistry = ObjectOf<Sequence<Object*, Vantor::Detail::Null>>;

  template <bool... kFlags>
  static void AttachRecursive(Window& window, Object& node);
  template <bool... kFlags>
  static Object* DetachRecursive(Object* parent, Object* node);
  template <bool... kFlags>
  static void ProcessUpdate(Object& node);
  template <bool... kFlags>
  static void ProcessRefresh(Object& node);
  template <Return kAnswer>
  static bool ParseMouseOver(Matrix& matrix, Object& node, MouseOver reason, unsigned char extra, const Point& point,
                             Object*& hit);

  struct AttachRecursiveBinder {
    using Function = AttachFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &AttachRecursive<kFlags...>;
    }
  };
  struct DetachRecursiveBinder {
    using Function = DetachFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &DetachRecursive<kFlags...>;
    }
  };
  struct ProcessUpdateBinder {
    using Function = PassFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &ProcessUpdate<kFlags...>;
    }
  };
  struct ProcessRefreshBinder {
    using Function = PassFn;
    template <bool... kFlags>
    static constexpr Function Bind() noexcept {
      return &ProcessRefresh<kFlags...>;
    }
  };

  static constexpr unsigned int kAttachFlags = 5;
  static constexpr unsigned int kDetachFlags = 8;
  static constexpr unsigned int kUpdateFlags = 2;
  static constexpr unsigned int kRefreshFlags = 6;
  /// Attach index bit: the target window is a real window.
  static constexpr unsigned char kAttachToRealWindow = 0x10;
  /// Detach index bits the callers add to the node's enable bits.
  static constexpr unsigned char kDetachLeaveParent = 0x40;
  static constexpr unsigned char kDetachDying = 0x80;

  static const AttachFn* const kAttachFns;
  static const DetachFn* const kDetachFns;
  /// The ParseMouseOver members by answer.
  static const ParseFn kMouseOverFns[kReturnCount];

  /// The do-nothing layout function.
  static void OnAlignNull(Object& node, Vantor::Object& layoutData);

  // Marking.

  /// node.dirty |= bit, then the descendant bit and bit (as far as node's
  /// mask passes it) up from node's parent; counts one change.
  static void Mark(Object& node, unsigned char bit) noexcept;
  /// Mark without damage: a layout pass aligning node again, whose picture
  /// that alone leaves as it is (what the align moves or resizes marks itself).
  static void MarkLayout(Object& node, unsigned char bit) noexcept;
  /// ORs bits into each ancestor from at up, each passing on only the bits
  /// its mask keeps, until one already holds all of them.
  static void Propagate(Object& at, unsigned char bits) noexcept;
  /// One more change on the desktop's counter.
  static void CountChange() noexcept;
  /// The picture where node was last drawn is out of date: its window draws
  /// that area again in the next frame, and where node then draws
  /// (ObjectDraw.cpp).
  static void Damage(Object& node) noexcept;
  /// Sets or clears one of node's enable bits (the desktop's focus and the
  /// input processing's mouse-over bits).
  static void SetEnable(Object& node, unsigned char bit, bool on) noexcept {
    node.mEnable = static_cast<unsigned char>(on ? node.mEnable | bit : node.mEnable & ~bit);
  }

  // The z-registry.

  /// parent's registry, or null when it has none yet.
  static ZRegistry* FindRegistry(Object& parent);
  /// parent's registry, made empty when it has none.
  static ZRegistry& AquireRegistry(Object& parent);
  /// Files node in parent's registry (made when missing) and sets parent's z-ordered flag.
  static void JoinRegistry(Object& parent, Object& node);
  /// Takes node out of registry and sets parent's z-ordered flag to whether
  /// the registry still holds someone.
  static void LeaveRegistry(ZRegistry& registry, Object& parent, Object& node);

  // What callers outside the recursion run.

  /// The attach pass of node to window.
  static void Attach(Window& window, Object& node);
  /// Marks parent for measuring as a removed child does, then runs the detach
  /// pass of node under parent with the caller's index bits added.
  static void Remove(Object& parent, Object& node, unsigned char extra);
  /// The update then the refresh member for node's dirty bits without the
  /// phases that are running on it (RunningPhases), the dirty byte read again
  /// after the update.
  static void Visit(Object& node);
  /// The immediate refresh: a visit of node inside a graphics access scope,
  /// which closes also when a hook throws. It draws nothing; the changed marks
  /// it sets wait for the next draw. From inside one of node's own phases it
  /// runs what is pending besides that phase.
  static void Refresh(Object& node);
  /// The dirty bits a visit leaves out while busy: the running phases and the
  /// ones that lead into them, so that a rebuild or a measure requested during
  /// node's own align (both end in an align) does not start that align again.
  static constexpr unsigned char RunningPhases(unsigned char busy) noexcept {
    unsigned int running = busy;
    if (running & kDirtyRealign) running |= kDirtyAccommodate;
    if (running & kDirtyAccommodate) running |= kDirtyRebuildLayout;
    return static_cast<unsigned char>(running);
  }
  /// Calls visit on each child of node, oldest first. The child and its
  /// newer sibling are held while visit runs, so it may remove or destroy
  /// either: the walk goes on from the child, or else the sibling, while it
  /// is still a child of node.
  template <class Visitor>
  static void ForEachChild(Object& node, Visitor visit) {
    for (Object* child = node.GetLast(); child;) {
      const Reference<Object> held(child);
      const Reference<Object, false> newer(child->GetPrevious());
      visit(*child);
      if (child->GetList() == &node)
        child = child->GetPrevious();
      else
        child = newer.Get() && newer->GetList() == &node ? newer.Get() : nullptr;
    }
  }
  static bool IsReal(const Window& window) noexcept;
};

}  // namespace Vantor::GLX::Core
