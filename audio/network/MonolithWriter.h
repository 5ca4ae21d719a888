#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/file/InStream.h"

namespace ORV {
class LegacyMonolith;
}

namespace Nodal::Detail {

/// Saves a monolith document without ever risking the old one: the new
/// archive is built in a hidden file beside the target and takes the
/// target's place only when it has closed and every partition reads back as
/// it was written. A failure anywhere (a full disk, a failed write of the
/// partition table, a damaged archive at the target) leaves the target as
/// it was and the hidden file removed.
///
///   MonolithWriter writer(path);
///   writer.Keep([](Vantor::WStringView name) { return name != L"old"; });
///   writer.Write(L"<Data>", document, false);
///   return writer.Commit();
///
/// Writes on one thread.
class MonolithWriter {
 public:
  using Filter = Vantor::FnOfType<bool(Vantor::WStringView name)>;

  explicit MonolithWriter(Vantor::WStringView target);
  /// Removes the hidden file unless Commit put it in place.
  ~MonolithWriter();

  MonolithWriter(const MonolithWriter&) = delete;
  MonolithWriter& operator=(const MonolithWriter&) = delete;

  /// Nothing has failed yet. False from the start when the target is an
  /// archive that does not read, or the hidden file cannot be made.
  bool Status() const noexcept { return mStatus; }
  /// Copies, byte for byte and as visible as they were, the partitions of
  /// the archive at the target whose names keep accepts.
  bool Keep(const Filter& keep);
  /// Adds a partition of the bytes, or of what remains of source.
  bool Write(Vantor::WStringView name, Vantor::ArrayViewOfType<const unsigned char> bytes, bool visible);
  bool Write(Vantor::WStringView name, Vantor::File::InStream& source, bool visible);
  /// Whether a partition of that name was written or kept.
  bool Has(Vantor::WStringView name) const;
  /// Closes the new archive and, when it reads back as written, puts it in
  /// the target's place. False leaves the target as it was.
  bool Commit();

 private:
  /// What a partition held when written.
  struct Fingerprint {
    unsigned int size = 0;
    unsigned long long checksum = 0;
    bool operator==(const Fingerprint&) const noexcept = default;
  };

  static Fingerprint Take(Vantor::ArrayViewOfType<const unsigned char> bytes) noexcept;
  /// Every partition of the closed hidden file, and nothing else, is as written.
  bool ReadsBack() const;

  Vantor::WString mTarget;
  Vantor::WString mPath;
  Vantor::Reference<ORV::LegacyMonolith, false> mOld;
  Vantor::Reference<ORV::LegacyMonolith, false> mNew;
  Vantor::Sequence<Vantor::WString, Fingerprint> mWritten;
  bool mStatus = true;
  bool mCommitted = false;
};

}  // namespace Nodal::Detail
