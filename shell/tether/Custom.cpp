/*
 * Sends one packed record under a command key and unpacks the record that comes back. The content
 * is written in a fixed order, token body, command, record, and the reply handler turns each chunk
 * into one callback.
 */
#include "shell/tether/Custom.h"

#include "framework/core/Encoder.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "shell/tether/Account.h"
#include "shell/tether/Library.h"

#include <utility>

namespace tether {

using namespace Vantor;

namespace {

/// The token after the user's id; nothing for a shorter token.
ArrayViewOfType<const unsigned char> GetTokenBody(const Array<unsigned char>& token) {
  // A 4-byte token is a bare id and gives an empty view; 10 bytes give the 6 from offset 4.
  if (token.GetSize() <= Detail::kMinTokenSize) return {};
  return {token.GetData() + Detail::kMinTokenSize, token.GetSize() - Detail::kMinTokenSize};
}

}  // namespace

Detail::HttpRequest& Custom(Key32 command, const Data::Dynamic& record, RecordCallback onReply,
                            Detail::Callback onFail) {
  Array<unsigned char> packed;
  // Packing only reads the record; the formats take their objects as modifiable.
  const bool fits = File::ibinary.OnPack(const_cast<Data::Dynamic&>(record), packed);
  Array<unsigned char> content;
  Data::Encoder encoder(content);
  // The view points into a temporary token that lives until this statement ends, so it must be
  // encoded here and not kept.
  Data::Encode(encoder, GetTokenBody(Detail::GetLoginToken()));
  Data::Encode(encoder, command);
  encoder.Write(packed.GetData(), packed.GetSize());
  onReply = Detail::OrNull(std::move(onReply));
  onFail = Detail::OrNull(std::move(onFail));
  // A record that did not pack goes out with an empty path, which marks the request failed without
  // starting a worker.
  return Detail::CreateRequest(
      fits ? Detail::GetLoginURL() : CString(), Detail::Chunk(Detail::kCustom, std::move(content)),
      [onReply, onFail](Key32 key, Data::Decoder& decoder) {
        Data::Dynamic reply;
        // The key is tested first, so a foreign chunk is never unpacked.
        if (key != Detail::kCustom ||
            !File::ibinary.OnUnpack({decoder.GetCursor(), static_cast<unsigned int>(decoder.GetRemaining())}, reply,
                                    File::ErrorHandler()))
          return onFail();
        onReply(reply);
      },
      onFail);
}

}  // namespace tether
