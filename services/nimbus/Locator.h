#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/file/FileSystem.h"
#include "services/quarry/Database.h"

#include <cstdint>

// A cloud path names a chunk of a record of an online database:
//
//   :cld/<database>/<record>/<chunk>[/<name>.<file type>]
//
// each id the eight lower-case hex digits of its four bytes in memory order
// (least significant first): the database class key, the record's uid (0
// when its table has no uid column) and the chunk key. The name part is
// there when the table has both a Name and a FileType column: the record's
// Name and its FileType label, as the texts they are (not byte by byte).
//
// Opening reads the ids only, so a path with or without the name part opens
// the same chunk. Only content chunks open; a content chunk not in the cache
// yet opens as a preload document of class 0x233F7A4C (the content
// reference of iContentReference.h), whose payload (little-endian):
//
//   size  field
//   ----  ---------------------------------------------------------------
//   2     n: characters of the opened path's extension (after its last ".")
//   2n    the extension, the low 16 bits of each character
//   4     database class key
//   4     record uid (0 without a uid column)
//   4     the record's kPins (0 without that column)
//   4     the record's kVstID (0 without that column)
//
// The module that imports it asks the record store for the content, which
// starts the download.

namespace Plexa::Nimbus {

/// Where the online client's files are found through the file system: one
/// per process, attached whenever the instance layer rebuilds its search
/// paths. Its opens ask the record store, whose session is the main
/// thread's: open cloud paths there.
class Locator final : public Vantor::File::FileSystem::Locator {
  VANTOR_OBJECT_CLASS(Locator, Vantor::File::FileSystem::Locator, "Nimbus::Locator")
 public:
  /// The prefix of every cloud path.
  static constexpr Vantor::WStringView kCld{L":cld", 4};
  /// The class id of preload documents.
  static constexpr Vantor::Key32 kPreloadClass{0x233F7A4Cu};

  /// Keyed by "Nimbus".
  Locator();

  /// The cloud path of record's chunk in database.
  static Vantor::WString MakeCloudPath(const Quarry::Database& database,
                                       const ORV::Database::Table::RecordType& record, Vantor::Key32 chunk);
  /// The preload document of record of database, opened as path.
  static Vantor::Reference<Vantor::ObjectOf<Vantor::Array<unsigned char>>> PreparePreload(
      const Quarry::Database& database, const ORV::Database::Table::RecordType& record, Vantor::WStringView path);

  /// Answers the locators' name query (a wide text view under the empty key) with "Nimbus".
  void OnGetProperty2(Vantor::Address address, void* value) override;
  /// Opens a content path of the online namespace: the cached chunk file,
  /// path then naming that file, else the preload document of its record,
  /// else the empty file (true all three). False for any other path, the caller's stream untouched,
  /// and while the record store sleeps.
  bool OnOpen(Vantor::WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override;
};

namespace Detail {

/// The ids of a cloud path.
struct CloudPath {
  std::uint32_t database = 0;
  std::uint32_t record = 0;
  std::uint32_t chunk = 0;
};

/// Reads path's ids: ":cld" exactly, one character skipped, then at least
/// three parts between "/" (a trailing "/" adds none), each at least eight
/// hex digits (either case) and nothing else, read as the four bytes of
/// their first eight. Parts after the third are not read. False otherwise.
bool ParseCloudPath(Vantor::WStringView path, CloudPath& parsed);

}  // namespace Detail

}  // namespace Plexa::Nimbus
