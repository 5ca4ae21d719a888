/*
 * Saves and restores the MIDI half of the assignment manager as a small product-bound file, and
 * keeps track of which file was last in use. Write and Read share one header layout, so a change
 * to either has to be made in both. The remembered path and edit count live on the engine module;
 * GetName compares that count with the manager's current one to mark unsaved changes.
 */
#include "instrument/ui/ControllerTemplates.h"

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/AssignmentSet.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/ViewTexts.h"

#include <cstring>

namespace Plexa {

namespace {

using Manager = Engine::AssignmentManager;
using Bytes = ControllerTemplates::Bytes;
using Items = Vantor::Data::Detail::Setter<Bytes>;
using View = Vantor::ArrayViewOfType<const unsigned char>;

// Copies the bytes because offset need not be aligned for a 32-bit read. The caller must have
// checked that four bytes are there.
std::uint32_t ReadWord(View bytes, unsigned int offset) noexcept {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.GetData() + offset, sizeof word);
  return word;
}

/// The block's version and type are those of a MIDI set the manager reads whole.
bool IsMidiSet(View block) {
  Vantor::Data::Decoder decoder(block);
  std::uint16_t version = 0;
  Vantor::Data::Decode(decoder, version);
  if (decoder.IsFailed() || version != Engine::AssignmentSet::kVersion) return false;
  // A second decoder starts again at the front, because the first has already consumed the version
  // that the set's own decode expects to read.
  Vantor::Data::Decoder set(block);
  return Engine::AssignmentSet::Decode(set, Manager::kMidiController).typeMatches;
}

}  // namespace

Vantor::WString ControllerTemplates::GetName() const {
  const Vantor::WString path = GetPath();
  if (path.Empty()) return Vantor::WString(kNoTemplate);
  const Vantor::WStringView file = Vantor::File::SplitFilename(path.GetView()).Get<1>();
  Vantor::WString name(Vantor::File::RemoveExtension(file));
  const std::uint32_t current = mManager->GetEditCount(Manager::kMidiController);
  // Starting from current means that a missing stored count shows no edit mark. With 7 stored and
  // 9 now, the name gets the mark.
  std::uint32_t stored = current;
  GetEditCount(stored);
  name.Append(kEditedSuffix[stored != current ? 1 : 0]);
  return name;
}

Vantor::WString ControllerTemplates::GetPath() const {
  Vantor::WString path;
  if (const auto* stored = Items::Find(mManager->GetModule(), Items::AddressOf(kPathKey)))
    Vantor::Data::Detail::Packer<Vantor::WString>::Unpack(stored->GetValue().GetView(), path);
  return path;
}

bool ControllerTemplates::GetEditCount(std::uint32_t& count) const {
  const auto* stored = Items::Find(mManager->GetModule(), Items::AddressOf(kEditCountKey));
  // A value of any other size counts as absent and leaves count untouched, which GetName relies
  // on.
  if (!stored || stored->GetValue().GetSize() != sizeof count) return false;
  count = ReadWord(stored->GetValue().GetView(), 0);
  return true;
}

// Call this once the assignments are in the state the file has: the count taken here is the
// baseline for the edit mark.
void ControllerTemplates::Remember(Vantor::WStringView path) {
  Bytes units;
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(path, units);
  Engine::Module& module = mManager->GetModule();
  Items::Set(module, kPathKey, units);
  const std::uint32_t count = mManager->GetEditCount(Manager::kMidiController);
  Bytes word(sizeof count);
  std::memcpy(word.GetData(), &count, sizeof count);
  Items::Set(module, kEditCountKey, word);
}

void ControllerTemplates::Forget() {
  Engine::Module& module = mManager->GetModule();
  module.OnRemoveObject(Items::AddressOf(kPathKey));
  module.OnRemoveObject(Items::AddressOf(kEditCountKey));
}

void ControllerTemplates::Clear() {
  // Copied: the published set is replaced at the next tick, and this loop
  // must not depend on when.
  Vantor::Array<Manager::Source> sources;
  for (const auto& item : mManager->GetAssignments(Manager::kMidiController)) sources.Append(item.key);
  for (unsigned int i = sources.GetSize(); i > 0; --i) mManager->Unassign(sources[i - 1]);
  Forget();
}

// Read expects this order: magic at 0, zero at 4, product id at 8, the set from 12 on.
Bytes ControllerTemplates::Write() const {
  Bytes file;
  Vantor::Data::Encoder encoder(file);
  Vantor::Data::Encode(encoder, kMagic);
  Vantor::Data::Encode(encoder, std::uint32_t{0});
  Vantor::Data::Encode(encoder, GetProductID());
  mManager->Encode(Manager::kMidiController, encoder);
  return file;
}

bool ControllerTemplates::Read(View file) {
  // Has to come before the ReadWord calls, which check no bounds. A file of exactly 12 bytes
  // passes and leaves an empty block for IsMidiSet to judge.
  if (file.GetSize() < kHeaderSize) return false;
  if (ReadWord(file, 0) != kMagic || ReadWord(file, 4) != 0 || ReadWord(file, 8) != GetProductID()) return false;
  const View block(file.GetData() + kHeaderSize, file.GetSize() - kHeaderSize);
  if (!IsMidiSet(block)) return false;
  // Reached only after every check has passed, since this call replaces the current bindings. The
  // path is not remembered here; that is left to the caller.
  Vantor::Data::Decoder decoder(block);
  mManager->Decode(Manager::kMidiController, decoder);
  return true;
}

std::uint32_t ControllerTemplates::GetProductID() const noexcept {
  return mManager->GetModule().GetEngineClass().GetRoot().GetID();
}

}  // namespace Plexa
