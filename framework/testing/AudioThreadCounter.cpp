#include "framework/testing/AudioThreadCounter.h"

#include "framework/core/Allocator.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

/// Set on a thread while its calls count.
constinit thread_local bool tCounted = false;
std::atomic<bool> gCounting{false};
std::atomic<unsigned int> gHeapCalls{0};
std::atomic<unsigned int> gFrameworkCalls{0};
std::atomic<unsigned int> gMutexLocks{0};

bool Counts() noexcept { return tCounted && gCounting.load(std::memory_order_relaxed); }

void Count(std::atomic<unsigned int>& counter) noexcept {
  if (Counts()) counter.fetch_add(1, std::memory_order_relaxed);
}

/// Stands in for the standard allocator and counts the calls of counted
/// threads. Static, because every block taken through it remembers it as its
/// owner and comes back to it after the counter has ended.
class CountingStandard final : public Vantor::Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo info) override {
    Count(gFrameworkCalls);
    return mBase->Allocate(size, info);
  }
  unsigned int GetAllocationCount() const override { return mBase->GetAllocationCount(); }
  void OnFree(void* block) override {
    Count(gFrameworkCalls);
    mBase->OnFree(block);
  }

  Vantor::Detail::Allocator* mBase = nullptr;
};

CountingStandard gCountingStandard;

}  // namespace

// Under a sanitizer its own malloc hooks see every heap call; GCC and clang say so differently.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTOR_TESTING_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VANTOR_TESTING_SANITIZER_HOOKS 1
#endif
#endif

#ifdef VANTOR_TESTING_SANITIZER_HOOKS

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, std::size_t) { Count(gHeapCalls); }
void OnFree(const volatile void*) { Count(gHeapCalls); }

[[maybe_unused]] const bool gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;

}  // namespace

#else

// Without a sanitizer the program's own C heap functions stand in for glibc's and count: every operator new
// of the C++ library reaches malloc too.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;

void* malloc(std::size_t size) noexcept {
  Count(gHeapCalls);
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
  Count(gHeapCalls);
  return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
  Count(gHeapCalls);
  return __libc_realloc(block, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count(gHeapCalls);
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  Count(gHeapCalls);
  *block = __libc_memalign(alignment, size);
  return *block ? 0 : ENOMEM;
}

void free(void* block) noexcept {
  if (block) Count(gHeapCalls);
  __libc_free(block);
}
}

#endif

// The link options of vantor_testing send every call of these to the wrappers.
extern "C" {
int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
int __real_pthread_mutex_trylock(pthread_mutex_t* mutex);

int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex) {
  Count(gMutexLocks);
  return __real_pthread_mutex_lock(mutex);
}

int __wrap_pthread_mutex_trylock(pthread_mutex_t* mutex) {
  Count(gMutexLocks);
  return __real_pthread_mutex_trylock(mutex);
}
}

namespace Vantor::Testing {

AudioThreadCounter::AudioThreadCounter(bool countThisThread) noexcept
    : mMarkedThisThread(countThisThread), mWasMarked(tCounted) {
  // Installed again only after the standard allocator changed hands (a core
  // library built anew), never over itself.
  if (Detail::kStandardAllocator != &gCountingStandard) {
    gCountingStandard.mBase = &Detail::GetGlobalAllocator();
    Detail::kStandardAllocator = &gCountingStandard;
  }
  if (countThisThread) tCounted = true;
  Start();
}

AudioThreadCounter::~AudioThreadCounter() {
  Stop();
  if (mMarkedThisThread) tCounted = mWasMarked;
  if (Detail::kStandardAllocator == &gCountingStandard) Detail::kStandardAllocator = gCountingStandard.mBase;
}

void AudioThreadCounter::Stop() noexcept { gCounting.store(false); }

void AudioThreadCounter::Start() noexcept {
  gHeapCalls.store(0);
  gFrameworkCalls.store(0);
  gMutexLocks.store(0);
  gCounting.store(true);
}

unsigned int AudioThreadCounter::GetHeapCalls() const noexcept { return gHeapCalls.load(); }
unsigned int AudioThreadCounter::GetFrameworkCalls() const noexcept { return gFrameworkCalls.load(); }
unsigned int AudioThreadCounter::GetMutexLocks() const noexcept { return gMutexLocks.load(); }

void AudioThreadCounter::CountThisThread() noexcept { tCounted = true; }

}  // namespace Vantor::Testing
