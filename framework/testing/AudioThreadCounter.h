#pragma once

// Proof that real-time code stays real-time: a test counts the heap calls and
// mutex locks its audio thread makes and expects none. Link vantor_testing
// into the test program (only there: it replaces allocation hooks and wraps
// the mutex calls of the whole program).

namespace Vantor::Testing {

/// Counts, while it lives, what code on the counted threads must not do on
/// the audio thread:
///
///   Testing::AudioThreadCounter counter;  // the calling thread counts
///   for (unsigned int i = 0; i < 10000; ++i) processor.Process(128);
///   counter.Stop();
///   EXPECT_EQ(counter.GetHeapCalls(), 0u);
///   EXPECT_EQ(counter.GetMutexLocks(), 0u);
///
/// A thread the test does not run itself (a host's audio thread) joins by
/// calling CountThisThread, typically from its block callback. Stop before
/// the test's own assertions: they lock and allocate too. One counter at a
/// time.
///
/// What is seen:
/// - heap calls: every C heap allocation and free (through the sanitizers'
///   allocation hooks; in a build without sanitizers, through the program's
///   own malloc, calloc, realloc, aligned allocations and free);
/// - framework calls: every Allocate and OnFree on the standard allocator,
///   which the counter replaces by a counting one while it lives (containers
///   made earlier keep the allocator they were made with: the heap count
///   still sees their calls);
/// - mutex locks: pthread_mutex_lock and pthread_mutex_trylock called by code
///   linked into the program (the framework's critical sections, std::mutex);
///   locks taken inside shared libraries are not seen.
class AudioThreadCounter {
 public:
  /// Starts counting from zero, on the calling thread too unless told otherwise.
  explicit AudioThreadCounter(bool countThisThread = true) noexcept;
  /// Stops, gives the standard allocator back and unmarks the calling thread.
  ~AudioThreadCounter();
  AudioThreadCounter(const AudioThreadCounter&) = delete;
  AudioThreadCounter& operator=(const AudioThreadCounter&) = delete;

  /// Ends counting; the figures stay readable.
  void Stop() noexcept;
  /// Counts again from zero, for a test that warms up under the counter.
  void Start() noexcept;

  unsigned int GetHeapCalls() const noexcept;
  unsigned int GetFrameworkCalls() const noexcept;
  unsigned int GetMutexLocks() const noexcept;

  /// Makes the calling thread a counted one for the rest of its life.
  static void CountThisThread() noexcept;

 private:
  bool mMarkedThisThread;
  bool mWasMarked;
};

}  // namespace Vantor::Testing
