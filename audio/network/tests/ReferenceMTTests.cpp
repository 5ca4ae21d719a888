#include "audio/network/ReferenceMT.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace DSP {
namespace {

/// A heap object that knows whether it still lives; entering a dead one is
/// what the address sanitizer reports.
class Program final : public Vantor::Object {
 public:
  explicit Program(int value, std::atomic<int>* alive = nullptr) : mValue(value), mAlive(alive) {
    if (mAlive) mAlive->fetch_add(1);
  }
  ~Program() override {
    if (mAlive) mAlive->fetch_sub(1);
    mValue = -1;
  }
  int Enter() const noexcept { return mValue; }

 private:
  volatile int mValue;
  std::atomic<int>* mAlive;
};

Program* New(int value, std::atomic<int>* alive = nullptr) {
  return new (Vantor::Heap{}) Program(value, alive);
}

class ReferenceMTTest : public ::testing::Test {
 protected:
  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
};

TEST_F(ReferenceMTTest, ListAndCurrentEachHoldAReference) {
  std::atomic<int> alive{0};
  {
    Program* first = New(1, &alive);
    ReferenceMT<Program> references(*first);
    EXPECT_EQ(first->GetRetainCount(), 2u);
    Program* second = New(2, &alive);
    references.Publish(*second);
    EXPECT_EQ(&references.GetCurrent(), second);
    EXPECT_EQ(second->GetRetainCount(), 2u);
    EXPECT_EQ(first->GetRetainCount(), 1u) << "only the list holds the superseded one";
    EXPECT_EQ(references.GetCount(), 2u);
    references.Collect();
    EXPECT_EQ(references.GetCount(), 1u);
    EXPECT_EQ(alive.load(), 1);
  }
  EXPECT_EQ(alive.load(), 0);
}

TEST_F(ReferenceMTTest, CollectNeverFreesTheNewestNorWhatAReaderHolds) {
  std::atomic<int> alive{0};
  ReferenceMT<Program> references(*New(1, &alive));
  references.Collect();
  EXPECT_EQ(references.GetCount(), 1u);

  Program& held = references.Retain();
  references.Publish(*New(2, &alive));
  references.Publish(*New(3, &alive));
  references.Collect();
  ASSERT_EQ(references.GetCount(), 2u);
  EXPECT_EQ(&references[0], &held);
  held.Release();
  references.Collect();
  EXPECT_EQ(references.GetCount(), 1u);
  EXPECT_EQ(alive.load(), 1);
}

TEST_F(ReferenceMTTest, PublishingAListedObjectAgainMovesItToTheEnd) {
  Program* first = New(1);
  ReferenceMT<Program> references(*first);
  Vantor::Reference<Program, false> keep(first);
  Program* second = New(2);
  references.Publish(*second);
  references.Publish(*first);
  ASSERT_EQ(references.GetCount(), 2u);
  EXPECT_EQ(&references[1], first);
  EXPECT_EQ(&references.GetCurrent(), first);
  EXPECT_EQ(first->GetRetainCount(), 3u);
  EXPECT_EQ(second->GetRetainCount(), 1u);
}

TEST_F(ReferenceMTTest, PublishAndCollectInALoopNeverFreeWhatAReaderEnters) {
  // Under the address sanitizer an object freed between a reader's read of
  // the current pointer and its retain is a use after free. A collect that
  // went by the retain count alone freed such an object, whose count was
  // still 1 while the reader had read the pointer but not yet retained it.
  std::atomic<int> alive{0};
  ReferenceMT<Program> references(*New(0, &alive));
  std::atomic<bool> stop{false};
  std::atomic<unsigned int> reads{0};
  std::atomic<unsigned int> wrong{0};
  std::thread reader([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      const ReferenceMT<Program>::Retained program(references);
      if (program->Enter() < 0) wrong.fetch_add(1);
      reads.fetch_add(1, std::memory_order_relaxed);
    }
  });
  for (int i = 1; i <= 20000 || reads.load() < 1000; ++i) {
    references.Publish(*New(i, &alive));
    references.Collect();
  }
  stop.store(true);
  reader.join();
  references.Collect();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_EQ(references.GetCount(), 1u);
  EXPECT_EQ(alive.load(), 1);
}

}  // namespace
}  // namespace DSP
