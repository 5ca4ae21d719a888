#include "framework/core/file/Path.h"

#include "framework/core/ByteTables.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/Constants.h"

#include <cwchar>

namespace Vantor::File {

namespace {

constexpr wchar_t kStrokeCharacter = L'/';
constexpr wchar_t kDotCharacter = L'.';
constexpr wchar_t kBackslash = L'\\';
constexpr WStringView kCurrent{L".", 1};
constexpr WStringView kCurrentFolder{L"./", 2};

bool Equal(WStringView a, WStringView b) noexcept {
  return a.GetSize() == b.GetSize() && (a.Empty() || std::wmemcmp(a.GetData(), b.GetData(), a.GetSize()) == 0);
}

constexpr unsigned int kNone = 0xFFFFFFFFu;

/// The position of the last character in text, or kNone.
unsigned int FindLast(WStringView text, wchar_t character) noexcept {
  for (unsigned int i = text.GetSize(); i-- > 0;)
    if (text[i] == character) return i;
  return kNone;
}

/// Where the file name begins: after the last stroke.
unsigned int NameStart(WStringView path) noexcept {
  const unsigned int stroke = FindLast(path, kStrokeCharacter);
  return stroke == kNone ? 0 : stroke + 1;
}

wchar_t Fold(wchar_t character) noexcept {
  const auto codePoint = static_cast<unsigned int>(character);
  return codePoint < 256 ? static_cast<wchar_t>(Vantor::Detail::kLowerCase[codePoint]) : character;
}

/// Builds a normalised path from texts added one after the other, which must
/// outlive it (it keeps views of their components). Components below the
/// floor are the ones a ".." may not remove.
class PathBuilder {
 public:
  explicit PathBuilder(bool absolute) noexcept : mAbsolute(absolute) {}

  /// Applies the components of text; false when a ".." would climb below the floor.
  bool Add(WStringView text) {
    if (text.Empty()) return true;
    const Array<WStringView> parts = Explode(text, kStrokeCharacter);
    for (WStringView part : parts) {
      if (part.Empty() || Equal(part, kCurrent)) continue;
      if (!Equal(part, kParent)) {
        mKept.Append(part);
        continue;
      }
      if (mKept.GetSize() <= mFloor) return false;
      mKept.Pop();
    }
    const WStringView last = parts.Empty() ? WStringView() : parts.GetLast();
    mFolder = text[text.GetSize() - 1] == kStrokeCharacter || Equal(last, kCurrent) || Equal(last, kParent);
    return true;
  }

  /// From now on the components kept so far stay.
  void Hold() noexcept { mFloor = mKept.GetSize(); }

  WString Get() const {
    if (mKept.Empty()) return WString(mAbsolute ? WStringView(L"/", 1) : kCurrentFolder);
    WString path;
    if (mAbsolute) path.Append(kStrokeCharacter);
    path.Append(Merge(mKept, kStrokeCharacter).GetView());
    if (mFolder) path.Append(kStrokeCharacter);
    return path;
  }

 private:
  Array<WStringView> mKept;
  unsigned int mFloor = 0;
  bool mAbsolute;
  bool mFolder = false;
};

bool IsAbsolute(WStringView path) noexcept { return !path.Empty() && path[0] == kStrokeCharacter; }

/// Whether the first component is "..".
bool BeginsWithParent(WStringView path) noexcept {
  unsigned int end = 0;
  while (end < path.GetSize() && path[end] != kStrokeCharacter) ++end;
  return Equal(Slice(path, 0, end), kParent);
}

}  // namespace

WString CorrectDirectory(WStringView path) {
  WString corrected(path);
  if (!corrected.Empty() && corrected.GetLast() != kStrokeCharacter) corrected.Append(kStrokeCharacter);
  return corrected;
}

WStringView RemoveStroke(WStringView path) {
  unsigned int size = path.GetSize();
  while (size > 0 && path[size - 1] == kStrokeCharacter) --size;
  return Slice(path, 0, size);
}

WString CorrectStroke(WStringView path) {
  WString corrected(path);
  for (wchar_t& character : corrected)
    if (character == kBackslash) character = kStrokeCharacter;
  return corrected;
}

WString ResolveRelativePath(WStringView base, WStringView relative) {
  if (relative.Empty()) return WString(base);
  if (IsAbsolute(relative)) {
    PathBuilder builder(false);
    return builder.Add(Slice(relative, 1, relative.GetSize())) ? builder.Get() : WString();
  }
  if (base.Empty()) return WString(relative);
  // A leading ".." climbs out of the base's last component even when that is
  // a file name; anything else is appended to the base as it stands.
  WString joined(base);
  if (joined.GetLast() != kStrokeCharacter && BeginsWithParent(relative)) joined.Append(kStrokeCharacter);
  joined.Append(relative);
  PathBuilder builder(IsAbsolute(base));
  return builder.Add(joined) ? builder.Get() : WString();
}

bool HasParentReference(WStringView path) noexcept {
  unsigned int start = 0;
  for (unsigned int i = 0; i <= path.GetSize(); ++i) {
    if (i < path.GetSize() && path[i] != kStrokeCharacter) continue;
    if (Equal(Slice(path, start, i), kParent)) return true;
    start = i + 1;
  }
  return false;
}

WString ResolveAbsolute(WStringView folder, WStringView path) {
  if (IsAbsolute(path)) return ResolveRelativePath(WStringView(L"/", 1), Slice(path, 1, path.GetSize()));
  return ResolveRelativePath(CorrectDirectory(folder), path);
}

WString ResolveInside(WStringView folder, WStringView relative) {
  if (IsAbsolute(relative)) return WString();
  const WString base = CorrectDirectory(folder);
  PathBuilder builder(IsAbsolute(base));
  if (!builder.Add(base)) return WString();
  builder.Hold();
  return builder.Add(relative) ? builder.Get() : WString();
}

Tuple<WStringView, WStringView> SplitExtension(WStringView path) {
  const unsigned int dot = FindLast(Slice(path, NameStart(path), path.GetSize()), kDotCharacter);
  if (dot == kNone) return {path, WStringView(path.GetData() + path.GetSize(), 0)};
  const unsigned int at = NameStart(path) + dot;
  return {Slice(path, 0, at), Slice(path, at + 1, path.GetSize())};
}

WStringView GetExtension(WStringView path) { return SplitExtension(path).Get<1>(); }

WStringView RemoveExtension(WStringView path) { return SplitExtension(path).Get<0>(); }

bool CheckExtension(WStringView path, WStringView extension) {
  if (extension.GetSize() >= path.GetSize()) return false;
  const unsigned int start = path.GetSize() - extension.GetSize();
  if (path[start - 1] != kDotCharacter) return false;
  for (unsigned int i = 0; i < extension.GetSize(); ++i)
    if (Fold(path[start + i]) != Fold(extension[i])) return false;
  return true;
}

WString CorrectExtension(WStringView path, WStringView extension) {
  const unsigned int nameStart = NameStart(path);
  const unsigned int dot = FindLast(Slice(path, nameStart, path.GetSize()), kDotCharacter);
  WString corrected(dot == kNone ? path : Slice(path, 0, nameStart + dot));
  corrected.Append(kDotCharacter);
  corrected.Append(extension);
  return corrected;
}

Tuple<WStringView, WStringView> SplitFilename(WStringView path) {
  const unsigned int nameStart = NameStart(path);
  return {Slice(path, 0, nameStart), Slice(path, nameStart, path.GetSize())};
}

WString IncrementFileNumber(WStringView path) {
  const WStringView name = SplitFilename(path).Get<1>();
  const unsigned int dot = FindLast(name, kDotCharacter);
  const WStringView stem = dot == kNone ? name : Slice(name, 0, dot);
  const WStringView extension = dot == kNone ? WStringView() : Slice(name, dot + 1, name.GetSize());
  if (stem.Empty()) return WString(path);

  unsigned int digits = stem.GetSize();
  while (digits > 0 && stem[digits - 1] >= L'0' && stem[digits - 1] <= L'9') --digits;
  WString result(stem);
  if (digits == stem.GetSize()) {
    result.Append(WStringView(L" 01", 3));
  } else {
    // Counted up in the text itself, so a run of any length never overflows;
    // a run of nines grows by one digit ("99" gives "100").
    unsigned int i = result.GetSize();
    while (i > digits && result[i - 1] == L'9') result[--i] = L'0';
    if (i > digits)
      ++result[i - 1];
    else
      result.Insert(digits, L'1');
  }
  result.Append(kDotCharacter);
  result.Append(extension);
  return result;
}

}  // namespace Vantor::File
