/*
 * Acts as the file format for documents whose chunk it does not interpret. Open lets the preset
 * reader call back into the decode methods, which record class id, version and, if wanted, the raw
 * bytes; Save encodes the document again from these and the properties.
 */
#include "audio/network/PresetFile.h"

#include "audio/network/Document.h"
#include "audio/network/MonolithWriter.h"
#include "framework/core/file/WholeFile.h"

namespace Nodal::Detail {

bool PresetFile::Open(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path, bool keepChunk) {
  // Set before OpenPreset, because OnDecodeChunk consults it. The old chunk is dropped too, so
  // after a failed open Save does not write a previous document's bytes.
  mKeepChunk = keepChunk;
  mChunk.Clear();
  mProperties.Reset();
  Vantor::WString error;
  return OpenPreset(fileSystem, *this, path, mMonolith, mProperties, error);
}

bool PresetFile::Save(Vantor::WStringView path) {
  if (mChunk.Empty()) return false;
  const Vantor::Array<unsigned char> document = EncodeDocument(*this, mProperties);
  if (document.Empty()) return false;
  if (!mMonolith) return Vantor::File::Save(path, document.GetView());
  MonolithWriter writer(path);
  const Vantor::WString data(kDataPartition);
  // Keeps every partition but the data one, which the next line writes anew.
  writer.Keep([&data](Vantor::WStringView name) { return !(data == name); });
  // Commit is reached only when the write succeeded.
  return writer.Write(kDataPartition, document.GetView(), false) && writer.Commit();
}

Vantor::Key32 PresetFile::Check(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path) {
  PresetFile preset;
  return preset.Open(fileSystem, path, false) ? preset.mClassId : Vantor::Key32();
}

std::uint32_t PresetFile::OnEncodeChunk(Vantor::Data::Encoder& encoder) const {
  encoder.Write(mChunk.GetData(), mChunk.GetSize());
  return mChunkVersion;
}

bool PresetFile::OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool, Vantor::WString&) {
  mChunkVersion = version;
  // The version is already recorded here, so it is known even when the bytes are not kept.
  if (!mKeepChunk) return true;
  const std::size_t size = chunk.GetRemaining();
  mChunk = Vantor::ArrayViewOfType<const unsigned char>(chunk.Take(size), static_cast<unsigned int>(size));
  return true;
}

bool PresetFile::OnImportChunk(Vantor::Key32 classId, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                               Vantor::WString& error) {
  mClassId = classId;
  return OnDecodeChunk(version, chunk, session, error);
}

}  // namespace Nodal::Detail
