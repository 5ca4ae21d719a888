/*
 * Turns the stored bytes of one column into an editing widget, and what the user commits there
 * back into bytes. CreateRecordField looks up the column's DataType in kFieldRules and makes the
 * matching field, whose constructor shows what the editor's values record holds. Commits go into
 * changes or clears, which the editor owns and the fields address by column id; values and mixed
 * are read here but not written. Text edits store the new value and then call SettleChange, or,
 * except for dates, call CommitClear for an empty text, while Tags maintains its two lists itself.
 * These paths end in editor.Update(), so that the form judges again whether there is something to
 * submit.
 */
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/gui/library/CallState.h"
#include "framework/gui/library/FocusCycle.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/WhileAlive.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/gui/widgets/SetOnMenuSelect.h"
#include "services/quarry/Coders.h"
#include "services/quarry/ColumnData.h"
#include "services/quarry/RecordEditor.h"
#include "shell/Timestamp.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

// The field family. A column's DataType picks its field class and the
// marker an emptied field leaves in clears (its bytes are all zero):
//
//   DataType     class                              shown as                 marker
//   -----------  ---------------------------------  -----------------------  -------
//   UInt8        Integer<unsigned char, false>      decimal                  1 byte
//   UInt32       Integer<unsigned int, false>       decimal                  4 bytes
//   UInt64       Integer<unsigned long long, false> decimal                  8 bytes
//   Date32       Date<unsigned int>                 the date's text          none
//   Binary       String<unsigned char>              lower-case hex           empty
//   ArrayUInt32  Integer<unsigned int, true>        decimals joined by ","   4 bytes
//   ArrayUInt64  Integer<unsigned long long, true>  decimals joined by ","   8 bytes
//   CString      String<char>                       the UTF-8 text           empty
//   WString      String<unsigned short>             the 16-bit units         empty
//   Enum         Enum                               the label's text         empty
//   Tags         Tags                               one button per tag       (lists)
//   UInt16, Float32, Float64 and no type have no field.
//
// A committed number text is split at ","; each piece is read leniently
// (Vantor::ToInt's rules): 8-bit fields keep its low 8 bits, 32-bit ones its
// 32 bits, 64-bit ones read the digits as a 64-bit value so that any shown
// value commits back unchanged.

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;
using Vantor::Data::Detail::Setter;
using Column = ORV::Database::Column;
using Bytes = Vantor::Array<unsigned char>;

// A column with this flag gets no label: the Item constructor leaves the label box empty but still
// adds it in front of the editor.
constexpr Vantor::Key32 kChainFlag{"chain"};
/// The state of a batch field, or tag, whose items' values differ.
constexpr GLX::State kSomeState{Vantor::Key32("some"), -2};
/// The placeholder text's key on an edit's content.
constexpr Vantor::Key32 kPlaceholder{"empty"};

// The link between kFieldRules and the switch in CreateRecordField. A new kind needs both a table
// row that names it and a case that builds it; without the case the column gets no field.
enum class Kind : unsigned char {
  kNone,
  kByte,
  kWord,
  kLong,
  kDate,
  kBinary,
  kWords,
  kLongs,
  kNarrow,
  kWide,
  kEnum,
  kTags,
};

// Keeps the field class and the cleared marker of a DataType in one row. The marker matters only
// to kinds whose fields call CommitClear; dates and tags do not, so their 0 is not used.
struct FieldRule {
  Kind kind;
  /// Zero bytes of the cleared marker.
  unsigned char marker;
};

/// By DataType 0 to 13 (the table at the top).
constexpr FieldRule kFieldRules[kDataTypeCount] = {
    {Kind::kByte, 1},   {Kind::kNone, 0}, {Kind::kWord, 4},   {Kind::kLong, 8},  {Kind::kNone, 0},
    {Kind::kNone, 0},   {Kind::kDate, 0}, {Kind::kBinary, 0}, {Kind::kWords, 4}, {Kind::kLongs, 8},
    {Kind::kNarrow, 0}, {Kind::kWide, 0}, {Kind::kEnum, 0},   {Kind::kTags, 0},
};

// The cast to unsigned lets one comparison catch every value outside the table, negative ones
// included; such a type is treated as having no field. Type 2, for example, gives kWord with a
// marker of 4 bytes.
constexpr FieldRule RuleOf(DataType type) noexcept {
  const auto index = static_cast<unsigned int>(type);
  return index < kDataTypeCount ? kFieldRules[index] : FieldRule{Kind::kNone, 0};
}

// The cast is unchecked: the column must carry a ColumnData as its client data.
const ColumnData& DataOf(const Column& column) { return static_cast<const ColumnData&>(column.GetClientData()); }

Vantor::WString Wide(Vantor::CStringView text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(text, wide);
  return wide;
}

// The inverse of Wide. Tags::Toggle depends on the pair: it takes the tag from the button's wide
// text and compares it, as UTF-8, with the tags in the records.
Vantor::CString Narrow(Vantor::WStringView text) {
  Vantor::CString narrow;
  Vantor::EncodeUTF8(text, narrow);
  return narrow;
}

Vantor::WString Joined(Vantor::WStringView first, Vantor::WStringView second) {
  Vantor::WString text(first);
  text.Append(second);
  return text;
}

// The first call creates the text object and stores it on content; later calls only change its
// value. The raw pointer is used after the local reference has ended, so it relies on content
// holding the object.
void SetPlaceholder(Object& content, Vantor::WString&& text) {
  GLX::Text* placeholder = Setter<GLX::Text>::Get(content, kPlaceholder);
  if (!placeholder) {
    const Vantor::Reference<GLX::Text> made(new (Vantor::Heap{}) GLX::Text());
    Setter<GLX::Text>::Set(content, kPlaceholder, *made);
    placeholder = made.Get();
  }
  placeholder->SetValue(std::move(text));
}

bool Contains(const Vantor::Array<Vantor::CString>& list, const Vantor::CString& tag) {
  return std::find(list.begin(), list.end(), tag) != list.end();
}

// Called without first looking whether the field exists: SettleChange, for example, removes a
// clear that in most edits was not pending.
void RemoveField(Vantor::Data::Dynamic& record, Vantor::Key32 key) {
  record.OnRemoveObject(Vantor::Address::Of<Field>(key));
}

/// A number field's element from one piece of its text.
template <class T>
T ReadNumber(Vantor::WStringView piece) noexcept {
  // A 64-bit element needs its own reader because ToInt yields 32 bits. The narrower ones go
  // through unsigned int, so the narrowing wraps: "300" in an 8-bit field becomes 300 - 256 = 44,
  // and "-1" becomes 255.
  if constexpr (sizeof(T) == 8)
    return Detail::ToUInt64(piece);
  else
    return static_cast<T>(static_cast<unsigned int>(Vantor::ToInt(piece)));
}

}  // namespace

namespace Detail {

// "Genre" gives "Genres", "Category" gives "Categories", "Status" gives "Statuses" and "Dish"
// gives "Dishes". Only lower-case endings are matched; an upper-case one takes the plain "s".
Vantor::WString Plural(Vantor::WStringView name) {
  Vantor::WString plural(name);
  const unsigned int size = name.GetSize();
  // The "sh" test below reads name[size - 2], which for a single character would wrap the unsigned
  // index.
  if (size < 2) return plural;
  if (name[size - 1] == L'y') {
    plural.Remove(size - 1);
    plural.Append(Vantor::WStringView(L"ies", 3));
  } else if (name[size - 1] == L's' || (name[size - 2] == L's' && name[size - 1] == L'h')) {
    plural.Append(Vantor::WStringView(L"es", 2));
  } else {
    plural.Append(L's');
  }
  return plural;
}

std::uint64_t ToUInt64(Vantor::WStringView text) noexcept {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint64_t kLowest = std::uint64_t{1} << 63;
  const wchar_t* c = text.begin();
  // The end is tested before the first character is read, so an empty text gives 0. A "-" counts
  // only in this first place; further on it is skipped like any other non-digit.
  const bool negative = c != text.end() && *c == L'-';
  if (negative) ++c;
  std::uint64_t magnitude = 0;
  for (; c != text.end() && *c != L'.'; ++c) {
    if (*c < L'0' || *c > L'9') continue;
    const auto digit = static_cast<std::uint64_t>(*c - L'0');
    // The limit is tested before multiplying, as the product itself could wrap. With
    // 1844674407370955161 read so far, a next digit 5 just fits and gives the maximum, while 6
    // exceeds the limit and holds at the maximum. Once there, further digits leave it there.
    magnitude = magnitude > (kMax - digit) / 10 ? kMax : magnitude * 10 + digit;
  }
  if (!negative) return magnitude;
  // Negation is modulo 2^64, so "-5" gives 18446744073709551611. A magnitude above 2^63 is first
  // held at 2^63, the bit pattern of the lowest signed 64-bit value.
  return magnitude > kLowest ? kLowest : std::uint64_t{0} - magnitude;
}

}  // namespace Detail

// Item.

RecordEditor::Item::Item(RecordEditor& editor, const Column& column)
    : mEditor(&editor), mColumn(const_cast<Column*>(&column)) {
  SetStyle(*editor.mItemStyle);
  const ColumnData& data = DataOf(column);
  // Decided once, at construction: a viewing form makes each field read-only, and an editing form
  // still does so for columns flagged internal or system. OnUpdate and the commit paths of the
  // subclasses rely on this flag.
  mEditable = editor.IsEditing() && !data.CheckFlag(kInternalFlag) && !data.CheckFlag(kSystemFlag);
  if (!data.CheckFlag(kChainFlag)) {
    mLabel.SetStyle(*editor.mKeyStyle);
    GLX::SetTextClip(mLabel, GLX::Text::kClipNone, Vantor::Key32());
    // A column without an entry in the editor's labels gets an empty label instead of a null
    // dereference.
    const Vantor::WString* label = editor.mLabels.SearchValue(&column, nullptr);
    GLX::SetText(mLabel, label ? *label : Vantor::WString(), Vantor::Key32());
    mLabel.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    mLabel.SetParent(mLabelBox);
  }
  mLabelBox.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mLabelBox.SetParent(*this);
  Update();
}

// The label and its box are members, not heap objects, so they leave the object tree before their
// own destructors run. Each subclass does the same in its destructor for the widgets it adds.
RecordEditor::Item::~Item() {
  mLabel.Detach();
  mLabelBox.Detach();
}

void RecordEditor::Item::OnUpdate() {
  Object::OnUpdate();
  // Fields start enabled; enabling again would override the mouse modes
  // the widgets inside chose for themselves.
  if (!mEditable) GLX::EnableBranch(*this, false);
}

// Tells the state after the pending edits. A field that opened with 5 is set; once emptied, its
// clear makes it unset; typing 7 drops the clear again and it is set. The mixed record is not
// consulted, so a column found only there counts as unset.
bool RecordEditor::Item::IsSet() const {
  RecordEditor& editor = *mEditor;
  const Vantor::Key32 id = GetID();
  return (FindField(editor.mValues, id) || FindField(editor.mChanges, id)) && !FindField(editor.mClears, id);
}

DataType RecordEditor::Item::GetType() const noexcept { return DataOf(*mColumn).type; }

Vantor::WString RecordEditor::Item::GetName() const { return Wide(DataOf(*mColumn).name.GetView()); }

// A missing field yields the shared empty array, so callers can decode without a null check.
// Otherwise the reference is to the record's own array and should not be kept across a change to
// that record.
const Bytes& RecordEditor::Item::FieldOf(Vantor::Data::Dynamic& record) const {
  static const Bytes nothing;
  const Bytes* field = FindField(record, GetID());
  return field ? *field : nothing;
}

// The decoded views are copied into strings of their own, so Toggle and OnAddTag can rewrite a
// record while they still hold lists read from it.
Vantor::Array<Vantor::CString> RecordEditor::Item::TagsOf(Vantor::Data::Dynamic& record) const {
  Vantor::Array<Vantor::CStringView> views;
  Quarry::Detail::DecodeTags(FieldOf(record), views, {});
  Vantor::Array<Vantor::CString> tags;
  for (const Vantor::CStringView tag : views) tags.Append(Vantor::CString(tag));
  return tags;
}

// Only the presence of the entry counts here; its bytes matter to Tags alone, which reads them as
// a tag list.
bool RecordEditor::Item::IsMixed() const { return FindField(mEditor->mMixed, GetID()) != nullptr; }

void RecordEditor::Item::InitaliseTextEdit(GLX::TextEdit& edit, const Vantor::WString& text) {
  RecordEditor& editor = *mEditor;
  edit.SetStyle(*editor.mTextStyle);
  GLX::SetFlag(edit, GLX::kWantsFocus, true);
  Object& content = edit.GetContent();
  GLX::SetTextClip(content, GLX::Text::kClipRight, Vantor::Key32());
  edit.EnableAutoFit(false, true);
  // When the values differ, text is ignored and the content stays empty, so the placeholder shows,
  // such as "Multiple Genres". Otherwise "No Genre" is set behind the text and appears once the
  // text is empty.
  if (IsMixed()) {
    content.SetState(kSomeState);
    SetPlaceholder(content, Joined(L"Multiple ", Detail::Plural(GetName())));
  } else {
    SetPlaceholder(content, Joined(L"No ", GetName()));
    ShowText(edit, Vantor::WString(text));
  }
  edit.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  edit.SetParent(*this);
  // A read-only field (the uid, shown with Shift) never takes the focus first.
  if (editor.mMode == kEditItem && !editor.mFocusField && mEditable) editor.mFocusField = &edit;
}

void RecordEditor::Item::ClearSomeState(GLX::TextEdit& edit) {
  edit.GetContent().ClearState(kSomeState.key);
  SetPlaceholder(edit.GetContent(), Joined(L"No ", GetName()));
}

void RecordEditor::Item::ShowText(GLX::TextEdit& edit, Vantor::WString&& text) {
  GLX::SetText(edit.GetContent(), std::move(text), Vantor::Key32());
  GLX::CallState update(GLX::kUpdateCall);
  edit(GLX::kUpdateCall, update);
}

// Only the perform phase raises the flag, and no field lowers it. Each field's OnMessage passes
// its transactions through here, because the editor needs the flag to tell a Return that finishes
// typing from one that submits.
void RecordEditor::Item::NoteTyping(GLX::Msg& msg) const {
  if (GLX::IsTransaction(msg) == GLX::kTransactionPerform) mEditor->mTyped = true;
}

bool RecordEditor::Item::IsCommit(Object& source, GLX::Msg& msg, GLX::TextEdit& edit) {
  return (&source == &edit.GetContent() || &source == &edit) && GLX::IsTransaction(msg) == GLX::kTransactionEnd;
}

// Call it after the new value is in changes, because that is what gets compared. With 12 at
// opening, typing 15 leaves a change; typing 12 again makes the bytes equal, so the change is
// removed and nothing stays pending for the column.
void RecordEditor::Item::SettleChange() {
  RecordEditor& editor = *mEditor;
  const Vantor::Key32 id = GetID();
  RemoveField(editor.mClears, id);
  // The value typed back that the field had at opening.
  if (FindField(editor.mChanges, id) && Compare(id, editor.mValues, editor.mChanges)) RemoveField(editor.mChanges, id);
  editor.Update();
}

// Replaces a pending change with a pending clear, so the column is not left in both records.
void RecordEditor::Item::CommitClear() {
  RecordEditor& editor = *mEditor;
  const Vantor::Key32 id = GetID();
  // As many zero bytes as the type's rule says, which decides when a clear is redundant. A UInt32
  // holding 0 at opening has the same four zero bytes, so emptying it leaves no clear. Text types
  // have an empty marker, which also equals a missing field, so emptying a text that was never
  // there leaves nothing pending either.
  const Bytes marker(RuleOf(GetType()).marker, Vantor::Detail::GetGlobalAllocator());
  SetField(editor.mClears, GetType(), id, marker.GetView(), true);
  RemoveField(editor.mChanges, id);
  // Whether a batch's differing values were all cleared already is unknown.
  if (!IsMixed() && Compare(id, editor.mValues, editor.mClears)) RemoveField(editor.mClears, id);
  editor.Update();
}

// Numbers: T the element, kList whether the column holds a list.

template <class T, bool kList>
class RecordEditor::Integer final : public RecordEditor::Item {
 public:
  // T and kList must fit what the decoder for the column's type writes, since the decoder is
  // picked at run time from a table; CreateRecordField keeps the two matched.
  Integer(RecordEditor& editor, const Column& column) : Item(editor, column) {
    InitaliseTextEdit(mEdit, Shown(FieldOf(editor.GetValues())));
  }
  ~Integer() override { mEdit.Detach(); }

  bool OnMessage(Object& source, GLX::Msg& msg) override {
    if (msg.GetID() != GLX::MsgID::kTransaction) return Item::OnMessage(source, msg);
    NoteTyping(msg);
    // Done on each transaction and not just at the end, so the look of differing values goes as
    // soon as the user starts to edit.
    ClearSomeState(mEdit);
    if (IsCommit(source, msg, mEdit) && IsEditable()) Commit(GLX::GetText(mEdit.GetContent(), Vantor::Key32()));
    // Transactions stop here whether or not they committed something; other messages go on to
    // Item.
    return true;
  }

 private:
  Vantor::WString Shown(const Bytes& field) const {
    if constexpr (kList) {
      // The view refers to numbers it does not own, so it is used up within this call. The
      // elements 1 and 22 are shown as "1,22", the form that Commit splits again.
      Vantor::ArrayViewOfType<const T> numbers;
      Quarry::Detail::kDecodeType[static_cast<unsigned int>(GetType())](field, &numbers, {});
      Vantor::WString text;
      for (unsigned int i = 0; i < numbers.GetSize(); ++i) {
        if (i) text.Append(L',');
        text.Append(Vantor::ToWString(numbers[i]).GetView());
      }
      return text;
    } else {
      T number = 0;
      Quarry::Detail::kDecodeType[static_cast<unsigned int>(GetType())](field, &number, {});
      // The casts fix which ToWString overload is taken, so a UInt8 of 65 is written as the number
      // 65.
      if constexpr (sizeof(T) == 8)
        return Vantor::ToWString(static_cast<unsigned long long>(number));
      else
        return Vantor::ToWString(static_cast<unsigned int>(number));
    }
  }

  void Commit(const Vantor::WString& text) {
    // Tested before parsing, because an empty text means "clear the field" and not 0. A text
    // without digits is no clear: in a 64-bit field "abc" reads as 0 and is stored.
    if (text.Empty()) return CommitClear();
    Vantor::Data::Dynamic& changes = GetEditor().GetChanges();
    const auto pieces = Vantor::Explode<wchar_t>(text.GetView(), L',');
    if constexpr (kList) {
      Vantor::Array<T> numbers;
      for (const Vantor::WStringView piece : pieces) numbers.Append(ReadNumber<T>(piece));
      SetMetaData(changes, GetType(), GetID(), numbers, false);
    } else {
      // A single number takes the first piece and ignores the rest, so "1,234" commits 1. A split
      // that gives no pieces counts as 0.
      const T number = pieces.Empty() ? T(0) : ReadNumber<T>(pieces[0]);
      SetMetaData(changes, GetType(), GetID(), number, false);
    }
    SettleChange();
  }

  GLX::TextEdit mEdit{false};
};

// Dates: minutes since 2016, shown and read as the shell writes dates.

template <class T>
class RecordEditor::Date final : public RecordEditor::Item {
 public:
  Date(RecordEditor& editor, const Column& column) : Item(editor, column) {
    // Starts at 0 so that the text below is made from a defined value even if decoding writes
    // nothing.
    T minute = 0;
    Quarry::Detail::kDecodeType[static_cast<unsigned int>(GetType())](FieldOf(editor.GetValues()), &minute, {});
    InitaliseTextEdit(mEdit, ORV::TimestampToWString(minute));
  }
  ~Date() override { mEdit.Detach(); }

  bool OnMessage(Object& source, GLX::Msg& msg) override {
    if (msg.GetID() != GLX::MsgID::kTransaction) return Item::OnMessage(source, msg);
    NoteTyping(msg);
    if (IsCommit(source, msg, mEdit) && IsEditable()) Commit(GLX::GetText(mEdit.GetContent(), Vantor::Key32()));
    return true;
  }

 private:
  /// A text that names no date commits nothing: two fallbacks that differ
  /// tell it from any date, and a date always has a value.
  void Commit(const Vantor::WString& text) {
    // For a text that is no date the calls return their fallbacks, 0 and 1, which differ, so the
    // records stay as they are. An actual date gives the same minute both times, even when that
    // minute is itself 0 or 1. An empty text goes the same way as any other, so a date does not
    // enter clears.
    const unsigned int minute = ORV::WStringToTimestamp(text.GetView(), 0);
    if (minute != ORV::WStringToTimestamp(text.GetView(), 1)) return;
    SetMetaData(GetEditor().GetChanges(), GetType(), GetID(), static_cast<T>(minute), false);
    SettleChange();
  }

  GLX::TextEdit mEdit{false};
};

// Texts: T the element of the byte form (bytes as hex, UTF-8, 16-bit units).

template <class T>
class RecordEditor::String final : public RecordEditor::Item {
 public:
  String(RecordEditor& editor, const Column& column) : Item(editor, column) {
    InitaliseTextEdit(mEdit, Shown(FieldOf(editor.GetValues())));
  }
  ~String() override { mEdit.Detach(); }

  bool OnMessage(Object& source, GLX::Msg& msg) override {
    if (msg.GetID() != GLX::MsgID::kTransaction) return Item::OnMessage(source, msg);
    NoteTyping(msg);
    if (IsCommit(source, msg, mEdit) && IsEditable()) Commit(GLX::GetText(mEdit.GetContent(), Vantor::Key32()));
    return true;
  }

 private:
  static Vantor::WString Shown(const Bytes& field) {
    if constexpr (std::is_same_v<T, unsigned char>) {
      return Wide(Vantor::Data::BytesToHex(field.GetView(), false).GetView());
    } else if constexpr (std::is_same_v<T, char>) {
      return Wide(Vantor::CStringView(reinterpret_cast<const char*>(field.GetData()), field.GetSize()));
    } else {
      Vantor::WString text;
      // Two bytes make one unit, low byte first: 0x34 0x12 becomes 0x1234. An odd last byte is
      // left out, so five bytes show two units.
      const unsigned int units = field.GetSize() / 2;
      for (unsigned int i = 0; i < units; ++i) text.Append(static_cast<wchar_t>(field[2 * i] | field[2 * i + 1] << 8));
      return text;
    }
  }

  // Reverses Shown for each element type: hex digits back to bytes, wide text to UTF-8, or one
  // 16-bit unit per character. An empty text becomes a clear before any of these conversions.
  void Commit(const Vantor::WString& text) {
    if (text.Empty()) return CommitClear();
    Vantor::Data::Dynamic& changes = GetEditor().GetChanges();
    if constexpr (std::is_same_v<T, unsigned char>) {
      SetMetaData(changes, GetType(), GetID(), Vantor::Data::HexToBytes(Narrow(text.GetView()).GetView()), false);
    } else if constexpr (std::is_same_v<T, char>) {
      SetMetaData(changes, GetType(), GetID(), Narrow(text.GetView()), false);
    } else {
      Vantor::Array<unsigned short> units;
      for (const wchar_t c : text) units.Append(static_cast<unsigned short>(c));
      SetMetaData(changes, GetType(), GetID(), units, false);
    }
    SettleChange();
  }

  GLX::TextEdit mEdit{false};
};

// Enumerations.

RecordEditor::Enum::Enum(RecordEditor& editor, const Column& column)
    : Item(editor, column), mOpener(GLX::CreatePopupBehaviour(mPopup)) {
  // Labels go in first, so the value at opening overrides its own label instead of appearing
  // twice, and a value outside the labels is still offered. Labels "Jazz" and "Rock" with the
  // value "Pop" give Jazz 0, Pop 2, Rock 0.
  for (const auto& label : DataOf(column).IterateTags()) mChoices.Retrieve(label.value) = 0;
  const Bytes& field = FieldOf(editor.GetValues());
  const Vantor::CString value(Vantor::CStringView(reinterpret_cast<const char*>(field.GetData()), field.GetSize()));
  if (!value.Empty()) mChoices.Retrieve(value) = 2;
  InitaliseTextEdit(mEdit, Wide(value.GetView()));
  // The popup's behaviour was already made from mPopup in the initializer list, which works
  // because mPopup is declared before mOpener.
  mPopup.SetStyle(editor.GetPopupStyle());
  mPopup.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mPopup.SetParent(*this);
}

RecordEditor::Enum::~Enum() {
  // Left open, the menu would offer the choices of a field that went.
  mOpener.Close();
  mPopup.Detach();
  mEdit.Detach();
}

// Typed commits and menu choices both end here, so they leave the same records. A menu choice
// brings no transaction of its own, hence the "some" state is cleared here as well.
void RecordEditor::Enum::Set(const Vantor::WString& text) {
  if (text.Empty()) {
    CommitClear();
  } else {
    SetMetaData(GetEditor().GetChanges(), GetType(), GetID(), Narrow(text.GetView()), false);
    SettleChange();
  }
  ClearSomeState(mEdit);
  ShowText(mEdit, Vantor::WString(text));
}

bool RecordEditor::Enum::OnMessage(Object& source, GLX::Msg& msg) {
  if (msg.GetID() == GLX::MsgID::kTransaction) {
    NoteTyping(msg);
    ClearSomeState(mEdit);
    // Set receives a copy of the text, because it replaces the edit's content while still using
    // its argument.
    if (IsCommit(source, msg, mEdit) && IsEditable())
      Set(Vantor::WString(GLX::GetText(mEdit.GetContent(), Vantor::Key32())));
    return true;
  }
  GLX::Menu* menu = &source == &mPopup ? GLX::GetPopupMenu(msg) : nullptr;
  if (!menu) return Item::OnMessage(source, msg);
  // Items are added in the order of mChoices, which does not change after construction, so the
  // index the menu reports is also the index into mChoices.
  for (const auto& choice : mChoices) {
    Object& entry = menu->AddItem(Wide(choice.key.GetView()), GLX::Text::kClipNone);
    // The mark stays on the value at opening, even after another choice has been committed, and so
    // shows the way back to it.
    if (choice.value) GLX::Select(entry, true);
  }
  // The field ends with its form, whose pointer a choice reads.
  GLX::SetOnMenuSelect(*menu, GLX::WhileAlive(*this, [](Enum& field, Object&, unsigned int index) {
                         // An index outside the choices is ignored, and a read-only field may show
                         // its menu but takes nothing from it.
                         if (index < field.mChoices.GetSize() && field.IsEditable())
                           field.Set(Wide(field.mChoices[index].key.GetView()));
                       }));
  return true;
}

// Tags.

RecordEditor::Tags::Tags(RecordEditor& editor, const Column& column) : Item(editor, column) {
  // The add button gets only its style here; OnUpdate places it, since it must follow the tag
  // buttons each time they are rebuilt.
  mTagBox.SetAxis(false, false, false, true);
  mTagBox.EnableAutoFit(false, true);
  mTagBox.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTagBox.SetParent(*this);
  mAdd.SetStyle(editor.GetAddStyle());
}

RecordEditor::Tags::~Tags() {
  // Emptying the box first removes the tag buttons and takes out mAdd, which is a member of the
  // field and not one of the heap buttons.
  mTagBox.Clear();
  mAdd.Detach();
  mTagBox.Detach();
}

void RecordEditor::Tags::OnUpdate() {
  RecordEditor& editor = GetEditor();
  // Maps each tag to 0 off, 1 carried by some, 2 on. With labels Live and Rock, mixed Live, values
  // Rock, changes Jazz and clears Rock, the result is Jazz 2, Live 1, Rock 0. A removed tag keeps
  // its button, so it can be switched on again.
  Vantor::Sequence<Vantor::CString, unsigned char> marks;
  for (const auto& label : DataOf(GetColumn()).IterateTags()) marks.Retrieve(label.value) = 0;
  // Later lists override earlier ones: some, then held, then added, then removed.
  for (const Vantor::CString& tag : TagsOf(editor.GetMixed())) marks.Retrieve(tag) = 1;
  for (const Vantor::CString& tag : TagsOf(editor.GetValues())) marks.Retrieve(tag) = 2;
  for (const Vantor::CString& tag : TagsOf(editor.GetChanges())) marks.Retrieve(tag) = 2;
  for (const Vantor::CString& tag : TagsOf(editor.GetClears())) marks.Retrieve(tag) = 0;
  mTagBox.Clear();
  for (const auto& entry : marks) {
    auto& button = *new (Vantor::Heap{}) GLX::Button();
    button.SetStyle(editor.GetTagStyle());
    GLX::SetTextClip(button, GLX::Text::kClipNone, Vantor::Key32());
    GLX::SetText(button, Wide(entry.key.GetView()), Vantor::Key32());
    button.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    if (entry.value == 1) button.SetState(kSomeState);
    if (entry.value == 2) button.SetState(GLX::kSelectedState);
    button.SetParent(mTagBox);
  }
  mAdd.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mAdd.SetParent(mTagBox);
  // Runs last so that in a read-only field the buttons just created are disabled too.
  Item::OnUpdate();
}

bool RecordEditor::Tags::OnMessage(Object& source, GLX::Msg& msg) {
  // Typing a new tag's name is typing too: its Return must not submit.
  if (msg.GetID() == GLX::MsgID::kTransaction) NoteTyping(msg);
  if (msg.GetID() != GLX::MsgID::kMouseDown) return Item::OnMessage(source, msg);
  if (GLX::IsClick(msg) & 2) return false;
  // A press on a read-only field is consumed without effect.
  if (!IsEditable()) return true;
  // Must come before the test of the parent: mAdd also sits in mTagBox and would otherwise be
  // toggled as if it were a tag.
  if (&source == &mAdd) {
    GLX::TextEdit& edit = GLX::Detail::BeginTextEdit(
        mAdd, GetEditor().GetAddTextStyle(), {}, [this](const Vantor::WString& text) { OnAddTag(text); },
        [](const Vantor::WString&) {}, [] {});
    edit.EnableAutoFit(true, true);
    return true;
  }
  if (&source.GetParent() == &mTagBox) Toggle(source);
  return true;
}

// Judged per tag, unlike in Item, where one entry in clears unsets the whole field. With Rock and
// Jazz at opening, removing Rock leaves the field set and removing both unsets it. Tags that only
// some items carry do not count.
bool RecordEditor::Tags::IsSet() const {
  RecordEditor& editor = GetEditor();
  const Vantor::Array<Vantor::CString> removed = TagsOf(editor.GetClears());
  for (const auto* list : {&editor.GetValues(), &editor.GetChanges()})
    for (const Vantor::CString& tag : TagsOf(*const_cast<Vantor::Data::Dynamic*>(list)))
      if (!Contains(removed, tag)) return true;
  return false;
}

void RecordEditor::Tags::Toggle(Object& button) {
  RecordEditor& editor = GetEditor();
  const Vantor::CString tag = Narrow(GLX::GetText(button, Vantor::Key32()).GetView());
  const Vantor::Array<Vantor::CString> held = TagsOf(editor.GetValues());
  Vantor::Array<Vantor::CString> added = TagsOf(editor.GetChanges());
  Vantor::Array<Vantor::CString> removed = TagsOf(editor.GetClears());
  // Taking the tag out of both lists first means it ends up in one of them at most, and makes a
  // second click undo the first for a tag held at opening.
  added.RemoveEvery(tag);
  removed.RemoveEvery(tag);
  // Switching off needs a removal only if some item had the tag at opening; a tag that was merely
  // added just leaves the added list. Switching on needs an addition only if the tag was not held.
  // A tag carried by some items therefore goes to added, then to removed, then to added again, and
  // does not return to "some".
  if (button.CheckState(GLX::kSelected)) {
    if (Contains(held, tag) || Contains(TagsOf(editor.GetMixed()), tag)) removed.Append(tag);
  } else if (!Contains(held, tag)) {
    added.Append(tag);
  }
  // The tag text and the button's state have been read by now; Update leads to a rebuild that
  // discards the button.
  Store(editor.GetChanges(), added);
  Store(editor.GetClears(), removed);
  Update();
  editor.Update();
}

void RecordEditor::Tags::OnAddTag(const Vantor::WString& text) {
  RecordEditor& editor = GetEditor();
  const Vantor::CString tag = Narrow(text.GetView());
  Vantor::Array<Vantor::CString> added = TagsOf(editor.GetChanges());
  // Removing before appending keeps the list free of duplicates when the same name is entered
  // twice. The clears are left alone, and as OnUpdate applies them last, they win over this
  // addition.
  added.RemoveEvery(tag);
  added.Append(tag);
  Store(editor.GetChanges(), added);
  Update();
  editor.Update();
}

void RecordEditor::Tags::Store(Vantor::Data::Dynamic& record, const Vantor::Array<Vantor::CString>& list) {
  // An empty list is stored as no field at all, so that undoing the last tag edit leaves nothing
  // pending in the record.
  if (list.Empty()) return RemoveField(record, GetID());
  Vantor::Array<Vantor::CStringView> views;
  for (const Vantor::CString& tag : list) views.Append(tag.GetView());
  SetMetaData(record, GetType(), GetID(), views, false);
}

// The template arguments must match the decoder of each type, as the fields decode into a T
// without checking. The result is a heap object that the caller has to place in the form, and the
// caller must expect null.
RecordEditor::Item* CreateRecordField(RecordEditor& editor, const Column& column) {
  switch (RuleOf(DataOf(column).type).kind) {
    case Kind::kNone:
      return nullptr;
    case Kind::kByte:
      return new (Vantor::Heap{}) RecordEditor::Integer<unsigned char, false>(editor, column);
    case Kind::kWord:
      return new (Vantor::Heap{}) RecordEditor::Integer<unsigned int, false>(editor, column);
    case Kind::kLong:
      return new (Vantor::Heap{}) RecordEditor::Integer<unsigned long long, false>(editor, column);
    case Kind::kDate:
      return new (Vantor::Heap{}) RecordEditor::Date<unsigned int>(editor, column);
    case Kind::kBinary:
      return new (Vantor::Heap{}) RecordEditor::String<unsigned char>(editor, column);
    case Kind::kWords:
      return new (Vantor::Heap{}) RecordEditor::Integer<unsigned int, true>(editor, column);
    case Kind::kLongs:
      return new (Vantor::Heap{}) RecordEditor::Integer<unsigned long long, true>(editor, column);
    case Kind::kNarrow:
      return new (Vantor::Heap{}) RecordEditor::String<char>(editor, column);
    case Kind::kWide:
      return new (Vantor::Heap{}) RecordEditor::String<unsigned short>(editor, column);
    case Kind::kEnum:
      return new (Vantor::Heap{}) RecordEditor::Enum(editor, column);
    case Kind::kTags:
      return new (Vantor::Heap{}) RecordEditor::Tags(editor, column);
  }
  // Reached only by a Kind value that has no case above.
  return nullptr;
}

}  // namespace Quarry
