#pragma once

#include "audio/sampler/Global.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <cstdint>

// The records of the sampler component's edits. A record's context starts
// with the 32-bit key of its handler; the undo hook sees the context's rest,
// the before-image and the after-image back to back (little-endian; an id is
// a group's index, an index a zone's position in the zone list, 0 the first):
//
//   key                      context  before-image                after-image
//   -----------------------  -------  --------------------------  ----------------------
//   kSetSessionFlags CF1D4502  -      32-bit session flags        the same
//   kSetNumOutput    A9422C72  -      8-bit output count          the same
//   kSetPolyphony    1D4D6AA3  -      16-bit polyphony            the same
//   kAddZone         7FD1BC8A  -      nothing                     the newest zone's file
//                                                                 name (wide string)
//   kRemoveZone      894892AF  index  the zone record             nothing
//   kEditZone        38856B67  index  32-bit length, zone record  the same
//   kAddGroup        78B3281B  -      nothing                     one byte, 1
//   kRemoveGroup     B104C2E0  id     16-bit position, the group  nothing
//                                     block (Group.h)
//   kSetGroupIndex   8EBBD2D6  id     16-bit position             the same
//   kSetGroupOutput  74BCC1CF  id     8-bit output bus            the same
//   kRestoreGroup    E6253036  id     32-bit length, group block  the same
//
// A record whose index or id names no zone or group at replay (a clear or a
// restored state removed it without a record) is skipped.

namespace Sampler {

class ComponentImpl;

/// The key of a record of the session flags, which no sampler edit opens.
inline constexpr std::uint32_t kSetSessionFlags = 0xCF1D4502u;

/// Adds the handlers of the sampler's edits to handlers.
void RegisterTransactionHandlers(Global::TransactionHandlers& handlers);

/// The begin and end routines: each appends its image (none writes nothing).
void EncodeNull(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeSetSesssionFlags(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeSetNumOutput(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeSetPolyphony(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EndAddZone(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void BeginRemoveZone(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeEditZone(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EndAddGroup(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void BeginRemoveGroup(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeSetGroupIndex(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeSetGroupOutput(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
void EncodeRestoreGroup(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);

/// The undo routines: each applies the before-image, or with redo the after-image.
void UndoSetSessionFlags(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoSetNumOutput(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoSetPolyphony(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoAddZone(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoRemoveZone(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoEditZone(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoAddGroup(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoRemoveGroup(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoSetGroupIndex(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoSetGroupOutput(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);
void UndoRestoreGroup(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);

}  // namespace Sampler
