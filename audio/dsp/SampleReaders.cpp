#include "audio/dsp/SampleReaders.h"

#include "framework/core/file/RIFF.h"

namespace DSP::Detail {

namespace {

using ByteArray = Vantor::ObjectOf<Vantor::Array<unsigned char>>;

Bytes FindBytes(Vantor::Data::Dynamic& file, Vantor::Key32 key) {
  const ByteArray* bytes = Vantor::Data::Detail::Setter<ByteArray>::Get(file, key);
  return bytes ? bytes->GetValue().GetView() : Bytes();
}

}  // namespace

Bytes FindChunk(Vantor::Data::Dynamic& file, const char (&id)[5]) {
  // Chunks are filed under their raw id, not under a hashed name.
  return FindBytes(file, Vantor::Key32(Vantor::File::Detail::ChunkId(id)));
}

unsigned int FindFormType(Vantor::Data::Dynamic& file) {
  const Bytes type = FindBytes(file, Vantor::Key32("type"));
  return type.GetSize() == 4 ? Little32(type, 0) : 0;
}

}  // namespace DSP::Detail
