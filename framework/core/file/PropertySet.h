#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Signal.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/StreamableFormat.h"

namespace Vantor::File {

/// Persistent keyed storage: a dynamic object bound to a streamable format,
/// which decides which of its values are persistent (those of the types the
/// format supports) and how they are written. Module state, the plug-in state
/// chunk and the property editor keep their values here.
///
/// Listeners hear one code per event (the Notification values). Objects that
/// keep their state elsewhere listen for kPropertiesEncoding and store it into
/// the set then: whatever they store is part of the encoding. While the set
/// rebuilds itself (Reset, Decode, copy, assignment) the per-value
/// kPropertiesChanged is muted and one summary notification follows.
///
/// Not synchronised.
class PropertySet : public Data::Dynamic, public Signal<unsigned int> {
  VANTOR_OBJECT_CLASS(PropertySet, Data::Dynamic, "File::PropertySet")
 public:
  using Object::operator new;
  using Object::operator delete;

  /// The signal's argument.
  enum Notification : unsigned int {
    kPropertiesChanged = 0,   ///< a persistent value was stored or removed
    kPropertiesReset = 1,     ///< after Reset
    kPropertiesDecoded = 2,   ///< after a successful Decode, a copy or an assignment
    kPropertiesEncoding = 3,  ///< before the set is encoded
  };

  /// An empty set bound to format, which must outlive it (formats are static).
  explicit PropertySet(const StreamableFormat& format = ibinary,
                       Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Shares other's non-persistent values, as copied dynamic objects do, and
  /// takes its format; the persistent values are rebuilt from other's
  /// encoding, so they are the copy's own. other hears kPropertiesEncoding.
  /// The copy starts without listeners.
  PropertySet(const PropertySet& other, Vantor::Detail::Allocator& allocator = Vantor::Detail::GetGlobalAllocator());
  /// Takes the entries and the format; no listeners move, nothing is sent.
  PropertySet(PropertySet&& other) noexcept;
  /// Rebuilds this set's persistent values from other's encoding through
  /// this set's format; the other values, the format and the listeners stay.
  /// other hears kPropertiesEncoding. A source this format cannot decode
  /// leaves the set as it was and sends nothing.
  PropertySet& operator=(const PropertySet& other);
  /// Disconnects the listeners, then destroys the entries.
  ~PropertySet() override = default;

  const StreamableFormat& GetFormat() const noexcept { return *mFormat; }

  /// Removes the persistent values (the format's OnReset), then sends kPropertiesReset.
  void Reset();
  /// Reads one encoding at the decoder's position. On success the
  /// persistent values are replaced and kPropertiesDecoded is sent; damaged
  /// input leaves the set untouched, sends nothing, fails the decoder and
  /// returns false.
  bool Decode(Data::Decoder& decoder);
  /// Sends kPropertiesEncoding, then appends the encoding. Listeners may
  /// store into the set meanwhile: the set is const for the caller only. A
  /// set the format cannot write fails the encoder.
  void Encode(Data::Encoder& encoder) const;

  /// Stores as any dynamic object, then sends kPropertiesChanged when the
  /// format supports the value's type.
  void OnStoreObject(Address address, Reference<Object>& object) override;
  /// Removes as any dynamic object; an entry of a supported type that was
  /// there sends kPropertiesChanged.
  void OnRemoveObject(Address address) override;

 private:
  class Mute;

  void Send(Notification code);
  /// other's encoding through its own format, after its kPropertiesEncoding;
  /// empty when other cannot be written.
  static Array<unsigned char> EncodeToBytes(const PropertySet& other);
  /// Replaces the persistent values with those decoded from bytes; false
  /// (nothing changed, nothing sent) when they do not decode.
  bool Rebuild(ArrayViewOfType<const unsigned char> bytes);
  /// Replaces the persistent values with decoded's, muted, then sends kPropertiesDecoded.
  void Replace(Data::Dynamic& decoded);

  const StreamableFormat* mFormat;
  bool mMuted = false;
};

}  // namespace Vantor::File

namespace Vantor::Detail {

/// The null property set: empty, bound to the binary format.
template <>
File::PropertySet* NullInstance<File::PropertySet>::instance;

}  // namespace Vantor::Detail
