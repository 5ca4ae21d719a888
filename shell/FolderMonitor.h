#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"

#include <cstdint>

// A folder's checksum, unsigned 64-bit arithmetic modulo 2^64:
//
//   name hash  h = 5381, then h = h * 33 + c for each character c (a 32-bit
//              code point, sign-extended); the empty name gives 5381
//   flat       the sum over the folder's entries, files and folders alike,
//              of name hash * 32
//   recursive  the same sum over every entry of the whole tree, plus for
//              every file its modification time (whole seconds since 1970,
//              System::GetFileTime) * 32
//
// Hidden entries (names beginning with ".") never count, and neither does
// the order of the entries. An empty or missing folder has the checksum 0.
// Owners store checksums between runs, so the rule never changes.

namespace ORV {

/// Watches one folder, flat or with all its sub-folders, by walking it on a
/// worker every 64 ticks of the main timer (1.6 s) and calling back on the
/// main thread when the checksum differs from the last one accepted. Keep
/// the accepted checksum between runs (GetChecksum) and pass it to Create,
/// and changes made while the program was not running are reported too.
///
///   monitor = FolderMonitor::Create(folder, true, callback, storedChecksum);
///
/// Main thread only. An owner may release the monitor from its callback.
class FolderMonitor : public Vantor::Object {
  VANTOR_OBJECT_CLASS(FolderMonitor, Vantor::Object, "ORV::FolderMonitor")
 public:

  using Callback = Vantor::FnOfType<void(const Vantor::WString& path, std::uint64_t checksum)>;

  /// The running state of one recursive walk.
  struct ChecksumCalculator {
    std::uint64_t sum = 5381;
    /// Cleared by the first file whose time cannot be read.
    bool ok = true;
  };

  /// A monitor of path (a folder; "/" is appended when missing) that starts
  /// its first walk at once. With initialChecksum 0 the first walk's result
  /// is taken without a call back; otherwise it is compared like any other.
  /// shortPeriod walks every 32 ticks instead.
  static Vantor::Reference<FolderMonitor> Create(Vantor::WStringView path, bool recursive, const Callback& callback,
                                                 std::uint64_t initialChecksum, bool shortPeriod = false);

  /// The name's share of a checksum, before the factor 32.
  static std::uint64_t HashName(Vantor::WStringView name) noexcept;

  ~FolderMonitor() override = default;

  /// The next walk's result is compared with value.
  virtual void SetChecksum(std::uint64_t value) = 0;
  /// The accepted checksum, for the owner to store.
  virtual std::uint64_t GetChecksum() const = 0;
  /// Puts the next walk a full period off.
  virtual void Refresh() = 0;
};

}  // namespace ORV

namespace Vantor::Detail {
/// The null folder monitor: watches nothing; it lives as long as the process.
template <>
ORV::FolderMonitor* NullInstance<ORV::FolderMonitor>::instance;
}  // namespace Vantor::Detail
