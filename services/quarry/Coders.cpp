/*
 * Turns binary values and tag lists into byte arrays and back. The encoders return false whenever
 * they leave the output empty, be it for an empty value or a list beyond the limits. The decoders
 * copy nothing: they return views on the input, which must outlive them.
 */
#include "services/quarry/Coders.h"

#include <cstring>

namespace Quarry::Detail {

void SetBytes(Bytes& output, const void* bytes, unsigned int size) {
  output.SetSizeForOverwrite(size);
  if (size) std::memcpy(output.GetData(), bytes, size);
}

bool EncodeBinary(const Vantor::ArrayViewOfType<const unsigned char>& value, Bytes& output, Vantor::CStringView) {
  SetBytes(output, value.GetData(), value.GetSize());
  return !output.Empty();
}

void DecodeBinary(const Bytes& input, Vantor::ArrayViewOfType<const unsigned char>& output, Vantor::CStringView) {
  output = input.GetView();
}

// Stores a count byte, then a length byte and the characters for each tag, so "ab" and "c" take 1
// + 3 + 2 = 6 bytes. The size is summed first so that the output is allocated once.
bool EncodeTags(const Tags& tags, Bytes& output, Vantor::CStringView) {
  output.SetSize(0);
  if (tags.GetSize() > kMaxTags) return false;
  unsigned int size = 1;
  for (const Vantor::CStringView tag : tags) {
    if (tag.GetSize() > kMaxTagLength) return false;
    size += 1 + tag.GetSize();
  }
  if (tags.Empty()) return false;
  output.SetSizeForOverwrite(size);
  unsigned char* cursor = output.GetData();
  *cursor++ = static_cast<unsigned char>(tags.GetSize());
  for (const Vantor::CStringView tag : tags) {
    *cursor++ = static_cast<unsigned char>(tag.GetSize());
    if (!tag.Empty()) std::memcpy(cursor, tag.GetData(), tag.GetSize());
    cursor += tag.GetSize();
  }
  return true;
}

void DecodeTags(const Bytes& input, Vantor::Array<Vantor::CStringView>& output, Vantor::CStringView) {
  output.Clear();
  Vantor::Data::Decoder reader(input.GetView());
  unsigned char count = 0;
  // An empty input fails this read and ends as an empty list.
  reader.Read(&count, 1);
  output.SetSize(count);
  for (Vantor::CStringView& tag : output) {
    unsigned char length = 0;
    reader.Read(&length, 1);
    const unsigned char* bytes = reader.Take(length);
    tag = Vantor::CStringView(reinterpret_cast<const char*>(bytes), length);
  }
  // Lengths that run past the end describe no list.
  if (reader.IsFailed()) output.Clear();
}

}  // namespace Quarry::Detail
