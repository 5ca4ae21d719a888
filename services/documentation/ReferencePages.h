#pragma once

#include "services/quarry/Database.h"

#include <map>
#include <span>
#include <string>
#include <vector>

// The script reference as Markdown: the records a documentation browser
// lists, from one database per script context, as one page per first
// namespace level and an index ("README.md").
//
//   page             holds
//   ---------------  --------------------------------------------------------
//   README.md        the contexts, then per namespace its page and counts
//   <Namespace>.md   its types (kind, base, constructors, methods with their
//                    signatures, members), functions (signatures) and
//                    constants and named objects (their types), each with
//                    the contexts that have it; names in the order of their
//                    full names
//
// A name bound in several contexts is written once, from the first
// context's record, with its description; an argument shows its name, or
// without one the writer's label (p1, p2 ...), which the gaps report.

namespace Creator {

/// A context a script runs in, and the documentation database of its names;
/// the database's first extension is the documentation browser's.
struct DocumentedContext {
  const char* name;
  Quarry::Database* database;
};

/// The pages by file name.
using ReferencePages = std::map<std::string, std::string>;

/// What the pages leave unsaid, as full names (a method as "Class::Method").
struct ReferenceGaps {
  /// Names with an argument or member that has no name.
  std::vector<std::string> unnamed;
  /// Names without a description.
  std::vector<std::string> undescribed;
};

/// The pages of the names the contexts' databases list; the index opens with
/// the title and the introduction (Markdown). Main thread.
ReferencePages MakeReferencePages(std::span<const DocumentedContext> contexts, const std::string& title,
                                  const std::string& introduction, ReferenceGaps* gaps = nullptr);

}  // namespace Creator
