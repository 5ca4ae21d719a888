#pragma once

#include "framework/system/PrintGate.h"

#include <string>
#include <vector>

// The bursts of printed lines a script can make in one handler, and what a
// reader of the script print gate must show of each: the first lines, one
// exact count of the others, and the last lines once the burst is over.

namespace Vantor::Testing {

struct PrintBurst {
  unsigned int printed;
  unsigned int first;
  /// The count line, or null when every line is shown.
  const char* count;
  unsigned int last;
};

inline constexpr PrintBurst kPrintBursts[] = {
    {1, 1, nullptr, 0},
    {20, 20, nullptr, 0},
    {1000, 20, "970 more printed lines of scripts not shown", 10},
    {100000, 20, "99970 more printed lines of scripts not shown", 10},
};

/// The clock of the gate under test, in milliseconds; the test moves it.
inline double gPrintClock = 0;
inline double PrintClock() noexcept { return gPrintClock; }

/// The text of printed line i: "[burst.txt] i".
inline std::string BurstLine(unsigned int i) { return "[burst.txt] " + std::to_string(i); }

/// What a reader shows of the burst, each line through shown (which drops
/// the file name as the terminal does, or keeps it).
template <class Shown>
std::vector<std::string> ExpectedOf(const PrintBurst& burst, Shown shown) {
  std::vector<std::string> lines;
  for (unsigned int i = 0; i < burst.first; ++i) lines.push_back(shown(BurstLine(i)));
  if (burst.count) lines.push_back(burst.count);
  for (unsigned int i = burst.printed - burst.last; i < burst.printed; ++i) lines.push_back(shown(BurstLine(i)));
  return lines;
}

/// Prints the burst through the scripts' gate, limited on the test's clock,
/// in one instant on space, then lets the reader tick at once and again a
/// second later; the gate is unlimited again after.
template <class Tick>
void PrintBurstThroughGate(Debug::Namespace& space, const PrintBurst& burst, Tick tick) {
  Debug::PrintGate& gate = Debug::GetScriptPrintGate();
  gPrintClock += 10 * Debug::PrintGate::kSecond;
  gate.SetLimited(true, &PrintClock);
  for (unsigned int i = 0; i < burst.printed; ++i) {
    const std::string line = BurstLine(i);
    gate.Take(space, CStringView(line.data(), static_cast<unsigned int>(line.size())));
  }
  tick();
  gPrintClock += Debug::PrintGate::kSecond;
  tick();
  gate.SetLimited(false);
}

}  // namespace Vantor::Testing
