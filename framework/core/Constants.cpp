#include "framework/core/Constants.h"

#include "framework/core/Random.h"
#include "framework/system/primitives/Clock.h"

#include <bit>

namespace Vantor {

const System::ThreadID kMainThreadID = System::GetThreadID();
const float kNanFloat32 = std::bit_cast<float>(0xFFFFFFFFu);
const double kNanFloat64 = std::bit_cast<double>(0xFFFFFFFFE0000000ull);
const std::int64_t kStartupTime = System::GetTime();

// Defined here so that it is seeded after kStartupTime.
unsigned int g_rnd_state = static_cast<unsigned int>(kStartupTime);

}  // namespace Vantor
