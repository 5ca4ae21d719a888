#pragma once

#include "audio/dsp/Sample.h"
#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "services/nimbus/SampleInfo.h"
#include "services/quarry/Database.h"
#include "services/quarry/LocalDatabase.h"

// The metadata of the user's own files, as the local library shows them:
// a preset document keeps its record inside (the property Quarry::kMetaData),
// every other file an entry of its folder's ".metadata" file
// (MetaDataFile.h). Databases of class key 1 keep every record in the
// folder files; the others let a preset document's own record win.
//
// The record fields set here (record texts are UTF-8):
//
//   field        type     value
//   -----------  -------  --------------------------------------------------
//   kPath        CString  the file's folder, ending in "/"
//   kName        CString  the file name without its extension
//   kFileType    Enum     the extension without the dot, case as on disk
//   kTempoField  Float32  a sample's tempo in beats per minute
//   kLoopField   Binary   a sample's loop: start frame, end frame (4 + 4)
//
// Every other field passes through untouched.

namespace Plexa::Nimbus {

/// The class key of the databases that keep every record in folder files.
inline constexpr Vantor::Key32 kFolderFilesClass{1u};

// The hooks of the record store's local back end (Quarry::Local::RegisterClass).

/// Adds database's file types (GetFileTypes of its schema) to types.
void GetFileTypes(const Quarry::Database& database, Quarry::Local::FileTypes& types);
/// Replaces metadata with the encoded record of the file at path: its
/// folder entry, or for a class key other than 1 the record a preset
/// document holds, with Path, Name and FileType set. Writes nothing; always
/// true. Any thread (the rescan's worker).
bool ReadMetaData(const Quarry::Database& database, Vantor::File::FileSystem& files, Vantor::WStringView path,
                  Vantor::Array<unsigned char>& metadata);
/// Stores metadata (an encoded record) for the file of row: in its folder
/// file for class key 1; otherwise in the preset document at its path, or
/// its folder file when it is none. Instances whose module has that
/// document open get a copy. False when nothing could be written. Main thread.
bool UpdateMetaData(const Quarry::Database& database, Vantor::File::FileSystem& files,
                    const ORV::Database::Table::RecordType& row, Vantor::ArrayViewOfType<const unsigned char> metadata);

/// The record a preset document at path holds; empty when the file is no
/// preset document or holds none.
Vantor::Array<unsigned char> GetPresetMetaData(Vantor::File::FileSystem& files, Vantor::WStringView path);
/// Writes info's tempo and loop into the folder entry of sample's file (a
/// tempo of 0 or NaN and a loop end of 0 remove their fields) and drops the
/// sample's information, so the next question reads it again. False when
/// the folder file could not be written; a sample without a file (made in
/// memory) is left as it is. The caller's thread.
bool SetSampleInfo(DSP::Sample& sample, const SampleInfo& info);
/// The file type of row: its label in column (the FileType column), or
/// without one the first of database's file types; empty without either.
Vantor::CString GetFileType(const Quarry::Database& database, const ORV::Database::Table::RecordType& row,
                            const ORV::Database::Column* column);

/// Replaces bytes with the record of the preset document at path when it
/// opens and holds one; otherwise leaves them.
void ReadFileMetaData(Vantor::File::FileSystem& files, Vantor::WStringView path, Vantor::Array<unsigned char>& bytes);
/// The decoded folder entry of the file at path (an empty record without
/// one); the file itself is not opened.
Vantor::Reference<Vantor::Data::Dynamic> GetSampleMetaData(Vantor::WStringView path);

}  // namespace Plexa::Nimbus
