#include "shell/LegacyRegistry.h"

#include "framework/core/Address.h"
#include "framework/core/Allocator.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Sequence.h"

#include <limits>

namespace ORV {

using Vantor::Address;
using Vantor::Array;
namespace Data = Vantor::Data;

namespace {

using Bytes = Vantor::ObjectOf<Array<unsigned char>>;

constexpr unsigned int kMaxEntries = std::numeric_limits<unsigned short>::max();

}  // namespace

void ImportLegacyRegistry(Vantor::File::PropertySet& set, Data::Decoder& decoder, bool spareWord) {
  set.Reset();
  unsigned short count = 0;
  Data::Decode(decoder, count);
  for (unsigned int i = 0; i < count && !decoder.IsFailed(); ++i) {
    Vantor::Key32 key;
    Data::Decode(decoder, key);
    if (spareWord) decoder.Skip(sizeof(unsigned int));
    Vantor::ArrayViewOfType<const unsigned char> value;
    Data::Decode(decoder, value);
    if (decoder.IsFailed()) break;
    Vantor::Reference<Vantor::Object> bytes(new (Vantor::Heap{})
                                                Bytes(value));
    set.OnStoreObject(Address::Of<Bytes>(key), bytes);
  }
  set.Notify(Vantor::File::PropertySet::kPropertiesDecoded);
}

void ExportLegacyRegistry(const Data::Dynamic& data, Data::Encoder& encoder, bool spareWord) {
  const unsigned int type = Vantor::Detail::TypeIndexOf<Bytes>();
  const Vantor::RangeImpl<const Data::Dynamic::Entries> range(data.GetEntries(), Address(type, Vantor::kZeroKey),
                                                              Address(type + 1, Vantor::kZeroKey));
  unsigned int count = 0;
  for (const auto& entry : range) count += entry.value->IsA<Bytes>() ? 1 : 0;
  // The count must match what follows, so the entries past it are left out.
  if (count > kMaxEntries) count = kMaxEntries;
  Data::Encode(encoder, static_cast<unsigned short>(count));
  for (const auto& entry : range) {
    if (count == 0) break;
    if (!entry.value->IsA<Bytes>()) continue;
    Data::Encode(encoder, entry.key.GetKey());
    if (spareWord) Data::Encode(encoder, 0u);
    Data::Encode(encoder, static_cast<const Bytes&>(*entry.value).GetValue().GetView());
    --count;
  }
}

}  // namespace ORV
