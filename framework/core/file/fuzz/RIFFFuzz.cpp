// RIFF and FORM files: the chunk reader and the format object list the same
// chunks with the same data, and a file neither recognises gives only the
// zero form type.

#include "framework/core/file/MemoryReader.h"
#include "framework/core/file/RIFF.h"
#include "framework/core/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  using namespace Vantor;
  using namespace Vantor::File;
  using namespace Vantor::File::Detail;
  using ByteArray = ObjectOf<Array<unsigned char>>;
  const ArrayViewOfType<const unsigned char> bytes(data, static_cast<unsigned int>(size));
  InStream stream = ReadMemory(bytes);
  RIFF reader(*stream.file, stream.remaining);
  Data::Dynamic unpacked;
  Fuzz::Check(kRIFF.OnUnpack(bytes, unpacked, ErrorHandler()) == reader.Status(), "both forms recognise alike");
  unsigned int ids = 0;
  for (const RIFF::ChunkInfo& chunk : reader.GetChunks()) {
    Fuzz::Check(chunk.offset <= size && chunk.size <= size - chunk.offset, "a listed chunk lies in the file");
    Array<unsigned char> read;
    reader.ReadChunk(chunk, read);
    Fuzz::Check(read == ArrayViewOfType<const unsigned char>(data + chunk.offset, chunk.size), "chunk data read whole");
    // A repeated id keeps the last chunk's data in the format object, and
    // the form type, filed under a hashed name, replaces a chunk whose raw
    // id equals that name's key.
    if (chunk.id == Key32("type").GetValue()) continue;
    bool later = false;
    for (const RIFF::ChunkInfo& other : reader.GetChunks()) later = later || (&other > &chunk && other.id == chunk.id);
    if (later) continue;
    ++ids;
    Object* child = nullptr;
    unpacked.OnQueryObject(Address(Vantor::Detail::TypeIndexOf<ByteArray>(), Key32(chunk.id)), child);
    Fuzz::Check(child && child->IsA<ByteArray>() && static_cast<ByteArray*>(child)->GetValue() == read.GetView(),
                "the format object holds each chunk's data");
  }
  Fuzz::Check(unpacked.GetSize() == ids + 1, "nothing but chunks and the form type");
  return 0;
}
