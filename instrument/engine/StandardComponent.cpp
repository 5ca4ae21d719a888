#include "instrument/engine/StandardComponent.h"

#include "audio/network/Transaction.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Path.h"
#include "instrument/engine/Module.h"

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
  for (unsigned int i = 0; i < count && decoder.GetRemaining() >= 2; ++i) {
    std::uint16_t unit = 0;
    Vantor::Data::Decode(decoder, unit);
    label.Append(static_cast<wchar_t>(unit));
  }
  return label;
}

Module& EngineOf(Nodal::Module& module) noexcept { return static_cast<Module&>(module); }

}  // namespace

StandardComponent::StandardComponent(Nodal::Core::Access& access)
    : DynamicComponentOf(access, kStandardComponentKey, kPersistent) {}

void StandardComponent::SetLabel(Vantor::WStringView label) {
  if (mLabel == label) return;
  Vantor::WString description(L"Rename '");
  description.Append(GetDisplayLabel().GetView());
  description.Append(Vantor::WStringView(L"' to '"));
  description.Append(label);
  description.Append(L'\'');
  const unsigned char context[4] = {kSetLabelEdit & 0xFF, (kSetLabelEdit >> 8) & 0xFF, (kSetLabelEdit >> 16) & 0xFF,
                                    kSetLabelEdit >> 24};
  const Record record(*this, description.GetView(), {context, 4});
  mLabel = label;
}

void StandardComponent::OnReset() {
  Module& module = EngineOf(GetModule());
  module.SetProductID(module.GetEngineClass().GetRoot().GetID());
  mLabel.Clear();
}

void StandardComponent::OnDecode(std::uint16_t version, Decoder& decoder, bool) {
  std::uint8_t reserved = 0;
  std::uint32_t productID = 0;
  decoder.Skip(1);
  Vantor::Data::Decode(decoder, reserved);
  decoder.Skip(reserved);
  Vantor::Data::Decode(decoder, productID);
  if (decoder.IsFailed()) return;
  EngineOf(GetModule()).SetProductID(productID);
  if (version == 0) {
    Vantor::Data::Legacy<Vantor::WString> label;
    Vantor::Data::Decode(decoder, label);
    if (!decoder.IsFailed()) mLabel = label;
    return;
  }
  if (version > kVersion) return;
  Vantor::WString label = DecodeLabel(decoder);
  // A copy decoded for rendering (context 3 and above) keeps its own label.
  const std::uint32_t* context = Nodal::TransactionContext::GetCurrent();
  if (!context || *context <= Nodal::kContextTransaction) mLabel = label;
}

std::uint16_t StandardComponent::OnEncode(Encoder& encoder) const {
  Vantor::Data::Detail::EncodeArgumentsR(encoder, std::uint8_t{0}, std::uint8_t{0},
                                         EngineOf(GetModule()).GetProductID());
  EncodeLabel(encoder, mLabel.GetView());
  Vantor::Data::Encode(encoder, std::uint16_t{0});
  return kVersion;
}

void StandardComponent::OnBeginTransaction(Decoder& context, Encoder& before) { Image(context, before); }

void StandardComponent::OnEndTransaction(Decoder& context, Encoder& after) { Image(context, after); }

void StandardComponent::OnUndo(Decoder& decoder, bool redo) {
  std::uint32_t key = 0;
  Vantor::Data::Decode(decoder, key);
  if (key != kSetLabelEdit) return;
  Vantor::WString before = DecodeLabel(decoder);
  Vantor::WString after = DecodeLabel(decoder);
  if (!decoder.IsFailed()) mLabel = redo ? after : before;
}

void StandardComponent::Image(Decoder& context, Encoder& image) const {
  std::uint32_t key = 0;
  Vantor::Data::Decode(context, key);
  if (key == kSetLabelEdit) EncodeLabel(image, mLabel.GetView());
  if (key == kEnableComponentEdit) Vantor::Data::Encode(image, std::uint32_t{0});
}

Vantor::WString StandardComponent::GetDisplayLabel() const {
  if (!mLabel.Empty()) return mLabel;
  const Nodal::Module& module = GetModule();
  if (!module.GetFileName().Empty())
    return Vantor::WString(Vantor::File::RemoveExtension(Vantor::File::SplitFilename(module.GetFileName()).Get<1>()));
  return Vantor::WString(EngineOf(const_cast<Nodal::Module&>(module)).GetEngineClass().GetName());
}

}  // namespace Plexa::Engine
