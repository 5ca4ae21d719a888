/*
 * Checks the query on small hand-written tables, where the expected row indices can be worked out
 * by eye. Most tests fill a table from kRows, take a query that has already answered once, change
 * its stages or search, and compare the indices of its next results. Others look at the change
 * count, the stage list, or the encoded bytes, whose layout several tests spell out by hand.
 * Results are computed on request, and that is also when selections are pruned and a changed
 * schema is noticed, so tests call GetResults before they look at such effects.
 */
#include "services/quarry/Query.h"
#include "services/quarry/tests/QueryTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Quarry {
namespace {

using Testing::Chain;
using Testing::Encoded;
using Testing::QueryRow;
using Testing::ResultRows;
using Testing::SchemaDatabase;
using Testing::Wide;
using Table = ORV::Database::Table;
using Rows = std::vector<unsigned int>;

// These keys have to match the column ids in kQuerySchema; some tests reuse them with smaller
// schemas of their own.
const Vantor::Key32 kSize("Size");
const Vantor::Key32 kWhen("When");
const Vantor::Key32 kList("List");
const Vantor::Key32 kType("Type");
const Vantor::Key32 kGenre("Genre");
const Vantor::Key32 kStyle("Style");

/// The five rows most cases run on.
const std::vector<QueryRow> kRows = {
    {5, 0, {1, 2}, "a", {"rock"}, {"hard"}, "xAbc", u"zz"},
    {6, 10, {100}, "b", {"pop"}, {"soft"}, "q", u"ABx"},
    {4294967294u, 20, {}, "", {}, {}, "", u""},
    {0, 30, {}, "a", {"rock", "pop"}, {"soft"}, "\xC3\x89lan", u"\u00DA"},
    {4294967295u, 40, {7}, "", {"jazz"}, {"hard"}, "\xC3\x9Ax", u"plain"},
};

// Adds to the store fixture a filled database and a query that is past its first results, the
// starting point of most tests.
class QueryTest : public Testing::StoreTest {
 protected:
  /// A database of kQuerySchema holding rows.
  Database& Fill(std::uint32_t cls, const std::vector<QueryRow>& rows = kRows) {
    Database& database = OpenWith(cls, Testing::kQuerySchema);
    // Rows are added in order, so an index into rows is also the expected result index.
    for (const QueryRow& row : rows) Testing::AddQueryRow(database.GetTable(), row);
    return database;
  }
  /// A new query of database that has answered once already.
  static Vantor::Reference<Query> Settled(const Database& database) {
    // The first GetResults is made here so that whatever a new query does at that point is over
    // before the test sets anything.
    Vantor::Reference<Query> query = Query::Create(database);
    query->GetResults();
    return query;
  }
};

// A label selection is stored as raw bytes, four to a key. Copying them avoids reading the byte
// buffer through a pointer of another type, and the empty case is skipped because memcpy must not
// be given a null pointer.
std::vector<std::uint32_t> Keys(const Vantor::Array<unsigned char>& selection) {
  std::vector<std::uint32_t> keys(selection.GetSize() / 4);
  if (!keys.empty()) std::memcpy(keys.data(), selection.GetData(), keys.size() * 4);
  return keys;
}

// Runs each case on a new query and on one that has answered before, over one shared table that no
// case modifies.
TEST_F(QueryTest, StagesAndTheQuickSearchKeepTheRowsTheyDescribeInTableOrder) {
  struct Case {
    const char* what;
    std::function<void(Query&)> set;
    Rows rows;
  };
  // The expected numbers are indices into kRows. For the chain of "rock" then "soft", rock keeps
  // rows 0 and 3, and of these only row 3 is soft. With "pop" then "hard" or "soft", pop keeps
  // rows 1 and 3, both soft, so hard has nothing to match and is dropped.
  const std::vector<Case> cases = {
      {"range (5, 6) keeps only 5", [](Query& q) { q.SetStage(kSize, 5, 6); }, {0}},
      {"(0, 4294967294) keeps every row below it", [](Query& q) { q.SetStage(kSize, 0, 4294967294u); }, {0, 1, 3}},
      {"from equal to to keeps none", [](Query& q) { q.SetStage(kSize, 6, 6); }, {}},
      {"from above to keeps none", [](Query& q) { q.SetStage(kSize, 7, 5); }, {}},
      {"a cleared range passes its input",
       [](Query& q) {
         // Clearing differs from removing: the stage may stay in the list but lets its whole input
         // through.
         q.SetStage(kSize, 5, 6);
         q.ClearStage(kSize);
       },
       {0, 1, 2, 3, 4}},
      {"Date32 range", [](Query& q) { q.SetStage(kWhen, 10, 31); }, {1, 2, 3}},
      {"list range: one element inside", [](Query& q) { q.SetStage(kList, 2, 3); }, {0}},
      {"list range: another", [](Query& q) { q.SetStage(kList, 50, 200); }, {1}},
      {"Enum label", [](Query& q) { q.SetStage(kType, Chain({{"b"}})); }, {1}},
      // Rows 2 and 4 were written without a Type, which leaves their cells
      // 0: only the empty key used to count as no value.
      {"a folder column's only key carried by no row: the rows without a value",
       [](Query& q) { q.SetStage(kType, Chain({{"zzz"}})); },
       {2, 4}},
      {"a folder column with nothing selected: the rows without a value",
       [](Query& q) { q.SetStage(kType, Chain({})); },
       {2, 4}},
      {"a label carried by no row is dropped and everything passes",
       [](Query& q) { q.SetStage(kGenre, Chain({{"blues"}})); },
       {0, 1, 2, 3, 4}},
      {"Tags: any selected tag", [](Query& q) { q.SetStage(kGenre, Chain({{"pop"}})); }, {1, 3}},
      {"chain: the second filter narrows the first's rows",
       [](Query& q) { q.SetStage(kGenre, Chain({{"rock"}, {"soft"}})); },
       {3}},
      {"chain: the second filter waits for a selection in the first",
       [](Query& q) { q.SetStage(kGenre, Chain({{"blues"}, {"soft"}})); },
       {0, 1, 2, 3, 4}},
      {"chain: a second tag no row of the first carries is dropped",
       [](Query& q) { q.SetStage(kGenre, Chain({{"pop"}, {"hard", "soft"}})); },
       {1, 3}},
      {"two stages apply one after the other",
       [](Query& q) {
         // The range drops rows 2 and 4, whose sizes are 4294967294 and 4294967295; of rows 0, 1
         // and 3, rock is carried by 0 and 3.
         q.SetStage(kSize, 0, 4294967294u);
         q.SetStage(kGenre, Chain({{"rock"}}));
       },
       {0, 3}},
      {"ab finds xAbc (CString) and ABx (WString)", [](Query& q) { q.SetQuickSearch(Wide(U"ab")); }, {0, 1}},
      {"the search applies after the stages",
       [](Query& q) {
         // Row 0 also contains "ab", but its Type is "a", so it is gone before the search runs.
         q.SetStage(kType, Chain({{"b"}}));
         q.SetQuickSearch(Wide(U"ab"));
       },
       {1}},
      // The Western table applied to UTF-8 bytes folded the second byte of
      // Ê (C3 8A) and of Ú (C3 9A) together.
      {"Ê does not find Ú", [](Query& q) { q.SetQuickSearch(Wide(U"\u00CA")); }, {}},
      {"Ê does not find Ú, compared without the signatures",
       [](Query& q) {
         // The range leaves rows 2, 3 and 4, so both the 16-bit and the UTF-8 form of Ú are still
         // among the rows searched.
         q.SetStage(kWhen, 20, 50);
         q.SetQuickSearch(Wide(U"\u00CA"));
       },
       {}},
      {"ú finds the 16-bit Ú only", [](Query& q) { q.SetQuickSearch(Wide(U"\u00FA")); }, {3}},
      {"ASCII letters fold inside UTF-8 text", [](Query& q) { q.SetQuickSearch(Wide(U"\u00C9LAN")); }, {3}},
      // The signature test used the bits of the wide characters alone,
      // which a UTF-8 cell of the same character need not carry.
      {"É finds its UTF-8 cell over the whole table", [](Query& q) { q.SetQuickSearch(Wide(U"\u00C9")); }, {3}},
      {"É finds its UTF-8 cell after a stage",
       [](Query& q) {
         // Size (0, 1) leaves only row 3, whose Name starts with the two bytes of É.
         q.SetStage(kSize, 0, 1);
         q.SetQuickSearch(Wide(U"\u00C9"));
       },
       {3}},
  };
  Database& database = Fill(1);
  // A new query used to reset at its first GetResults, dropping every
  // stage and search set before it.
  for (const bool fresh : {false, true}) {
    for (const Case& c : cases) {
      const Vantor::Reference<Query> query = fresh ? Query::Create(database) : Settled(database);
      c.set(*query);
      // EXPECT rather than ASSERT, so one failing case does not hide the others.
      EXPECT_EQ(ResultRows(*query), c.rows) << c.what << (fresh ? ", on a new query" : "");
    }
  }
}

TEST_F(QueryTest, ANewQueryAnswersTheContentItselfWithNoStagesAndAnEmptyEncoding) {
  Database& database = Fill(2);
  const Vantor::Reference<Query> query = Query::Create(database);
  // Compares addresses: with no stage and no search the query hands out the table's own content
  // object instead of a list of its own.
  EXPECT_EQ(query->GetResults(), &database.GetTable().GetContent());
  EXPECT_TRUE(query->GetStages().Empty());
  // The bytes are the version 2, the schema hash 99 as four bytes with the lowest first, a stage
  // count of one byte and a search length of two.
  EXPECT_EQ(Encoded(*query), (std::vector<unsigned char>{2, 99, 0, 0, 0, 0, 0, 0}));
}

// Follows one query through changes to itself and to its table, checking after each that the next
// results reflect it.
TEST_F(QueryTest, ResultsAreRecomputedOnlyAfterAChangeOfTheTableOrTheQuery) {
  Database& database = Fill(3);
  const Vantor::Reference<Query> query = Settled(database);
  query->SetStage(kSize, 0, 10);
  const Query::Results* first = query->GetResults();
  // The same address a second time shows that the stored results were reused.
  EXPECT_EQ(query->GetResults(), first) << "nothing changed";
  // Becomes row 5 with size 3, inside the range 0 to 10, so it joins rows 0, 1 and 3.
  Testing::AddQueryRow(database.GetTable(), {3, 0, {}, "", {}, {}, "new", u""});
  EXPECT_EQ(ResultRows(*query), (Rows{0, 1, 3, 5})) << "the table changed";
  query->SetQuickSearch(Wide(U"new"));
  EXPECT_EQ(ResultRows(*query), (Rows{5})) << "the query changed";
  // With the stage gone the search has to cover the whole table, and still finds "new" only in row
  // 5.
  query->RemoveStage(kSize);
  EXPECT_EQ(ResultRows(*query), (Rows{5})) << "over the whole table";
  // Removes the last row, so no other index shifts.
  database.GetTable().RemoveRecord(5);
  EXPECT_EQ(ResultRows(*query), Rows{});
  // Takes index 5 again, with other text in the other text column. An answer built on what was
  // known of the former row 5 would not show whether "NEW" is found in this one.
  Testing::AddQueryRow(database.GetTable(), {3, 0, {}, "", {}, {}, "", u"reNEWed"});
  EXPECT_EQ(ResultRows(*query), (Rows{5})) << "the signatures follow the table";
}

// SetQuickSearch takes its argument by rvalue reference and exchanges it with the stored text, so
// the strings passed are deliberately read after std::move.
TEST_F(QueryTest, TheSameSearchKeepsTheVersionAndANewOneComesBackInExchange) {
  Database& database = Fill(4);
  const Vantor::Reference<Query> query = Settled(database);
  const unsigned int version = query->GetChangeCount();
  Vantor::WString text = Wide(U"ab");
  query->SetQuickSearch(std::move(text));
  EXPECT_EQ(query->GetChangeCount(), version + 1);
  EXPECT_TRUE(text.Empty()) << "the old, empty text came back";
  Vantor::WString same = Wide(U"ab");
  query->SetQuickSearch(std::move(same));
  // Setting an equal text leaves the count alone, so it does not make the results out of date.
  EXPECT_EQ(query->GetChangeCount(), version + 1);
  Vantor::WString other = Wide(U"q");
  query->SetQuickSearch(std::move(other));
  // The replaced search comes back in the caller's string.
  EXPECT_EQ(other, Wide(U"ab").GetView());
}

TEST_F(QueryTest, StagesAreSetMovedAndRemovedByColumn) {
  Database& database = Fill(5);
  const Vantor::Reference<Query> query = Settled(database);
  const auto columns = [&query] {
    std::vector<std::uint32_t> ids;
    // A stage is identified by its first filter, the column that heads the chain.
    for (const Query::Stage& stage : query->GetStages()) ids.push_back(stage[0].column.GetValue());
    return ids;
  };
  // An unknown column is refused with a return value of false, for ranges and label chains alike.
  EXPECT_FALSE(query->SetStage(Vantor::Key32("Missing"), 1, 2));
  EXPECT_FALSE(query->SetStage(Vantor::Key32("Missing"), Chain({})));
  EXPECT_FALSE(query->SetStage(kStyle, Chain({{"soft"}}))) << "Style continues a chain: it heads none";
  EXPECT_FALSE(query->ClearStage(kStyle));
  EXPECT_TRUE(query->ClearStage(kSize)) << "a column without a stage still heads its chain";
  // Returns false because there is no stage to remove; the successful ClearStage before it did not
  // create one.
  EXPECT_FALSE(query->RemoveStage(kSize));

  ASSERT_TRUE(query->SetStage(kSize, 1, 2));
  ASSERT_TRUE(query->SetStage(kWhen, 1, 2));
  ASSERT_TRUE(query->SetStage(kGenre, Chain({{"rock"}})));
  // Replaces the existing Size stage where it stands, so the order below is still Size, When,
  // Genre.
  ASSERT_TRUE(query->SetStage(kSize, 3, 4)) << "one stage per column";
  EXPECT_EQ(columns(), (std::vector<std::uint32_t>{kSize.GetValue(), kWhen.GetValue(), kGenre.GetValue()}));
  // Only one selection was passed, yet the stage has a filter for Style as well.
  EXPECT_EQ(query->GetStages()[2].GetSize(), 2u) << "Genre's stage holds its chain";

  const unsigned int version = query->GetChangeCount();
  // Moves the stage and closes the gap, rather than swapping: Size, When, Genre becomes When,
  // Genre, Size, where a swap would give Genre, When, Size.
  query->Reorder(0, 2);
  EXPECT_EQ(columns(), (std::vector<std::uint32_t>{kWhen.GetValue(), kGenre.GetValue(), kSize.GetValue()}));
  EXPECT_EQ(query->GetChangeCount(), version + 1);
  // Positions past the stages used to be read and written unchecked.
  query->Reorder(3, 0);
  // With three stages the valid positions are 0 to 2. A call with either position outside them
  // changes neither the order nor the change count.
  query->Reorder(0, 3);
  EXPECT_EQ(columns(), (std::vector<std::uint32_t>{kWhen.GetValue(), kGenre.GetValue(), kSize.GetValue()}));
  EXPECT_EQ(query->GetChangeCount(), version + 1);

  EXPECT_TRUE(query->RemoveStage(kGenre));
  EXPECT_EQ(columns(), (std::vector<std::uint32_t>{kWhen.GetValue(), kSize.GetValue()}));
}

TEST_F(QueryTest, AChainKeepsOnlyTheSelectionsItsInputAllows) {
  Database& database = Fill(6);
  const Vantor::Reference<Query> query = Settled(database);
  query->SetStage(kGenre, Chain({{"pop"}, {"hard", "soft"}}));
  // Selections are pruned while results are computed, so without this call the stage would still
  // hold what was set.
  query->GetResults();
  // Rows 1 and 3 carry pop and both have the style soft, so hard is taken out of the selection.
  EXPECT_EQ(Keys(query->GetStages()[0][1].selection), (std::vector<std::uint32_t>{Vantor::Key32("soft").GetValue()}));

  query->SetStage(kGenre, Chain({{"blues"}, {"soft"}}));
  query->GetResults();
  // No row has blues, which empties the first selection and with it the second, although soft does
  // occur in the table.
  EXPECT_TRUE(query->GetStages()[0][0].selection.Empty());
  EXPECT_TRUE(query->GetStages()[0][1].selection.Empty()) << "the second is emptied while the first selects nothing";
  EXPECT_TRUE(query->GetStages()[0][1].counts.Empty());
}

TEST_F(QueryTest, LabelFiltersCountOnlyLabelledKeysAndEveryOccurrence) {
  std::vector<QueryRow> rows = kRows;
  // Row 5 carries rock twice, which tells counting occurrences from counting rows.
  rows.push_back({0, 0, {}, "b", {"rock", "rock"}, {}, "", u""});
  Database& database = Fill(7, rows);
  Table& table = database.GetTable();
  // A key the column's dictionary does not hold.
  const std::uint32_t stray = 12345;
  // Writes the raw key straight into row 2's cell, past the label handling of the record writer.
  table.GetRecord(2).Write(*Database::GetColumnByID(table, kType), &stray);
  const Vantor::Reference<Query> query = Settled(database);
  // Neither filter selects anything; the counts are still expected, since they describe the input
  // and not the selection.
  query->SetStage(kGenre, Chain({}));
  query->SetStage(kType, Chain({}));
  query->GetResults();
  const auto counts = [](const Query::Filter& filter) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    for (const auto& item : filter.counts) pairs.emplace_back(item.key.GetValue(), item.value);
    return pairs;
  };
  const auto pair = [](const char* label, std::uint32_t count) {
    return std::pair<std::uint32_t, std::uint32_t>(Vantor::Key32(label).GetValue(), count);
  };
  // Rock occurs once in rows 0 and 3 and twice in row 5, making 4; pop is in rows 1 and 3, and
  // jazz in row 4.
  auto expected = std::vector{pair("rock", 4), pair("pop", 2), pair("jazz", 1)};
  // The filter lists its counts by ascending key value, which need not be the order of the labels,
  // so the expected pairs are sorted the same way.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(counts(query->GetStages()[0][0]), expected) << "a tag twice in a row counts twice";
  // Type a is in rows 0 and 3, b in rows 1 and 5. Row 2 holds the stray key and row 4 no value, so
  // neither adds a pair.
  expected = std::vector{pair("a", 2), pair("b", 2)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(counts(query->GetStages()[1][0]), expected) << "the unlabelled key is not counted";
}

TEST_F(QueryTest, DecodingSkipsFiltersOfUnknownColumnsAndDropsTheStagesTheyEmptied) {
  Database& database = Fill(8);
  const Vantor::Reference<Query> query = Settled(database);
  // Version 2, hash 99 in four bytes, then three stages.
  std::vector<unsigned char> bytes = {2, 99, 0, 0, 0, 3};
  // Words are written lowest byte first, whatever the byte order of the machine.
  const auto word = [&bytes](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  // Each stage starts with its number of filters, and each filter is a column key, a selection
  // length in bytes and the selection.
  bytes.push_back(2);  // unknown column, then Size (5, 6)
  word(Vantor::Key32("Gone").GetValue());
  word(3);
  // Three bytes of no known form: the length before them is what lets a decoder step over the
  // filter and find the next one.
  bytes.insert(bytes.end(), {1, 2, 3});
  word(kSize.GetValue());
  word(8);
  word(5);
  word(6);
  bytes.push_back(1);  // the unknown column alone
  word(Vantor::Key32("Gone").GetValue());
  word(0);
  bytes.push_back(1);  // Type, a folder column, nothing selected
  word(kType.GetValue());
  word(0);
  // The search comes last: a two-byte length of 2 characters, then x and A as two bytes each.
  bytes.insert(bytes.end(), {2, 0, 'x', 0, 'A', 0});
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size()));
  const unsigned int version = query->GetChangeCount();
  query->Decode(decoder);
  // The whole decode counts as a single change, however many stages it brings.
  EXPECT_EQ(query->GetChangeCount(), version + 1);
  ASSERT_EQ(query->GetStages().GetSize(), 2u);
  // The first stage keeps its Size filter, while the stage made of the unknown column alone is
  // gone.
  EXPECT_EQ(query->GetStages()[0].GetSize(), 1u);
  EXPECT_EQ(query->GetStages()[0][0].column, kSize);
  EXPECT_EQ(query->GetStages()[0][0].flags, 0u);
  // The bytes hold no flags, so this one has to come from the column in the schema.
  EXPECT_EQ(query->GetStages()[1][0].flags, Query::Filter::kFolder);
  EXPECT_EQ(query->GetQuickSearch(), Wide(U"xA").GetView());
  // The empty Type selection keeps the rows without a value. Once that stage is removed, row 0
  // passes with size 5 and "xAbc", which contains the search.
  EXPECT_EQ(ResultRows(*query), Rows{}) << "row 0 is the Size 5 row, but it has a Type";
  query->RemoveStage(kType);
  EXPECT_EQ(ResultRows(*query), Rows{0});
}

TEST_F(QueryTest, AnEncodedQueryDecodesToTheSameQueryAndVersionOneHasNoHash) {
  Database& database = Fill(9);
  const Vantor::Reference<Query> query = Settled(database);
  query->SetStage(kSize, 0, 10);
  query->SetStage(kGenre, Chain({{"rock", "pop"}, {"soft"}}));
  query->SetQuickSearch(Wide(U"a\u00E9"));
  const std::vector<unsigned char> bytes = Encoded(*query);
  const Vantor::Reference<Query> copy = Query::Create(database);
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size()));
  copy->Decode(decoder);
  // Comparing the bytes covers stages, selections and search at once.
  EXPECT_EQ(Encoded(*copy), bytes);
  EXPECT_EQ(ResultRows(*copy), ResultRows(*query));

  std::vector<unsigned char> old = bytes;
  // Cuts out bytes 1 to 4, the hash, which together with the version byte 1 gives the older
  // layout.
  old.erase(old.begin() + 1, old.begin() + 5);
  old[0] = 1;
  Vantor::Data::Decoder oldDecoder(Vantor::ArrayViewOfType<const unsigned char>(old.data(), old.size()));
  copy->Decode(oldDecoder);
  std::vector<unsigned char> expected = bytes;
  // Encoding again writes version 2 with a hash of 0. As copy held the same query with hash 99
  // before, the zeros also prove that the old layout was accepted and not skipped.
  std::fill(expected.begin() + 1, expected.begin() + 5, 0);
  EXPECT_EQ(Encoded(*copy), expected);
}

// Decoding has to be all or nothing: a query with stages and a search of its own must survive
// input that breaks off at any byte.
TEST_F(QueryTest, ADamagedEncodingLeavesTheQueryAsItWas) {
  Database& database = Fill(10);
  const Vantor::Reference<Query> source = Settled(database);
  source->SetStage(kSize, 0, 10);
  source->SetStage(kGenre, Chain({{"rock"}, {"soft"}}));
  source->SetQuickSearch(Wide(U"ab"));
  std::vector<unsigned char> bytes = Encoded(*source);

  const Vantor::Reference<Query> query = Settled(database);
  query->SetStage(kWhen, 1, 50);
  query->SetQuickSearch(Wide(U"q"));
  const std::vector<unsigned char> before = Encoded(*query);
  const unsigned int version = query->GetChangeCount();
  // Tries each proper prefix, from no bytes to all but the last.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), length));
    query->Decode(decoder);
    EXPECT_EQ(Encoded(*query), before) << "cut after " << length << " bytes";
  }
  // A selection count larger than the bytes that follow.
  bytes[11] = 0xFF;
  // Byte 11 is the lowest byte of the first selection length: 6 bytes of header, 1 for the filter
  // count and 4 for the column key come before it. The length 8 has thus become 255.
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size()));
  query->Decode(decoder);
  EXPECT_EQ(Encoded(*query), before);
  // None of the failed decodes counted as a change.
  EXPECT_EQ(query->GetChangeCount(), version);
}

TEST_F(QueryTest, AResetQueryHoldsItsDefaultStagesOrItsSavedDefault) {
  SchemaDatabase& database = OpenWith(11, R"(<S><Structure><Enum id="Kind" flags="default"/>
<Tags id="Genre" flags="default"/><Tags id="Style" flags="chain;default"/><UInt32 id="Size" flags="default"/>
</Structure></S>)");
  const Vantor::Reference<Query> query = Query::Create(database);
  // Default stages without a selection let everything through, so the table's own content is still
  // the answer.
  EXPECT_EQ(query->GetResults(), &database.GetTable().GetContent()) << "nothing selected yet";
  const auto stages = [&query] {
    // Pairs each stage's head column with its number of filters.
    std::vector<std::pair<std::uint32_t, unsigned int>> found;
    for (const Query::Stage& stage : query->GetStages()) found.emplace_back(stage[0].column.GetValue(), stage.GetSize());
    return found;
  };
  const auto kind = std::pair<std::uint32_t, unsigned int>(Vantor::Key32("Kind").GetValue(), 1);
  const auto genre = std::pair<std::uint32_t, unsigned int>(kGenre.GetValue(), 2);
  EXPECT_EQ(stages(), (std::vector{kind, genre})) << "Genre's chain holds Style; Size is no label column";

  query->SetStage(kSize, 1, 2);
  query->SetQuickSearch(Wide(U"x"));
  query->SaveAsDefault();
  const std::vector<unsigned char> saved = Encoded(*query);
  // Makes the query differ from what was saved, so the comparison after Reset shows the stage
  // coming back.
  query->RemoveStage(kSize);
  query->Reset();
  EXPECT_EQ(Encoded(*query), saved);

  // A new schema resets the query to its default, once: the default carries
  // the old schema's hash, which used to reset it at every later change.
  database.Initalise(*Testing::ReadSchema(R"(<S><Structure><UInt32 id="Size"/></Structure></S>)"), 7);
  // The new hash 7 is noticed here and the saved default is loaded. Its Kind and Genre stages have
  // no column any more, which leaves Size alone.
  query->GetResults();
  ASSERT_EQ(query->GetStages().GetSize(), 1u);
  // Moves the range away from the saved (1, 2), so a second reset after the following table change
  // would show in the bytes.
  query->SetStage(kSize, 5, 9);
  database.GetTable().AddRecord();
  query->GetResults();
  // Version 2, the new hash 7, one stage with one filter; the loop then adds the column, the
  // selection length 8 and the bounds 5 and 9.
  std::vector<unsigned char> expected = {2, 7, 0, 0, 0, 1, 1};
  for (const std::uint32_t word : {kSize.GetValue(), 8u, 5u, 9u})
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<unsigned char>(word >> (8 * i)));
  expected.insert(expected.end(), {1, 0, 'x', 0});
  EXPECT_EQ(Encoded(*query), expected);
}

TEST_F(QueryTest, ANewQueryKeepsWhatIsSetBeforeItsFirstResultsBesideItsDefaultStages) {
  SchemaDatabase& database = OpenWith(14, R"(<S><Structure><UInt32 id="Size"/><Enum id="Kind" flags="default"/>
</Structure></S>)");
  Table& table = database.GetTable();
  // Rows 0, 1 and 2 get the sizes 1, 2 and 3.
  for (const std::uint32_t size : {1u, 2u, 3u}) table.AddRecord().Write(*Database::GetColumnByID(table, kSize), &size);
  const Vantor::Key32 kind("Kind");
  struct Case {
    const char* what;
    std::function<void(Query&)> set;
    std::vector<std::uint32_t> stages;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"nothing: the default stage", [](Query&) {}, {kind.GetValue()}, {0, 1, 2}},
      {"a range stage", [](Query& q) { q.SetStage(kSize, 2, 4); }, {kind.GetValue(), kSize.GetValue()}, {1, 2}},
      {"the default stage removed", [kind](Query& q) { q.RemoveStage(kind); }, {}, {0, 1, 2}},
      {"a decoded query",
       [](Query& q) {
         // The source drops its default stage before encoding, so the decoded query must end up
         // without it too: decoding replaces the default stages, where SetStage adds to them.
         const Vantor::Reference<Query> source = Settled(q.GetDatabase());
         source->RemoveStage(Vantor::Key32("Kind"));
         source->SetStage(kSize, 3, 4);
         const std::vector<unsigned char> bytes = Encoded(*source);
         Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size()));
         q.Decode(decoder);
       },
       {kSize.GetValue()},
       {2}},
  };
  for (const Case& c : cases) {
    const Vantor::Reference<Query> query = Query::Create(database);
    // Applied before any GetResults, the moment this test is about.
    c.set(*query);
    EXPECT_EQ(ResultRows(*query), c.rows) << c.what;
    std::vector<std::uint32_t> stages;
    for (const Query::Stage& stage : query->GetStages()) stages.push_back(stage[0].column.GetValue());
    // The order matters: a default stage comes before those set afterwards.
    EXPECT_EQ(stages, c.stages) << c.what;
  }
  // A query made before a new schema still resets when it meets it.
  const Vantor::Reference<Query> query = Query::Create(database);
  // This query has not answered yet when the schema changes, and its stage is still discarded. The
  // new schema has no default columns, so no stage remains.
  query->SetStage(kSize, 2, 4);
  database.Initalise(*Testing::ReadSchema(R"(<S><Structure><UInt32 id="Size"/></Structure></S>)"), 15);
  query->GetResults();
  EXPECT_TRUE(query->GetStages().Empty());
}

TEST_F(QueryTest, AStageOnAColumnThatWentIsDroppedAndTheSearchFindsNothingWithoutTextColumns) {
  SchemaDatabase& database = OpenWith(12, R"(<S><Structure><UInt32 id="Size"/><Tags id="Genre"/>
<Tags id="Style" flags="chain"/></Structure></S>)");
  Table& table = database.GetTable();
  for (const std::uint32_t size : {1u, 2u, 3u}) table.AddRecord().Write(*Database::GetColumnByID(table, kSize), &size);
  const Vantor::Reference<Query> query = Settled(database);
  query->SetQuickSearch(Wide(U"1"));
  // The size 1 is not searched as text, and with no text column there is nothing a search could
  // match.
  EXPECT_EQ(ResultRows(*query), Rows{});
  // An empty text switches the search off again.
  query->SetQuickSearch(Vantor::WString());
  // No row has a tag, so this stage passes everything, and the Size stage after it leaves row 1.
  query->SetStage(kGenre, Chain({{"x"}, {"y"}}));
  query->SetStage(kSize, 2, 3);
  EXPECT_EQ(ResultRows(*query), Rows{1});
  // A schema without Style and Size under the same hash, which does not reset the query.
  database.Initalise(*Testing::ReadSchema(R"(<S><Structure><Tags id="Genre"/></Structure></S>)"), 99);
  // Computing the results is what fits the stages to the new columns, so it comes before the look
  // at the stages. Every record is returned, as the Size range went with its column.
  ASSERT_EQ(query->GetResults()->GetIndices().GetSize(), table.GetRecordCount());
  ASSERT_EQ(query->GetStages().GetSize(), 1u);
  EXPECT_EQ(query->GetStages()[0].GetSize(), 1u) << "the chain is cut at the missing column";
}

TEST_F(QueryTest, AnEncodingHoldsNoMoreStagesAndCharactersThanItsCountsCanSay) {
  std::string schema = "<S><Structure>";
  // One column per stage, because a column can head only one; 300 is more than a one-byte count
  // can hold.
  for (int i = 0; i < 300; ++i) schema += "<UInt32 id=\"c" + std::to_string(i) + "\"/>";
  Database& database = OpenWith(13, schema + "</Structure></S>");
  const Vantor::Reference<Query> query = Settled(database);
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(query->SetStage(Vantor::Key32(("c" + std::to_string(i)).c_str()), 0, 1));
  // Longer than the 65535 characters a two-byte length can express.
  Vantor::WString search(70000u);
  search.Fill(L'a');
  query->SetQuickSearch(std::move(search));
  // The counts used to be cut to 8 and 16 bits with every stage and
  // character written after them, so the bytes read back as other stages.
  const std::vector<unsigned char> bytes = Encoded(*query);
  // Six bytes of version, hash and stage count; for each of 255 stages 1 for the filter count, 4
  // for the column, 4 for the selection length and 8 for the bounds; then 2 for the search length
  // and 2 per character. That makes 6 + 4335 + 2 + 131070 = 135413.
  EXPECT_EQ(bytes.size(), 6u + 255 * (1 + 4 + 4 + 8) + 2 + 2 * 65535);
  const Vantor::Reference<Query> copy = Query::Create(database);
  Vantor::Data::Decoder decoder(Vantor::ArrayViewOfType<const unsigned char>(bytes.data(), bytes.size()));
  copy->Decode(decoder);
  // Nothing is left over, so the counts written agree with the data that follows them.
  EXPECT_TRUE(decoder.AtEnd());
  EXPECT_EQ(copy->GetStages().GetSize(), 255u);
  EXPECT_EQ(copy->GetQuickSearch().GetSize(), 65535u);
  // The first 255 stages, c0 to c254, are the ones kept.
  EXPECT_EQ(copy->GetStages()[254][0].column, Vantor::Key32("c254"));
}

}  // namespace
}  // namespace Quarry
