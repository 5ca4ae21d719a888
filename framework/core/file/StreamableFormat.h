#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/file/Format.h"

namespace Vantor::File {

/// A format that can also write into and read from a running binary encoder
/// or decoder, so that its encoding nests inside other binary data.
class StreamableFormat : public Format {
  VANTOR_OBJECT_CLASS(StreamableFormat, Format, "StreamableFormat")
 public:
  /// Appends the encoding of source to the encoder.
  virtual void OnStream(Data::Encoder& encoder, Data::Dynamic& source) const = 0;
  /// Reads one encoding from the decoder's position into target.
  virtual bool OnStream(Data::Decoder& decoder, Data::Dynamic& target) const = 0;
};

}  // namespace Vantor::File
