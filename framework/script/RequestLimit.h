#pragma once

#include <cstdint>

// What a script may ask a native to allocate at once. A script is outside
// input: a size it passes may be negative, past 2^31 or past what the
// machine holds, and the framework ends the program when an allocation
// fails. So every native that allocates on a script's request checks the
// request first; one out of range raises a run-time error, which aborts the
// run ("runtime: size out of range", "runtime: out of memory") and leaves
// the host running.

namespace Vantor::VM {

/// What one request may take, in bytes: 1 GiB unless the host set another.
std::uint64_t GetRequestLimit() noexcept;
/// Sets the limit for every context of the process (a fuzz target or a
/// host with little memory asks for less); any thread, any time.
void SetRequestLimit(std::uint64_t bytes) noexcept;

namespace Detail {

inline constexpr char kErrorSizeOutOfRange[] = "size out of range";
inline constexpr char kErrorOutOfMemory[] = "out of memory";
/// The most elements a container may hold: sizes travel as Int32.
inline constexpr std::uint64_t kMaxCount = 0x7FFFFFFF;

/// A size or count as a script gave it: itself, or "size out of range"
/// raised when it is negative.
unsigned int CheckCount(int count);
/// Raises "size out of range" for more than kMaxCount elements, "out of
/// memory" when count elements of size bytes pass the limit; then charges
/// the filling of the request to the run's budget (Budget.h).
void CheckRequest(std::uint64_t count, std::uint64_t size);
/// The same, for a request of which only work bytes are filled.
void CheckRequest(std::uint64_t count, std::uint64_t size, std::uint64_t work);

}  // namespace Detail
}  // namespace Vantor::VM
