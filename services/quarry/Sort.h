#pragma once

#include "shell/Column.h"
#include "shell/Table.h"

namespace Quarry {

/// Sorts the rows of table ascending by the text of column (a CString or
/// WString column), ignoring case: narrow (UTF-8) text folds its ASCII
/// capitals, 16-bit units below 256 fold through the Western lower-case
/// table; folded narrow bytes compare as signed 8-bit values, 16-bit units
/// as unsigned; of two texts equal over the shorter one's length the
/// shorter comes first. Rows of equal texts keep their order (stable).
void Sort(ORV::Database::Table& table, const ORV::Database::Column& column);

}  // namespace Quarry
