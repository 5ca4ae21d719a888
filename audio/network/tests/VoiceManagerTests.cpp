/*
 * Tests the pool that hands out four-lane voice blocks, using a toy block whose lane bits are set
 * by hand. Start marks lanes as running and reports them to the manager; the tests then end voices
 * through the activity table, ResetLane or Deallocate. They compare the active count, the list of
 * live voices, the free list and the order in which blocks report being freed.
 */
#include "audio/network/VoiceManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace Nodal {
namespace {

/// A block of lane bits that a test sets by hand.
struct ToyBlock : VoiceManager<ToyBlock>::AbstractVoiceBlock {
  ToyBlock(unsigned int index, std::vector<unsigned int>& freed) : index(index), freed(&freed) {}

  unsigned int GetLaneBits() const noexcept { return lanes; }
  // Masked with the running lanes, so an ended bit on a silent lane has no effect: 1101 with lanes
  // 0111 gives 0101.
  unsigned int GetEndedLanes() const noexcept { return ended & lanes; }
  void ResetLane(unsigned int lane) noexcept { lanes &= ~(1u << lane); }
  void OnFree() noexcept { freed->push_back(index); }

  unsigned int index;
  unsigned int lanes = 0;
  unsigned int ended = 0;
  std::vector<unsigned int>* freed;
};

using Manager = VoiceManager<ToyBlock>;
using Activity = Manager::ProcessActivity<true, ToyBlock>;

class VoiceManagerTest : public ::testing::Test {
 protected:
  VoiceManagerTest() { voices.Allocate<ToyBlock>(3, freed); }

  /// Starts the lanes of block as the sampler's voice creation does.
  void Start(unsigned int block, unsigned int lanes) {
    // Sets each lane's bit before reporting the voice, in rising lane order. The block is not
    // taken off the free list here.
    ToyBlock& toy = voices[block];
    for (unsigned int lane = 0; lane < 4; ++lane) {
      if (!((lanes >> lane) & 1u)) continue;
      toy.lanes |= 1u << lane;
      voices.OnStarted(toy.voiceRefs[lane]);
    }
  }

  // Walks the free list from its oldest entry to the block taken next, which the list itself calls
  // GetFirst.
  std::vector<unsigned int> FreeOrder() {
    std::vector<unsigned int> order;
    for (Manager::AbstractVoiceBlock& block : voices.GetFreeBlocks()) order.push_back(static_cast<ToyBlock&>(block).index);
    return order;
  }

  // Declared before the manager so that it outlives the blocks, which keep a pointer to it.
  std::vector<unsigned int> freed;
  Manager voices;
};

TEST_F(VoiceManagerTest, ThePoolIsBuiltFreeInPoolOrderWithEverySlotNamingABlock) {
  EXPECT_EQ(voices.GetNumBlock(), 3u);
  EXPECT_EQ(voices.GetSlotCapacity(), 12u);
  EXPECT_EQ(FreeOrder(), (std::vector<unsigned int>{0, 1, 2}));
  EXPECT_EQ(&static_cast<ToyBlock&>(*voices.GetFreeBlocks().GetFirst()), &voices[2]) << "taken first: the newest";
  // A pool that had not started as many voices as it has slots used to
  // hold unwritten slots, which the first steals read.
  for (unsigned int slot = 0; slot < voices.GetSlotCapacity(); ++slot) {
    // The 12 slots cycle through the three blocks, so slot 4 names block 1, and each starts at
    // lane 0.
    EXPECT_EQ(&voices.GetSlot(slot), &voices[slot % 3].voiceRefs[0]) << slot;
    EXPECT_EQ(voices.GetSlot(slot).lane, 0u);
  }
  for (unsigned int lane = 0; lane < 4; ++lane) EXPECT_EQ(&voices[1].voiceRefs[lane].GetBlock(), &voices[1]);
}

TEST_F(VoiceManagerTest, TheActivityPassEndsOnlyTheTestedLanesThatEnded) {
  Start(1, 0b0111);
  ToyBlock& block = voices[1];
  block.ended = 0b1101;
  // The table index is the mask of lanes to test. Running and ended gives 0101, and the mask 0011
  // leaves only lane 0 to end.
  Activity::Table::kFunctions[0b0011](voices, block);
  EXPECT_EQ(block.lanes, 0b0110u) << "lane 2 ended but was not tested";
  EXPECT_EQ(voices.GetNumActive(), 2);
  EXPECT_EQ(voices.GetVoices().GetCount(), 2u) << "the ended voice left the live list";
  EXPECT_EQ(voices.GetVoices().GetLast(), &block.voiceRefs[1]);
  EXPECT_TRUE(freed.empty());

  block.ended = 0b1111;
  Activity::Table::kFunctions[block.lanes](voices, block);
  EXPECT_EQ(voices.GetNumActive(), 0);
  EXPECT_TRUE(voices.GetVoices().IsEmpty());
  // Two lanes end in this pass, yet the block reports being freed once, when its last lane has
  // gone.
  EXPECT_EQ(freed, (std::vector<unsigned int>{1}));
  EXPECT_EQ(FreeOrder().back(), 1u) << "a freed block joins the end, where the next is taken";
}

TEST_F(VoiceManagerTest, AResetWithoutUnlinkKeepsTheVoiceListed) {
  Start(0, 0b0001);
  // With false the active count still drops, but the voice stays linked, so unlinking is left to
  // the caller.
  voices.ResetLane(voices[0], 0, false);
  EXPECT_EQ(voices.GetNumActive(), 0);
  EXPECT_EQ(voices.GetVoices().GetCount(), 1u);
}

TEST_F(VoiceManagerTest, DeallocationEndsTheVoicesFreesTheBlocksAndEmptiesThePool) {
  Start(0, 0b1001);
  Start(2, 0b0010);
  voices.GetFreeBlocks().Remove(voices[0]);
  voices.Deallocate();
  // Block 0 had two voices but appears once, and block 1, which had none, does not appear.
  EXPECT_EQ(freed, (std::vector<unsigned int>{2, 0})) << "last to first, each block in use once";
  EXPECT_EQ(voices.GetNumActive(), 0);
  EXPECT_TRUE(voices.GetVoices().IsEmpty());
  EXPECT_TRUE(voices.GetFreeBlocks().IsEmpty());
  EXPECT_EQ(voices.GetNumBlock(), 0u);
  EXPECT_EQ(voices.GetSlotCapacity(), 0u);
  voices.Deallocate();
  EXPECT_EQ(voices.GetNumBlock(), 0u) << "a second deallocation does nothing";
}

}  // namespace
}  // namespace Nodal
