#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "services/quarry/Database.h"

// A cloud path names a chunk of a record of an online database:
//
//   :cld/<database>/<record>/<chunk>
//
// each id the eight lower-case hex digits of its four bytes in memory order
// (least significant first): the database class key, the record's uid (0
// when its table has no uid column) and the chunk key.

namespace Plexa::Nimbus {

/// Where the online client's files are found through the file system.
class Locator {
 public:
  /// The prefix of every cloud path.
  static constexpr Vantor::WStringView kCld{L":cld", 4};

  /// The cloud path of record's chunk in database.
  static Vantor::WString MakeCloudPath(const Quarry::Database& database,
                                       const ORV::Database::Table::RecordType& record, Vantor::Key32 chunk);
};

}  // namespace Plexa::Nimbus
