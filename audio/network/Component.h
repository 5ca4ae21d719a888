#pragma once

#include "audio/network/Access.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/State.h"

#include <cstddef>
#include <cstdint>

// The state block of a component inside its module's state, little-endian:
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     payload length n (the 6 header bytes not counted)
//   4       2     version, as OnEncode returned it
//   6       n     payload, as OnEncode wrote it
//
// A component that is not persistent writes and reads nothing.

namespace Nodal {

class Module;

namespace Internal {
class ComponentRecord;
}

/// A persistent, versioned, undoable part of a document module's state (a
/// parameter set, a matrix, a property set, the sampler's zones). Derive,
/// answer OnReset, OnEncode and OnDecode, and make every edit inside a
/// Record (Transaction.h), which files the edit as one undo step and
/// notifies the module:
///
///   void Gain::Set(float value) {
///     const Record record(*this, L"Gain");
///     mValue = value;
///   }
///
/// A component belongs to the module of the edit handle it was built with,
/// for its whole life. The module keeps its components in one list (which
/// retains them): a new one goes to the head, and every walk starts at the
/// tail, so components are visited in the order they were attached, as
/// changed by InsertBefore, InsertAfter and SendTop. While connected it
/// reports to its module; a detached component, or one whose module died,
/// reaches nothing. Main thread only.
class Component : public Vantor::Item<Component, Vantor::ListPolicy<true, true>>, public Vantor::State {
  VANTOR_OBJECT_CLASS(Component, Vantor::Object, "Nodal::Component")

  using List = Vantor::List<Component, Vantor::ListPolicy<true, true>>;
  using NotifyFunction = void (*)(Module& module, unsigned int code);
  class Record;

  enum Persistency : std::uint8_t { kNotPersistent = 0, kPersistent = 1 };

  static constexpr unsigned int kBlockHeaderSize = 6;
  /// The edit counter a disconnected component counts into.
  static inline unsigned int st_null = 0;

  /// Belongs to the module of access and attaches itself to it.
  Component(Core::Access& access, Vantor::Key32 key, Persistency persistency);
  /// Advances the network's change count when connected, and leaves its list.
  ~Component() override;

  /// Sets every value to its default.
  virtual void OnReset() = 0;
  /// Reads a payload written with version; undo is true while undo or redo
  /// replays it. decoder covers exactly the payload.
  virtual void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) = 0;
  /// Appends the payload and returns its version.
  virtual std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const = 0;
  /// Write the before- and after-image of an edit for the context a Record
  /// was given. The defaults write the whole state block and ignore the
  /// context; a component that overrides one overrides all three hooks.
  virtual void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before);
  virtual void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after);
  /// Restores from a record's images (redo false: the before-image). The
  /// default reads the default hooks' two blocks, leaves the decoder after
  /// the one it read and notifies.
  virtual void OnUndo(Vantor::Data::Decoder& decoder, bool redo);

  /// Links the component at the head of its module's list (the list retains
  /// it; it leaves any list it was in) and connects it.
  void Attach(Core::Access& access);
  /// Links the component beside other, so that walks visit it just before
  /// (InsertBefore) or just after (InsertAfter) other, and connects it.
  /// Nothing happens when other belongs to another module.
  void InsertBefore(Core::Access& access, Component& other);
  void InsertAfter(Core::Access& access, Component& other);
  /// Moves a listed component to the head: the last place of the walk.
  void SendTop(Core::Access& access);
  /// Sends components to the head from the head down: each one placed goes
  /// right below the one placed before (the first to the head). Placing a
  /// sequence last to first leaves the order SendTop of each first to last
  /// leaves, but moves only the components not standing there already.
  class TopOrder;
  /// Disconnects a connected component, drops its data (OnReleaseData, once
  /// in its life) and takes it out of the list, whose release may end it.
  void Detach(Core::Access& access);

  /// Counts a change and tells the module (code 0): the way every component
  /// reports a change.
  void Notify();
  /// OnReset, then Notify.
  void Reset();
  /// Appends the state block (nothing when not persistent).
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads one state block and notifies (nothing when not persistent). The
  /// decoder always ends after the block, however much OnDecode read; a
  /// block longer than the data fails the decoder and is not read.
  void Decode(Vantor::Data::Decoder& decoder, bool undo);
  /// What a disconnected component notifies.
  static void NotifyNull(Module& module, unsigned int code);

  Vantor::Key32 GetKey() const noexcept { return mKey; }
  /// Where the key lives in a component, for script members that read and
  /// write it in place.
  static std::ptrdiff_t KeyOffset() noexcept {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return offsetof(Component, mKey);
#pragma GCC diagnostic pop
  }
  /// The key of the class's qualified name; with GetKey, the component's identity in undo records.
  Vantor::Key32 GetClassKey() const noexcept { return GetClass().GetKey(); }
  Module& GetModule() const noexcept { return *mModule; }
  bool IsPersistent() const noexcept { return mPersistent; }
  /// A component the module's chunk has no block for yet (one enabled while
  /// the chunk is read) stops being persistent until the reading ends.
  void SetPersistent(bool persistent) noexcept { mPersistent = persistent; }
  bool IsConnected() const noexcept { return mConnected; }

 private:
  friend class Module;
  friend class Internal::ComponentRecord;

  /// The flag bit that makes OnReleaseData run once.
  static constexpr unsigned char kDataReleased = 1;

  void Connect() noexcept;
  void Disconnect() noexcept;
  void ReleaseData();
  /// Decode without the notification.
  void DecodeBlock(Vantor::Data::Decoder& decoder, bool undo);
  /// Links the component into other's list, offset places above other
  /// (0: visited just before it, 1: just after), and connects it.
  void Place(Component& other, unsigned int offset);

  Vantor::Key32 mKey;
  Module* mModule;
  Vantor::State* mNetworkCounter;
  bool mPersistent;
  NotifyFunction mNotify = &NotifyNull;
  unsigned int* mEditCounter = &st_null;
  bool mConnected = false;
};

/// See Component::TopOrder above. Main thread; the lists must not change
/// otherwise while one places.
class Component::TopOrder {
 public:
  explicit TopOrder(Core::Access&) noexcept {}

  void Place(Component& component) noexcept {
    List* list = component.GetList();
    if (!list) return;
    if (!mPlaced || mPlaced->GetList() != list) {
      if (list->GetFirst() != &component) list->Add(component);
    } else if (mPlaced->GetNext() != &component) {
      list->AddNext(component, *mPlaced);
    }
    mPlaced = &component;
  }

 private:
  Component* mPlaced = nullptr;
};

}  // namespace Nodal
