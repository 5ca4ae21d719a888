#pragma once

#include "audio/network/Access.h"
#include "audio/network/Component.h"
#include "audio/network/MatrixMap.h"
#include "audio/network/Transaction.h"
#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"

#include <cstdint>

// The payload of a matrix component's block, version 1 (little-endian):
//
//   offset   size  field
//   -------  ----  ------------------------------------------------------------
//   0        2     n: number of connections
//   2+13i    1     connection i enabled (0 or 1; bit 0 read)
//   3+13i    4     its source key
//   7+13i    4     its destination key (0: none)
//   11+13i   4     its amount (float)
//
// Every version is read so. Amounts are kept as stored (not limited).
//
// An edit record's context starts with its operation code; the images follow
// it in the record (the block's payload or one 13-byte connection):
//
//   code  context after it  before-image       after-image       undo              redo
//   ----  ----------------  -----------------  ----------------  ----------------  ------------------
//   0     -                 the whole payload  -                 decode it         empty the list
//   1     -                 -                  the added one     drop the last     append it
//   2     16-bit index      the removed one    -                 insert it back    remove at index
//   3     16-bit index      the one at index   the one at index  write the before  write the after
//
// The older block Export reads: 16-bit count, then per connection 21 bytes:
// enabled (8-bit, bit 0), source id (64-bit), destination id (64-bit), amount.

namespace Nodal::Matrix {

/// One modulation route. The blank connection (what grows a decoded list)
/// is disabled, from source 0 to destination 0, amount 0.
struct Connection {
  bool enabled = false;
  Vantor::Key32 source = Vantor::kZeroKey;
  /// 0: no destination; such a connection is listed but never compiled.
  Vantor::Key32 destination = Vantor::kZeroKey;
  float amount = 0.0f;

  static constexpr unsigned int kSize = 13;

  /// Enabled with a destination: what a processor compiles.
  bool IsInUse() const noexcept { return enabled && destination != Vantor::kZeroKey; }

  void Encode(Vantor::Data::Encoder& encoder) const;
  void Decode(Vantor::Data::Decoder& decoder);
  bool operator==(const Connection&) const = default;
};

/// The connections of one sampler group: a persistent, undoable component of
/// a document module. Every edit is one undo step of the module's network
/// (described "Add Modulator", "Remove Modulator", "Clear Modulators" or
/// "Edit Modulation Amount") that holds just what it changed. Amounts set
/// here are limited to their destination's range (1 for one the map does not
/// know). A connection the map cannot resolve stays listed, saved and undone
/// but modulates nothing. Main thread; the audio side sees the connections
/// only through a Processor built from them.
class Component : public Nodal::Component {
  VANTOR_OBJECT_CLASS(Component, Nodal::Component, "Nodal::Matrix::Component")

  class Edit;
  /// (source id, destination id, amount) of an enabled connection of an older block.
  using Exported = Vantor::Array<Vantor::Tuple<std::uint64_t, std::uint64_t, float>>;

  static constexpr std::uint16_t kVersion = 1;
  /// What AddConnection stops at; a decoded list may hold up to 65535.
  static constexpr unsigned int kMaxConnections = 255;

  /// A persistent component of access's module with no connections.
  Component(Core::Access& access, Map& map, Vantor::Key32 key);

  /// Appends the connection as one undo step; nothing with kMaxConnections.
  void AddConnection(const Connection& connection);
  /// Removes the connection at index, later ones move down; nothing for an
  /// index past the list.
  void RemoveConnection(unsigned int index);
  void Clear();
  /// Opens a continuous edit of the connection at index (a drag): every
  /// SetConnection through it reaches the module at once, and the whole edit
  /// is one undo step, filed when the caller lets the Edit go (none when
  /// nothing changed).
  Vantor::Reference<Edit> Begin(unsigned int index);
  /// Writes the connection at the edit's index and notifies the module; an
  /// index past the list changes nothing.
  void SetConnection(Edit& edit, const Connection& connection);

  unsigned int GetNumConnection() const noexcept { return mConnections.GetSize(); }
  const Connection& GetConnection(unsigned int index) const noexcept { return mConnections[index]; }
  const Vantor::Array<Connection>& GetConnections() const noexcept { return mConnections; }
  Map& GetMap() const noexcept { return *mMap; }

  /// Empties the list.
  void OnReset() override;
  void OnDecode(std::uint16_t version, Vantor::Data::Decoder& decoder, bool undo) override;
  std::uint16_t OnEncode(Vantor::Data::Encoder& encoder) const override;
  void OnBeginTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& before) override;
  void OnEndTransaction(Vantor::Data::Decoder& context, Vantor::Data::Encoder& after) override;
  void OnUndo(Vantor::Data::Decoder& decoder, bool redo) override;

  /// Appends the enabled connections of an older block; the decoder moves
  /// past what it read.
  static void Export(Vantor::Data::Decoder& decoder, Exported& connections);

 private:
  enum Operation : std::uint8_t { kClear = 0, kAdd = 1, kRemove = 2, kEdit = 3 };

  /// connection with its amount limited to its destination's range.
  Connection Limited(const Connection& connection) const noexcept;
  /// The before- (before true) or after-image of the edit the context describes.
  void Image(Vantor::Data::Decoder& context, Vantor::Data::Encoder& image, bool before) const;

  Vantor::Reference<Map> mMap;
  Vantor::Array<Connection> mConnections;
};

/// An open "Edit Modulation Amount" record of one connection, held by its
/// caller for the length of a continuous edit.
class Component::Edit : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Edit, Vantor::Object, "Nodal::Matrix::Component::Edit")
 public:
  Edit(Component& component, std::uint16_t index);

  std::uint16_t GetIndex() const noexcept { return mIndex; }

 private:
  std::uint16_t mIndex;
  Nodal::Component::Record mRecord;
};

}  // namespace Nodal::Matrix
