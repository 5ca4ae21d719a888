/*
 * Failed style lookups become one record per kind and path here, with a count and a ready line of
 * text. NoteStyleMiss and NoteStyleValueMiss drop the call when no library is awake, else pass it
 * to the library's record, where both routes end in Note. Note raises the count of a miss it
 * already holds; a new one is described, appended and, if asked, printed. The text is built once,
 * so a name told through Name later does not change it.
 */
#include "framework/gui/library/StyleMisses.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/PropertySheetText.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

#include <algorithm>

namespace Vantor::GLX::Detail {

namespace {

constexpr CStringView kSeparator{" > ", 3};

template <class T>
bool Same(ArrayViewOfType<const T> a, ArrayViewOfType<const T> b) noexcept {
  return a.GetSize() == b.GetSize() && std::equal(a.begin(), a.end(), b.begin());
}

/// A key as the sheets write a reference to it.
void AppendReference(CString& text, Key32 key) {
  text.Append('$');
  File::PropertySheet::AppendKeyHex(text, key);
}

}  // namespace

void StyleMisses::NoteChild(const Style& parent, Key32 id) { Note(parent, CStringView(), id, CStringView(), true); }

void StyleMisses::NoteValue(const Style& style, CStringView kind, CStringView name, bool logged) {
  Note(style, kind, Key32(name), name, !logged);
}

void StyleMisses::Name(Key32 key, CStringView name) {
  if (!mNames.SearchValue(key, static_cast<const CString*>(nullptr))) mNames.Insert(key, CString(name));
}

void StyleMisses::Note(const Style& style, CStringView kind, Key32 last, CStringView lastName, bool log) {
  // The path is gathered on the stack: a miss seen before costs no allocation.
  Key32 ids[kMaxDepth + 1];
  unsigned int depth = 0;
  // The walk stops at the style without a parent, so the root's own id is left out. Asked for
  // Editor under Content under Nimbus, it gathers Content, Nimbus, reverses them and adds Editor,
  // giving depth 3. The array's one extra slot keeps room for that last id when the walk fills
  // kMaxDepth.
  for (const Style* at = &style; at->GetParent() && depth < kMaxDepth; at = at->GetParent()) ids[depth++] = at->GetID();
  std::reverse(ids, ids + depth);
  ids[depth++] = last;
  const ArrayViewOfType<const Key32> path(ids, depth);
  for (Miss& miss : mMisses)
    if (Same(miss.path.GetView(), path) && Same(miss.kind.GetView(), kind)) {
      ++miss.count;
      return;
    }
  // The miss is recorded even when log is false, so later lookups still count.
  const Miss* miss = mMisses.Append(Miss{CString(kind), Array<Key32>(path), Describe(style, path, lastName), 1});
  if (!log) return;
  Debug::Detail::Print(GLX::log, Debug::kLogFailure, kind.Empty() ? CStringView("Style") : kind, "missing:",
                       miss->text.GetView());
}

CString StyleMisses::Describe(const Style& style, ArrayViewOfType<const Key32> path, CStringView lastName) const {
  CString text;
  // A value's name is already quoted in front, so its key, the last of the path, is not printed
  // again: four ids give three styles.
  const unsigned int styles = lastName.Empty() ? path.GetSize() : path.GetSize() - 1;
  if (!lastName.Empty()) {
    text.Append('\'');
    text.Append(lastName);
    text.Append(CStringView("' at "));
  }
  for (unsigned int i = 0; i < styles; ++i) {
    if (i != 0) text.Append(kSeparator);
    if (const CString* name = mNames.SearchValue(path[i], static_cast<const CString*>(nullptr)))
      text.Append(name->GetView());
    else
      AppendReference(text, path[i]);
  }
  const Style& root = const_cast<Style&>(style).GetRoot();
  if (!root.IsA<StyleSheet>() || static_cast<const StyleSheet&>(root).GetFileName().Empty()) return text;
  text.Append(CStringView(" ("));
  text.Append(ToCString(static_cast<const StyleSheet&>(root).GetFileName().GetView()).GetView());
  text.Append(')');
  return text;
}

// The test is by address, so a real style that happens to be empty is not null.
bool IsNullStyle(const Style& style) noexcept {
  return &style == Vantor::Detail::NullInstance<Style>::instance ||
         &style == Vantor::Detail::NullInstance<StyleSheet>::instance;
}

Style& OptionalChild(const Style& style, Key32 id) noexcept {
  Style* child = style.FindChild(id);
  return child ? *child : *Vantor::Detail::NullInstance<Style>::instance;
}

void NoteStyleMiss(const Style& parent, Key32 id) {
  // Below the null style the miss is the parent's, noted when it was looked up.
  if (!IsNullStyle(parent) && Vantor::Detail::The<Library>::IsAwake()) library->GetStyleMisses().NoteChild(parent, id);
}

// Unlike NoteStyleMiss, this does not filter out the null style.
void NoteStyleValueMiss(const Style& style, CStringView kind, CStringView name, bool logged) {
  if (Vantor::Detail::The<Library>::IsAwake()) library->GetStyleMisses().NoteValue(style, kind, name, logged);
}

}  // namespace Vantor::GLX::Detail
