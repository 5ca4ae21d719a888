/*
 * Drives a moving average through pushes and resizes, and compares its sum, average, reciprocal
 * and position with the contents of its window. The first test resizes an average already in use;
 * the second gets its fresh averages from an array that grows.
 */
#include "audio/network/MovingAverage.h"

#include "framework/core/Array.h"

#include <gtest/gtest.h>

// The moving average: its restart over a window of one value, and the
// element an array of averages grows by.

namespace DSP {
namespace {

TEST(MovingAverageTest, SetSizeRestartsOverAWindowOfTheInitialValue) {
  MovingAverage<float> average(3);
  average.Push(9.0f);
  average.Push(5.0f);
  average.SetSize(4, 2.0f);
  ASSERT_EQ(average.GetLength(), 4u);
  for (float value : average.GetWindow()) EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(average.GetSum(), 8.0f);
  EXPECT_EQ(average.GetAverage(), 2.0f);
  EXPECT_EQ(average.GetReciprocal(), 0.25f);
  EXPECT_EQ(average.GetPosition(), 0u);
  // The window holds 2, 2, 2, 2 here; replacing one gives 6 + 2 + 2 + 2 = 12, and 12 / 4 is 3.
  average.Push(6.0f);
  EXPECT_EQ(average.GetAverage(), 3.0f) << "the first push replaces one of the four";
  average.SetSize(2, 1.0f);
  EXPECT_EQ(average.GetLength(), 2u) << "a smaller window";
  EXPECT_EQ(average.GetSum(), 2.0f);
}

TEST(MovingAverageTest, AnArrayGrowsByAveragesOfOneZero) {
  Vantor::Array<MovingAverage<float>> averages(2);
  averages[0].SetSize(4, 2.0f);
  averages.SetSize(5);
  ASSERT_EQ(averages.GetSize(), 5u);
  EXPECT_EQ(averages[0].GetSum(), 8.0f) << "the existing average moved with its window";
  EXPECT_EQ(averages[0].GetLength(), 4u);
  // Element 1 was there before the growth but never resized, so starting at 1 holds it to the same
  // state as the added elements 2 to 4.
  for (unsigned int i = 1; i < 5; ++i) {
    EXPECT_EQ(averages[i].GetLength(), 1u);
    EXPECT_EQ(averages[i].GetWindow()[0], 0.0f);
    EXPECT_EQ(averages[i].GetReciprocal(), 1.0f);
    EXPECT_EQ(averages[i].GetSum(), 0.0f);
    EXPECT_EQ(averages[i].GetAverage(), 0.0f);
    EXPECT_EQ(averages[i].GetPosition(), 0u);
  }
  averages[4].Push(3.0f);
  EXPECT_EQ(averages[4].GetAverage(), 3.0f);
}

}  // namespace
}  // namespace DSP
