#include "framework/core/Allocator.h"
#include "framework/system/standalone/tests/HostFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <thread>

// Counts the heap calls of the audio thread two ways: every C heap
// allocation (a sanitizer's malloc hook, or in a build without sanitizers
// replaced global operators new and delete), and every call on the
// framework's standard allocator (swapped for a counting one).

namespace {

/// Set on a thread while its allocations count.
thread_local bool tCounted = false;
std::atomic<bool> gCounting{false};
std::atomic<unsigned int> gHeapCalls{0};
std::atomic<unsigned int> gFrameworkCalls{0};

bool Counts() noexcept { return tCounted && gCounting.load(std::memory_order_relaxed); }

void MarkAudioThread() { tCounted = true; }

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

void OnMalloc(const volatile void*, std::size_t) {
  if (Counts()) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

void OnFree(const volatile void*) {
  if (Counts()) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

const bool gHooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;

}  // namespace

#else

namespace {
const bool gHooked = true;

void* CountedAllocate(std::size_t size) {
  if (Counts()) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void CountedFree(void* block) noexcept {
  if (block && Counts()) gHeapCalls.fetch_add(1, std::memory_order_relaxed);
  std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { CountedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { CountedFree(block); }

#endif

namespace Vantor::System::Linux {
namespace {

/// Stands in for the standard allocator and counts the audio thread's calls.
/// Static, because every block taken through it remembers it as its owner.
class CountingStandard final : public Vantor::Detail::Allocator {
 public:
  void* Allocate(std::uint64_t size, Vantor::Detail::AllocInfo info) override {
    if (Counts()) gFrameworkCalls.fetch_add(1, std::memory_order_relaxed);
    return mBase->Allocate(size, info);
  }
  unsigned int GetAllocationCount() const override { return mBase->GetAllocationCount(); }
  void OnFree(void* block) override {
    if (Counts()) gFrameworkCalls.fetch_add(1, std::memory_order_relaxed);
    mBase->OnFree(block);
  }

  Vantor::Detail::Allocator* mBase = nullptr;
};

CountingStandard gCountingStandard;

class AudioThreadAllocations : public HostTest, public ::testing::WithParamInterface<const wchar_t*> {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    gCountingStandard.mBase = &Vantor::Detail::GetGlobalAllocator();
    Vantor::Detail::kStandardAllocator = &gCountingStandard;
    gHeapCalls.store(0);
    gFrameworkCalls.store(0);
  }

  void TearDown() override {
    gCounting.store(false);
    HostTest::TearDown();
    Vantor::Detail::kStandardAllocator = gCountingStandard.mBase;
  }
};

TEST(AudioThreadAllocationCounters, SeeTheAllocationsOfACountedThread) {
  ASSERT_TRUE(gHooked);
  gHeapCalls.store(0);
  gCounting.store(true);
  std::thread counted([] {
    MarkAudioThread();
    // Through a volatile pointer, so the pair is not optimised away.
    int* volatile block = new int(7);
    delete block;
  });
  counted.join();
  gCounting.store(false);
  EXPECT_GE(gHeapCalls.load(), 2u);
}

TEST_P(AudioThreadAllocations, ProcessingBlocksNeitherAllocatesNorFrees) {
  const wchar_t* device = GetParam();
  if (std::wcscmp(device, ALSA::kVirtualDeviceName) != 0) {
    bool listed = false;
    for (const WString& name : Build().GetAudioDevices()) listed |= name == WStringView(device);
    mHost = nullptr;
    if (!listed) GTEST_SKIP() << "ALSA does not list this device";
  }
  ALSA& host = Build(Layout(2, 8, true));
  host.GetVirtualMidi().Add(false, "Keys", "");
  Client& client = Attach();
  client.onBlock.store(MarkAudioThread);
  client.onInit = [&] {
    host.SetAudioDevice(device);
    host.SetBufferSize(64);
    for (unsigned int channel = 0; channel < host.GetAudioChannels(true).GetSize(); ++channel)
      host.EnableAudioChannel(true, channel, true);
    host.EnableAudioChannel(false, 0, true);
  };
  Start();
  host.EnableMidiPort(false, FindPort(L"Keys "), true);
  ASSERT_TRUE(WaitForBlocks(2));

  gCounting.store(true);
  const unsigned int start = client.blocks.load();
  const unsigned char notes[] = {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00};
  for (unsigned int i = 0; i < 100; ++i) host.GetVirtualMidi().Send(0, {notes, 6});
  ASSERT_TRUE(WaitForBlocks(start + 200));
  gCounting.store(false);
  host.OnStop();

  EXPECT_GT(client.eventCount.load(), 0u);
  EXPECT_EQ(gHeapCalls.load(), 0u) << "C heap calls on the audio thread";
  EXPECT_EQ(gFrameworkCalls.load(), 0u) << "standard allocator calls on the audio thread";
}

INSTANTIATE_TEST_SUITE_P(Devices, AudioThreadAllocations, ::testing::Values(ALSA::kVirtualDeviceName, L"null"));

}  // namespace
}  // namespace Vantor::System::Linux
