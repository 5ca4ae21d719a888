/*
 * Keeps an ordered list of filter stages over one table and works out which rows pass them, on
 * request. The setters edit the stages or the search text and count a change; GetResults checks a
 * watch on the table and one on the query, and recomputes when either has moved. Rows then go from
 * the table's content through each filter in turn, and last through the quick search. Stage 0 is
 * the fixed base, and a visible stage holds at least one filter, whose column names the stage. The
 * same bytes serve callers of Encode and Decode and the default that Reset restores.
 */
#include "services/quarry/QueryImpl.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"

#include <algorithm>

namespace Quarry {

namespace {

constexpr Vantor::Key32 kChainFlag{"chain"};
constexpr Vantor::Key32 kFolderFlag{"folder"};
constexpr Vantor::Key32 kDefaultFlag{"default"};

// Decode reads a schema hash only after this version number, so a change here has to be matched
// there.
constexpr std::uint8_t kVersion = 2;
/// The encoding's counts are 8 bits (stages, filters) and 16 bits (characters).
constexpr unsigned int kMaxStages = 0xFF;
constexpr unsigned int kMaxFilters = 0xFF;
constexpr unsigned int kMaxSearch = 0xFFFF;

// A null column carries no flag, so the result of FindColumn can be passed in unchecked.
bool CarriesFlag(const ORV::Database::Column* column, Vantor::Key32 flag) {
  return column && Detail::DataOf(*column).CheckFlag(flag);
}

// Appends the four bytes in the machine's own order, as the filters copy them back out. A range of
// 5 to 9 becomes eight bytes, the one size the range filters accept.
void AppendValue(Vantor::Array<unsigned char>& bytes, std::uint32_t value) {
  const auto* raw = reinterpret_cast<const unsigned char*>(&value);
  bytes.Append(Vantor::ArrayViewOfType<const unsigned char>(raw, sizeof value));
}

Query::Filter NewFilter(Vantor::Key32 column) {
  Query::Filter filter;
  filter.column = column;
  return filter;
}

}  // namespace

Vantor::Reference<Query> Query::Create(const Database& database) {
  Vantor::Reference<Query> query(new (Vantor::Heap{}) QueryImpl(database));
  return query;
}

QueryImpl::QueryImpl(const Database& database)
    : Query(database), mSchemaHash(database.GetSchemaHash()), mTable(&database.GetTable()) {
  mQuickSearch.Reserve(16);
  // The base stage has to exist before Reset runs: KeepBaseStage subtracts one from the stage
  // count, which would wrap on an empty list.
  mStages.Append(Stage());
  mStages[0].Append(Filter());
  // Built for the schema it meets, a new query starts reset: a first
  // GetResults that reset it dropped every stage set before it.
  Reset();
  // Both watches start one behind, so that the first GetResults recomputes.
  mTableWatch.Watch(*mTable, mTable->GetChangeCount() - 1);
  mVersionWatch.Watch(*this, GetChangeCount() - 1);
}

const ORV::Database::Column* QueryImpl::FindColumn(Vantor::Key32 column) const {
  return Database::GetColumnByID(*mTable, column);
}

// With the columns A, B (chain), C (chain), D in table order, A gives A, B, C and D gives D alone.
// B gives nothing, which is how the setters and ClearStage refuse a column from the middle of a
// chain.
Vantor::Array<const ORV::Database::Column*> QueryImpl::CollectChain(Vantor::Key32 id) const {
  Vantor::Array<const Column*> chain;
  for (const Column& column : *mTable) {
    const bool continues = Detail::DataOf(column).CheckFlag(kChainFlag);
    if (!chain.Empty()) {
      if (!continues) break;
      chain.Append(&column);
    } else if (column.GetKey() == id) {
      if (continues) break;
      chain.Append(&column);
    }
  }
  return chain;
}

// Position 0 is the base stage and can double as "not found". Reading the first filter unchecked
// relies on no stage ever being left empty.
unsigned int QueryImpl::FindStage(Vantor::Key32 column) const {
  for (unsigned int s = 1; s < mStages.GetSize(); ++s)
    if (mStages[s][0].column == column) return s;
  return 0;
}

void QueryImpl::KeepBaseStage() { mStages.Remove(1, mStages.GetSize() - 1); }

bool QueryImpl::SetStage(Vantor::Key32 column, const TagChain& tags) {
  const Vantor::Array<const Column*> chain = CollectChain(column);
  if (chain.Empty()) return false;
  unsigned int s = FindStage(column);
  if (s == 0) {
    mStages.Append(Stage());
    s = mStages.GetSize() - 1;
  }
  // The reference is taken after the append, which may move the stages in memory.
  Stage& stage = mStages[s];
  // An existing stage is rebuilt in place, so it keeps its position among the others while all its
  // old selections go.
  stage.Clear();
  for (const Column* link : chain) stage.Append(NewFilter(link->GetKey()));
  for (unsigned int i = 0; i < stage.GetSize() && i < tags.GetSize(); ++i) {
    // A level without tags ends the selection, even if later levels have some: {x}, {}, {y}
    // selects only x. ApplyStage would clear those later levels anyway.
    if (tags[i].Empty()) break;
    for (const Vantor::Key32 key : tags[i]) AppendValue(stage[i].selection, key.GetValue());
  }
  CountChange();
  return true;
}

bool QueryImpl::SetStage(Vantor::Key32 column, std::uint32_t from, std::uint32_t to) {
  if (!FindColumn(column)) return false;
  Vantor::Array<unsigned char> range;
  AppendValue(range, from);
  AppendValue(range, to);
  if (const unsigned int s = FindStage(column)) {
    mStages[s][0].selection = std::move(range);
  } else {
    Filter filter = NewFilter(column);
    filter.selection = std::move(range);
    mStages.Append(Stage());
    mStages.GetLast().Append(std::move(filter));
  }
  CountChange();
  return true;
}

bool QueryImpl::ClearStage(Vantor::Key32 column) {
  if (CollectChain(column).Empty()) return false;
  if (const unsigned int s = FindStage(column)) {
    // Only the first filter needs clearing, since ApplyStage empties the rest of the chain once a
    // filter has nothing selected.
    mStages[s][0].selection.Clear();
    CountChange();
  }
  return true;
}

bool QueryImpl::RemoveStage(Vantor::Key32 column) {
  // Counts down and stops at 1, so the base stage is never removed.
  for (unsigned int s = mStages.GetSize(); s-- > 1;) {
    if (mStages[s][0].column != column) continue;
    mStages.Remove(s);
    CountChange();
    return true;
  }
  return false;
}

// Both positions count visible stages from 0, and to is the place after the removal. With A, B, C,
// moving 0 to 2 removes index 1 and inserts at index 3, which gives B, C, A. A position out of
// range changes nothing.
void QueryImpl::Reorder(std::uint32_t from, std::uint32_t to) {
  const unsigned int visible = mStages.GetSize() - 1;
  if (from >= visible || to >= visible) return;
  Stage moved(mStages[from + 1]);
  mStages.Remove(from + 1);
  mStages.Insert(to + 1, std::move(moved));
  CountChange();
}

Vantor::ArrayViewOfType<const Query::Stage> QueryImpl::GetStages() const {
  return {mStages.GetData() + 1, mStages.GetSize() - 1};
}

void QueryImpl::SetQuickSearch(Vantor::WString&& text) {
  // Setting the same text again counts no change, so the cached result stays valid.
  if (mQuickSearch == text.GetView()) return;
  mQuickSearch.Swap(text);
  CountChange();
}

void QueryImpl::Reset() {
  if (!mDefault.Empty()) {
    Vantor::Data::Decoder decoder(mDefault.GetView());
    Decode(decoder);
  } else {
    KeepBaseStage();
    for (const Column& column : *mTable) {
      const ColumnData& data = Detail::DataOf(column);
      // An empty chain of tags adds the stage with nothing selected. A column that continues a
      // chain is refused by SetStage and gets no stage of its own.
      if (data.HasLabels() && data.CheckFlag(kDefaultFlag)) SetStage(column.GetKey(), TagChain());
    }
    mQuickSearch.Clear();
  }
  CountChange();
}

// Only columns, selections and the search text are kept; counts and rows are worked out again
// after a Reset.
void QueryImpl::SaveAsDefault() {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  Encode(encoder);
  mDefault = std::move(bytes);
}

void QueryImpl::Encode(Vantor::Data::Encoder& encoder) const {
  using Vantor::Data::Encode;
  // The using declaration hides this method's own name, so these calls reach the overloads for
  // single values.
  Encode(encoder, kVersion);
  Encode(encoder, mSchemaHash);
  // Only as many as the counts can say, so that the bytes always read back.
  const unsigned int stages = std::min(mStages.GetSize() - 1, kMaxStages);
  // The limit makes the cast exact; 256 stages would otherwise be written as a count of 0.
  Encode(encoder, static_cast<std::uint8_t>(stages));
  for (unsigned int s = 1; s <= stages; ++s) {
    const Stage& stage = mStages[s];
    const unsigned int filters = std::min(stage.GetSize(), kMaxFilters);
    Encode(encoder, static_cast<std::uint8_t>(filters));
    for (unsigned int i = 0; i < filters; ++i) {
      Encode(encoder, stage[i].column);
      Encode(encoder, stage[i].selection.GetView());
    }
  }
  const unsigned int characters = std::min(mQuickSearch.GetSize(), kMaxSearch);
  Encode(encoder, static_cast<std::uint16_t>(characters));
  for (unsigned int i = 0; i < characters; ++i) Encode(encoder, static_cast<std::uint16_t>(mQuickSearch[i]));
}

void QueryImpl::Decode(Vantor::Data::Decoder& decoder) {
  using Vantor::Data::Decode;
  // Everything is read into these first: stored states are outside input,
  // and bytes that end early must leave the query as it was.
  std::uint8_t version = 0;
  Decode(decoder, version);
  std::uint32_t schemaHash = 0;
  // Any other version is read as having no hash, and leaves it at 0.
  if (version == kVersion) Decode(decoder, schemaHash);
  std::uint8_t stageCount = 0;
  Decode(decoder, stageCount);
  Vantor::Array<Stage> stages;
  for (unsigned int s = 0; s < stageCount && !decoder.IsFailed(); ++s) {
    Stage stage;
    std::uint8_t filterCount = 0;
    Decode(decoder, filterCount);
    for (unsigned int i = 0; i < filterCount && !decoder.IsFailed(); ++i) {
      Vantor::Key32 column;
      Vantor::ArrayViewOfType<const unsigned char> selection;
      Decode(decoder, column);
      Decode(decoder, selection);
      // A column the table no longer has costs only its own filter; its selection has already been
      // read, so the decoder stands at the next one.
      if (decoder.IsFailed() || !FindColumn(column)) continue;
      Filter filter = NewFilter(column);
      filter.selection = selection;
      stage.Append(std::move(filter));
    }
    if (stage.Empty()) continue;
    if (CarriesFlag(FindColumn(stage[0].column), kFolderFlag)) stage[0].flags |= Filter::kFolder;
    stages.Append(std::move(stage));
  }
  std::uint16_t characters = 0;
  Decode(decoder, characters);
  const unsigned char* units = decoder.Take(std::size_t{characters} * 2);
  // The last exit before the query is touched; units may only be read once this check has passed.
  if (decoder.IsFailed()) return;
  Vantor::WString search;
  search.SetSize(characters);
  for (unsigned int i = 0; i < characters; ++i) {
    std::uint16_t unit = 0;
    // Copied bytewise because the characters may start at an odd address.
    std::memcpy(&unit, units + 2 * i, sizeof unit);
    search[i] = static_cast<wchar_t>(unit);
  }
  mSchemaHash = schemaHash;
  KeepBaseStage();
  for (Stage& stage : stages) mStages.Append(std::move(stage));
  mQuickSearch = std::move(search);
  CountChange();
}

// The rows belong to mResult, so a later call that recomputes can release what this pointer refers
// to.
const Query::Results* QueryImpl::GetResults() const { return const_cast<QueryImpl*>(this)->Update(); }

const Query::Results* QueryImpl::Update() {
  if (mTableWatch.Check()) {
    const std::uint32_t schemaHash = GetDatabase().GetSchemaHash();
    if (schemaHash != mSchemaHash) {
      // The hash is stored after the reset: a saved default decodes the hash
      // it was saved under, which would reset the query at every later
      // change of the table.
      Reset();
      mSchemaHash = schemaHash;
    }
    // Empty signatures make the next quick search compute them again from the changed table.
    mSignatures.Clear();
    // Set one behind, so that the check below recomputes even if only the table has changed.
    mVersionWatch.Watch(*this, GetChangeCount() - 1);
    mNarrowColumns.Clear();
    mWideColumns.Clear();
    for (const Column& column : *mTable) {
      const DataType type = Detail::DataOf(column).type;
      if (type == DataType::kCString) mNarrowColumns.Append(&column);
      if (type == DataType::kWString) mWideColumns.Append(&column);
    }
  }
  if (!mVersionWatch.Check()) return mResult.Get();
  Vantor::Reference<const Results> previous(&mTable->GetContent());
  mResult = previous;
  mStages[0][0].output = previous;
  // A removed stage moves the next one into position s, so s advances only when the stage stayed.
  for (unsigned int s = 1; s < mStages.GetSize();)
    if (ApplyStage(s, previous)) ++s;
  // The search comes after the stages, so the label counts in the filters do not reflect it.
  mResult = mQuickSearch.Empty() ? previous : Search(*previous);
  return mResult.Get();
}

bool QueryImpl::ApplyStage(unsigned int s, Vantor::Reference<const Results>& previous) {
  Stage& stage = mStages[s];
  // Taken from the stage's first column and valid for its whole chain: a later filter with nothing
  // selected then also keeps only the rows without a value.
  gFolder = CarriesFlag(FindColumn(stage[0].column), kFolderFlag);
  bool active = true;
  for (unsigned int i = 0; i < stage.GetSize(); ++i) {
    Filter& filter = stage[i];
    filter.input = previous;
    const Column* column = FindColumn(filter.column);
    if (!column) {
      if (i == 0) {
        // This ends the life of stage, so nothing may use that reference afterwards.
        mStages.Remove(s);
        return false;
      }
      // The filters before i have already run, and previous holds their rows; only the broken end
      // of the chain is dropped.
      stage.Remove(i, stage.GetSize() - i);
      return true;
    }
    if (active) {
      // Types past the table's end share its last entry, the pass-through.
      const auto type = std::min(static_cast<unsigned int>(Detail::DataOf(*column).type), 14u);
      kApplyFilterOfType[type](*filter.input, filter, *column);
      // Read after the filter has run, because pruning may have emptied the selection.
      active = !filter.selection.Empty();
    } else {
      // Below a filter with nothing selected, a selection has no parent to refine, so it is
      // dropped and the rows pass unchanged.
      filter.counts.Clear();
      filter.selection.Clear();
      filter.output = filter.input;
    }
    previous = filter.output;
  }
  return true;
}

}  // namespace Quarry
