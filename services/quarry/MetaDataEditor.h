#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "services/quarry/Database.h"

#include <cstdint>

// The record store's metadata forms: a viewer or an editor of one record or
// of a selection, opened in the shell overlay of a host object (under the
// shell's overlay id, so a second form on the host closes the first). The
// forms never write; an editor hands its edits, once, to its callback when
// the user submits, then closes. Main thread.
//
//   Quarry::ShowMetaDataEditor(window.GetForeground(), style, database, columns, record,
//                              [](const Vantor::Data::Dynamic& edited) { ... UpdateItem ... });
//
// The style's children the forms read: "header", "body" > "Scroller" >
// "content", "body" > "Item" > "Key", "TextEdit", "Popup", "Tag", "Add" >
// "TextEdit", "footer" > "Button", "Overlay".

namespace Quarry {

class RecordEditor;

using Columns = Vantor::ArrayViewOfType<const Vantor::Key32>;
/// Receives the record with the edits applied.
using OnSubmitItem = Vantor::FnOfType<void(const Vantor::Data::Dynamic& record)>;
/// Receives the new values (for Tags: the tags to add) and the cleared
/// fields (for Tags: the tags to remove), for the caller to apply to every
/// selected record.
using OnSubmitBatch = Vantor::FnOfType<void(const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears)>;

/// "View Item": record's fields of columns, read-only.
RecordEditor& ShowMetaDataViewer(Vantor::GLX::Object& host, const Vantor::GLX::Style& style, const Database& database,
                                 Columns columns, const Vantor::Data::Dynamic& record);
/// "View Selection (count items)": the values count items share, the
/// columns of mixed marked as differing.
RecordEditor& ShowMetaDataBatchViewer(Vantor::GLX::Object& host, const Vantor::GLX::Style& style,
                                      const Database& database, Columns columns, std::uint32_t count,
                                      const Vantor::Data::Dynamic& values, const Vantor::Data::Dynamic& mixed);
/// "Edit Item": onSubmit gets the edited record.
RecordEditor& ShowMetaDataEditor(Vantor::GLX::Object& host, const Vantor::GLX::Style& style, const Database& database,
                                 Columns columns, const Vantor::Data::Dynamic& record, const OnSubmitItem& onSubmit);
/// "Edit Selection (count items)": onSubmit gets the changes and the clears.
RecordEditor& ShowMetaDataBatchEditor(Vantor::GLX::Object& host, const Vantor::GLX::Style& style,
                                      const Database& database, Columns columns, std::uint32_t count,
                                      const Vantor::Data::Dynamic& values, const Vantor::Data::Dynamic& mixed,
                                      const OnSubmitBatch& onSubmit);
/// Closes the shell overlay host holds, and the form in it; nothing without one.
void DiscardMetaDataEditor(Vantor::GLX::Object& host);

}  // namespace Quarry
