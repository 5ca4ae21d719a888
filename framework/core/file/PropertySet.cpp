#include "framework/core/file/PropertySet.h"

#include <utility>

namespace Vantor::File {

/// Silences kPropertiesChanged for a scope and puts back what was there, also
/// when the format throws.
class PropertySet::Mute {
 public:
  explicit Mute(PropertySet& set) noexcept : mSet(set), mWasMuted(set.mMuted) { mSet.mMuted = true; }
  Mute(const Mute&) = delete;
  Mute& operator=(const Mute&) = delete;
  ~Mute() { mSet.mMuted = mWasMuted; }

 private:
  PropertySet& mSet;
  bool mWasMuted;
};

PropertySet::PropertySet(const StreamableFormat& format, Vantor::Detail::Allocator& allocator)
    : Data::Dynamic(allocator), mFormat(&format) {}

PropertySet::PropertySet(const PropertySet& other, Vantor::Detail::Allocator& allocator)
    : Data::Dynamic(other, allocator), Signal(), mFormat(other.mFormat) {
  Rebuild(EncodeToBytes(other).GetView());
}

PropertySet::PropertySet(PropertySet&& other) noexcept
    : Data::Dynamic(std::move(other)), Signal(), mFormat(other.mFormat) {}

PropertySet& PropertySet::operator=(const PropertySet& other) {
  Rebuild(EncodeToBytes(other).GetView());
  return *this;
}

void PropertySet::Reset() {
  {
    const Mute mute(*this);
    mFormat->OnReset(*this);
  }
  Send(kPropertiesReset);
}

bool PropertySet::Decode(Data::Decoder& decoder) {
  // Decoded apart first: a damaged chunk must not empty the set.
  Data::Dynamic decoded;
  if (!mFormat->OnStream(decoder, decoded)) {
    decoder.Fail();
    return false;
  }
  Replace(decoded);
  return true;
}

void PropertySet::Encode(Data::Encoder& encoder) const {
  // Listeners write state they keep elsewhere into the set now, so encoding
  // changes the set although the caller holds it as const.
  PropertySet& self = const_cast<PropertySet&>(*this);
  self.Send(kPropertiesEncoding);
  mFormat->OnStream(encoder, self);
}

void PropertySet::OnStoreObject(Address address, Reference<Object>& object) {
  Data::Dynamic::OnStoreObject(address, object);
  if (mFormat->SupportsType(address.GetTypeIndex())) Send(kPropertiesChanged);
}

void PropertySet::OnRemoveObject(Address address) {
  const bool present = GetEntries().Search(address) != Entries::kNotFound;
  Data::Dynamic::OnRemoveObject(address);
  if (present && mFormat->SupportsType(address.GetTypeIndex())) Send(kPropertiesChanged);
}

void PropertySet::Send(Notification code) {
  if (!mMuted) Notify(static_cast<unsigned int>(code));
}

Array<unsigned char> PropertySet::EncodeToBytes(const PropertySet& other) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  other.Encode(encoder);
  if (encoder.IsFailed()) bytes.Clear();
  return bytes;
}

bool PropertySet::Rebuild(ArrayViewOfType<const unsigned char> bytes) {
  Data::Decoder decoder(bytes);
  return Decode(decoder);
}

void PropertySet::Replace(Data::Dynamic& decoded) {
  {
    const Mute mute(*this);
    mFormat->OnReset(*this);
    for (const Entries::Item& entry : decoded.GetEntries()) {
      if (!mFormat->SupportsType(entry.key.GetTypeIndex())) continue;
      Reference<Object> stored(entry.value);
      OnStoreObject(entry.key, stored);
    }
  }
  Send(kPropertiesDecoded);
}

namespace {

PropertySet gNullPropertySet;

}  // namespace

}  // namespace Vantor::File

namespace Vantor::Detail {
template <>
constinit File::PropertySet* NullInstance<File::PropertySet>::instance = &File::gNullPropertySet;
}
