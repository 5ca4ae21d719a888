/*
 * Pins down how the allocators made by CreateAllocator lay out, reuse and return memory, mostly by
 * comparing block addresses. The block allocator hands out consecutive pieces and gives its memory
 * back when it ends; the recycling one keeps a freed block for a later request of the same size. A
 * Reference owns the allocator in these tests, so leaving its scope ends it. Blocks must therefore
 * not be touched after that point.
 */
#include "framework/core/BlockAlloc.h"
#include "framework/core/RecycleAlloc.h"
#include "framework/core/Reference.h"
#include "framework/core/SystemAllocator.h"
#include "framework/system/primitives/DebugHooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Vantor::Detail {
namespace {

// Global because the debug handler is a plain function that receives just the text. It gathers
// text across calls, so a test clears it before installing CaptureLog.
std::string gLogged;
void CaptureLog(const char* text) { gLogged += text; }

std::uintptr_t Address(void* block) { return reinterpret_cast<std::uintptr_t>(block); }

TEST(BlockAlloc, ConsecutiveRequestsFollowEachOtherWithoutAGap) {
  Reference<Allocator> allocator(CreateAllocator(kBlockAllocatorKind));
  void* three = allocator->Allocate(3, {});
  void* five = allocator->Allocate(5, {});
  EXPECT_EQ(Address(five) - Address(three), 3u);
  allocator->OnFree(three);  // does nothing: the next request follows five
  EXPECT_EQ(Address(allocator->Allocate(1, {})) - Address(five), 5u);
}

TEST(BlockAlloc, RequestsOfEightBytesOrMoreAreAligned) {
  // Containers kept their 8-byte nodes after odd-sized arrays at odd addresses.
  Reference<Allocator> allocator(CreateAllocator(kBlockAllocatorKind));
  allocator->Allocate(3, {});
  EXPECT_EQ(Address(allocator->Allocate(8, {})) % 8, 0u);
  allocator->Allocate(1, {});
  // From a start aligned to 16, the pieces so far lie at offsets 0, 8 and 16. The next free byte
  // is 17, so the 24 bytes have to move up to 32; offset 24 would satisfy 8 but not 16.
  EXPECT_EQ(Address(allocator->Allocate(24, {})) % 16, 0u);
  allocator->Allocate(5, {});
  EXPECT_EQ(Address(allocator->Allocate(12, {})) % 8, 0u);
}

TEST(BlockAlloc, RequestBeyondTheRoomStartsANewBlock) {
  gLogged.clear();
  // The handler is shared by the whole program, so the previous one is kept and put back at the
  // end.
  System::DebugHandler previous = System::SetDebugHandler(CaptureLog);
  Reference<BlockAlloc> allocator(*new (GetGlobalAllocator()) BlockAlloc());
  EXPECT_EQ(gLogged, "BlockAlloc");
  // Leaves 10 bytes of room, one too few for the 11 asked for next.
  void* first = allocator->Allocate(BlockAlloc::kBlockSize - 10, {});
  void* second = allocator->Allocate(11, {});
  EXPECT_EQ(allocator->GetBlockCount(), 2u);
  // The heap may place the second block below the first, and an unsigned difference taken the
  // wrong way round would wrap to a huge number.
  EXPECT_GE(Address(second) > Address(first) ? Address(second) - Address(first) : Address(first) - Address(second),
            11u);
  // The older block still has 10 bytes left but is never used again.
  allocator->Allocate(5, {});
  EXPECT_EQ(allocator->GetBlockCount(), 2u);
  EXPECT_EQ(gLogged, "BlockAllocBlockAlloc");
  System::SetDebugHandler(previous);
}

TEST(BlockAlloc, RequestAboveTheBlockSizeGetsABlockOfItsOwn) {
  // Such a request used to be served past the end of a 1 MiB block.
  Reference<BlockAlloc> allocator(*new (GetGlobalAllocator()) BlockAlloc());
  void* small = allocator->Allocate(16, {});
  unsigned char* large = static_cast<unsigned char*>(allocator->Allocate(3 * BlockAlloc::kBlockSize, {}));
  large[0] = 1;
  large[3 * BlockAlloc::kBlockSize - 1] = 2;  // ASan checks the whole block is ours
  EXPECT_EQ(allocator->GetBlockCount(), 2u);
  // The current block keeps serving small requests.
  EXPECT_EQ(Address(allocator->Allocate(8, {})) - Address(small), 16u);
}

TEST(BlockAlloc, EndingReturnsEveryBlockToTheStandardAllocator) {
  Allocator& standard = GetGlobalAllocator();
  unsigned int before = standard.GetAllocationCount();
  {
    Reference<Allocator> allocator(CreateAllocator(kBlockAllocatorKind));
    // Two requests of half a block plus one byte need two bytes more than a block holds, so no two
    // share one and five requests take five blocks.
    for (int i = 0; i < 5; ++i) allocator->Allocate(BlockAlloc::kBlockSize / 2 + 1, {});
    EXPECT_EQ(standard.GetAllocationCount(), before + 6);  // five blocks and the allocator
  }
  EXPECT_EQ(standard.GetAllocationCount(), before);
}

TEST(RecycleAlloc, FreedBlockServesTheNextRequestOfExactlyItsSize) {
  Reference<Allocator> allocator(CreateAllocator(kRecycleAllocatorKind));
  void* hundred = allocator->Allocate(100, {});
  allocator->OnFree(hundred);
  void* other = allocator->Allocate(101, {});
  EXPECT_NE(other, hundred);
  EXPECT_EQ(allocator->Allocate(100, {}), hundred);
  EXPECT_EQ(Address(hundred) % 8, 0u);
  allocator->OnFree(hundred);
  allocator->OnFree(other);
}

TEST(RecycleAlloc, ReusesLastFreedFirst) {
  Reference<Allocator> allocator(CreateAllocator(kRecycleAllocatorKind));
  void* a = allocator->Allocate(24, {});
  void* b = allocator->Allocate(24, {});
  allocator->OnFree(a);
  allocator->OnFree(b);
  EXPECT_EQ(allocator->Allocate(24, {}), b);
  EXPECT_EQ(allocator->Allocate(24, {}), a);
  allocator->OnFree(a);
  allocator->OnFree(b);
}

TEST(RecycleAlloc, LargeBlocksGoBackToTheHeapAtOnce) {
  Reference<Allocator> allocator(CreateAllocator(kRecycleAllocatorKind));
  unsigned char* large = static_cast<unsigned char*>(allocator->Allocate(70000, {}));
  large[69999] = 1;
  RecycleAlloc::Memory& header = RecycleAlloc::Memory::Of(large);
  EXPECT_EQ(header.GetSize(), 70000u);
  allocator->OnFree(large);
  // Nothing is kept for reuse, so ASan would report a leak or a double free otherwise.
  void* again = allocator->Allocate(70000, {});
  allocator->OnFree(again);
}

TEST(CreateAllocator, OtherKindsGiveASystemAllocator) {
  // Neither named kind is matched here, so the fallback makes a new allocator on the heap instead
  // of handing out the global one.
  for (Key32 kind : {Key32(""), Key32("Standard"), Key32(0u)}) {
    Reference<Allocator> allocator(CreateAllocator(kind));
    EXPECT_TRUE(allocator->IsA<SystemAllocator>());
    EXPECT_NE(&*allocator, &GetGlobalAllocator());
    EXPECT_TRUE(allocator->IsOnHeap());
  }
  EXPECT_EQ(kBlockAllocatorKind.GetValue(), 0x0CE66FB0u);
  Reference<Allocator> block(CreateAllocator(kBlockAllocatorKind));
  EXPECT_TRUE(block->IsA<BlockAlloc>());
  Reference<Allocator> recycle(CreateAllocator(kRecycleAllocatorKind));
  EXPECT_TRUE(recycle->IsA<RecycleAlloc>());
}

}  // namespace
}  // namespace Vantor::Detail
