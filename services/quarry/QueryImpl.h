#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/State.h"
#include "services/quarry/Cells.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/DataType.h"
#include "services/quarry/Query.h"
#include "shell/Column.h"
#include "shell/Table.h"

#include <cstdint>
#include <cstring>

namespace Quarry {

/// The query of Query::Create. Stage 0 is the base stage: one filter on no
/// column, never applied, whose output is the table's content; stages 1 on
/// are the visible ones.
class QueryImpl final : public Query {
  VANTOR_OBJECT_CLASS(QueryImpl, Query, "Quarry::QueryImpl")
 public:
  using Table = ORV::Database::Table;
  using Column = ORV::Database::Column;
  /// Sets filter.output from input (and the counts, and prunes the
  /// selection, for the label filters).
  using ApplyFilter = void (*)(const Results& input, Filter& filter, const Column& column);

  /// The filter of each DataType (index 14: no type).
  static const ApplyFilter kApplyFilterOfType[15];
  /// Whether the stage being applied is on a `folder` column, for the label
  /// filters; set and read within one GetResults.
  static inline bool gFolder = false;

  explicit QueryImpl(const Database& database);

  void Reset() override;
  bool ClearStage(Vantor::Key32 column) override;
  bool SetStage(Vantor::Key32 column, const TagChain& chain) override;
  bool SetStage(Vantor::Key32 column, std::uint32_t from, std::uint32_t to) override;
  bool RemoveStage(Vantor::Key32 column) override;
  void Reorder(std::uint32_t from, std::uint32_t to) override;
  Vantor::ArrayViewOfType<const Stage> GetStages() const override;
  void SetQuickSearch(Vantor::WString&& text) override;
  const Vantor::WString& GetQuickSearch() const override { return mQuickSearch; }
  const Results* GetResults() const override;
  void Encode(Vantor::Data::Encoder& encoder) const override;
  void Decode(Vantor::Data::Decoder& decoder) override;
  void SaveAsDefault() override;

  /// The chain column heads: that column, then each following one in table
  /// order that carries `chain`. Empty for an unknown column or one that
  /// carries `chain` itself.
  Vantor::Array<const Column*> CollectChain(Vantor::Key32 column) const;

 private:
  /// GetResults' work; the cache and a reset after a schema change are the
  /// query's own business, so the const call does it.
  const Results* Update();
  /// Applies visible stage s to the rows previous holds, leaving in previous
  /// the rows it passes. False when the stage was removed, so that s now
  /// names the next one.
  bool ApplyStage(unsigned int s, Vantor::Reference<const Results>& previous);
  /// The rows of result whose text cells hold the quick search.
  Vantor::Reference<const Results> Search(const Results& result);
  void ComputeSignatures();
  bool Matches(unsigned int row, Vantor::ArrayViewOfType<const unsigned char> narrow,
               Vantor::ArrayViewOfType<const unsigned short> units) const;
  /// The position of the first visible stage on column, or 0.
  unsigned int FindStage(Vantor::Key32 column) const;
  const Column* FindColumn(Vantor::Key32 column) const;
  void KeepBaseStage();

  Vantor::State::Monitor mTableWatch;
  std::uint32_t mSchemaHash = 0;
  Vantor::State::Monitor mVersionWatch;
  Vantor::Array<const Column*> mNarrowColumns;
  Vantor::Array<const Column*> mWideColumns;
  Vantor::Reference<Table> mTable;
  Vantor::Array<unsigned char> mDefault;
  /// Per table row, bit (fold(element) mod 64) of every element of its text cells.
  Vantor::Array<std::uint64_t> mSignatures;
  Vantor::Array<Stage> mStages;
  Vantor::WString mQuickSearch;
  Vantor::Reference<const Results> mResult;
};

namespace Detail {

inline const ColumnData& DataOf(const ORV::Database::Column& column) {
  return static_cast<const ColumnData&>(column.GetClientData());
}

}  // namespace Detail

}  // namespace Quarry
