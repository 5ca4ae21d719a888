/*
 * Keeps running timing statistics in records that join their namespace's list on construction and
 * leave it on destruction. Record and Reset both end by counting a change on the record and on its
 * namespace. The clock pointer starts at a function returning zero, so it can be called before a
 * real clock is bound.
 */
#include "framework/system/Profiler.h"

#include <algorithm>
#include <cstring>

namespace Vantor::Debug {

namespace Detail {

double GetZeroTime() noexcept { return 0.0; }

double (*GetHighResTime)() noexcept = &GetZeroTime;

}  // namespace Detail

Profiler::Profiler(Namespace& space, CStringView name, unsigned int decimals) noexcept
    : mNamespace(space),
      mNameSize(static_cast<unsigned char>(std::min(name.GetSize(), kMaxNameSize))),
      mDecimals(decimals) {
  if (mNameSize) std::memcpy(mName, name.GetData(), mNameSize);
  space.GetProfilers().Add(*this);
  space.CountChange();
}

Profiler::~Profiler() {
  mNamespace.GetProfilers().Remove(*this);
  mNamespace.CountChange();
}

void Profiler::Record(double duration) noexcept {
  // A count at its limit stops with the total, so the average stays true.
  if (mCount != 0xFFFFFFFFu) {
    ++mCount;
    mTotal += duration;
  }
  // The start values lie far outside ordinary times, so a first 3.5 becomes both shortest and
  // longest.
  mShortest = std::min(mShortest, duration);
  mLongest = std::max(mLongest, duration);
  mLast = duration;
  CountChange();
}

void Profiler::Reset() noexcept {
  mCount = 0;
  mShortest = kShortestStart;
  mLongest = kLongestStart;
  mLast = 0.0;
  mTotal = 0.0;
  mStateIndex = 0;
  CountChange();
}

void Profiler::CountChange() noexcept {
  State::CountChange();
  mNamespace.CountChange();
}

}  // namespace Vantor::Debug
