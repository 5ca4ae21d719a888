#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define KERF_SOURCE_BOUNDS_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KERF_SOURCE_BOUNDS_HEAP_HOOKS 1
#endif
#endif

#ifdef KERF_SOURCE_BOUNDS_HEAP_HOOKS
// The sanitizer's allocator, which counts the child's heap below.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* pointer);
#endif

namespace Vantor::VM::Testing {
namespace {

// Sources a user may download: whatever they hold, their compile refuses
// them or builds them in time and memory that grow with their length, and
// never takes the machine stack down. Each case is a construct repeated
// 10^5 times; it used to crash the compiler with a stack overflow (else-if
// chains, type names of instances of instances) or cost seconds and
// gigabytes (a run of merged symbols, nested array types).

constexpr int kRepeats = 100000;

/// A peak heap the child could not measure.
constexpr std::size_t kUnmeasured = SIZE_MAX;

/// The compile of one source in a child process: its outcome and what it cost.
struct Cost {
  std::string outcome;
  double seconds = 0;
  /// The most heap the compile held at once.
  std::size_t peakBytes = 0;
  bool crashed = false;
};

#ifdef KERF_SOURCE_BOUNDS_HEAP_HOOKS

std::atomic<std::size_t> gHeld{0};
std::atomic<std::size_t> gPeak{0};

void OnMalloc(const volatile void*, std::size_t size) {
  const std::size_t held = gHeld.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t peak = gPeak.load(std::memory_order_relaxed);
  while (held > peak && !gPeak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

void OnFree(const volatile void* pointer) {
  gHeld.fetch_sub(__sanitizer_get_allocated_size(pointer), std::memory_order_relaxed);
}

/// Starts counting the child's heap.
void StartHeapCount() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }

/// The most heap the child held at once since StartHeapCount.
std::size_t PeakHeapBytes() { return gPeak.load(); }

#else

/// A kibibyte figure of /proc/self/status ("VmRSS", "VmHWM"), in bytes.
std::size_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoull(line.substr(field.size() + 1)) * 1024;
  return 0;
}

std::size_t gResidentAtStart = 0;
bool gPeakReset = false;

/// Without the sanitizer's allocator hooks, the growth of the child's peak resident size stands for its peak
/// heap: "5" to clear_refs sets the peak to what is resident now.
void StartHeapCount() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  gPeakReset = static_cast<bool>(clearRefs << "5" << std::flush);
  gResidentAtStart = StatusBytes("VmRSS");
}

std::size_t PeakHeapBytes() {
  if (!gPeakReset) return kUnmeasured;
  const std::size_t peak = StatusBytes("VmHWM");
  return peak > gResidentAtStart ? peak - gResidentAtStart : 0;
}

#endif

/// Writes all of text to a pipe.
void WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = write(fd, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

/// Compiles text as "main.txt" in a forked child, which reports "linked" or
/// the published "stage: message" and its peak heap; the CPU time is the
/// child's own, so neither the rest of the suite nor the machine's load
/// counts in it.
Cost CompileInChild(ScriptHarness& harness, const std::string& text) {
  harness.Source(L"main.txt", CStringView(text.c_str(), static_cast<unsigned int>(text.size())));
  int channel[2];
  if (pipe(channel) != 0) return {"no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(channel[0]);
    StartHeapCount();
    std::string outcome = "linked";
    if (!harness.Build(L"main.txt")) {
      const PublishedError error = harness.Error(L"main.txt");
      outcome = error.stage + ": " + error.message;
    }
    WriteAll(channel[1], std::to_string(PeakHeapBytes()) + " " + outcome);
    _exit(0);
  }
  close(channel[1]);
  Cost cost;
  char buffer[256];
  for (ssize_t read; (read = ::read(channel[0], buffer, sizeof buffer)) > 0;) cost.outcome.append(buffer, read);
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  cost.crashed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  const std::size_t space = cost.outcome.find(' ');
  if (space != std::string::npos) {
    cost.peakBytes = std::stoull(cost.outcome.substr(0, space));
    cost.outcome.erase(0, space + 1);
  }
  cost.seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return cost;
}

std::string Repeat(const std::string& text, int count) {
  std::string repeated;
  repeated.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) repeated += text;
  return repeated;
}

struct Case {
  const char* name;
  std::function<std::string()> source;
  /// "linked", or the published error.
  const char* outcome;
};

const Case kCases[] = {
    {"an else-if chain",
     [] {
       std::string text = "Int32 x = 3; if (x == 0) { x = 1; }";
       for (int i = 1; i < kRepeats; ++i) text += " else if (x == " + std::to_string(i) + ") { x = 1; }";
       return text;
     },
     "linked"},
    {"nested array types", [] { return Repeat("Array@", kRepeats) + "Int32 a;"; }, "parse: scope too deep"},
    {"nested function types", [] { return Repeat("Fn@", kRepeats) + "Int32 a;"; }, "parse: scope too deep"},
    {"nested script template types",
     [] { return "template (T) struct W { T v; }; " + Repeat("W@", kRepeats) + "Int32 a;"; },
     "parse: scope too deep"},
    {"a run of prefix increments", [] { return "Int32 x = 0; " + Repeat("++", kRepeats) + "x;"; },
     "compile: expected semicolon"},
    {"spaced prefix increments", [] { return "Int32 x = 0; " + Repeat("++ ", kRepeats) + "x;"; },
     "parse: scope too deep"},
    {"prefix minus and not", [] { return "Print(" + Repeat("- !", kRepeats) + "1);"; }, "parse: scope too deep"},
    {"a long sum", [] { return "Print(1" + Repeat(" + 1", kRepeats) + ");"; }, "parse: scope too deep"},
    {"nested brackets", [] { return Repeat("(", kRepeats) + Repeat(")", kRepeats) + ";"; },
     "parse: scope too deep"},
    {"nested typeof", [] { return Repeat("typeof(", kRepeats) + "1" + Repeat(")", kRepeats) + " a;"; },
     "parse: scope too deep"},
    {"nested declarations", [] { return Repeat("auto a = ", kRepeats) + "1;"; }, "parse: scope too deep"},
    {"many statements", [] { return "Int32 x = 0; " + Repeat("x = x + 1; ", kRepeats); }, "linked"},
    {"many globals",
     [] {
       std::string text;
       for (int i = 0; i < kRepeats; ++i) text += "UInt8 g" + std::to_string(i) + ";";
       return text;
     },
     "compile: zero or invalid size"},
    {"many texts",
     [] {
       std::string text;
       for (int i = 0; i < kRepeats; ++i) text += "Print(\"t" + std::to_string(i) + "\");";
       return text;
     },
     "linked"},
    {"many functions",
     [] {
       std::string text;
       for (int i = 0; i < kRepeats; ++i) text += "Int32 f" + std::to_string(i) + "() { return 1; }";
       return text;
     },
     "linked"},
    {"many arguments", [] { return "Print(Join(\"a\"" + Repeat(", \"a\"", kRepeats) + "));"; }, "linked"},
    {"a long array literal", [] { return "Array@Int32 a = [0" + Repeat(", 1", kRepeats) + "];"; }, "linked"},
    {"a long member chain",
     [] { return "object O { Int32 v; }; impl O O Self() { return this; } O o; o" + Repeat(".Self()", kRepeats) + ";"; },
     "linked"},
    {"many switch cases",
     [] {
       std::string text = "Int32 x = 1; switch (x) {";
       for (int i = 0; i < kRepeats; ++i) text += " case " + std::to_string(i) + ": x = 2; break;";
       return text + " }";
     },
     "linked"},
    {"many struct members",
     [] {
       std::string text = "struct S {";
       for (int i = 0; i < kRepeats; ++i) text += " UInt8 m" + std::to_string(i) + ";";
       return text + " }; S s;";
     },
     "compile: zero or invalid size"},
};

/// Far above what a linear compile of these sizes takes under the sanitizers,
/// far below what the quadratic and runaway cases took.
constexpr double kSecondsBudget = 20;
/// Peak heap per byte of source.
constexpr std::size_t kBytesPerSourceByte = 200;

TEST(SourceBounds, NoSourceCrashesTheCompilerOrOutgrowsItsLength) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "one thread compiles: nothing to race; the budgets are AddressSanitizer's";
#endif
  ScriptHarness harness;
  for (const Case& c : kCases) {
    const std::string text = c.source();
    const Cost cost = CompileInChild(harness, text);
    EXPECT_FALSE(cost.crashed) << c.name;
    EXPECT_EQ(cost.outcome, c.outcome) << c.name;
    EXPECT_LT(cost.seconds, kSecondsBudget) << c.name;
    if (cost.peakBytes == kUnmeasured) {
      std::printf("%s: the peak heap is not measured (/proc/self/clear_refs refused)\n", c.name);
      continue;
    }
    EXPECT_LT(cost.peakBytes, text.size() * kBytesPerSourceByte) << c.name;
  }
}

}  // namespace
}  // namespace Vantor::VM::Testing
