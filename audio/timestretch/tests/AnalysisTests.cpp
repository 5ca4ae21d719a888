#include "audio/timestretch/Analysis.h"

#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <thread>

namespace Chrona {
namespace {

class SteppedAnalysis final : public Analysis {
 public:
  using Analysis::SetProgress;
};

TEST(AnalysisTest, StartsAtNothingAnalysed) {
  Vantor::Reference<SteppedAnalysis> analysis(new (Vantor::Heap{}) SteppedAnalysis());
  EXPECT_EQ(analysis->GetProgress(), 0.0f);
}

TEST(AnalysisTest, AWorkersProgressReachesTheReader) {
  Vantor::Reference<SteppedAnalysis> analysis(new (Vantor::Heap{}) SteppedAnalysis());
  std::thread worker([&] {
    for (int step = 1; step <= 8; ++step) analysis->SetProgress(static_cast<float>(step) / 8.0f);
  });
  worker.join();
  EXPECT_EQ(analysis->GetProgress(), 1.0f);
  EXPECT_TRUE(analysis->IsA<Analysis>());
}

}  // namespace
}  // namespace Chrona
