/*
 * Writes and replays the images of the sampler's undoable edits. A begin routine appends the state
 * before an edit, an end routine the state after it, and an undo routine later reads those bytes
 * back in the same order and applies one of the two, so an encoder and its undo routine must
 * change together. Zones are named by list index and groups by id rather than by pointer, because
 * replay may have deleted and rebuilt the object in between. Registration ties the three routines
 * to the key of their record.
 */
#include "audio/sampler/TransactionHandlers.h"

#include "audio/dsp/Sample.h"
#include "audio/network/LengthPrefix.h"
#include "audio/sampler/ComponentImpl.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/StateFormat.h"
#include "audio/sampler/Zone.h"

namespace Sampler {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

// Reading the index also moves context past it, so an undo routine that calls this finds the
// images next. Callers must expect null.
Zone* ZoneAt(ComponentImpl& component, Decoder& context) {
  std::uint16_t index = 0;
  Vantor::Data::Decode(context, index);
  if (context.IsFailed()) return nullptr;
  return GetZone(component.GetEngine(), index);
}

GroupImpl* GroupOf(ComponentImpl& component, Decoder& context) {
  std::uint16_t id = 0;
  Vantor::Data::Decode(context, id);
  return context.IsFailed() ? nullptr : component.FindGroup(id);
}

/// The value an undo applies: the before value, or with redo the after
/// value behind it. False when the record is cut short.
template <class T>
bool TakeValue(Decoder& record, bool redo, T& value) {
  // Undo stops after the first value; redo has to read through it to reach the second. With 16-bit
  // values stored as 10 00 20 00, undo gives 16 and redo 32. T must have the width the encoder
  // wrote, or the after value is read from the wrong place. A failed read still assigns value, so
  // callers use it just when the result is true.
  T before{};
  T after{};
  Vantor::Data::Decode(record, before);
  if (redo) Vantor::Data::Decode(record, after);
  value = redo ? after : before;
  return !record.IsFailed();
}

Decoder TakeBlock(Decoder& record) {
  std::uint32_t length = 0;
  Vantor::Data::Decode(record, length);
  return Nodal::Detail::TakeBlock(record, length);
}

/// The before or, with redo, the after block of a pair of length-prefixed
/// blocks; the record stands after both.
Decoder TakeBlock(Decoder& record, bool redo) {
  // The after block starts where the before block ends, so the two reads cannot be swapped, and
  // undo reads both as well.
  const Decoder before = TakeBlock(record);
  const Decoder after = TakeBlock(record);
  return redo ? after : before;
}

/// A group block into group: its bus, then its four components as an undo
/// replays them.
void ReadGroupBlock(GroupImpl& group, Decoder& block) {
  // The bus is read before the group is touched, so an empty block changes nothing. The parts then
  // share one decoder, each going on where the last one stopped, so their order must match the
  // order in which they were written.
  std::uint8_t bus = 0;
  Vantor::Data::Decode(block, bus);
  if (block.IsFailed()) return;
  group.StoreOutputBus(bus);
  for (Nodal::Component* part : group.GetParts()) part->Decode(block, true);
}

// The body's size is known only once it has been written, so the prefix is opened first and closed
// last.
template <class T>
void AppendLength(Encoder& image, const T& body) {
  Nodal::Detail::LengthPrefix length(image);
  body();
  length.Close();
}

}  // namespace

// Each entry lists the begin, end and undo routine. One encoder fills both of the first two places
// where the images have the same form; EncodeNull stands in where an addition has no earlier state
// or a removal no later one.
void RegisterTransactionHandlers(Global::TransactionHandlers& handlers) {
  const auto add = [&handlers](std::uint32_t key, TransactionHandler handler) {
    handlers.Insert(Vantor::Key32(key), handler);
  };
  add(kSetSessionFlags, {&EncodeSetSesssionFlags, &EncodeSetSesssionFlags, &UndoSetSessionFlags});
  add(ComponentImpl::kSetNumOutput, {&EncodeSetNumOutput, &EncodeSetNumOutput, &UndoSetNumOutput});
  add(ComponentImpl::kSetPolyphony, {&EncodeSetPolyphony, &EncodeSetPolyphony, &UndoSetPolyphony});
  add(Zone::kAddZone, {&EncodeNull, &EndAddZone, &UndoAddZone});
  add(Zone::kRemoveZone, {&BeginRemoveZone, &EncodeNull, &UndoRemoveZone});
  add(Zone::kEditZone, {&EncodeEditZone, &EncodeEditZone, &UndoEditZone});
  add(Group::kAddGroup, {&EncodeNull, &EndAddGroup, &UndoAddGroup});
  add(Group::kRemoveGroup, {&BeginRemoveGroup, &EncodeNull, &UndoRemoveGroup});
  add(Group::kSetGroupIndex, {&EncodeSetGroupIndex, &EncodeSetGroupIndex, &UndoSetGroupIndex});
  add(Group::kSetGroupOutput, {&EncodeSetGroupOutput, &EncodeSetGroupOutput, &UndoSetGroupOutput});
  add(Group::kRestoreGroup, {&EncodeRestoreGroup, &EncodeRestoreGroup, &UndoRestoreGroup});
}

void EncodeNull(ComponentImpl&, Decoder&, Encoder&) {}

void EncodeSetSesssionFlags(ComponentImpl& component, Decoder&, Encoder& image) {
  Vantor::Data::Encode(image, component.GetSessionFlags());
}

void EncodeSetNumOutput(ComponentImpl& component, Decoder&, Encoder& image) {
  Vantor::Data::Encode(image, component.GetNumOutput());
}

void EncodeSetPolyphony(ComponentImpl& component, Decoder&, Encoder& image) {
  // The cast fixes the stored width at the 16 bits UndoSetPolyphony reads back.
  Vantor::Data::Encode(image, static_cast<std::uint16_t>(component.GetPolyphony()));
}

// Just the file name is kept, so a redo gives a zone as its constructor leaves it, without later
// edits. With no zone in the list nothing is written, and a redo then fails to read a name and
// adds nothing.
void EndAddZone(ComponentImpl& component, Decoder&, Encoder& image) {
  if (const Zone* newest = component.GetZones().GetFirst()) Vantor::Data::Encode(image, newest->GetSample().GetName());
}

// Has to run while the zone is still listed. The record needs no length prefix, as no after-image
// follows that a reader would have to find.
void BeginRemoveZone(ComponentImpl& component, Decoder& context, Encoder& image) {
  if (const Zone* zone = ZoneAt(component, context)) EncodeZone(*zone, image);
}

// Zone records vary in size with the file name and the properties, so the prefix is what lets a
// redo step over the before-image.
void EncodeEditZone(ComponentImpl& component, Decoder& context, Encoder& image) {
  if (const Zone* zone = ZoneAt(component, context)) AppendLength(image, [&] { EncodeZone(*zone, image); });
}

void EndAddGroup(ComponentImpl&, Decoder&, Encoder& image) { Vantor::Data::Encode(image, std::uint8_t{1}); }

// The position goes ahead of the group block because UndoRemoveGroup reads it together with the
// id, before it decides whether to rebuild the group.
void BeginRemoveGroup(ComponentImpl& component, Decoder& context, Encoder& image) {
  const GroupImpl* group = GroupOf(component, context);
  if (!group) return;
  Vantor::Data::Encode(image, component.PositionOf(*group));
  group->Stream(image);
}

void EncodeSetGroupIndex(ComponentImpl& component, Decoder& context, Encoder& image) {
  if (const GroupImpl* group = GroupOf(component, context)) Vantor::Data::Encode(image, component.PositionOf(*group));
}

void EncodeSetGroupOutput(ComponentImpl& component, Decoder& context, Encoder& image) {
  if (const GroupImpl* group = GroupOf(component, context)) Vantor::Data::Encode(image, group->GetOutput());
}

void EncodeRestoreGroup(ComponentImpl& component, Decoder& context, Encoder& image) {
  if (const GroupImpl* group = GroupOf(component, context)) AppendLength(image, [&] { group->Stream(image); });
}

void UndoSetSessionFlags(ComponentImpl& component, Decoder& record, bool redo) {
  std::uint32_t flags = 0;
  if (TakeValue(record, redo, flags)) component.SetSessionFlags(flags);
}

void UndoSetNumOutput(ComponentImpl& component, Decoder& record, bool redo) {
  std::uint8_t count = 0;
  if (TakeValue(record, redo, count)) component.SetNumOutput(count);
}

void UndoSetPolyphony(ComponentImpl& component, Decoder& record, bool redo) {
  std::uint16_t polyphony = 0;
  if (TakeValue(record, redo, polyphony)) component.SetPolyphony(polyphony);
}

void UndoAddZone(ComponentImpl& component, Decoder& record, bool redo) {
  if (!redo) {
    if (Zone* newest = component.GetZones().GetFirst()) component.GetZones().Remove(*newest);
    return;
  }
  Vantor::WString name;
  Vantor::Data::Decode(record, name);
  if (record.IsFailed()) return;
  const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(name.GetView());
  new (Vantor::Heap{}) Zone(component, *sample);
}

// The index is read directly instead of through ZoneAt: on undo the zone is gone, and the number
// is the place it returns to.
void UndoRemoveZone(ComponentImpl& component, Decoder& record, bool redo) {
  std::uint16_t index = 0;
  Vantor::Data::Decode(record, index);
  if (record.IsFailed()) return;
  if (redo) {
    if (Zone* zone = GetZone(component.GetEngine(), index)) component.GetZones().Remove(*zone);
    return;
  }
  // DecodeZone appends at the end, so the zone must then be moved. With A, B, C and B removed,
  // undo makes A, C, B, and index 1 restores A, B, C.
  if (Zone* zone = DecodeZone(component, record)) zone->SetIndex(index);
}

// Replaces the zone by a new one built from the chosen block, so a Zone pointer held from before
// the replay must not be used afterwards.
void UndoEditZone(ComponentImpl& component, Decoder& record, bool redo) {
  Zone* old = ZoneAt(component, record);
  if (!old) return;
  const std::uint16_t index = static_cast<std::uint16_t>(old->GetIndex());
  Decoder block = TakeBlock(record, redo);
  // Checked before the removal, so a block that cannot be taken leaves the old zone in place.
  if (block.IsFailed()) return;
  component.GetZones().Remove(*old);
  if (Zone* zone = DecodeZone(component, block)) zone->SetIndex(index);
}

void UndoAddGroup(ComponentImpl& component, Decoder& record, bool redo) {
  record.Skip(1);
  if (redo) {
    // The undo below gives the id back to the counter, so that a redo can take the same id and
    // later records naming it still find their group.
    Group::Make(component.GetEngine());
    return;
  }
  // Only the group the record made: the newest, with the last id taken.
  Group* newest = component.GetGroups().GetLastGroup();
  // The cast wraps in 16 bits: a counter of 6 gives id 5, and a counter of 0 gives 65535.
  const std::uint16_t id = static_cast<std::uint16_t>(component.GetNextGroupIndex() - 1);
  if (!newest || newest->GetIndex() != id) return;
  component.DiscardGroup(GroupImpl::Of(*newest));
  component.SetNextGroupIndex(id);
}

void UndoRemoveGroup(ComponentImpl& component, Decoder& record, bool redo) {
  std::uint16_t id = 0;
  std::uint16_t position = 0;
  Vantor::Data::Detail::DecodeArgumentsR(record, id, position);
  if (record.IsFailed()) return;
  GroupImpl* listed = component.FindGroup(id);
  if (redo) {
    if (listed) component.DiscardGroup(*listed);
    return;
  }
  // Two groups of one id would share their components' keys.
  if (listed) return;
  // Built with its former id rather than a fresh one, since other records name the group by it;
  // the group counter is left alone.
  GroupImpl& group = *new (Vantor::Heap{}) GroupImpl(component, id);
  ReadGroupBlock(group, record);
  // SetIndex takes a place in the group list, while GetIndex gives the id.
  group.SetIndex(position);
}

void UndoSetGroupIndex(ComponentImpl& component, Decoder& record, bool redo) {
  GroupImpl* group = GroupOf(component, record);
  std::uint16_t position = 0;
  if (group && TakeValue(record, redo, position)) group->SetIndex(position);
}

void UndoSetGroupOutput(ComponentImpl& component, Decoder& record, bool redo) {
  GroupImpl* group = GroupOf(component, record);
  std::uint8_t bus = 0;
  if (group && TakeValue(record, redo, bus)) group->StoreOutputBus(bus);
}

// Unlike a zone edit, this refills the existing group, so its id, list position and address stay
// as they are.
void UndoRestoreGroup(ComponentImpl& component, Decoder& record, bool redo) {
  GroupImpl* group = GroupOf(component, record);
  if (!group) return;
  Decoder block = TakeBlock(record, redo);
  if (!block.IsFailed()) ReadGroupBlock(*group, block);
}

}  // namespace Sampler
