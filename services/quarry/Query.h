#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"
#include "services/quarry/Database.h"
#include "shell/Table.h"

#include <cstdint>

// An encoded query (Encode, Decode and the saved default), little-endian:
//
//   size    field
//   ------  -----------------------------------------------------------------
//   1       version: 2 (version 1 has no schema-hash field)
//   4       schema hash the stages were built for
//   1       s: number of visible stages
//   s times:
//   1         f: number of filters
//   f times:
//   4           column id
//   4 + c       c, then the selection's c bytes (32-bit values)
//   2       q: number of quick-search characters
//   2 x q   the characters, each cut to its low 16 bits
//
// A query holds at most 255 visible stages of at most 255 filters and a
// quick search of at most 65535 characters; Encode writes no more than that.

namespace Quarry {

/// The rows of one database the user wants to see: a list of stages, each a
/// chain of filters on Enum, Tags, UInt32, Date32 or ArrayUInt32 columns,
/// applied in turn to the table's content, then a quick search for a text in
/// every text column. Every change raises the version (the State's change
/// count), so observers compare versions; GetResults recomputes only when
/// the table or the version moved. Main thread.
///
///   Reference<Query> query = Query::Create(database);
///   query->SetStage(Key32("Size"), 0, 1024);
///   const Results& rows = *query->GetResults();  // in table order
class Query : public Vantor::ObjectOf<Vantor::State> {
  VANTOR_OBJECT_CLASS(Query, Vantor::ObjectOf<Vantor::State>, "Quarry::Query")
 public:
  using Results = ORV::Database::Table::Results;
  struct Filter;
  /// One stage: its filters, the first on the stage's column.
  using Stage = Vantor::Array<Filter>;
  /// Per filter of a chain stage, its selected label keys.
  using TagChain = Vantor::Array<Vantor::Array<Vantor::Key32>>;

  /// A new query of database, retaining it, reset (Reset) for the schema
  /// the database has now; a later schema resets it again.
  static Vantor::Reference<Query> Create(const Database& database);

  const Database& GetDatabase() const noexcept { return *mDatabase; }

  /// Decodes the saved default, or else keeps one empty stage per Enum or
  /// Tags column flagged `default` and empties the quick search.
  virtual void Reset() = 0;
  /// Empties the selection of the column's stage; false when the column
  /// heads no chain.
  virtual bool ClearStage(Vantor::Key32 column) = 0;
  /// Sets the stage of the chain column heads, one filter per chain column,
  /// selections from chain up to its first empty list; false when the
  /// column heads no chain.
  virtual bool SetStage(Vantor::Key32 column, const TagChain& chain) = 0;
  /// Sets a range stage keeping from <= value < to; false for an unknown column.
  virtual bool SetStage(Vantor::Key32 column, std::uint32_t from, std::uint32_t to) = 0;
  /// Removes the last stage on column; false when there is none.
  virtual bool RemoveStage(Vantor::Key32 column) = 0;
  /// Moves visible stage from to position to of the list without it;
  /// nothing when either names no stage.
  virtual void Reorder(std::uint32_t from, std::uint32_t to) = 0;
  /// The visible stages, valid until the next change.
  virtual Vantor::ArrayViewOfType<const Stage> GetStages() const = 0;
  /// Exchanges text with the query's search text (the caller gets the old
  /// one back); an equal text changes nothing, not even the version.
  virtual void SetQuickSearch(Vantor::WString&& text) = 0;
  virtual const Vantor::WString& GetQuickSearch() const = 0;
  /// The rows that pass, in table order; owned by the query and valid until
  /// a later call recomputes or the query ends.
  virtual const Results* GetResults() const = 0;
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
  /// Replaces stages and search with an encoding's. Bytes that end early or
  /// announce more than they hold leave the query as it was.
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;
  /// Keeps the encoded query as the default Reset returns to, for the
  /// query's lifetime; the version stays.
  virtual void SaveAsDefault() = 0;

 protected:
  explicit Query(const Database& database) : mDatabase(&database) {}

 private:
  Vantor::Reference<const Database> mDatabase;
};

/// One filter of a stage. Copies share the input and output rows; a moved-from
/// filter is left with the empty results.
struct Query::Filter {
  /// The column's flag list holds `folder`, set when decoded.
  static constexpr std::uint32_t kFolder = 1;

  /// Id of the filtered column; the empty key in a new filter.
  Vantor::Key32 column;
  std::uint32_t flags = 0;
  /// Enum and Tags filters: how often each labelled key occurs in the input.
  Vantor::Sequence<Vantor::Key32, std::uint32_t> counts;
  /// 32-bit values: selected label keys in selection order, or (from, to).
  Vantor::Array<unsigned char> selection;
  /// The rows received and passed on at the last application.
  Vantor::Reference<const Results> input;
  Vantor::Reference<const Results> output;
};

}  // namespace Quarry
