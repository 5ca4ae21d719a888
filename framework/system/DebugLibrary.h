#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"
#include "framework/system/DebugNamespace.h"
#include "framework/system/File.h"

#include <utility>

// The debug library routes the messages of every namespace to up to three
// outputs: the memory ring of the 512 newest messages, the platform console
// (System::DebugLog) and a log file. It lives while someone holds it:
//
//   Reference<Debug::Library> log = &Debug::Enable(shell, logFile);
//
// Log-file lines are the namespace name in square brackets followed directly
// by the message: "[GLX]Refresh\n". The console bit is never set by the
// library itself.

namespace Vantor::Debug {

/// One message in the memory ring.
///
/// | field  | size | meaning                                   |
/// |--------|------|-------------------------------------------|
/// | key    | 4    | key of the namespace (5381 while unused)  |
/// | type   | 1    | log type                                  |
/// | length | 1    | bytes of text kept, at most 128           |
/// | text   | 128  | the first bytes of the message            |
struct RingEntry {
  static constexpr unsigned int kTextSize = 128;

  unsigned int key;
  LogType type;
  unsigned char length;
  char text[kTextSize];

  CStringView GetText() const noexcept { return {text, length}; }
};

inline constexpr unsigned int kRingSize = 512;

/// Messages ever written to the ring; the newest is entry (count - 1) mod 512.
/// It wraps at 2^32, a multiple of 512, so entry positions stay right.
unsigned int GetRingCount() noexcept;
/// A copy of message position, whole or not at all: an empty entry (the
/// empty key, no text) when the ring no longer holds that message, does not
/// hold it yet, or a writer is rewriting its entry meanwhile. Any thread.
RingEntry GetRingEntry(unsigned int position) noexcept;

/// The one debug library (Detail::The of it), built by Enable. It holds the
/// line prefixes of the namespaces registered before it was built and the log
/// file; ending it unbinds every namespace and stops the profiling clock.
class Library : public Object, public State {
  VANTOR_OBJECT_CLASS(Library, Object, "Debug::Library")
 public:
  /// The output routine of bits AND 7 (kRingOutput, kConsoleOutput,
  /// kFileOutput), from the table of all eight combinations.
  static OutputRoutine GetOutput(unsigned int bits) noexcept;

  /// Binds the ring output when the namespace allows it, else the no-op.
  static void InitOutput(Namespace& space) noexcept;
  /// Rebinds every namespace to the routine of (library mask AND its mask).
  void BindOutput() noexcept;

  unsigned char GetMask() const noexcept { return mMask; }
  /// The line prefix of a namespace ("[Name]"); empty for a namespace
  /// registered after the library was built.
  CStringView GetPrefix(Key32 key) const noexcept;
  System::File& GetFile() const noexcept { return *mFile; }

 protected:
  Library();
  ~Library() override;

 private:
  friend Library& Enable(Object& owner, Reference<System::File> file);
  template <unsigned int... kBits>
  friend constexpr auto MakeOutputs(std::integer_sequence<unsigned int, kBits...>) noexcept;

  /// The routine of one combination of output bits.
  template <unsigned int kBits>
  static void Output(Key32 key, LogType type, CStringView text);
  static void WriteRing(Key32 key, LogType type, CStringView text) noexcept;
  static void WriteConsole(CStringView text);
  static void WriteFile(Key32 key, CStringView text);

  /// Writes the messages of the ring to the file, oldest first, without prefix.
  void ReplayRing();

  Reference<Object> mOwner;
  Sequence<Key32, CString> mPrefixes;
  Reference<System::File> mFile;
  unsigned char mMask = 0;
};

/// Builds the library on the first call; while nobody holds it, it takes the
/// file (the null file keeps messages in the ring only), writes the ring's
/// messages to it and binds every namespace. While it is held the file is
/// dropped unused. Main thread only; retain the result while logging is wanted.
Library& Enable(Object& owner, Reference<System::File> file);

namespace Detail {
/// The change counter of the living library, or null.
extern State* state;
}  // namespace Detail

/// Whether the library has ever been built; stays true after it ended.
bool Enabled() noexcept;

/// Pushes the log file's lines to the disk.
void FlushFileOutput();

}  // namespace Vantor::Debug
