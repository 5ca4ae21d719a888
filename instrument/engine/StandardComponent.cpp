/*
 * Saves and restores what a module carries beyond its fixed components: a product ID, a label and
 * the list of dynamic components. OnEncode and OnDecode handle the stored form, where the list
 * holds only keys. Undo works with images instead: WriteImage records the label or the components
 * with their state before and after an edit, and OnUndo reads both and applies one. The edit key
 * at the start of the context tells the two kinds apart, so the writing and reading sides must
 * agree on it and on each layout.
 */
#include "instrument/engine/StandardComponent.h"

#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "instrument/engine/Label.h"
#include "instrument/engine/ModulePrivate.h"

namespace Plexa::Engine {

namespace {

using Vantor::Data::Decoder;
using Vantor::Data::Encoder;

/// A label as stored here: a 16-bit count, then each character's low 16 bits.
void EncodeLabel(Encoder& encoder, Vantor::WStringView label) {
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(label.GetSize()));
  for (wchar_t character : label) Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(character));
}

Vantor::WString DecodeLabel(Decoder& decoder) {
  std::uint16_t count = 0;
  Vantor::Data::Decode(decoder, count);
  Vantor::WString label;
  // A count larger than the data gives a shortened label instead of a read past the end.
  for (unsigned int i = 0; i < count && decoder.GetRemaining() >= 2; ++i) {
    std::uint16_t unit = 0;
    Vantor::Data::Decode(decoder, unit);
    label.Append(static_cast<wchar_t>(unit));
  }
  return label;
}

// The downcast is not checked: the component may only live in modules that are engine Modules.
Module& EngineOf(Nodal::Module& module) noexcept { return static_cast<Module&>(module); }

/// The entries a list claims, capped at what the remaining bytes hold: a
/// damaged count makes nothing from bytes that are not there.
unsigned int CountThatFits(std::uint32_t count, const Decoder& decoder, unsigned int width) noexcept {
  // The division drops a partial entry: a count of 10 with 20 bytes left at width 8 gives 2.
  const std::size_t fits = decoder.GetRemaining() / width;
  return count < fits ? count : static_cast<unsigned int>(fits);
}

using Image = StandardComponent::Image;

Image DecodeImage(Decoder& decoder) {
  std::uint32_t count = 0;
  Vantor::Data::Decode(decoder, count);
  Image image;
  for (std::uint32_t i = 0; i < count && !decoder.IsFailed(); ++i) {
    std::uint64_t key = 0;
    Vantor::ArrayViewOfType<const unsigned char> block;
    Vantor::Data::Decode(decoder, key);
    Vantor::Data::Decode(decoder, block);
    // An entry counts only when both its key and its block were read; the first failure also ends
    // the loop.
    if (!decoder.IsFailed()) image.Append({key, block});
  }
  return image;
}

bool Holds(const Image& image, std::uint64_t key) noexcept {
  for (const auto& entry : image)
    if (entry.Get<0>() == key) return true;
  return false;
}

}  // namespace

StandardComponent::StandardComponent(Nodal::Core::Access& access)
    : DynamicComponentOf(access, kStandardComponentKey, kPersistent) {}

void StandardComponent::SetLabel(Vantor::WStringView label) {
  // Setting the same label again leaves no undo step.
  if (mLabel == label) return;
  Vantor::WString description(L"Rename '");
  // The shown name is fetched while the old label is still in place, since the description quotes
  // both.
  description.Append(Plexa::GetLabel(GetModule(), Vantor::WStringView()).GetView());
  description.Append(Vantor::WStringView(L"' to '"));
  description.Append(label);
  description.Append(L'\'');
  // The edit key in little-endian bytes, which WriteImage and OnUndo decode as their first 32-bit
  // value. Declared before the record, the array also outlives it.
  const unsigned char context[4] = {kSetLabelEdit & 0xFF, (kSetLabelEdit >> 8) & 0xFF, (kSetLabelEdit >> 16) & 0xFF,
                                    kSetLabelEdit >> 24};
  // The record spans the assignment, so the before image gets the old label and the after image
  // the new one. Assigning first would make both the same.
  const Record record(*this, description.GetView(), {context, 4});
  mLabel = label;
}

// Unlike SetLabel, this opens no record and so makes no undo step of its own; it calls Notify
// itself.
void StandardComponent::ClearLabel() {
  if (mLabel.Empty()) return;
  mLabel.Clear();
  Notify();
}

void StandardComponent::OnReset() {
  Module& module = EngineOf(GetModule());
  module.SetProductID(module.GetEngineClass().GetRoot().GetID());
  mLabel.Clear();
  Module::DynamicComponents& table = module.mDynamic;
  while (!table.Empty()) {
    // Detach goes first because it is reached through the table entry that Remove drops.
    table[table.GetSize() - 1].value.component->Detach(module.GetAccess());
    table.Remove(table.GetSize() - 1);
  }
}

void StandardComponent::OnDecode(std::uint16_t version, Decoder& decoder, bool) {
  std::uint8_t reserved = 0;
  std::uint32_t productID = 0;
  // Skips one byte, then reads a length and skips that many bytes more before the product ID.
  // OnEncode writes both bytes as 0.
  decoder.Skip(1);
  Vantor::Data::Decode(decoder, reserved);
  decoder.Skip(reserved);
  Vantor::Data::Decode(decoder, productID);
  // Nothing has been changed up to here, so a header cut short leaves the product ID, the label
  // and the components as they were.
  if (decoder.IsFailed()) return;
  EngineOf(GetModule()).SetProductID(productID);
  if (version == 0) {
    Vantor::Data::Legacy<Vantor::WString> label;
    Vantor::Data::Decode(decoder, label);
    if (!decoder.IsFailed()) mLabel = label;
  } else if (version <= kVersion) {
    Vantor::WString label = DecodeLabel(decoder);
    // A copy decoded for rendering (context 3 and above) keeps its own label.
    const std::uint32_t* context = Nodal::TransactionContext::GetCurrent();
    if (!context || *context <= Nodal::kContextTransaction) mLabel = label;
  }
  ReadComponents(version, decoder);
}

// Rebuilds the dynamic list in stored order while reusing components that are already there. With
// A and B present and B and C stored, B keeps its instance, C is created and A is detached.
void StandardComponent::ReadComponents(std::uint16_t version, Decoder& decoder) {
  Module& module = EngineOf(GetModule());
  Module::DynamicComponents old;
  old.Swap(module.mDynamic);
  // Version 1 stored a 32-bit component key alone, which is widened below with an empty second
  // key; version 2 stores the full 64 bits.
  const unsigned int width = version == 1 ? 4 : 8;
  std::uint16_t stored = 0;
  // For other versions, 0 among them, stored stays 0 and all the present dynamic components are
  // detached.
  if (version == 1 || version == 2) Vantor::Data::Decode(decoder, stored);
  const unsigned int count = CountThatFits(stored, decoder, width);
  // Dynamic components are chained behind the last static one, so the module must have at least
  // one static component.
  Nodal::Component* previous = module.mStatic.GetLast().component.Get();
  for (unsigned int i = 0; i < count; ++i) {
    std::uint64_t key = 0;
    if (width == 4) {
      std::uint32_t component = 0;
      Vantor::Data::Decode(decoder, component);
      key = Module::Private::Compose(Vantor::Key32(component), Vantor::Key32());
    } else {
      Vantor::Data::Decode(decoder, key);
    }
    // A key stored twice is taken once; the repeat is passed over.
    if (module.mDynamic.Search(key) != Module::DynamicComponents::kNotFound) continue;
    const unsigned int kept = old.Search(key);
    Module::ComponentRef ref;
    if (kept != Module::DynamicComponents::kNotFound) {
      ref = old[kept].value;
      // Taken out of the old table, so that the loop at the end detaches only what the stored list
      // no longer names.
      old.Remove(kept);
    } else {
      // Filed under the keys asked for, which an Unknown stand-in saves again.
      ref = Module::Private::Refer(module.OnCreateComponent(Vantor::Key32(static_cast<std::uint32_t>(key >> 32)),
                                                           Vantor::Key32(static_cast<std::uint32_t>(key))));
    }
    ref.component->InsertAfter(module.GetAccess(), *previous);
    // Read before the move below, which gives the reference away to the table.
    previous = ref.component.Get();
    module.mDynamic.Insert(key, std::move(ref));
  }
  for (auto& entry : old) entry.value.component->Detach(module.GetAccess());
  module.ReorderDynamicComponents();
}

std::uint16_t StandardComponent::OnEncode(Encoder& encoder) const {
  const Module& module = EngineOf(GetModule());
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint8_t{0}, std::uint8_t{0}, module.GetProductID());
  EncodeLabel(encoder, mLabel.GetView());
  // The count is 16 bits wide and the keys 64, as ReadComponents expects for version 2. The
  // components' own state is not written here.
  Vantor::Data::Encode(encoder, static_cast<std::uint16_t>(module.mDynamic.GetSize()));
  for (const auto& entry : module.mDynamic) Vantor::Data::Encode(encoder, entry.key);
  return kVersion;
}

void StandardComponent::OnBeginTransaction(Decoder& context, Encoder& before) { WriteImage(context, before); }

void StandardComponent::OnEndTransaction(Decoder& context, Encoder& after) { WriteImage(context, after); }

void StandardComponent::OnUndo(Decoder& decoder, bool redo) {
  std::uint32_t key = 0;
  Vantor::Data::Decode(decoder, key);
  if (key == kSetLabelEdit) {
    Vantor::WString before = DecodeLabel(decoder);
    // Both labels are decoded although one is used: the second lies behind the first, and a
    // failure in either leaves the label alone.
    Vantor::WString after = DecodeLabel(decoder);
    if (!decoder.IsFailed()) mLabel = redo ? after : before;
  } else if (key == kEnableComponentEdit) {
    const Image before = DecodeImage(decoder);
    const Image after = DecodeImage(decoder);
    if (!decoder.IsFailed()) Restore(redo ? after : before);
  }
}

// Brings the set of dynamic components to that of the image. Components present on both sides are
// not touched, so their current state stays; only those enabled again here decode the state from
// the image.
void StandardComponent::Restore(const Image& image) {
  Module& module = EngineOf(GetModule());
  // The keys are gathered first so that the table is not being walked while DisableComponent2
  // takes components out.
  Vantor::Array<std::uint64_t> gone;
  for (const auto& entry : module.mDynamic)
    if (!Holds(image, entry.key)) gone.Append(entry.key);
  for (std::uint64_t key : gone)
    module.DisableComponent2(Vantor::Key32(static_cast<std::uint32_t>(key >> 32)),
                             Vantor::Key32(static_cast<std::uint32_t>(key)));
  for (const auto& entry : image) {
    const std::uint64_t key = entry.Get<0>();
    if (module.mDynamic.Search(key) != Module::DynamicComponents::kNotFound) continue;
    Nodal::Component& component = module.EnableComponent2(Vantor::Key32(static_cast<std::uint32_t>(key >> 32)),
                                                          Vantor::Key32(static_cast<std::uint32_t>(key)));
    Decoder state(entry.Get<1>());
    component.Decode(state, true);
  }
}

void StandardComponent::WriteImage(Decoder& context, Encoder& image) const {
  std::uint32_t key = 0;
  Vantor::Data::Decode(context, key);
  if (key == kSetLabelEdit) EncodeLabel(image, mLabel.GetView());
  if (key != kEnableComponentEdit) return;
  const Module& module = EngineOf(GetModule());
  // This count has 32 bits, as DecodeImage reads it, unlike the 16-bit one in OnEncode.
  Vantor::Data::Encode(image, static_cast<std::uint32_t>(module.mDynamic.GetSize()));
  Vantor::Array<unsigned char> block;
  for (const auto& entry : module.mDynamic) {
    // One buffer serves all entries, so it must be emptied each time or a block would also hold
    // the state of those before it. Encoding apart lets the state go in as a single block, which
    // DecodeImage reads without knowing the component's format.
    block.Clear();
    Encoder blockEncoder(block);
    entry.value.component->Encode(blockEncoder);
    Vantor::Data::Encode(image, entry.key);
    Vantor::Data::Encode(image, block.GetView());
  }
}

}  // namespace Plexa::Engine
