#include "framework/core/file/Lines.h"

#include "framework/core/file/Constants.h"

namespace Vantor::File {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kReturn = '\r';

/// Puts the byte just read back, to be read again.
void Unread(InStream& stream) {
  stream.file->SetPosition(stream.file->GetPosition() - 1);
  ++stream.remaining;
}

}  // namespace

CString ReadLine(InStream& stream) {
  CString line;
  char byte = 0;
  while (stream.Read(&byte, 1) == 1) {
    if (byte == kLineFeed) break;
    if (byte != kReturn) {
      line.Append(byte);
      continue;
    }
    if (stream.Read(&byte, 1) == 1 && byte != kLineFeed) Unread(stream);
    break;
  }
  return line;
}

CStringView ReadLine(Data::Decoder& decoder) {
  const char* begin = reinterpret_cast<const char*>(decoder.GetCursor());
  const std::size_t left = decoder.GetRemaining();
  // A view holds at most 2^32 - 1 characters; a longer line is cut there.
  const std::size_t limit = left < 0xFFFFFFFFu ? left : 0xFFFFFFFFu;
  std::size_t length = 0;
  while (length < limit && begin[length] != kLineFeed && begin[length] != kReturn) ++length;
  std::size_t terminator = 0;
  if (length < left && begin[length] == kLineFeed) terminator = 1;
  if (length < left && begin[length] == kReturn)
    terminator = length + 1 < left && begin[length + 1] == kLineFeed ? 2 : 1;
  decoder.Skip(length + terminator);
  return {begin, static_cast<unsigned int>(length)};
}

void WriteLine(Data::Encoder& encoder, CStringView text) {
  encoder.Write(text.GetData(), text.GetSize());
  encoder.Write(kEOL.GetData(), kEOL.GetSize());
}

void WriteLine(OutStream& stream, CStringView text) {
  stream.Write(text.GetData(), text.GetSize());
  stream.Write(kEOL.GetData(), kEOL.GetSize());
}

}  // namespace Vantor::File
