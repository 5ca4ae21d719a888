/*
 * Keeps a group's modulation routes in an ordered list and makes each edit undoable. An edit opens
 * a Record with a short context (operation code, perhaps an index) and then changes the list;
 * Image writes the affected connections for that context, and OnUndo reads them back. Context,
 * Image and OnUndo must therefore agree on the layout of each code. Undo finds connections by
 * position, so steps have to be replayed in order.
 */
#include "audio/network/MatrixComponent.h"

#include <algorithm>

namespace Nodal::Matrix {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

// 1 byte enabled, two 8-byte ids and a 4-byte amount: 1 + 8 + 8 + 4.
constexpr unsigned int kExportedSize = 21;

/// The context bytes of an operation, with the index where it has one.
struct Context {
  unsigned char bytes[3];
  unsigned int size;

  Context(std::uint8_t code) : bytes{code, 0, 0}, size(1) {}
  // The low byte comes first, as in the little-endian payload: index 300 gives 44, then 1.
  Context(std::uint8_t code, unsigned int index)
      : bytes{code, static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8)}, size(3) {}

  // The view points into this object, so one taken from a temporary Context ends with the
  // expression that made it.
  Vantor::ArrayViewOfType<const unsigned char> GetView() const noexcept { return {bytes, size}; }
};

}  // namespace

void Connection::Encode(Encoder& encoder) const {
  // This order is the stored layout and must match Decode. Its 1 + 4 + 4 + 4 bytes must equal
  // kSize, by which OnDecode divides.
  Vantor::Data::Detail::EncodeArgumentsR(encoder, enabled, source, destination, amount);
}

void Connection::Decode(Decoder& decoder) {
  Vantor::Data::Detail::DecodeArgumentsR(decoder, enabled, source, destination, amount);
}

Component::Component(Core::Access& access, Map& map, Vantor::Key32 key)
    : Nodal::Component(access, key, kPersistent), mMap(map) {}

void Component::AddConnection(const Connection& connection) {
  // Tested before the record opens, so a refused add leaves no undo step.
  if (mConnections.GetSize() >= kMaxConnections) return;
  // A named local, so it is destroyed after the append and the after-image can find the new
  // connection at the end of the list.
  const Record record(*this, L"Add Modulator", Context(kAdd).GetView());
  mConnections.Append(Limited(connection));
}

void Component::RemoveConnection(unsigned int index) {
  if (index >= mConnections.GetSize()) return;
  const Record record(*this, L"Remove Modulator", Context(kRemove, index).GetView());
  mConnections.Remove(index);
}

void Component::Clear() {
  const Record record(*this, L"Clear Modulators", Context(kClear).GetView());
  mConnections.Clear();
}

// The index is not checked here; SetConnection and Image compare it with the list size whenever
// they use it.
Vantor::Reference<Component::Edit> Component::Begin(unsigned int index) {
  return Vantor::Reference<Edit>(new (Vantor::Heap{}) Edit(*this, static_cast<std::uint16_t>(index)));
}

// Opens no record of its own: the one inside the edit spans all calls, so a long drag keeps just
// its first and last state.
void Component::SetConnection(Edit& edit, const Connection& connection) {
  if (edit.GetIndex() >= mConnections.GetSize()) return;
  mConnections[edit.GetIndex()] = Limited(connection);
  Notify();
}

void Component::OnReset() { mConnections.Clear(); }

void Component::OnDecode(std::uint16_t, Decoder& decoder, bool) {
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  // A count the block cannot hold is damage: it grows no phantom connections,
  // and it fails the decoder, so a reader of headerless legacy data does not
  // go on at the wrong place.
  const auto held = static_cast<unsigned int>(std::min<std::size_t>(count, decoder.GetRemaining() / Connection::kSize));
  // With a count of 5 and 30 bytes left, 30 / 13 gives 2: two connections are read, then the
  // decoder is failed.
  mConnections.SetSize(held);
  for (Connection& connection : mConnections) Vantor::Data::Decode(decoder, connection);
  if (held < count) decoder.Fail();
}

std::uint16_t Component::OnEncode(Encoder& encoder) const {
  // This payload is also the before-image of a clear, which OnUndo hands back to OnDecode.
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(mConnections.GetSize()));
  for (const Connection& connection : mConnections) Vantor::Data::Encode(encoder, connection);
  return kVersion;
}

void Component::OnBeginTransaction(Decoder& context, Encoder& before) { Image(context, before, true); }

void Component::OnEndTransaction(Decoder& context, Encoder& after) { Image(context, after, false); }

// Changes the list directly, without a Record, so a replay does not file a new step.
void Component::OnUndo(Decoder& decoder, bool redo) {
  // No operation has this code, so if it stays in place the switch changes nothing.
  std::uint8_t code = 0xFF;
  Vantor::Data::Decode(decoder, code);
  std::uint16_t index = 0;
  Connection before;
  Connection after;
  switch (code) {
    case kClear:
      if (redo)
        mConnections.Clear();
      else
        OnDecode(kVersion, decoder, true);
      return;
    case kAdd:
      Vantor::Data::Decode(decoder, after);
      // Tested before the list is touched, so a cut-off record cannot put a half-read connection
      // into it.
      if (decoder.IsFailed()) return;
      // The amount was limited when the connection was first added, so redo appends it as stored.
      // Undo can drop the last one because an add only ever appends.
      if (redo)
        mConnections.Append(after);
      else if (!mConnections.Empty())
        mConnections.Pop();
      return;
    case kRemove:
      // The index comes from the context, the connection from the before-image behind it. On undo
      // an index past the end is brought back to the end: 7 in a list of 5 inserts at 5.
      Vantor::Data::Detail::DecodeArgumentsR(decoder, index, before);
      if (decoder.IsFailed()) return;
      if (!redo)
        mConnections.Insert(std::min<unsigned int>(index, mConnections.GetSize()), before);
      else if (index < mConnections.GetSize())
        mConnections.Remove(index);
      return;
    case kEdit:
      // Both images are read whichever is wanted, since the after-image lies behind the
      // before-image.
      Vantor::Data::Detail::DecodeArgumentsR(decoder, index, before, after);
      if (decoder.IsFailed() || index >= mConnections.GetSize()) return;
      mConnections[index] = redo ? after : before;
      return;
    default:
      return;
  }
}

void Component::Export(Decoder& decoder, Exported& connections) {
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  // Stops at the first entry that is not whole: a count of 3 with 50 bytes left reads two (42
  // bytes) and leaves 8. Disabled entries are still read, to reach the next one.
  for (unsigned int i = 0; i < count && decoder.GetRemaining() >= kExportedSize; ++i) {
    bool enabled = false;
    std::uint64_t source = 0;
    std::uint64_t destination = 0;
    float amount = 0.0f;
    Vantor::Data::Detail::DecodeArgumentsR(decoder, enabled, source, destination, amount);
    if (enabled) connections.Append({source, destination, amount});
  }
}

Connection Component::Limited(const Connection& connection) const noexcept {
  // An unknown destination yields the "None" entry, so its range of 1 applies. With range 0.5 an
  // amount of -0.8 becomes -0.5. The range must not be negative, as std::clamp needs its low bound
  // not above its high one.
  const float range = mMap->GetDestByID(connection.destination).range;
  Connection limited = connection;
  limited.amount = std::clamp(connection.amount, -range, range);
  return limited;
}

// Writes nothing where an operation has no image on that side, or where the index is past the
// list; OnUndo relies on the same choice per code.
void Component::Image(Decoder& context, Encoder& image, bool before) const {
  std::uint8_t code = 0xFF;
  std::uint16_t index = 0;
  Vantor::Data::Decode(context, code);
  switch (code) {
    case kClear:
      if (before) OnEncode(image);
      return;
    case kAdd:
      if (!before && !mConnections.Empty()) Vantor::Data::Encode(image, mConnections.GetLast());
      return;
    case kRemove:
      Vantor::Data::Decode(context, index);
      if (before && index < mConnections.GetSize()) Vantor::Data::Encode(image, mConnections[index]);
      return;
    case kEdit:
      Vantor::Data::Decode(context, index);
      if (index < mConnections.GetSize()) Vantor::Data::Encode(image, mConnections[index]);
      return;
    default:
      return;
  }
}

// The record is a member, so it opens with the Edit and closes when the Edit is destroyed.
Component::Edit::Edit(Component& component, std::uint16_t index)
    : mIndex(index), mRecord(component, L"Edit Modulation Amount", Context(kEdit, index).GetView()) {}

}  // namespace Nodal::Matrix
