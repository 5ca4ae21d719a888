/*
 * Holds the process-wide limit on one script request in an atomic number and checks requests
 * against it before any memory is taken.
 */
#include "framework/script/RequestLimit.h"

#include "framework/script/Budget.h"
#include "framework/script/Error.h"

#include <atomic>

namespace Vantor::VM {

namespace {

std::atomic<std::uint64_t> gRequestLimit{std::uint64_t{1} << 30};

}  // namespace

std::uint64_t GetRequestLimit() noexcept { return gRequestLimit.load(std::memory_order_relaxed); }

void SetRequestLimit(std::uint64_t bytes) noexcept { gRequestLimit.store(bytes, std::memory_order_relaxed); }

namespace Detail {

unsigned int CheckCount(int count) {
  if (count < 0) FAIL(Source{}, kErrorStageRuntime, CString(kErrorSizeOutOfRange));
  return static_cast<unsigned int>(count);
}

// The product may wrap here, but it is charged only after the check below has shown that it fits
// the limit.
void CheckRequest(std::uint64_t count, std::uint64_t size) { CheckRequest(count, size, count * size); }

void CheckRequest(std::uint64_t count, std::uint64_t size, std::uint64_t work) {
  // At 1 GiB and size 8, count 134217728 passes and 134217729 fails.
  if (count > kMaxCount) FAIL(Source{}, kErrorStageRuntime, CString(kErrorSizeOutOfRange));
  // Divided, so that no product of two large numbers wraps below the limit.
  if (size && count > GetRequestLimit() / size) FAIL(Source{}, kErrorStageRuntime, CString(kErrorOutOfMemory));
  ChargeWork(work);
}

}  // namespace Detail
}  // namespace Vantor::VM
