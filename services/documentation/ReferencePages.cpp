/*
 * Merges the records that one documentation database per script context lists, and renders them as
 * Markdown pages with an index. MakeReferencePages builds a Writer, whose constructor walks the
 * contexts in order and files their records by symbol; Write then groups the names by page and
 * renders each group. Collecting has to be over before rendering starts, since a page looks up
 * methods, contexts and type names across what was gathered. Rendering still asks the databases'
 * browsers for the full names of types, so the databases must stay alive for the whole call.
 * Missing names and descriptions are noted in the gaps while the text is built.
 */
#include "services/documentation/ReferencePages.h"

#include "framework/core/Reference.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "services/documentation/Cells.h"
#include "services/documentation/Documentation.h"
#include "services/quarry/MetaData.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace Creator {

namespace {

using Vantor::Data::Dynamic;
using Sheet = Vantor::File::PropertySheet::Format;
using Bytes = Vantor::Array<unsigned char>;
using Nodes = Vantor::Array<Vantor::Reference<Dynamic>>;
using Row = ORV::Database::Table::RecordType;
using Detail::Entry;

constexpr Vantor::Key32 kSymbolColumn{"Symbol"};
constexpr Vantor::Key32 kTypeColumn{"Type"};
constexpr Vantor::Key32 kInfoColumn{"Info"};
constexpr Vantor::Key32 kNamespaceColumn{"Namespace"};
constexpr Vantor::Key32 kType{"type"};
/// The page of the names outside every namespace.
constexpr const char* kCorePage = "Core";

/// One listed name: its record, and the contexts that have it as bits.
struct Name {
  // Also the key in the writer's map; a method's parent refers to its class by this number.
  std::uint64_t symbol = 0;
  std::string page;
  std::string full;
  std::string kind;
  std::string subtype;
  std::string description;
  // 0 when the record carries no parent symbol.
  std::uint64_t parent = 0;
  Vantor::Reference<Dynamic> sheet{new (Vantor::Heap{}) Dynamic()};
  // Bit i stands for the context at index i of the span, so the span may hold no more contexts
  // than an unsigned int has bits.
  unsigned int contexts = 0;
};

// Keeps the low byte of each character and does no encoding, so the text comes out exact for ASCII
// names.
std::string Narrow(Vantor::WStringView text) {
  std::string narrow;
  for (const wchar_t c : text) narrow += static_cast<char>(c);
  return narrow;
}

std::string Text(Vantor::CStringView text) { return std::string(text.GetData(), text.GetSize()); }

// Symbols lie in a record as raw bytes in the machine's own order. They are copied out, not cast,
// because the array promises no alignment for a 64-bit number; an absent or too short array gives
// 0, which callers take as "no symbol".
std::uint64_t SymbolIn(const Bytes* bytes) {
  std::uint64_t symbol = 0;
  if (bytes && bytes->GetSize() >= sizeof symbol) std::memcpy(&symbol, bytes->GetData(), sizeof symbol);
  return symbol;
}

/// The last level of a full name.
std::string ShortOf(const std::string& full) {
  // "GLX::Menu::AddItem" gives "AddItem": the last "::" counts, and the 2 steps over it. A name
  // without one is returned whole.
  const std::size_t at = full.rfind("::");
  return at == std::string::npos ? full : full.substr(at + 2);
}

/// The page of row: its first namespace level, the core page for none.
std::string PageOf(const Row& row, const ORV::Database::Column* level) {
  // A missing column counts as key 0. The zero key, a default key and the key of "Core" itself all
  // lead to the core page, so records without a namespace and records filed under "Core" share one
  // file.
  const Vantor::Key32 key(level ? Detail::Load<std::uint32_t>(row, *level) : 0u);
  if (key == Vantor::kZeroKey || key == Vantor::Key32() || key == Vantor::Key32(kCorePage)) return kCorePage;
  return Text(Quarry::GetTagLabel(*level, key));
}

class Writer {
 public:
  explicit Writer(std::span<const DocumentedContext> contexts) : mContexts(contexts) {
    for (unsigned int i = 0; i < contexts.size(); ++i) Collect(i);
  }

  ReferencePages Write(const std::string& title, const std::string& introduction, ReferenceGaps& gaps) {
    mGaps = &gaps;
    std::map<std::string, std::vector<const Name*>> pages;
    // Methods get no entry of their own, because WriteType prints them below their class. The
    // pointers stay valid: map nodes do not move, and nothing is added to mNames once the
    // constructor is done.
    for (const auto& [symbol, name] : mNames)
      if (name.subtype != "method") pages[name.page].push_back(&name);
    ReferencePages written;
    std::string index = "# " + title + "\n\n" + introduction + "\n\n| namespace | types | functions | constants and objects |\n|---|---|---|---|\n";
    for (auto& [page, names] : pages) {
      // mNames is ordered by symbol number, which says nothing to a reader, so each page is put in
      // the order of full names before it is written.
      std::sort(names.begin(), names.end(), [](const Name* a, const Name* b) { return a->full < b->full; });
      written[page + ".md"] = WritePage(page, names);
      // The counts come from the same list as the page, so methods are not part of any of them.
      index += "| [" + page + "](" + page + ".md) | " + std::to_string(Count(names, "type")) + " | " +
               std::to_string(Count(names, "function")) + " | " + std::to_string(Count(names, "define")) + " |\n";
    }
    written["README.md"] = index;
    return written;
  }

 private:
  // Adds one context's records to the merged names. The first context that lists a symbol supplies
  // its text; later ones add their bit and nothing else, so the order of the contexts decides
  // whose description is printed.
  void Collect(unsigned int context) {
    Quarry::Database& database = *mContexts[context].database;
    ORV::Database::Table& table = database.GetTable();
    const ORV::Database::Column* symbolColumn = Quarry::Database::GetColumnByID(table, kSymbolColumn);
    const ORV::Database::Column* typeColumn = Quarry::Database::GetColumnByID(table, kTypeColumn);
    const ORV::Database::Column* infoColumn = Quarry::Database::GetColumnByID(table, kInfoColumn);
    const ORV::Database::Column* levelColumn = Quarry::Database::GetColumnByID(table, kNamespaceColumn);
    // A context without one of these three columns, or without an extension, adds no names. The
    // namespace column may be missing: PageOf then puts all of the context's names on the core
    // page.
    if (!symbolColumn || !typeColumn || !infoColumn || database.GetExtensions().Empty()) return;
    // The cast is unchecked and relies on the rule that a database's first extension is the
    // documentation browser.
    const auto& browser = static_cast<const Documentation&>(*database.GetExtensions()[0]);
    // The content runs the browser's filter, which also fills its index.
    for (const unsigned int position : table.GetContent().GetIndices()) {
      const Row row(table, position);
      const auto symbol = Detail::Load<std::uint64_t>(row, *symbolColumn);
      // Creates an empty entry at first sight. The bit is set before the early exit below, so a
      // name listed by contexts 0 and 2 ends with contexts = 5.
      Name& name = mNames[symbol];
      name.contexts |= 1u << context;
      // A filled kind marks a name that an earlier context has already described.
      if (!name.kind.empty()) continue;
      name.symbol = symbol;
      name.page = PageOf(row, levelColumn);
      name.full = Narrow(browser.GetFullSymbol(symbol).GetView());
      name.kind = Text(Quarry::GetEnum(row, *typeColumn));
      // Unpacks the record's info text into the sheet; the fields below and all signatures and
      // members written later are read from there.
      Detail::ReadRecord(Detail::TextOf(row, *infoColumn), *name.sheet);
      name.subtype = Text(Sheet::GetString(*name.sheet, Vantor::Key32("subtype")));
      name.description = Text(Sheet::GetString(*name.sheet, Vantor::Key32("description")));
      name.parent = SymbolIn(Entry<Bytes>(*name.sheet, Vantor::Key32("parent")));
      // Reached for a symbol's first record, so a method bound in several contexts still appears
      // once under its class.
      if (name.subtype == "method") mMethods[name.parent].push_back(symbol);
    }
  }

  /// The full name of a symbol, from the first context that indexes it.
  std::string FullNameOf(std::uint64_t symbol) const {
    // Asks the browsers and not mNames, so a type can be named even if its record was filtered out
    // of the listing, as long as a browser's index has it. A symbol that no index holds becomes
    // "?".
    for (const DocumentedContext& context : mContexts) {
      if (context.database->GetExtensions().Empty()) continue;
      Documentation::SymbolInfo info;
      if (static_cast<const Documentation&>(*context.database->GetExtensions()[0]).FindSymbol(symbol, info))
        return Narrow(info.fullName.GetView());
    }
    return "?";
  }

  // With contexts named "a", "b" and "c", bits = 5 gives "a, c".
  std::string ContextsOf(unsigned int bits) const {
    std::string said;
    for (unsigned int i = 0; i < mContexts.size(); ++i)
      if (bits & (1u << i)) said += (said.empty() ? "" : ", ") + std::string(mContexts[i].name);
    return said;
  }

  // Compares text, not pointers, since kind is a std::string on the left; each match adds 1.
  static unsigned int Count(const std::vector<const Name*>& names, const char* kind) {
    unsigned int count = 0;
    for (const Name* name : names) count += name->kind == kind;
    return count;
  }

  /// A type and a name, "Float32 level"; an argument without a name shows its label and counts as a gap
  /// of owner.
  std::string Typed(Dynamic& entry, const Name& owner) const {
    // Used for arguments and members alike. The label stands in for a missing name, and the gap
    // goes to the function, method or type being written, not to the argument itself.
    std::string name = Text(Sheet::GetString(entry, Vantor::Key32("name")));
    if (name.empty()) {
      name = Text(Sheet::GetString(entry, Vantor::Key32("label")));
      Report(mGaps->unnamed, owner);
    }
    return FullNameOf(SymbolIn(Entry<Bytes>(entry, kType))) + " " + name;
  }

  /// Adds owner to the gaps once.
  static void Report(std::vector<std::string>& gaps, const Name& owner) {
    if (gaps.empty() || gaps.back() != owner.full) gaps.push_back(owner.full);
  }

  /// Whether the overloads of a function's record say different things: then each line says its own.
  static bool SaysPerOverload(const Name& name) {
    // The search stops at the first neighbouring pair that differs: "a", "a", "b" gives true,
    // while equal texts, a single overload or an empty list give false. If no neighbours differ,
    // all the texts are equal, so comparing pairs is enough.
    const Nodes* overloads = Entry<Nodes>(*name.sheet, Vantor::Key32("signatures"));
    if (!overloads) return false;
    std::vector<std::string> texts;
    for (const Vantor::Reference<Dynamic>& overload : *overloads)
      texts.push_back(Text(Sheet::GetString(*overload, Vantor::Key32("description"))));
    return std::adjacent_find(texts.begin(), texts.end(), std::not_equal_to<>()) != texts.end();
  }

  /// "Float32 name(Int32 level, Int32 frames)": an overload's lines in a code block, in the order of their
  /// text, since the records list them in the order of the environment's tables; with own set, each ends in a
  /// comment of its own description.
  std::string Overloads(Dynamic& sheet, const char* list, const std::string& name, const Name& owner,
                        bool own = false) const {
    // A sheet without the list gives an empty text, which WriteType uses to leave out the
    // "Constructors" heading.
    const Nodes* overloads = Entry<Nodes>(sheet, Vantor::Key32(Vantor::CStringView(list)));
    if (!overloads) return {};
    std::vector<std::string> lines;
    for (const Vantor::Reference<Dynamic>& overload : *overloads) {
      std::string line = "    ";
      // An overload without a result entry starts directly with its name.
      if (Dynamic* result = Entry<Dynamic>(*overload, Vantor::Key32("rtn")))
        line += FullNameOf(SymbolIn(Entry<Bytes>(*result, kType))) + " ";
      line += name + "(";
      if (const Nodes* arguments = Entry<Nodes>(*overload, Vantor::Key32("args")))
        for (unsigned int i = 0; i < arguments->GetSize(); ++i)
          line += (i ? ", " : "") + Typed(*(*arguments)[i], owner);
      line += ")";
      if (own) line += "  // " + Text(Sheet::GetString(*overload, Vantor::Key32("description")));
      lines.push_back(line + "\n");
    }
    // Each line is complete by now, own description included, so sorting cannot part a comment
    // from its signature.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }

  /// The description as a paragraph, none when the overloads say their own; a name without one is a gap.
  std::string Described(const Name& name) const {
    // Tested before the overloads are looked at: a name with an empty description counts as a gap
    // even if its overloads carry texts of their own.
    if (name.description.empty()) {
      Report(mGaps->undescribed, name);
      return {};
    }
    return SaysPerOverload(name) ? std::string() : "\n" + name.description + "\n";
  }

  // Writes a type's whole section: heading, kind and contexts, description, base, constructors,
  // methods, members. Parts that the record lacks are left out together with their headings.
  std::string WriteType(const Name& name) const {
    std::string text = "### `" + name.full + "`\n\n" + name.subtype + "; " + ContextsOf(name.contexts) + "\n";
    text += Described(name);
    // SymbolIn gives 0 for a record without a base, which skips the line.
    if (const std::uint64_t base = SymbolIn(Entry<Bytes>(*name.sheet, Vantor::Key32("inherits"))))
      text += "\nInherits `" + FullNameOf(base) + "`.\n";
    if (const std::string made = Overloads(*name.sheet, "constructors", ShortOf(name.full), name); !made.empty())
      text += "\nConstructors:\n\n" + made;
    // The lookup by at() below cannot fail, because Collect enters a method in mNames before it
    // adds the symbol to mMethods.
    if (const auto found = mMethods.find(name.symbol); found != mMethods.end()) {
      std::vector<const Name*> methods;
      for (const std::uint64_t method : found->second) methods.push_back(&mNames.at(method));
      std::sort(methods.begin(), methods.end(), [](const Name* a, const Name* b) { return a->full < b->full; });
      text += "\nMethods:\n\n";
      for (const Name* method : methods) {
        // Decides the layout of the method's comments. When the overloads differ, each line ends
        // in its own text, no common description is put above them, and contexts are joined with
        // "; " because a "//" is already open on the line.
        const bool own = SaysPerOverload(*method);
        std::string lines = Overloads(*method->sheet, "signatures", ShortOf(method->full), *method, own);
        if (method->contexts != name.contexts)
          lines.insert(lines.size() - 1, (own ? "; " : "  // ") + ContextsOf(method->contexts));
        // A method's description heads its overloads, as a comment of the block.
        if (method->description.empty())
          Report(mGaps->undescribed, *method);
        else if (!own)
          text += "    // " + method->description + "\n";
        text += lines;
      }
    }
    if (const Nodes* members = Entry<Nodes>(*name.sheet, Vantor::Key32("members"))) {
      text += "\nMembers:\n\n";
      for (const Vantor::Reference<Dynamic>& member : *members) text += "    " + Typed(*member, name) + "\n";
    }
    return text + "\n";
  }

  // Runs over the names once per section, which keeps the full-name order inside each. A section
  // without names gets no heading, and a name whose kind is none of the three is not written.
  std::string WritePage(const std::string& page, const std::vector<const Name*>& names) const {
    std::string text = "# " + page + "\n";
    const std::pair<const char*, const char*> sections[] = {
        {"type", "Types"}, {"function", "Functions"}, {"define", "Constants and objects"}};
    for (const auto& [kind, heading] : sections) {
      if (Count(names, kind) == 0) continue;
      text += "\n## " + std::string(heading) + "\n\n";
      for (const Name* name : names) {
        if (name->kind != kind) continue;
        if (name->kind == "type") {
          text += WriteType(*name);
        } else if (name->kind == "function") {
          text += "### `" + name->full + "`\n\n" + ContextsOf(name->contexts) + "\n" + Described(*name) + "\n" +
                  Overloads(*name->sheet, "signatures", ShortOf(name->full), *name, SaysPerOverload(*name)) + "\n";
        } else {
          // An entry of this section has its type at the top of its sheet, not in a list of
          // signatures.
          text += "### `" + name->full + "`\n\n`" + FullNameOf(SymbolIn(Entry<Bytes>(*name->sheet, kType))) + "`; " +
                  ContextsOf(name->contexts) + "\n" + Described(*name) + "\n";
        }
      }
    }
    return text;
  }

  // A view of the caller's array, which has to outlive the writer.
  std::span<const DocumentedContext> mContexts;
  std::map<std::uint64_t, Name> mNames;
  /// The method symbols of each class symbol.
  std::map<std::uint64_t, std::vector<std::uint64_t>> mMethods;
  // Set by Write before it renders a page; the methods that report gaps use it without a test.
  ReferenceGaps* mGaps = nullptr;
};

}  // namespace

ReferencePages MakeReferencePages(std::span<const DocumentedContext> contexts, const std::string& title,
                                  const std::string& introduction, ReferenceGaps* gaps) {
  // Takes the reports when the caller wants none, so the writer always has a place to put them.
  ReferenceGaps unused;
  return Writer(contexts).Write(title, introduction, gaps ? *gaps : unused);
}

}  // namespace Creator
