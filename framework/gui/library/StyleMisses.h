#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Sequence.h"

namespace Vantor::GLX {

class Style;

namespace Detail {

/// The lookups of a named child style, and of a value a style names (a font,
/// an image set, a frame of one), that found nothing and fell back to the
/// null style or the null value. Such a view draws nothing there and works
/// on, so this record is how the miss is seen: each miss once, by its path,
/// with the count of its lookups; the first lookup of each is written to the
/// GUI debug log, as in
///
///   Style missing: Nimbus > Content > Editor (plexa-styles.txt)
///   Image frame missing: 'submenu' at Nimbus > Header > Repository (plexa-styles.txt)
///
/// Ids are shown by the names the style sheets gave them, else as the
/// sheets' hex references ("$2F6C3A01"). The GUI library holds the record
/// while it lives (Library::GetStyleMisses); main thread only. A lookup that
/// only asks whether a child exists uses Style::FindChild, which notes
/// nothing.
class StyleMisses {
 public:
  struct Miss {
    /// Empty for a child style, else what the value is ("Font", "Image set",
    /// "Image frame").
    CString kind;
    /// The ids from below the top-level sheet down to the style asked; then
    /// the id of the missing child, or the key of the value's name.
    Array<Key32> path;
    /// The line written to the log, without its first word.
    CString text;
    unsigned int count = 0;
  };

  /// parent has no child id, and the lookup took the null style.
  void NoteChild(const Style& parent, Key32 id);
  /// The value of kind called name, named by style, does not exist; logged
  /// here unless the caller logs it in words of its own.
  void NoteValue(const Style& style, CStringView kind, CStringView name, bool logged = false);
  /// Tells the name of a key, as a sheet spells a block; the first name of a key stays.
  void Name(Key32 key, CStringView name);

  ArrayViewOfType<const Miss> Get() const noexcept { return mMisses.GetView(); }
  /// Forgets every miss (not the names): the next lookup of each is logged again.
  void Clear() noexcept { mMisses.Clear(); }

 private:
  /// The deepest path kept; deeper ones keep their lowest ids.
  static constexpr unsigned int kMaxDepth = 32;

  void Note(const Style& style, CStringView kind, Key32 last, CStringView lastName, bool log);
  /// The path's ids as names joined by " > ", with the sheet's file name.
  CString Describe(const Style& style, ArrayViewOfType<const Key32> path, CStringView lastName) const;

  Array<Miss> mMisses;
  Sequence<Key32, CString> mNames;
};

/// Whether style is the null style (the null style sheet is one too).
bool IsNullStyle(const Style& style) noexcept;

/// The child id of style, or the null style, noting no miss: for a part the
/// caller does without when the sheet leaves it out (a bar not shown, a
/// container not styled), or one it notes itself when it takes it.
Style& OptionalChild(const Style& style, Key32 id) noexcept;

/// The GUI library's record of misses; nothing is noted while no library lives.
void NoteStyleMiss(const Style& parent, Key32 id);
void NoteStyleValueMiss(const Style& style, CStringView kind, CStringView name, bool logged = false);

}  // namespace Detail

}  // namespace Vantor::GLX
