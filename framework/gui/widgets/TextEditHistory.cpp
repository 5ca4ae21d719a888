#include "framework/gui/widgets/TextEditHistory.h"

#include "framework/core/Compression.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <cstdint>

namespace Vantor::GLX::Detail {

namespace {

static_assert(sizeof(wchar_t) == sizeof(std::uint32_t), "characters are stored as 32-bit values");

void Write(Data::Encoder& encoder, const TextEditSide& side) {
  Data::Encode(encoder, static_cast<std::uint32_t>(side.text.GetSize()));
  encoder.Write(side.text.GetData(), side.text.GetSize() * sizeof(wchar_t));
  Data::Encode(encoder, static_cast<std::uint32_t>(side.caret));
  Data::Encode(encoder, static_cast<std::uint32_t>(side.selectionStart));
  Data::Encode(encoder, static_cast<std::uint32_t>(side.selectionLength));
}

void Read(Data::Decoder& decoder, TextEditSnapshot& side) {
  const unsigned int count = Data::Detail::DecodeCount(decoder, sizeof(wchar_t));
  side.text.Clear();
  side.text.Reserve(count);
  for (unsigned int i = 0; i < count; ++i) {
    std::uint32_t character = 0;
    Data::Decode(decoder, character);
    side.text.Append(static_cast<wchar_t>(character));
  }
  std::uint32_t values[3] = {};
  for (std::uint32_t& value : values) Data::Decode(decoder, value);
  side.caret = values[0];
  side.selectionStart = values[1];
  side.selectionLength = values[2];
}

}  // namespace

Array<unsigned char> MakeTextEditRecord(const TextEditSide& before, const TextEditSide& after) {
  Array<unsigned char> bytes;
  bytes.Reserve(static_cast<unsigned int>((before.text.GetSize() + after.text.GetSize()) * sizeof(wchar_t) + 32));
  Data::Encoder encoder(bytes);
  Write(encoder, before);
  Write(encoder, after);
  return Data::Compress(Data::kLZO, bytes.GetView());
}

bool ReadTextEditRecord(Data::Decoder& record, bool redo, TextEditSnapshot& snapshot) {
  const Array<unsigned char> bytes = Data::Decompress(
      Data::kLZO,
      ArrayViewOfType<const unsigned char>(record.GetCursor(), static_cast<unsigned int>(record.GetRemaining())));
  record.Skip(record.GetRemaining());
  Data::Decoder decoder(bytes.GetView());
  TextEditSnapshot side;
  Read(decoder, side);
  if (redo) Read(decoder, side);
  if (decoder.IsFailed() || bytes.GetSize() == 0) return false;
  snapshot = std::move(side);
  return true;
}

}  // namespace Vantor::GLX::Detail
