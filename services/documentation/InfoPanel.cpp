/*
 * Builds the info bar's page for one record from the property sheet in its Info column. A
 * selection change sets a flag that OnUpdate turns into a unique id, and a click on a link turns a
 * symbol into one through the extension's index. Both paths end in ShowInfo, which records the
 * step, clears the scrolled content and has Builder fill it again from the sheet. Back and Forward
 * run the history, whose callbacks come back through Restore and ShowInfo without recording. The
 * id in mCurrent is the state these paths share: it is the "before" of the next step and stops a
 * record from being shown twice in a row.
 */
#include "services/documentation/InfoPanel.h"

#include "framework/core/NullInstance.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "services/documentation/Cells.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/Query.h"

#include <cstring>
#include <utility>

namespace Creator {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::Dynamic;
using Sheet = Vantor::File::PropertySheet::Format;
using Bytes = Vantor::Array<unsigned char>;
using Nodes = Vantor::Array<Vantor::Reference<Dynamic>>;
using ByteLists = Vantor::Array<Bytes>;
using Row = ORV::Database::Table::RecordType;
using Column = ORV::Database::Column;

constexpr Vantor::Key32 kSymbol{"Symbol"};
constexpr Vantor::Key32 kType{"Type"};
constexpr Vantor::Key32 kInfo{"Info"};
// Serves two purposes: the sheet entry that holds the type symbol of an argument, member or
// result, and the key of the title's second text. The database column is kType, with a capital.
constexpr Vantor::Key32 kKindText{"type"};
constexpr Vantor::WStringView kNoInfo{L"{noinfo}", 8};
constexpr Vantor::WStringView kColon{L"::", 2};

// The fallback for a style child that is not found, so that the style members can be bound without
// a null test.
GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
GLX::Style& Child(GLX::Style& style, const char* name) {
  return style.QueryChildByID(Vantor::Key32(Vantor::CStringView(name)), NullStyle());
}

Vantor::WString Wide(Vantor::CStringView text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(text, wide);
  return wide;
}

// The sizes are compared first, so memcmp never reads past text, and a longer word such as "types"
// does not pass for "type".
bool Is(Vantor::CStringView text, const char* word) {
  const std::size_t size = std::strlen(word);
  return text.GetSize() == size && std::memcmp(text.GetData(), word, size) == 0;
}

using Detail::Entry;

/// Every new object of the body: in the flow, at the start, fit across, its text never cut.
void AddTo(GLX::Object& object, GLX::Object& parent) {
  object.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  GLX::SetTextClip(object, GLX::Text::kClipNone, Vantor::Key32());
  // The parent comes last, so the object enters the tree with its alignment and clipping already
  // set.
  object.SetParent(parent);
}

}  // namespace

/// The local functions that build the body.
struct Documentation::InfoPanel::Builder {
  /// A section with heading, its rows flowing down inside it.
  static GLX::Object& AddSection(InfoPanel& panel, Vantor::WStringView heading) {
    Vantor::Reference<GLX::Object> section(new (Vantor::Heap{}) GLX::Object());
    section->SetStyle(*panel.mSectionStyle);
    GLX::SetText(*section, Vantor::WString(heading), Vantor::Key32());
    section->SetAxis(true, false, false, false);
    AddTo(*section, panel.GetContent());
    // The local Reference ends here. The caller's plain reference stays valid because the object
    // now hangs in the content, until ShowInfo clears it.
    return *section;
  }

  /// A new row of section.
  static GLX::Object& AddRow(GLX::Object& section) {
    Vantor::Reference<GLX::Object> row(new (Vantor::Heap{}) GLX::Object());
    AddTo(*row, section);
    return *row;
  }

  /// The record's description, first in the content; its style wraps it.
  static void AddDescription(InfoPanel& panel, Vantor::CStringView text) {
    Vantor::Reference<GLX::Object> description(new (Vantor::Heap{}) GLX::Object());
    description->SetStyle(*panel.mDescriptionStyle);
    GLX::SetText(*description, Wide(text), Vantor::Key32());
    AddTo(*description, panel.GetContent());
  }

  // One run of plain text in a row. Blanks and brackets are objects of their own too, because a
  // row mixes them with links that need another style and a handler.
  static void AddWord(InfoPanel& panel, GLX::Object& row, Vantor::WStringView text) {
    Vantor::Reference<GLX::Object> word(new (Vantor::Heap{}) GLX::Object());
    word->SetStyle(*panel.mTextStyle);
    GLX::SetText(*word, Vantor::WString(text), Vantor::Key32());
    AddTo(*word, row);
  }

  /// A link to the symbol of bytes' first 8 (none, showing "{noinfo}", for
  /// fewer): its full name, or in the short form its last level and a blank.
  static void AddSymbol(InfoPanel& panel, GLX::Object& row, const Bytes* bytes, bool shortForm) {
    std::uint64_t symbol = 0;
    const bool linked = bytes && bytes->GetSize() >= sizeof symbol;
    // Copied rather than cast, since a byte array promises no alignment for a 64-bit read. Bytes
    // after the eighth are ignored.
    if (linked) std::memcpy(&symbol, bytes->GetData(), sizeof symbol);
    Vantor::WString name = linked ? panel.mExtension->GetCurrent().GetFullSymbol(symbol) : Vantor::WString(kNoInfo);
    if (shortForm) {
      const Vantor::WStringView full = name.GetView();
      unsigned int start = 0;
      // Keeps the position after the last "::". For "Core::Array::Append" start becomes 6, then
      // 13, which leaves "Append". Adding to at, rather than subtracting from the size, keeps the
      // bound right for names shorter than two characters. A name without "::", such as
      // "{noinfo}", stays whole.
      for (unsigned int at = 0; at + kColon.GetSize() <= full.GetSize(); ++at)
        if (full[at] == kColon[0] && full[at + 1] == kColon[1]) start = at + kColon.GetSize();
      // A copy is needed before name is replaced, because full still points into name's text.
      Vantor::WString last(Vantor::WStringView(full.GetData() + start, full.GetSize() - start));
      last.Append(kSpace);
      name = std::move(last);
    }
    Vantor::Reference<GLX::Button> link(new (Vantor::Heap{}) GLX::Button(name));
    link->SetStyle(*panel.mLinkStyle);
    AddTo(*link, row);
    InfoPanel* owner = &panel;
    // The handler keeps a plain pointer: the panel owns this link through its body, so a Reference
    // back would keep both alive. It tests linked rather than symbol, so a link without bytes does
    // nothing when pressed.
    GLX::SetEventHandlerVoid(*link, GLX::MsgID::kMouseDown, [owner, linked, symbol] {
      if (linked) owner->NavigateTo(symbol);
    });
  }

  /// An argument or member: its type's link, a blank, its name ("{noinfo}"
  /// without one). An argument the writer gave only a label shows the label.
  static void AddNamedArgument(InfoPanel& panel, GLX::Object& row, Dynamic& entry) {
    AddSymbol(panel, row, Entry<Bytes>(entry, kKindText), false);
    AddWord(panel, row, kSpace);
    Vantor::CStringView name = Sheet::GetString(entry, Vantor::Key32("name"));
    if (name.Empty()) name = Sheet::GetString(entry, Vantor::Key32("label"));
    // The wide text is a temporary that lives until AddWord returns, which is enough because
    // AddWord makes its own string from the view.
    AddWord(panel, row, name.Empty() ? kNoInfo : Wide(name).GetView());
  }

  /// One row per overload: the return type's link and a blank when it has
  /// one, name, "(", the arguments separated by ", ", ")".
  static void ListOverloads(InfoPanel& panel, Vantor::WStringView heading, const Nodes& overloads,
                            Vantor::WStringView name) {
    // The heading is added before the loop, so a list that is present but empty still shows its
    // section.
    GLX::Object& section = AddSection(panel, heading);
    for (const Vantor::Reference<Dynamic>& overload : overloads) {
      GLX::Object& row = AddRow(section);
      // Constructors carry no "rtn", so their rows begin with the name. A function with a result
      // and two arguments gives twelve objects: link, blank, name, "(", then link, blank, name, ",
      // ", link, blank, name, and ")".
      if (Dynamic* rtn = Entry<Dynamic>(*overload, Vantor::Key32("rtn"))) {
        AddSymbol(panel, row, Entry<Bytes>(*rtn, kKindText), false);
        AddWord(panel, row, kSpace);
      }
      AddWord(panel, row, name);
      AddWord(panel, row, Vantor::WStringView(L"(", 1));
      if (const Nodes* args = Entry<Nodes>(*overload, Vantor::Key32("args"))) {
        for (unsigned int i = 0; i < args->GetSize(); ++i) {
          if (i > 0) AddWord(panel, row, kCommaSpace);
          AddNamedArgument(panel, row, *(*args)[i]);
        }
      }
      AddWord(panel, row, Vantor::WStringView(L")", 1));
    }
  }

  /// The body of a type: its base, constructors, methods and members.
  static void ShowType(InfoPanel& panel, Dynamic& sheet, Vantor::WStringView name) {
    const Bytes* inherits = Entry<Bytes>(sheet, Vantor::Key32("inherits"));
    // An absent or empty entry leaves the section out, while one of 1 to 7 bytes would still show
    // it, with "{noinfo}" as its text.
    if (inherits && !inherits->Empty())
      AddSymbol(panel, AddRow(AddSection(panel, Vantor::WStringView(L"Inherits", 8))), inherits, false);
    // A constructor is listed under the type's own short name, as its node holds no name.
    if (const Nodes* constructors = Entry<Nodes>(sheet, Vantor::Key32("constructors")))
      ListOverloads(panel, Vantor::WStringView(L"Constructors", 12), *constructors, name);
    if (const ByteLists* methods = Entry<ByteLists>(sheet, Vantor::Key32("methods"))) {
      GLX::Object& section = AddSection(panel, Vantor::WStringView(L"Methods", 7));
      // The short form is used here because a method's full name repeats the namespace and class
      // that the title already shows.
      for (const Bytes& method : *methods) AddSymbol(panel, AddRow(section), &method, true);
    }
    if (const Nodes* members = Entry<Nodes>(sheet, Vantor::Key32("members"))) {
      GLX::Object& section = AddSection(panel, Vantor::WStringView(L"Members", 7));
      for (const Vantor::Reference<Dynamic>& member : *members) AddNamedArgument(panel, AddRow(section), *member);
    }
  }
};

// Members are initialised in the order the class declares them, not the order written here.
// mInfoStyle must stay declared before the four styles that are looked up in it.
Documentation::InfoPanel::InfoPanel(Documentation& extension, Quarry::DatabaseView& view)
    : mExtension(&extension),
      mView(&view),
      mDatabase(&view.GetDatabase()),
      mInfoStyle(&Child(view.GetBaseStyle(), "Info")),
      mTextStyle(&Child(*mInfoStyle, "Text")),
      mLinkStyle(&Child(*mInfoStyle, "Bold")),
      mSectionStyle(&Child(*mInfoStyle, "Group")),
      mDescriptionStyle(&Child(*mInfoStyle, "Description")),
      mBack(new (Vantor::Heap{}) GLX::Button(Vantor::WString(Vantor::WStringView(L"Back", 4)))),
      mForward(new (Vantor::Heap{}) GLX::Button(Vantor::WString(Vantor::WStringView(L"Forward", 7)))),
      mTitle(new (Vantor::Heap{}) GLX::Object()),
      mBody(new (Vantor::Heap{}) GLX::ScrollerType<GLX::Object>(false, false, true)) {
  SetStyle(*mInfoStyle);
  mTitle->SetStyle(Child(*mInfoStyle, "Title"));
  mBody->SetStyle(Child(*mInfoStyle, "Body"));
  SetAxis(true, false, false, false);
  GetContent().SetAxis(true, false, false, false);
  GLX::Object& footer = view.GetClientArea(Quarry::DatabaseView::kFooterArea);
  for (GLX::Button* button : {mBack.Get(), mForward.Get()}) {
    button->SetStyle(Child(*mInfoStyle, "Button"));
    AddTo(*button, footer);
  }
  // Undo and Redo do not change the page themselves: the history calls OnUndo or OnRedo with the
  // stored step, and these call Restore.
  GLX::SetEventHandlerVoid(*mBack, GLX::MsgID::kMouseDown, [this] { mHistory.Undo(); });
  GLX::SetEventHandlerVoid(*mForward, GLX::MsgID::kMouseDown, [this] { mHistory.Redo(); });
  GLX::SetBounds(*this, Vantor::Key32(), {20, 256}, Vantor::GLX::kLarge);
  mTitle->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mTitle->SetParent(*this);
  mBody->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mBody->SetParent(*this);
}

Documentation::InfoPanel::~InfoPanel() {
  // The buttons live in the view's footer; their handlers name this panel.
  mBack->Detach();
  mForward->Detach();
}

// Sets a flag and leaves the selection to be read in OnUpdate, so several changes before one
// update cost a single rebuild, for the last of them.
void Documentation::InfoPanel::MarkSelectionChanged() {
  mSelectionChanged = true;
  Update();
}

void Documentation::InfoPanel::OnUpdate() {
  GLX::Object::OnUpdate();
  if (mSelectionChanged) {
    // Cleared before the record is shown, so a mark set while ShowInfo runs is kept for the next
    // update.
    mSelectionChanged = false;
    const Quarry::DatabaseView::Selection& selection = mView->GetSelection();
    const ORV::Database::Table::Results* results = mView->GetQuery().GetResults();
    const unsigned int first = selection.Empty() ? 0 : selection[0].key;
    // A selection key is a position in the query's results, not a row or a unique id. With indices
    // {7, 4, 9}, key 2 means table row 9, whose unique id is then read. The bound covers a
    // selection that reaches beyond the present results.
    if (!selection.Empty() && results && first < results->GetIndices().GetSize()) {
      // The record type takes a mutable table; the row is used for reading here.
      ORV::Database::Table& table = const_cast<ORV::Database::Table&>(results->GetTable());
      const Row row(table, results->GetIndices()[first]);
      const Column* uid = Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn);
      ShowInfo(uid ? Detail::Load<std::uint32_t>(row, *uid) : 0, true);
    }
  }
  // Both buttons follow the history at every update, which is why ShowInfo and Restore call Update
  // after they change or walk it.
  GLX::Enable(*mBack, mHistory.CanUndo());
  GLX::Enable(*mForward, mHistory.CanRedo());
}

void Documentation::InfoPanel::ShowInfo(std::uint32_t uid, bool push) {
  // Also keeps steps with equal ends out of the history, for instance when a record links to
  // itself.
  if (uid == mCurrent) return;
  if (push) {
    const Vantor::GLX::Size& range = mBody->GetView().GetViewRange();
    // Must be taken before mCurrent changes and the content is cleared, as it holds the old id and
    // the old view range. Going from record 5 to record 9 stores before 5 and after 9: Back shows
    // 5, Forward shows 9.
    const Step step{mCurrent, uid, {range.width, range.height}};
    Bytes entry(
        Vantor::ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(&step), sizeof step));
    mHistory.Append(std::move(entry));
    Update();
  }
  mCurrent = uid;
  ORV::Database::Table& table = mDatabase->GetTable();
  const Row row = Quarry::GetRecordByUniqueID(table, uid);
  // A missing row does not end the method: symbol becomes 0 and the texts empty, so the old page
  // is still cleared and replaced.
  const bool found = row.IsValid();
  const Column* symbolColumn = Quarry::Database::GetColumnByID(table, kSymbol);
  const Column* infoColumn = Quarry::Database::GetColumnByID(table, kInfo);
  const Column* typeColumn = Quarry::Database::GetColumnByID(table, kType);
  const std::uint64_t symbol = found && symbolColumn ? Detail::Load<std::uint64_t>(row, *symbolColumn) : 0;
  const Vantor::CStringView text = found && infoColumn ? Detail::TextOf(row, *infoColumn) : Vantor::CStringView();
  // Must outlive the building below, since the string views and node pointers taken from it refer
  // to its entries.
  Dynamic sheet;
  Detail::ReadRecord(text, sheet);
  GetContent().Clear();

  const Vantor::CStringView kind = found && typeColumn ? Quarry::GetEnum(row, *typeColumn) : Vantor::CStringView();
  const Vantor::CStringView subtype = Sheet::GetString(sheet, Vantor::Key32("subtype"));
  const Documentation::SymbolInfo info = mExtension->GetCurrent().GetSymbolInfo(symbol);
  GLX::SetText(*mTitle, Vantor::WString(info.fullName), Vantor::Key32());
  // The subtype wins because it is more exact: "object" or "value" for a type, "method" for a
  // method. A free function or a define has none and shows its kind.
  GLX::SetText(*mTitle, Wide(subtype.Empty() ? kind : subtype), kKindText);
  mTitle->Accommodate();

  const Vantor::CStringView description = Sheet::GetString(sheet, Vantor::Key32("description"));
  if (!description.Empty()) Builder::AddDescription(*this, description);

  // Chosen by the kind, not the subtype shown in the title, so a method (kind "function", subtype
  // "method") lists its signatures. A define gets no section beyond its description.
  if (Is(kind, "function")) {
    if (const Nodes* signatures = Entry<Nodes>(sheet, Vantor::Key32("signatures")))
      Builder::ListOverloads(*this, Vantor::WStringView(L"Signatures", 10), *signatures, info.shortName.GetView());
  } else if (Is(kind, "type")) {
    Builder::ShowType(*this, sheet, info.shortName.GetView());
  }
}

void Documentation::InfoPanel::NavigateTo(std::uint64_t symbol) {
  Documentation::SymbolInfo info;
  // A symbol the index does not hold leaves the page and the history as they are.
  if (mExtension->GetCurrent().FindSymbol(symbol, info)) ShowInfo(info.uid, true);
}

void Documentation::InfoPanel::Restore(const Step& step, bool redo) {
  // Recording is off here, otherwise walking back would itself append a step.
  ShowInfo(redo ? step.after : step.before, false);
  // Laid out now, so that the view range is set on the new body.
  Vantor::GLX::Core::Object::Internal::Refresh(*this);
  mBody->GetView().SetViewRange({step.range[0], step.range[1]});
  // ShowInfo asks for an update only when it records, so the buttons' state has to be requested
  // here.
  Update();
}

void Documentation::InfoPanel::NavigationHistory::OnUndo(Vantor::Data::Decoder& decoder) {
  Step step;
  // Reads back the 16 bytes that ShowInfo appended. If they cannot be read in full, the page stays
  // as it is.
  if (decoder.Read(&step, sizeof step)) mPanel->Restore(step, false);
}

void Documentation::InfoPanel::NavigationHistory::OnRedo(Vantor::Data::Decoder& decoder) {
  Step step;
  if (decoder.Read(&step, sizeof step)) mPanel->Restore(step, true);
}

}  // namespace Creator
