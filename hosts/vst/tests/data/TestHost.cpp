// A VST 2.4 host for the plug-in tests, over the loader alone:
//
//   kerf_vst_test_host render PLUGIN.so NOTES.txt OUT.f32 TAIL_SECONDS [STATE]
//     sets the sample rate and the block size, then, as a host reopening a project does, the
//     instance's state to the bytes of the file STATE when given (effSetChunk); then plays the
//     notes (lines "start_seconds duration_seconds key velocity channel", as mid2notes.py writes
//     them) at 44100 Hz in blocks of 512 frames from 0 to the last note's end plus the tail, and
//     writes the two outputs interleaved as 32-bit floats. It never calls effEditIdle;
//   kerf_vst_test_host editor PLUGIN.so [STATE]
//     sets the state to the bytes of STATE when given, opens the editor in a window of its own
//     (effEditOpen) under the X server of DISPLAY, prints "host <id>" and "editor <id>" (the
//     window the plug-in put into it), then calls effEditIdle every 25 ms until standard input
//     ends, and closes the editor and the instance; the window takes the sizes the editor asks for
//     (audioMasterSizeWindow);
//   kerf_vst_test_host states PLUGIN.so OUT STATE...
//     on one instance, sets the state to the bytes of each file STATE in turn, printing the answer of
//     each effSetChunk on a line; writes the state it gives (effGetChunk) before the first to OUT.0
//     and after the Nth to OUT.N;
//   kerf_vst_test_host cycle PLUGIN.so
//     twice: loads the plug-in, opens two instances, closes them and unloads it; fails when a
//     thread is left or the plug-in stays loaded.
//
// Exit status 0 on success, 1 with the reason on standard error.

#include "hosts/common/testing/IdleUntilInputEnds.h"
#include "hosts/common/testing/ThreadCount.h"
#include "hosts/vst/VstInterface.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Vantor::Testing::CountThreads;
using namespace Vantor::System::Vst;

constexpr double kRate = 44100;
constexpr int kBlock = 512;

VstTimeInfo gTime{};

/// The window the editor lies in, which follows the sizes the editor asks for.
struct EditorWindow {
  Display* display = nullptr;
  ::Window window = 0;
} gEditorWindow;

std::intptr_t Host(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* pointer, float) {
  switch (opcode) {
    case kHostVersion:
      return 2400;
    case kHostSizeWindow:
      if (!gEditorWindow.window || index <= 0 || value <= 0) return 0;
      XResizeWindow(gEditorWindow.display, gEditorWindow.window, static_cast<unsigned int>(index),
                    static_cast<unsigned int>(value));
      return 1;
    case kHostGetTime:
      return reinterpret_cast<std::intptr_t>(&gTime);
    case kHostGetVendorString:
      std::strcpy(static_cast<char*>(pointer), "Kerf");
      return 1;
    case kHostGetProductString:
      std::strcpy(static_cast<char*>(pointer), "Test Host");
      return 1;
    default:
      return 0;
  }
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "kerf_vst_test_host: %s\n", why.c_str());
  return 1;
}

using Entry = AEffect* (*)(HostCallback);

Entry Load(const char* path, void*& library) {
  library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  return reinterpret_cast<Entry>(dlsym(library, "VSTPluginMain"));
}

struct Note {
  long on;
  long off;
  unsigned char key;
  unsigned char velocity;
};

/// The bytes of the file at path; empty when it cannot be read.
std::vector<char> ReadState(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// The first child of window; 0 without one.
::Window FirstChild(Display* display, ::Window window) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  const ::Window first = count ? children[0] : 0;
  if (children) XFree(children);
  return first;
}

int ShowEditor(const char* path, const char* statePath) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("no X server");
  void* library = nullptr;
  const Entry entry = Load(path, library);
  if (!entry) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  AEffect* effect = entry(&Host);
  if (!effect) return Fail("no instance");
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0);
  if (statePath) {
    std::vector<char> state = ReadState(statePath);
    if (state.empty()) return Fail(std::string("no state in ") + statePath);
    effect->dispatcher(effect, effSetChunk, 0, static_cast<std::intptr_t>(state.size()), state.data(), 0);
  }
  const ::Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
  XStoreName(display, host, "Kerf VST test host");
  XMapWindow(display, host);
  XSync(display, False);
  gEditorWindow = {display, host};
  if (!effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(host), 0)) return Fail("no editor");
  // As hosts do, the window takes the size the open editor gives.
  ERect* rect = nullptr;
  effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0);
  if (rect && rect->right > rect->left && rect->bottom > rect->top)
    XResizeWindow(display, host, rect->right - rect->left, rect->bottom - rect->top);
  XSync(display, False);
  std::printf("host 0x%lx\neditor 0x%lx\n", host, FirstChild(display, host));
  std::fflush(stdout);
  Vantor::Testing::IdleUntilInputEnds([&] {
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    XSync(display, False);
  });
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  gEditorWindow = {};
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  dlclose(library);
  XDestroyWindow(display, host);
  XCloseDisplay(display);
  return 0;
}

int Render(const char* path, const char* notesPath, const char* outPath, double tail, const char* statePath) {
  std::ifstream notesFile(notesPath);
  std::vector<Note> notes;
  double start = 0, length = 0, last = 0;
  int key = 0, velocity = 0, channel = 0;
  while (notesFile >> start >> length >> key >> velocity >> channel) {
    notes.push_back({std::lround(start * kRate), std::lround((start + length) * kRate), static_cast<unsigned char>(key),
                     static_cast<unsigned char>(velocity)});
    last = std::max(last, start + length);
  }
  if (notes.empty()) return Fail("no notes");
  void* library = nullptr;
  const Entry entry = Load(path, library);
  if (!entry) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  AEffect* effect = entry(&Host);
  if (!effect || effect->numOutputs < 2) return Fail("no stereo instance");
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0);
  if (statePath) {
    std::vector<char> state = ReadState(statePath);
    if (state.empty()) return Fail(std::string("no state in ") + statePath);
    effect->dispatcher(effect, effSetChunk, 0, static_cast<std::intptr_t>(state.size()), state.data(), 0);
  }
  gTime.tempo = 120;
  gTime.flags = kTimePlaying;
  const long total = static_cast<long>(std::ceil((last + tail) * kRate));
  // A multi-output instrument plays its main mix on the first two; the others are not recorded.
  std::vector<std::vector<float>> buffers(static_cast<std::size_t>(effect->numOutputs), std::vector<float>(kBlock));
  std::vector<float*> outputs;
  for (std::vector<float>& buffer : buffers) outputs.push_back(buffer.data());
  const std::vector<float>& left = buffers[0];
  const std::vector<float>& right = buffers[1];
  std::vector<float> interleaved;
  for (long at = 0; at < total; at += kBlock) {
    const int frames = static_cast<int>(std::min<long>(kBlock, total - at));
    std::vector<VstMidiEvent> midi;
    for (const Note& note : notes) {
      for (const bool on : {false, true}) {
        const long when = on ? note.on : note.off;
        if (when < at || when >= at + frames) continue;
        VstMidiEvent event{};
        event.type = kMidiEventType;
        event.byteSize = sizeof event;
        event.deltaFrames = static_cast<std::int32_t>(when - at);
        event.midiData[0] = on ? 0x90 : 0x80;
        event.midiData[1] = note.key;
        event.midiData[2] = on ? note.velocity : 0;
        midi.push_back(event);
      }
    }
    std::stable_sort(midi.begin(), midi.end(),
                     [](const VstMidiEvent& a, const VstMidiEvent& b) { return a.deltaFrames < b.deltaFrames; });
    std::vector<VstEvent*> pointers(2 + midi.size());
    pointers[0] = reinterpret_cast<VstEvent*>(static_cast<std::intptr_t>(midi.size()));
    for (std::size_t i = 0; i < midi.size(); ++i) pointers[2 + i] = reinterpret_cast<VstEvent*>(&midi[i]);
    // The list is a count, a reserved word and the pointers: laid out in the vector itself.
    effect->dispatcher(effect, effProcessEvents, 0, 0, pointers.data(), 0);
    effect->processReplacing(effect, nullptr, outputs.data(), frames);
    for (int i = 0; i < frames; ++i) {
      interleaved.push_back(left[i]);
      interleaved.push_back(right[i]);
    }
    gTime.ppqPosition += frames / kRate * 2;
  }
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  dlclose(library);
  std::ofstream out(outPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(interleaved.data()),
            static_cast<std::streamsize>(interleaved.size() * sizeof(float)));
  return out ? 0 : Fail(std::string("cannot write ") + outPath);
}

/// The instance's state (effGetChunk) written to path.
bool WriteState(AEffect* effect, const std::string& path) {
  void* bytes = nullptr;
  const std::intptr_t size = effect->dispatcher(effect, effGetChunk, 0, 0, &bytes, 0);
  std::ofstream out(path, std::ios::binary);
  if (size > 0) out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int SetStates(const char* path, const std::string& outPrefix, char** states, int count) {
  void* library = nullptr;
  const Entry entry = Load(path, library);
  if (!entry) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  AEffect* effect = entry(&Host);
  if (!effect) return Fail("no instance");
  effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
  effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0);
  bool written = WriteState(effect, outPrefix + ".0");
  for (int i = 0; i < count; ++i) {
    std::vector<char> state = ReadState(states[i]);
    const std::intptr_t answer =
        effect->dispatcher(effect, effSetChunk, 0, static_cast<std::intptr_t>(state.size()), state.data(), 0);
    std::printf("%ld\n", static_cast<long>(answer));
    written = WriteState(effect, outPrefix + "." + std::to_string(i + 1)) && written;
  }
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  dlclose(library);
  return written ? 0 : Fail("cannot write " + outPrefix);
}

int Cycle(const char* path) {
  const unsigned int before = CountThreads();
  for (int round = 1; round <= 2; ++round) {
    void* library = nullptr;
    const Entry entry = Load(path, library);
    if (!entry) return Fail(std::string("cannot load ") + path + ": " + dlerror());
    AEffect* first = entry(&Host);
    AEffect* second = entry(&Host);
    if (!first || !second) return Fail("no instance");
    std::printf("round %d: %u threads with two instances\n", round, CountThreads());
    first->dispatcher(first, effClose, 0, 0, nullptr, 0);
    second->dispatcher(second, effClose, 0, 0, nullptr, 0);
    dlclose(library);
    if (dlopen(path, RTLD_NOW | RTLD_NOLOAD)) return Fail("the plug-in stays loaded after dlclose");
    const unsigned int after = CountThreads();
    std::printf("round %d: %u threads after unloading, %u before loading\n", round, after, before);
    if (after != before) return Fail("threads left behind");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "render" && (argc == 6 || argc == 7))
    return Render(argv[2], argv[3], argv[4], std::atof(argv[5]), argc == 7 ? argv[6] : nullptr);
  if (command == "editor" && (argc == 3 || argc == 4)) return ShowEditor(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "states" && argc >= 5) return SetStates(argv[2], argv[3], argv + 4, argc - 4);
  if (command == "cycle" && argc == 3) return Cycle(argv[2]);
  std::fprintf(
      stderr,
      "usage: %s render PLUGIN.so NOTES.txt OUT.f32 TAIL [STATE] | editor PLUGIN.so [STATE] | states PLUGIN.so OUT "
      "STATE... | cycle PLUGIN.so\n",
      argv[0]);
  return 2;
}
