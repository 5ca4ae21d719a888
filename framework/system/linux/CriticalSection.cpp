/*
 * Backs the portable critical section with a pthread mutex on Linux; CriticalSection::Create
 * builds it on the given allocator and hands it out as the base type.
 */
#include "framework/system/CriticalSection.h"

#include <pthread.h>

namespace Vantor::System::Linux {

class CriticalSectionImpl final : public CriticalSection {
  VANTOR_OBJECT_CLASS(CriticalSectionImpl, CriticalSection, "System::Linux::CriticalSectionImpl")
 public:
  CriticalSectionImpl() noexcept {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // Recursive, so a thread already inside can Enter again without deadlocking; after two Enters
    // it takes two Leaves before another thread gets in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
  }
  ~CriticalSectionImpl() override { pthread_mutex_destroy(&mMutex); }

  void Enter() override { pthread_mutex_lock(&mMutex); }
  void Leave() override { pthread_mutex_unlock(&mMutex); }

 private:
  pthread_mutex_t mMutex;
};

}  // namespace Vantor::System::Linux

namespace Vantor::System {

Reference<CriticalSection> CriticalSection::Create(Detail::Allocator& allocator) {
  return new (Heap(allocator)) Linux::CriticalSectionImpl();
}

}  // namespace Vantor::System
