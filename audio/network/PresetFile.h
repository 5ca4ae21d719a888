#pragma once

#include "audio/network/FileFormat.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/PropertySet.h"

#include <cstdint>

namespace Nodal::Detail {

/// A document read, inspected and rewritten without a module: its class id,
/// chunk version, chunk bytes (when kept) and properties. The online preset
/// browser reads and updates preset properties this way:
///
///   PresetFile preset;
///   if (preset.Open(fileSystem, path, true)) { edit preset.GetProperties(); preset.Save(path); }
///
/// It takes over the class id of whatever document it reads.
class PresetFile final : public iFileFormat {
 public:
  PresetFile() = default;

  /// Reads the document; the chunk bytes are held only with keepChunk.
  bool Open(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path, bool keepChunk);
  /// Writes what was read back, as a monolith ("<Data>" replaced, the
  /// samples kept) when it came from one. False when no chunk bytes are
  /// held; a failed write leaves the old file as it was.
  bool Save(Vantor::WStringView path);
  /// The class id of the document at path; the empty key when it does not read.
  static Vantor::Key32 Check(Vantor::File::FileSystem& fileSystem, Vantor::WStringView path);

  bool IsMonolith() const noexcept { return mMonolith; }
  std::uint32_t GetChunkVersion() const noexcept { return mChunkVersion; }
  const Vantor::Array<unsigned char>& GetChunk() const noexcept { return mChunk; }
  Vantor::File::PropertySet& GetProperties() noexcept { return mProperties; }

  Vantor::Key32 OnGetClassID() const override { return mClassId; }
  Vantor::WStringView OnGetFileExtension() const override { return {}; }
  std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const override;
  void OnResetComponents() override {}
  bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  bool OnImportChunk(Vantor::Key32 classId, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                     Vantor::WString& error) override;
  bool OnImport(Vantor::WStringView, Vantor::WString&) override { return false; }

 private:
  bool mMonolith = false;
  Vantor::Key32 mClassId;
  std::uint32_t mChunkVersion = 0;
  Vantor::Array<unsigned char> mChunk;
  Vantor::File::PropertySet mProperties;
  bool mKeepChunk = false;
};

}  // namespace Nodal::Detail
