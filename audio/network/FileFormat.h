#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"

#include <cstdint>

namespace Nodal::Detail {

/// What the document readers and writers (Document.h) talk to instead of a
/// module: the class id and chunk data of one document. Document modules
/// implement it, and so do objects that read and rewrite documents without
/// building a module. A false result fails the read; the object may write
/// its own message into the error text.
class iFileFormat {
 public:
  /// Written into document headers; sessions restore under it.
  virtual Vantor::Key32 OnGetClassID() const = 0;
  /// Given to saved document files, without the dot.
  virtual Vantor::WStringView OnGetFileExtension() const = 0;
  /// Appends the chunk data and returns its version.
  virtual std::uint32_t OnEncodeChunk(Vantor::Data::Encoder& encoder) const = 0;
  /// Resets the object's components to their defaults.
  virtual void OnResetComponents() = 0;
  /// Restores chunk data of the object's own class; session tells a session
  /// block from a document file. chunk covers exactly the chunk data.
  virtual bool OnDecodeChunk(std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                             Vantor::WString& error) = 0;
  /// Restores chunk data another class wrote.
  virtual bool OnImportChunk(Vantor::Key32 classId, std::uint32_t version, Vantor::Data::Decoder& chunk, bool session,
                             Vantor::WString& error) = 0;
  /// Imports a file that is not a document.
  virtual bool OnImport(Vantor::WStringView fileName, Vantor::WString& error) = 0;

 protected:
  iFileFormat() = default;
  ~iFileFormat() = default;
};

}  // namespace Nodal::Detail
