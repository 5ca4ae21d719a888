#pragma once

#include "framework/core/Array.h"
#include "framework/core/Sequence.h"

namespace Kerf {

/// What the application tells its user on standard error until its editor
/// shows the log and the missing-samples dialog, each line "kerf: " and the
/// text. Say prints at once; Update prints what came since the last update:
/// the failures with the user's files that the file layer and the sample
/// library logged, once that no window can open
/// and why (no X display), and the samples the session names that are not
/// where it says. The application updates on every tick of its main timer
/// and once more as it ends. Main thread.
///
/// The lines scripts print ("program.txt: " and the text, as the scripts'
/// print gate lets them through, and its counts of the others, so that a loop
/// cannot flood the terminal) come as they are printed: SayPrinted is the
/// gate's echo.
class TerminalReport {
 public:
  static void Say(Vantor::CStringView text);
  /// A script's "[program.txt] text" as "program.txt: text"; any thread.
  static void SayPrinted(Vantor::CStringView line);

  void Update();

 private:
  void SayFailures();
  void SayMissingSamples();
  static void SayNoWindow();

  /// The ring position of the next message to look at.
  unsigned int mRingPosition = 0;
  bool mNoWindowSaid = false;
  /// The missing samples said so far, each said once.
  Vantor::Sequence<Vantor::WString, Vantor::Detail::Null> mMissingSaid;
};

}  // namespace Kerf
