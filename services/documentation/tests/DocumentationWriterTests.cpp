/*
 * Checks what UpdateDocumentation makes of a script environment: rows in a documentation table and
 * a property sheet file in the caches folder. All tests but one go through Write, which documents
 * the environment and waits until the table has grown by as many records as the writer's document.
 * Rows then decodes the table by symbol, and InfoOf parses the Info text of one row back into a
 * sheet. Entry hands out pointers into such a sheet, so a test holds the sheet's reference for as
 * long as it reads entries. The fixture keeps the script library and the environment, and a test
 * may swap the environment before it calls Write.
 */
#include "services/documentation/tests/DocumentationTesting.h"
#include "services/documentation/tests/TestBindings.h"
#include "services/quarry/tests/GUILibraryTesting.h"

#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/script/Library.h"
#include "framework/script/binder/CoreLibrary.h"
#include "framework/script/bindings/DataVM.h"
#include "framework/script/bindings/FileVM.h"
#include "framework/script/bindings/GLXVM.h"
#include "services/documentation/Cells.h"
#include "services/documentation/DocumentationWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The documentation writer over the test bindings (TestBindings.h), writing
// into documentation databases on the record store's server; the records are
// read back from the database's table as the server returns them.

namespace Creator::Testing {
namespace {

using Vantor::Data::Dynamic;
using Sheet = Vantor::File::PropertySheet::Format;
using Bytes = Vantor::Array<unsigned char>;
using Nodes = Vantor::Array<Vantor::Reference<Dynamic>>;

/// One row of the documentation table, decoded.
struct Written {
  int count = 0;  // rows of the symbol
  // The column holds one byte; it is widened here so that a failed comparison prints a number and
  // not a character.
  unsigned int flags = 0;
  // space, second and third are the namespace columns from the outermost inwards: the method Area
  // of N::Circle has "N", "Circle" and an empty third.
  std::string name, space, second, third, kind, info, description;
  std::uint64_t parent = 0;
};

/// An entry of an Info sheet, or null.
template <class T>
T* Entry(Dynamic& node, const char* name) {
  using Setter = Vantor::Data::Detail::Setter<T>;
  const Vantor::Key32 key{Vantor::CStringView(name)};
  // A child object is stored as itself, while a plain value such as an array sits in a box, so the
  // two need different lookups. Either way the pointer leads into node and must not outlive it.
  if constexpr (std::is_base_of_v<Vantor::Object, T>) {
    return Setter::Get(node, key);
  } else {
    auto* box = Setter::Find(node, Setter::AddressOf(key));
    return box ? &box->GetValue() : nullptr;
  }
}

// Copies the characters, so the result may be taken from a sheet that is only a temporary, as in
// Text(*InfoOf(symbol), "description").
std::string Text(Dynamic& node, const char* name) {
  const Vantor::CStringView text = Sheet::GetString(node, Vantor::Key32(Vantor::CStringView(name)));
  return std::string(text.GetData(), text.GetSize());
}

/// The 8-byte entry name of node as a symbol; 0 when it is not 8 bytes.
std::uint64_t SymbolEntry(Dynamic& node, const char* name) {
  const Bytes* bytes = Entry<Bytes>(node, name);
  std::uint64_t symbol = 0;
  // The size is tested first because the entry is free-form binary; memcpy then reads it without
  // asking anything of its alignment. A missing entry and one of another size both give 0, so a
  // test that must tell them apart asks Entry<Bytes> for null.
  if (bytes && bytes->GetSize() == 8) std::memcpy(&symbol, bytes->GetData(), 8);
  return symbol;
}

/// A sheet's text read back.
Vantor::Reference<Dynamic> Parse(const std::string& text) {
  Vantor::Reference<Dynamic> sheet(new (Vantor::Heap{}) Dynamic());
  Vantor::File::PropertySheet::kStandardFormat.OnUnpack(
      {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned int>(text.size())}, *sheet,
      Vantor::File::ErrorHandler());
  return sheet;
}

/// The records of a document: its object children but the key map, in key order.
std::vector<Dynamic*> RecordsOf(Dynamic& document) {
  std::vector<Dynamic*> records;
  // The sheet keeps the map from keys to their names as one more object child. Counting it would
  // make each record count one too high, and the comparisons with the table's row count would
  // fail. The pointers collected are borrowed from the document.
  Sheet::ForEach(document, Vantor::RunTimeTypeIndex<Dynamic>::value,
                 [&records](Vantor::Key32 key, Vantor::Object& child) {
                   if (key != Vantor::File::PropertySheet::kKeyMapKey) records.push_back(&static_cast<Dynamic&>(child));
                 });
  return records;
}

// A method's symbol takes the full name of its class as the namespace, so Area is looked up under
// "N::Circle" and not under "N".
const std::uint64_t kCircle = Symbol("N", "Circle");
const std::uint64_t kArea = Symbol("N::Circle", "Area");

class DocumentationWriterTest : public DocumentationTest {
 protected:
  void SetUp() override {
    DocumentationTest::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    mEnvironment = MakeTestBindings();
  }
  void TearDown() override {
    // The environment is released before the base class takes down what it set up; mScripts, a
    // plain member, outlives both steps.
    mEnvironment = nullptr;
    DocumentationTest::TearDown();
  }

  /// Documents the environment in database as name and waits until the
  /// server has brought back every record the call added.
  void Write(Quarry::Database& database, const char* name = "test") {
    // Three counts are at work: before is the table's rows, added the records of earlier calls,
    // and now the records of this call alone. With 40 rows and 40 records before and 40 records
    // after, now is 0 and the wait below ends at once. A test that expects no growth must
    // therefore wait by itself if it wants to notice a late arrival.
    const unsigned int before = database.GetTable().GetRecordCount();
    const std::size_t added = Document(database).size();
    UpdateDocumentation(*mEnvironment, Vantor::CStringView(name), database);
    const std::size_t now = Document(database).size() - added;
    mDatabase = &database;
    // The records travel to the server and back, so the table is polled and not read straight
    // after the call.
    EXPECT_TRUE(TickUntil([&database, before, now] { return database.GetTable().GetRecordCount() == before + now; }));
    EXPECT_TRUE(Synchronised());
  }
  /// The records database's writer has added so far.
  static std::vector<Dynamic*> Document(Quarry::Database& database) {
    return RecordsOf(DocumentationWriter::Aquire(database).GetDocument());
  }

  /// Every row of the open database, by symbol.
  std::map<std::uint64_t, Written> Rows() const {
    std::map<std::uint64_t, Written> rows;
    Table& table = GetTable();
    const auto column = [&table](const char* name) {
      // The result is a pointer that the callers below dereference without a test, so the names
      // they pass have to be columns of the table.
      return Quarry::Database::GetColumnByID(table, Vantor::Key32(Vantor::CStringView(name)));
    };
    // The namespace and kind columns hold enumerated values, whose text comes from GetEnum; Name,
    // Info and Description hold text of their own and are read with TextOf.
    const auto label = [](const Row& row, const ORV::Database::Column* at) {
      const Vantor::CStringView text = Quarry::GetEnum(row, *at);
      return std::string(text.GetData(), text.GetSize());
    };
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) {
      const Row row(table, i);
      // Indexing creates the entry at the first row of a symbol and finds it again at a second
      // one. Two rows of one symbol thus leave count at 2 and the other fields as the later row
      // has them, which is how the tests detect duplicates.
      Written& written = rows[Detail::Load<std::uint64_t>(row, *column("Symbol"))];
      ++written.count;
      written.flags = Detail::Load<unsigned char>(row, *column("IndexFlags"));
      const Vantor::CStringView name = Detail::TextOf(row, *column("Name"));
      // The text is copied with its size, so the map stays valid after the table changes or
      // another database is opened.
      written.name.assign(name.GetData(), name.GetSize());
      written.space = label(row, column("Namespace"));
      written.second = label(row, column("SubNamespace"));
      written.third = label(row, column("SubSubNamespace"));
      written.kind = label(row, column("Type"));
      const Vantor::CStringView info = Detail::TextOf(row, *column("Info"));
      written.info.assign(info.GetData(), info.GetSize());
      written.parent = Detail::Load<std::uint64_t>(row, *column("ParentSymbol"));
      const Vantor::CStringView description = Detail::TextOf(row, *column("Description"));
      written.description.assign(description.GetData(), description.GetSize());
    }
    return rows;
  }
  /// The Info sheet of symbol's row.
  Vantor::Reference<Dynamic> InfoOf(std::uint64_t symbol) const {
    const auto rows = Rows();
    const auto found = rows.find(symbol);
    EXPECT_NE(found, rows.end()) << "no row of the symbol";
    // Without a row the failure is already recorded, and an empty text is parsed so that the
    // caller gets a sheet to read and the end iterator is never dereferenced.
    return Parse(found == rows.end() ? std::string() : found->second.info);
  }

  std::string FileText(const char* name = "test") const {
    // Opened in binary mode because one test compares two such texts byte for byte. A file that is
    // not there gives an empty string.
    std::ifstream file(mCaches + "/" + name + "-doc.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  /// The type-2 lines of the record store's log that hold word.
  static std::vector<std::string> Failures(const std::string& word) {
    std::vector<std::string> lines;
    // The captured lines are static and pile up during a test, so a caller that looks for one new
    // line compares the count before and after.
    for (const auto& line : Quarry::Testing::LogCapture::sLines)
      if (line.first == 2 && line.second.find(word) != std::string::npos) lines.push_back(line.second);
    return lines;
  }

  // Acquired when the fixture is constructed, which is before SetUp makes the bindings.
  Vantor::Reference<Vantor::VM::Library, false> mScripts{&Vantor::VM::AquireLibrary()};
  Vantor::Reference<Vantor::VM::TBindings> mEnvironment;
};

TEST_F(DocumentationWriterTest, EveryRecordHasItsKindNamespaceAndIndexFlag) {
  Write(Open({}));
  const auto rows = Rows();
  struct Case {
    std::uint64_t symbol;
    unsigned int flags;
    const char* kind;
    const char* space;
    const char* second;
    const char* name;
  };
  // Flag 0 goes to the bare placeholders TYPE, TYPE1 and TYPE2, to the iterator, to the instance
  // List@Int32 and to the op functions. Flag 1 goes to the ordinary types, functions and defines
  // and to the templates shown through their placeholders, such as List@TYPE.
  const Case cases[] = {
      {Symbol("Core", "TYPE"), 0, "type", "Core", "", "TYPE"},
      {Symbol("Core", "TYPE1"), 0, "type", "Core", "", "TYPE1"},
      {Symbol("Core", "TYPE2"), 0, "type", "Core", "", "TYPE2"},
      {Symbol("Core", "Int32Iterator"), 0, "type", "Core", "", "Int32Iterator"},
      {Symbol("Core", "List@Int32"), 0, "type", "Core", "", "List@Int32"},
      {Symbol("Core", "List@TYPE"), 1, "type", "Core", "", "List@TYPE"},
      {Symbol("Core", "Map@(TYPE1,TYPE2)"), 1, "type", "Core", "", "Map@(TYPE1,TYPE2)"},
      {Symbol("Core", "Int32"), 1, "type", "Core", "", "Int32"},
      {Symbol("N", "Shape"), 1, "type", "N", "", "Shape"},
      {Symbol("Core", "Point"), 1, "type", "Core", "", "Point"},
      {Symbol("Core", "opEqual"), 0, "function", "Core", "", "opEqual"},
      {Symbol("Core", "opCreate"), 0, "function", "Core", "", "opCreate"},
      {Symbol("N", "opCreate"), 0, "function", "N", "", "opCreate"},
      {Symbol("Core", "opBegin"), 0, "function", "Core", "", "opBegin"},
      {Symbol("Core", "Mix"), 1, "function", "Core", "", "Mix"},
      {kArea, 1, "function", "N", "Circle", "Area"},
      {Symbol("N", "kAnswer"), 1, "define", "N", "", "kAnswer"},
      {Symbol("Core", "kZero"), 1, "define", "Core", "", "kZero"},
      {Symbol("N", "theShape"), 1, "define", "N", "", "theShape"},
      {Symbol("Core", "Pick@TYPE"), 1, "function", "Core", "", "Pick@TYPE"},
  };
  for (const Case& c : cases) {
    // find is used with an ASSERT so that a missing symbol stops the test with its name, before
    // the row is read.
    const auto found = rows.find(c.symbol);
    ASSERT_NE(found, rows.end()) << c.name;
    const Written& row = found->second;
    EXPECT_EQ(row.count, 1) << c.name;
    EXPECT_EQ(row.flags, c.flags) << c.name;
    EXPECT_EQ(row.kind, c.kind) << c.name;
    EXPECT_EQ(row.space, c.space) << c.name;
    EXPECT_EQ(row.second, c.second) << c.name;
    EXPECT_EQ(row.third, "") << c.name;
    EXPECT_EQ(row.name, c.name);
  }
  for (const std::uint64_t absent : {Symbol("Core", "ListIterator@TYPE"), Symbol("N", "hidden"),
                                     Symbol("Core::List@Int32", "Size"), Symbol("Core", "Size")})
    EXPECT_EQ(rows.count(absent), 0u)
        << "an iterator made by the writer, a nameless object, a method of a real instance";
  // rows holds one entry per distinct symbol, so equal sizes also mean that no two records of the
  // document share a symbol.
  EXPECT_EQ(rows.size(), Document(*mDatabase).size()) << "one row per record of the document";
}

TEST_F(DocumentationWriterTest, ConstructorsFollowTheDefaultConstructionFlagAndValueTypesHaveNone) {
  Write(Open({}));
  struct Case {
    std::uint64_t symbol;
    // {1, 0} stands for two constructor nodes in that order, the first with one argument and the
    // second with none.
    std::vector<unsigned int> constructorArguments;  // per node; empty vector: the list is empty
    std::uint64_t inherits;
  };
  const Case cases[] = {
      {kCircle, {1, 0}, Symbol("N", "Shape")},  // the one-argument constructor, then the default one
      {Symbol("N", "Shape"), {0}, Symbol("Core", "Object")},
      {Symbol("Core", "Handle"), {}, Symbol("Core", "Object")},  // flag clear: its zero-argument one is left out
      {Symbol("N", "Orphan"), {0}, 0},                           // a parent class that is no script type
  };
  for (const Case& c : cases) {
    // Most expectations in the loop print only values; the trace adds the symbol to tell the cases
    // apart.
    SCOPED_TRACE(c.symbol);
    const Vantor::Reference<Dynamic> info = InfoOf(c.symbol);
    EXPECT_EQ(Text(*info, "subtype"), "object");
    EXPECT_EQ(SymbolEntry(*info, "inherits"), c.inherits);
    const Nodes* constructors = Entry<Nodes>(*info, "constructors");
    ASSERT_NE(constructors, nullptr) << "every object type has the list";
    // The size is asserted and not just expected because the loop indexes constructorArguments
    // with the same i.
    ASSERT_EQ(constructors->GetSize(), c.constructorArguments.size());
    for (unsigned int i = 0; i < constructors->GetSize(); ++i) {
      Dynamic& node = *(*constructors)[i];
      EXPECT_EQ(Entry<Dynamic>(node, "rtn"), nullptr) << "constructors have no result";
      const Nodes* args = Entry<Nodes>(node, "args");
      // A constructor without arguments may have no "args" entry at all, so null counts as zero
      // arguments.
      EXPECT_EQ(args ? args->GetSize() : 0u, c.constructorArguments[i]);
    }
  }
  const Vantor::Reference<Dynamic> circle = InfoOf(kCircle);
  const Nodes* circleArgs = Entry<Nodes>(*(*Entry<Nodes>(*circle, "constructors"))[0], "args");
  ASSERT_NE(circleArgs, nullptr);
  EXPECT_EQ(SymbolEntry(*(*circleArgs)[0], "type"), Symbol("Core", "Float32"));
  EXPECT_EQ(Text(*(*circleArgs)[0], "label"), "p1");

  const Vantor::Reference<Dynamic> point = InfoOf(Symbol("Core", "Point"));
  EXPECT_EQ(Text(*point, "subtype"), "value");
  EXPECT_EQ(Entry<Nodes>(*point, "constructors"), nullptr);
  // SymbolEntry would give 0 here for a malformed entry too; the null pointer shows that a value
  // type has no "inherits" entry.
  EXPECT_EQ(Entry<Bytes>(*point, "inherits"), nullptr);
  const Nodes* members = Entry<Nodes>(*point, "members");
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->GetSize(), 2u);
  EXPECT_EQ(SymbolEntry(*(*members)[0], "type"), Symbol("Core", "Float32"));
  EXPECT_EQ(Text(*(*members)[0], "name"), "x");
  ASSERT_NE(Entry<Bytes>(*(*members)[0], "flags"), nullptr);
  EXPECT_EQ(Entry<Bytes>(*(*members)[0], "flags")->GetSize(), 4u);
  EXPECT_EQ(SymbolEntry(*(*members)[1], "type"), Symbol("Core", "Int32"));
  // The second member is still listed with its type; only its name reads as empty.
  EXPECT_EQ(Sheet::GetString(*(*members)[1], Vantor::Key32("name")).GetSize(), 0u) << "a name nobody interned";
}

TEST_F(DocumentationWriterTest, AMethodLivesInTheNamespaceOfItsClassAndItsSignaturesLeaveTheObjectOut) {
  Write(Open({}));
  const auto rows = Rows();
  EXPECT_EQ(rows.at(kArea).parent, kCircle) << "ParentSymbol";
  EXPECT_EQ(std::string(mEnvironment->GetNamespaceString(Vantor::Key32("N::Circle")).GetData()), "N::Circle")
      << "the environment knows the class's namespace afterwards";

  const Vantor::Reference<Dynamic> area = InfoOf(kArea);
  EXPECT_EQ(Text(*area, "type"), "function");
  EXPECT_EQ(Text(*area, "subtype"), "method");
  EXPECT_EQ(SymbolEntry(*area, "parent"), kCircle);
  const Nodes* signatures = Entry<Nodes>(*area, "signatures");
  ASSERT_NE(signatures, nullptr);
  ASSERT_EQ(signatures->GetSize(), 2u);
  std::vector<std::string> shapes;
  for (const auto& signature : *signatures) {
    // Both overloads return Float32, so the result can be checked before it is known which
    // overload this node is.
    EXPECT_EQ(SymbolEntry(*Entry<Dynamic>(*signature, "rtn"), "type"), Symbol("Core", "Float32"));
    const Nodes* args = Entry<Nodes>(*signature, "args");
    // Each signature is reduced to a short string: the first argument's label and 1 or 0 for
    // whether its type is Int32. Area() becomes "none" and Area(Int32) becomes "p1 1". If the
    // Circle were listed as an argument, it would take the label p1 and the string would end in 0.
    shapes.push_back(args ? Text(*(*args)[0], "label") + " " +
                                std::to_string(SymbolEntry(*(*args)[0], "type") == Symbol("Core", "Int32"))
                          : "none");
  }
  // Sorted because the order of the overloads is not part of what is checked.
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ(shapes, (std::vector<std::string>{"none", "p1 1"})) << "Area() and Area(Int32), the Circle left out";

  const Bytes* listed = nullptr;
  const Vantor::Reference<Dynamic> circle = InfoOf(kCircle);
  const auto* methods = Entry<Vantor::Array<Bytes>>(*circle, "methods");
  ASSERT_NE(methods, nullptr);
  ASSERT_EQ(methods->GetSize(), 1u) << "two overloads, one group";
  listed = &(*methods)[0];
  std::uint64_t method = 0;
  std::memcpy(&method, listed->GetData(), 8);
  EXPECT_EQ(method, kArea);

  const Vantor::Reference<Dynamic> mix = InfoOf(Symbol("Core", "Mix"));
  EXPECT_EQ(Entry<Bytes>(*mix, "parent"), nullptr);
  const Nodes* args = Entry<Nodes>(*(*Entry<Nodes>(*mix, "signatures"))[0], "args");
  ASSERT_NE(args, nullptr);
  // Eleven arguments take the labels past p9, so that numbers of two digits are covered.
  ASSERT_EQ(args->GetSize(), 11u);
  std::vector<std::string> labels;
  for (const auto& argument : *args) labels.push_back(Text(*argument, "label"));
  // The tenth used to be "p:", the character after "9".
  EXPECT_EQ(labels, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"}));
  EXPECT_EQ(rows.at(Symbol("Core", "Mix")).second, "") << "a free function's only namespace field is Core";
}

/// The names of a function node's arguments, "-" for one without.
std::vector<std::string> NamesOf(Dynamic& node) {
  std::vector<std::string> names;
  if (const Nodes* args = Entry<Nodes>(node, "args"))
    for (const auto& argument : *args) {
      // Empty names become "-" so that an unnamed argument still holds its place: Blend with two
      // unnamed arguments gives {"-", "-"}, while a function without arguments gives {}.
      const std::string name = Text(*argument, "name");
      names.push_back(name.empty() ? "-" : name);
    }
  return names;
}

/// The argument names of every signature of a function record, sorted.
std::vector<std::vector<std::string>> SignatureNames(Dynamic& info) {
  std::vector<std::vector<std::string>> names;
  if (const Nodes* signatures = Entry<Nodes>(info, "signatures"))
    for (const auto& signature : *signatures) names.push_back(NamesOf(*signature));
  // Sorting makes the result independent of the overload order. A shorter list that is the start
  // of a longer one comes first, so {"level"} precedes {"level", "frames"} and {} precedes
  // {"steps"}; the expected lists below are written in that order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DocumentationWriterTest, ArgumentsAreNamedAndRecordsDescribedAsTheirRegistrationSays) {
  // Every argument used to read p1, p2 ..., and no record said what it was.
  Write(Open({}));
  const auto rows = Rows();
  using Signatures = std::vector<std::vector<std::string>>;
  const struct {
    std::uint64_t symbol;
    Signatures names;
    const char* description;
  } functions[] = {
      {Symbol("Core", "Fade"), {{"level"}, {"level", "frames"}}, ""},
      {kArea, {{}, {"steps"}}, "The area of the circle."},  // the object is not named; one text for both
      {Symbol("Core", "Blend"), {{"-", "-"}}, ""},
      {Symbol("Core", "Pick@TYPE"), {{"index", "value"}}, "The value at index."},
  };
  for (const auto& function : functions) {
    const Vantor::Reference<Dynamic> info = InfoOf(function.symbol);
    EXPECT_EQ(SignatureNames(*info), function.names) << rows.at(function.symbol).name;
    // An empty description in this table means that it is not compared here; Fade's joined text
    // and Blend's empty one have checks of their own below.
    if (*function.description) {
      EXPECT_EQ(Text(*info, "description"), function.description);
    }
  }
  const std::string fade = Text(*InfoOf(Symbol("Core", "Fade")), "description");
  // The two texts are searched for separately, so neither their order nor what joins them is fixed
  // by the test.
  EXPECT_NE(fade.find("The level after frames of fading."), std::string::npos) << fade;
  EXPECT_NE(fade.find("Silence at once."), std::string::npos) << "each overload's own text, joined: " << fade;
  EXPECT_EQ(rows.at(Symbol("Core", "Fade")).description, fade) << "the column the search reads";

  const struct {
    std::uint64_t symbol;
    const char* description;
  } described[] = {
      {kCircle, "A round shape."},
      {Symbol("Core", "List@TYPE"), "Elements in a row."},  // its template's
      {Symbol("N", "kAnswer"), "The answer."},
      {Symbol("N", "theShape"), "The one shape."},
      {Symbol("Core", "Blend"), ""},
      {Symbol("N", "Shape"), ""},
  };
  for (const auto& each : described) {
    // The description is stored twice, inside the Info sheet and in a column of its own, and both
    // copies must agree.
    EXPECT_EQ(Text(*InfoOf(each.symbol), "description"), each.description) << rows.at(each.symbol).name;
    EXPECT_EQ(rows.at(each.symbol).description, each.description) << rows.at(each.symbol).name;
  }

  // A template function has no result of its own; its open parameter shows as the placeholder.
  const Vantor::Reference<Dynamic> pick = InfoOf(Symbol("Core", "Pick@TYPE"));
  Dynamic& signature = *(*Entry<Nodes>(*pick, "signatures"))[0];
  EXPECT_EQ(Entry<Dynamic>(signature, "rtn"), nullptr);
  const Nodes& args = *Entry<Nodes>(signature, "args");
  EXPECT_EQ(SymbolEntry(*args[0], "type"), Symbol("Core", "Int32"));
  // The second argument's type is the placeholder TYPE, the same symbol that the record of the
  // placeholder type has.
  EXPECT_EQ(SymbolEntry(*args[1], "type"), Symbol("Core", "TYPE"));
}

TEST_F(DocumentationWriterTest, TheSheetIsWrittenToTheCachesFolderAndNothingToTheDocuments) {
  // "<name>-doc.txt" used to appear in the user's documents folder.
  Write(Open({}));
  EXPECT_TRUE(std::filesystem::is_regular_file(mCaches + "/test-doc.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(mDocuments));
}

TEST_F(DocumentationWriterTest, ASecondCallAddsNothingAndWritesTheSameFile) {
  Quarry::Database& database = Open({});
  Write(database);
  const std::string first = FileText();
  ASSERT_FALSE(first.empty());
  const std::size_t records = Document(database).size();
  // Taken after the first Write has seen its records arrive, so the comparison below measures the
  // second call alone.
  const std::size_t stored = Stored();
  Write(database);
  // The second Write adds no record, so its own wait ends at once. This pause gives anything sent
  // by mistake the time to reach the server before the counts are compared.
  TickFor(300);
  EXPECT_EQ(Stored(), stored) << "nothing more sent to the server";
  EXPECT_EQ(Document(database).size(), records);
  EXPECT_EQ(GetTable().GetRecordCount(), records);
  EXPECT_EQ(FileText(), first) << "byte for byte";
}

TEST_F(DocumentationWriterTest, ATypeInTheDatabaseBeforeTheWriterIsNotWrittenAgain) {
  // The earlier record has an empty Info. If the writer had stored its own Point, the row would
  // hold a sheet or its count would be 2.
  Quarry::Database& database = Open({{"Core", "", "Point", 1, "type", {}}});
  Write(database);
  const auto rows = Rows();
  EXPECT_EQ(rows.at(Symbol("Core", "Point")).count, 1);
  EXPECT_EQ(rows.at(Symbol("Core", "Point")).info, "") << "the earlier record, not the writer's";
  for (Dynamic* record : Document(database)) EXPECT_NE(SymbolEntry(*record, "symbol"), Symbol("Core", "Point"));
  // The quotes are part of the searched text, so a longer name that merely contains Point does not
  // match.
  EXPECT_EQ(FileText().find("\"Point\""), std::string::npos) << "nor in the file";
}

TEST_F(DocumentationWriterTest, ASecondDatabaseGetsEveryRecordWithTheSameFlags) {
  // One seen set for the whole process used to leave every later database empty.
  Write(Open({}));
  std::map<std::uint64_t, unsigned int> first;
  for (const auto& [symbol, row] : Rows()) first[symbol] = row.flags;
  // The same environment is documented again, so all it gained during the first call, such as the
  // placeholder types, is already there.
  Write(Open({}), "second");
  std::map<std::uint64_t, unsigned int> second;
  for (const auto& [symbol, row] : Rows()) second[symbol] = row.flags;
  // Without a lower bound two empty maps would compare equal and the test would pass on nothing.
  EXPECT_GT(first.size(), 25u);
  EXPECT_EQ(second, first) << "the placeholders and their instances too, though the first call made them";
}

TEST_F(DocumentationWriterTest, AnItemRefusedWithoutWriteAccessIsWrittenOnceAccessIsGranted) {
  // A refused item used to stay marked as written and was never offered again.
  Quarry::Database& database = Open({});
  ASSERT_TRUE(SignIn("user34@example.com", "secret34")) << "reads, may not write";
  // No record is taken, so the document does not grow and Write waits for a growth of 0.
  Write(database);
  EXPECT_EQ(GetTable().GetRecordCount(), 0u);
  EXPECT_TRUE(Document(database).empty()) << "the file holds what the database took";
  ASSERT_TRUE(SignIn("admin@example.com", "secret09"));
  Write(database);
  const auto rows = Rows();
  EXPECT_GT(rows.size(), 25u);
  EXPECT_EQ(rows.size(), Document(database).size());
  // A count of 1 shows that the refused attempt left nothing behind that the second call doubled.
  for (const auto& [symbol, row] : rows) EXPECT_EQ(row.count, 1) << row.name;
}

TEST_F(DocumentationWriterTest, TheFileReadsBackWithEveryRecordAndEveryEntryNamed) {
  Quarry::Database& database = Open({});
  Write(database);
  const std::string text = FileText();
  const Vantor::Reference<Dynamic> sheet = Parse(text);
  const std::vector<Dynamic*> records = RecordsOf(*sheet);
  const std::vector<Dynamic*> written = Document(database);
  ASSERT_EQ(records.size(), written.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(SymbolEntry(*records[i], "symbol"), SymbolEntry(*written[i], "symbol")) << "in the order written";
    EXPECT_EQ(Text(*records[i], "name"), Text(*written[i], "name"));
    EXPECT_FALSE(Text(*records[i], "type").empty());
  }
  // Only the records themselves are ordered children without names; every
  // entry inside them is written by its name, not as a "$" key.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Lines without a leading tab belong to the top level and are exempt. The others lie inside a
    // record and must carry a name.
    if (line.empty() || line[0] != '\t') continue;
    const std::size_t start = line.find_first_not_of('\t');
    std::string entry = line.substr(start);
    // An entry may start with a word marked by "@"; it is dropped up to the first space, so that
    // "@T label" is judged by "label". Without a space find gives npos, npos + 1 wraps to 0 and
    // the entry stays whole.
    if (entry[0] == '@') entry = entry.substr(entry.find(' ') + 1);
    EXPECT_NE(entry[0], '$') << line;
  }
}

TEST_F(DocumentationWriterTest, ANameThatWouldLeaveTheCachesFolderWritesNoFileAndLogs) {
  Quarry::Database& database = Open({});
  // The third name is seven characters long with a zero at its end, which is why the size is
  // given. A path read as a C string would stop at the zero and lose the suffix.
  const std::string names[] = {"../escape", "sub/escape", std::string("escape\0", 7)};
  for (const std::string& name : names) {
    const std::size_t before = Failures("refused").size();
    // Called directly and not through Write, whose const char* parameter would cut the third name
    // at its zero.
    UpdateDocumentation(*mEnvironment, Vantor::CStringView(name.data(), static_cast<unsigned int>(name.size())),
                        database);
    EXPECT_EQ(Failures("refused").size(), before + 1) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(mCaches)) << "nothing in the caches folder";
  const std::filesystem::path parent = std::filesystem::path(mCaches).parent_path();
  EXPECT_FALSE(std::filesystem::exists(parent / "escape-doc.txt"));
  // This would be the file of the third name if its path ended at the zero.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mCaches) / "escape"));
  EXPECT_FALSE(Document(database).empty()) << "the name only names the file: the database is written";
}

TEST_F(DocumentationWriterTest, AFailedSaveIsLogged) {
  Quarry::Database& database = Open({});
  // With the folder gone the file cannot be created, while the records still go to the database,
  // so Write completes as usual.
  std::filesystem::remove_all(mCaches);
  Write(database);
  EXPECT_EQ(Failures("test-doc.txt").size(), 1u) << "the path it could not save";
}

TEST_F(DocumentationWriterTest, TheWriterIsKeptInItsDatabaseAndLogsEachNameItOffers) {
  Quarry::Database& database = Open({});
  Write(database);
  DocumentationWriter& writer = DocumentationWriter::Aquire(database);
  Vantor::Object* stored = nullptr;
  // The query uses the writer's type and the empty key, and has to yield the very object that
  // Aquire returned. Keeping it there gives each database its own set of seen symbols.
  database.OnQueryObject(Vantor::Address::Of<DocumentationWriter>(Vantor::Key32()), stored);
  EXPECT_EQ(stored, &writer);
  EXPECT_TRUE(writer.IsSeen(kArea));
  bool logged = false;
  for (const auto& line : Quarry::Testing::LogCapture::sLines)
    logged = logged || (line.first == 0 && line.second == "Area");
  EXPECT_TRUE(logged);
}

TEST_F(DocumentationWriterTest, TheCoreScriptLibraryIsDocumentedOncePerSymbol) {
  Vantor::Reference<Vantor::VM::TBindings> core = Vantor::VM::TBindings::Create();
  Vantor::VM::BindCore(*core);
  // Replaces the test bindings before Write, so only the core library's items are offered.
  mEnvironment = core;
  Write(Open({}));
  const auto rows = Rows();
  EXPECT_GT(rows.size(), 20u);
  EXPECT_EQ(rows.size(), Document(*mDatabase).size());
  for (const auto& [symbol, row] : rows) {
    EXPECT_EQ(row.count, 1) << row.name;
    EXPECT_FALSE(row.kind.empty()) << row.name;
    EXPECT_FALSE(row.space.empty()) << row.name;
  }
  EXPECT_EQ(rows.at(Symbol("Core", "String")).flags, 1u);
}

TEST_F(DocumentationWriterTest, EveryListedGUITypeOfTheRealBindingsIsDocumentedOnceInItsNamespace) {
  // The core, data, system and file bindings, then the GUI ones, which keep the GUI library's allocator
  // and null objects.
  const Quarry::Testing::GUILibrary gui("GUI bindings");
  Vantor::Reference<Vantor::VM::TBindings> bindings = Vantor::VM::TBindings::Create();
  Vantor::VM::BindCore(*bindings);
  // DataVM::Bind is an argument of this call, so the data bindings are made before the file
  // bindings that receive its result.
  Vantor::FileVM::Bind(*gui.pool, *bindings, Vantor::DataVM::Bind(*bindings));
  Vantor::GLXVM::Bind(*bindings);
  mEnvironment = bindings;
  // The listed types: neither template instances nor iterators.
  std::vector<std::string> listed;
  const Vantor::VM::Detail::Bindings& registry = *bindings;
  for (const auto& entry : registry.GetTypes({Vantor::Key32(0u), Vantor::Key32(0u)}, ~std::uint64_t(0))) {
    const Vantor::VM::Detail::Type* type = entry.value.Get();
    // Instances of templates are left out here, and names containing "Iterator" below, because the
    // loop at the end requires a row for each listed name.
    if (!type || type->nameSpace != Vantor::Key32("GLX") || bindings->GetInstantiatedTemplateType(type)) continue;
    const std::string name(type->GetName().GetData(), type->GetName().GetSize());
    if (name.find("Iterator") == std::string::npos) listed.push_back(name);
  }
  // Guards the loop below, which would pass without checking anything on an empty list.
  ASSERT_GT(listed.size(), 10u);
  Write(Open({}));
  const auto rows = Rows();
  for (const std::string& name : listed) {
    const auto row = rows.find(Symbol("GLX", name.c_str()));
    ASSERT_NE(row, rows.end()) << name;
    EXPECT_EQ(row->second.count, 1) << name;
    EXPECT_EQ(row->second.space, "GLX") << name;
  }
  // The fixture would release the environment only in TearDown, when gui is already gone. Both
  // references are dropped here so that the bindings end while the GUI library still exists.
  mEnvironment = nullptr;
  bindings = nullptr;
}

}  // namespace
}  // namespace Creator::Testing
