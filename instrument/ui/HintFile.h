#pragma once

#include "framework/core/Array.h"
#include "framework/core/Flags.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/ResourcePool.h"

#include <cstdint>

// A hint file is "#propertysheet" text with one block per hint, named by the
// ID the views give the object it explains:
//
//   property   value                                 absent
//   ---------  ------------------------------------  -----------------
//   title      a word or a quoted text               empty title
//   body       a bracketed list (one line each) or   one empty line
//              a single text (one line)
//   standalone the body in the standalone             the body
//              application, where no host runs
//   tutorial   a step of the quick-start guide:      no step
//              "mandatory" anywhere in it, in any
//              case, makes the step mandatory; the
//              empty text is no step
//
// Other properties of a block are ignored.

namespace Plexa {

/// The hints of one hint file, shared by every view that shows them: the
/// shell's resource pool opens each file once (Retrieve) and keeps it under
/// its name. Entries stand in ascending order of their IDs as unsigned
/// numbers, whatever their order in the file, and are found by bisection.
/// Immutable once opened. Main thread only.
class HintFile : public Vantor::Object {
  VANTOR_OBJECT_CLASS(HintFile, Vantor::Object, "Plexa::HintFile")
 public:
  /// ID, title, body lines, flags.
  using Entry =
      Vantor::Tuple<Vantor::Key32, Vantor::WString, Vantor::Array<Vantor::WString>, Vantor::Flags<std::uint8_t>>;
  /// The members of an entry, for Entry::Get.
  enum Member : unsigned int { kID, kTitle, kBody, kFlags };
  /// The bits of an entry's flags.
  enum Flag : std::uint8_t {
    kTutorialStep = 0x01,   ///< a step of the quick-start guide
    kMandatoryStep = 0x02,  ///< a step the guide does not let the user skip
  };

  /// The hint file of name from the shell's resource pool, opened on first
  /// use and registered with the shell's IDE client; the hint file without
  /// entries while no shell library exists.
  static Vantor::Reference<HintFile> Retrieve(Vantor::WStringView name);
  /// The pool's opener: a file that is missing, empty or not a sheet the
  /// reader takes gives a hint file without entries (the last is logged).
  static Vantor::Reference<Vantor::Object> Open(Vantor::File::ResourcePool::Token& token,
                                                Vantor::File::InStream& stream);
  /// The hints of a sheet's text for the deliverable running
  /// (Vantor::System::kApplicationType); name is only for the log.
  static Vantor::Reference<HintFile> Parse(Vantor::ArrayViewOfType<const unsigned char> text, Vantor::WStringView name);

  /// No entries.
  HintFile() = default;

  /// The entry of id, or null.
  const Entry* Find(Vantor::Key32 id) const;
  const Vantor::Array<Entry>& GetEntries() const noexcept { return mEntries; }

  /// The flags a tutorial value gives.
  static Vantor::Flags<std::uint8_t> TutorialFlags(Vantor::WStringView tutorial) noexcept;

 private:
  Vantor::Array<Entry> mEntries;
  /// Points into mEntries, which never grows once the index is built.
  Vantor::Sequence<Vantor::Key32, const Entry*> mIndex;
};

}  // namespace Plexa
