/*
 * Opens the metadata form to view or edit one item or a selection. The four Show functions choose
 * the title, the mode and the mixed values and leave the construction to Open. The two editing
 * ones then attach their submit callback through StoreCallback before they return the form.
 */
#include "services/quarry/MetaDataEditor.h"

#include "framework/core/Conversions.h"
#include "services/quarry/RecordEditor.h"
#include "shell/DialogTexts.h"
#include "shell/ShellOverlay.h"

namespace Quarry {

namespace {

Vantor::WString SelectionTitle(const wchar_t* verb, std::uint32_t count) {
  Vantor::WString title(verb);
  // The lengths here are written by hand and leave out the terminator: 12 for " Selection (", 4
  // and 5 for the two nouns. They must change with the texts.
  title.Append(Vantor::WStringView(L" Selection (", 12));
  title.Append(
      Vantor::CountText(static_cast<unsigned int>(count), Vantor::WStringView(L"item", 4), Vantor::WStringView(L"items", 5))
          .GetView());
  title.Append(L')');
  return title;
}

// The editor is created on the heap and nothing here keeps or deletes it; callers get a plain
// reference and no ownership.
RecordEditor& Open(Vantor::GLX::Object& host, const Vantor::GLX::Style& style, const Database& database,
                   const Vantor::WString& title, Columns columns, const Vantor::Data::Dynamic& values,
                   const Vantor::Data::Dynamic& mixed, RecordEditor::Mode mode) {
  // The editor retains the database; the forms only read it.
  return *new (Vantor::Heap{})
      RecordEditor(const_cast<Database&>(database), host, style, title, columns, values, mixed, mode);
}

// The callback is filed by its own type under the default key, so it is found only by asking for
// that same type. The editor has already been constructed by then, which is why Update must follow
// the store and not precede it.
template <class Callback>
void StoreCallback(RecordEditor& editor, const Callback& onSubmit) {
  Vantor::Data::Detail::Setter<Callback>::Set(editor, Vantor::Key32(), onSubmit);
  editor.Update();
}

}  // namespace

RecordEditor& ShowMetaDataViewer(Vantor::GLX::Object& host, const Vantor::GLX::Style& style, const Database& database,
                                 Columns columns, const Vantor::Data::Dynamic& record) {
  // One record has no values that differ, so the mixed set is empty. It and the title are
  // temporaries that end with this statement, so the editor can use them only while it is being
  // constructed.
  return Open(host, style, database, Vantor::WString(L"View Item"), columns, record, Vantor::Data::Dynamic(),
              RecordEditor::kViewItem);
}

// The count goes into the title only; values and mixed are passed on as the caller worked them
// out.
RecordEditor& ShowMetaDataBatchViewer(Vantor::GLX::Object& host, const Vantor::GLX::Style& style,
                                      const Database& database, Columns columns, std::uint32_t count,
                                      const Vantor::Data::Dynamic& values, const Vantor::Data::Dynamic& mixed) {
  return Open(host, style, database, SelectionTitle(L"View", count), columns, values, mixed,
              RecordEditor::kViewSelection);
}

RecordEditor& ShowMetaDataEditor(Vantor::GLX::Object& host, const Vantor::GLX::Style& style, const Database& database,
                                 Columns columns, const Vantor::Data::Dynamic& record, const OnSubmitItem& onSubmit) {
  RecordEditor& editor = Open(host, style, database, Vantor::WString(L"Edit Item"), columns, record,
                              Vantor::Data::Dynamic(), RecordEditor::kEditItem);
  StoreCallback(editor, onSubmit);
  return editor;
}

RecordEditor& ShowMetaDataBatchEditor(Vantor::GLX::Object& host, const Vantor::GLX::Style& style,
                                      const Database& database, Columns columns, std::uint32_t count,
                                      const Vantor::Data::Dynamic& values, const Vantor::Data::Dynamic& mixed,
                                      const OnSubmitBatch& onSubmit) {
  RecordEditor& editor =
      Open(host, style, database, SelectionTitle(L"Edit", count), columns, values, mixed, RecordEditor::kEditSelection);
  // Here the type deduced is OnSubmitBatch, so the callback is filed apart from the OnSubmitItem
  // one of the single editor.
  StoreCallback(editor, onSubmit);
  return editor;
}

// The overlay is picked by host and id alone, so no reference to the form is needed. Treat one
// returned earlier for this host as no longer usable afterwards.
void DiscardMetaDataEditor(Vantor::GLX::Object& host) { ORV::DiscardOverlay(host, ORV::kOverlayID); }

}  // namespace Quarry
