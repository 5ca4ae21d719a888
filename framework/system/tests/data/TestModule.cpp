// A shared library for the dynamic-library tests: two exported functions.

extern "C" __attribute__((visibility("default"))) int KerfTestModuleAnswer() { return 42; }

/// An address inside the module, for finding the module's folder.
extern "C" __attribute__((visibility("default"))) const void* KerfTestModuleAddress() {
  return reinterpret_cast<const void*>(&KerfTestModuleAnswer);
}
