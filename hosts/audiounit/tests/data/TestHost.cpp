// An Audio Unit host for the plug-in tests, over the loader, the interface header and Xlib alone:
//
//   kerf_au_test_host cycle PLUGIN.so
//     twice: loads the plug-in, opens two units (one through each entry point), renders a block
//     with a note in each, closes them and unloads it; fails when a thread is left, the plug-in
//     stays loaded or a block is silent.
//   kerf_au_test_host play PLUGIN.so KEY SECONDS OUT.f32 [STATE]
//     opens a unit through each entry point; with STATE, sets the bytes of the file STATE as each
//     unit's state (the "data" of the class info, property 0), calling no idle function at all;
//     then plays KEY from the next block on for SECONDS in blocks of 256 frames at 44100 Hz and
//     writes what the factory's unit played, then what the Component Manager's unit played, each
//     as its two channels interleaved in 32-bit floats.
//   kerf_au_test_host editor PLUGIN.so [STATE]
//     opens a unit (with STATE's bytes as its state when given), finds the view factory that
//     property 31 names in the object it names, puts the factory's view into a window of its own,
//     prints "host <id>", "container <id>" and what xwininfo -tree says of the host window, calls
//     the idle function every 25 ms until standard input ends, then releases the view and closes
//     the unit; under the X server of DISPLAY. The window takes the view's size as the view changes it.
//
// Exit status 0 on success, 1 with the reason on standard error.

#include "hosts/audiounit/AudioUnitInterface.h"
#include "hosts/common/testing/IdleUntilInputEnds.h"
#include "hosts/common/testing/ThreadCount.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Vantor::Testing::CountThreads;
using namespace Vantor::System::AudioUnitV2;

using Factory = AudioComponentPlugInInterface* (*)(const AudioComponentDescription*);
using Entry = ComponentResult (*)(ComponentParameters*, void*);
using Idle = void (*)();

constexpr std::uint32_t kFrames = 256;
constexpr double kRate = 44100;

int Fail(const std::string& why) {
  std::fprintf(stderr, "kerf_au_test_host: %s\n", why.c_str());
  return 1;
}

/// The loaded plug-in's entry points.
struct Plugin {
  void* library = nullptr;
  Factory factory = nullptr;
  Entry entry = nullptr;
  Idle idle = nullptr;

  bool Load(const char* path) {
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    factory = reinterpret_cast<Factory>(dlsym(library, "AudioUnitFactory"));
    entry = reinterpret_cast<Entry>(dlsym(library, "AudioUnitEntry"));
    idle = reinterpret_cast<Idle>(dlsym(library, "AudioUnitIdle"));
    return factory && entry && idle;
  }
};

template <class Function>
Function Method(AudioComponentPlugInInterface* block, std::int16_t selector) {
  return reinterpret_cast<Function>(block->Lookup(selector));
}

/// One open unit and the way into it: the factory's block, or the Component
/// Manager's entry with the unit's storage. Every call takes the same
/// arguments either way.
struct Unit {
  AudioComponentPlugInInterface* block = nullptr;
  Entry entry = nullptr;
  void* storage = nullptr;

  OSStatus Midi(std::uint32_t status, std::uint32_t key, std::uint32_t velocity) const {
    if (block) return Method<MidiEventProc>(block, kSelectMidiEvent)(block, status, key, velocity, 0);
    return Call(kSelectMidiEvent, {status, key, velocity, 0});
  }
  OSStatus SetProperty(std::uint32_t id, const void* data, std::uint32_t size) const {
    if (block) return Method<SetPropertyProc>(block, kSelectSetProperty)(block, id, kScopeGlobal, 0, data, size);
    return Call(kSelectSetProperty, {id, kScopeGlobal, 0, reinterpret_cast<std::intptr_t>(data), size});
  }
  /// Renders frames at sampleTime into left and right.
  OSStatus Render(double sampleTime, std::uint32_t frames, float* left, float* right) const {
    AudioBufferListOf<2> list{2, {{1, frames * 4, left}, {1, frames * 4, right}}};
    const AudioTimeStamp stamp{sampleTime, 0, 1, 1, 0};
    AudioUnitRenderActionFlags flags = 0;
    auto* buffers = reinterpret_cast<AudioBufferList*>(&list);
    if (block) return Method<RenderProc>(block, kSelectRender)(block, &flags, &stamp, 0, frames, buffers);
    return Call(kSelectRender, {reinterpret_cast<std::intptr_t>(&flags), reinterpret_cast<std::intptr_t>(&stamp), 0,
                                frames, reinterpret_cast<std::intptr_t>(buffers)});
  }

 private:
  ComponentResult Call(std::int16_t selector, std::initializer_list<std::intptr_t> arguments) const {
    ComponentParametersOf<6> parameters{0, static_cast<std::uint8_t>(8 * arguments.size()), selector, {}};
    std::copy(arguments.begin(), arguments.end(), parameters.params);
    return entry(reinterpret_cast<ComponentParameters*>(&parameters), storage);
  }
};

/// The unit of the factory's block; an empty unit when it does not open.
Unit OpenFactoryUnit(const Plugin& plugin) {
  AudioComponentPlugInInterface* block = plugin.factory(nullptr);
  if (!block || block->Open(block, reinterpret_cast<ComponentInstance>(block)) != kNoError) return {};
  return {block, nullptr, nullptr};
}

/// The unit of the Component Manager's entry; an empty unit when it does not open.
Unit OpenEntryUnit(const Plugin& plugin) {
  void* storage = nullptr;
  ComponentParametersOf<2> open{0, 16, kSelectOpen, {1, reinterpret_cast<std::intptr_t>(&storage)}};
  if (plugin.entry(reinterpret_cast<ComponentParameters*>(&open), nullptr) != kNoError || !storage) return {};
  return {nullptr, plugin.entry, storage};
}

/// Closes the unit; false when the Component Manager's close leaves its storage.
bool CloseUnit(Unit& unit) {
  if (unit.block) {
    unit.block->Close(unit.block);
    return true;
  }
  ComponentParametersOf<2> close{0, 16, kSelectClose, {1, reinterpret_cast<std::intptr_t>(&unit.storage)}};
  unit.entry(reinterpret_cast<ComponentParameters*>(&close), unit.storage);
  return unit.storage == nullptr;
}

/// Plays key 69 and renders one block; its loudest sample.
float RenderNote(const Unit& unit) {
  unit.Midi(0x90, 69, 100);
  std::vector<float> left(kFrames), right(kFrames);
  if (unit.Render(0, kFrames, left.data(), right.data()) != kNoError) return 0;
  float loudest = 0;
  for (float sample : left) loudest = sample > loudest ? sample : loudest;
  return loudest;
}

int Cycle(const char* path) {
  const unsigned int before = CountThreads();
  for (int round = 1; round <= 2; ++round) {
    Plugin plugin;
    if (!plugin.Load(path)) return Fail(std::string("cannot load ") + path + ": " + dlerror());
    Unit units[] = {OpenFactoryUnit(plugin), OpenEntryUnit(plugin)};
    if (!units[0].block) return Fail("the factory's unit does not open");
    if (!units[1].storage) return Fail("the Component Manager's unit does not open");
    if (RenderNote(units[0]) <= 0 || RenderNote(units[1]) <= 0) return Fail("a note is silent");
    std::printf("round %d: %u threads with two units\n", round, CountThreads());
    CloseUnit(units[0]);
    if (!CloseUnit(units[1])) return Fail("close leaves the storage");
    dlclose(plugin.library);
    if (dlopen(path, RTLD_NOW | RTLD_NOLOAD)) return Fail("the plug-in stays loaded after dlclose");
    const unsigned int after = CountThreads();
    std::printf("round %d: %u threads after unloading, %u before loading\n", round, after, before);
    if (after != before) return Fail("threads left behind");
  }
  return 0;
}

/// A value the host owns: never released by the unit, so nothing to free.
void Keep(CF::Type*) {}

/// Sets the file's bytes as the unit's state: a class info holding only its "data".
bool Restore(const Unit& unit, const std::vector<char>& state) {
  CF::Data data{{CF::kTypeData, 1, &Keep}, state.size(), reinterpret_cast<const std::uint8_t*>(state.data())};
  const CF::String key{{CF::kTypeString, 1, &Keep}, CF::kEncodingUTF8, 4, "data"};
  const CF::String* keys[] = {&key};
  CF::Type* values[] = {&data.head};
  CF::Dictionary info{{CF::kTypeDictionary, 1, &Keep}, 1, keys, values};
  const CF::Type* value = &info.head;
  return unit.SetProperty(kPropertyClassInfo, &value, sizeof value) == kNoError;
}

/// Plays key for frames from the first block on; the two channels interleaved.
std::vector<float> PlayKey(const Unit& unit, unsigned char key, long frames) {
  std::vector<float> interleaved;
  std::vector<float> left(kFrames), right(kFrames);
  unit.Midi(0x90, key, 100);
  for (long at = 0; at < frames; at += kFrames) {
    const auto block = static_cast<std::uint32_t>(std::min<long>(kFrames, frames - at));
    if (unit.Render(static_cast<double>(at), block, left.data(), right.data()) != kNoError) return {};
    for (std::uint32_t i = 0; i < block; ++i) {
      interleaved.push_back(left[i]);
      interleaved.push_back(right[i]);
    }
  }
  return interleaved;
}

/// The bytes of the file at path; empty when it cannot be read.
std::vector<char> ReadState(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

int Play(const char* path, int key, double seconds, const char* outPath, const char* statePath) {
  const std::vector<char> state = statePath ? ReadState(statePath) : std::vector<char>();
  if (statePath && state.empty()) return Fail(std::string("no state in ") + statePath);
  Plugin plugin;
  if (!plugin.Load(path)) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  Unit units[] = {OpenFactoryUnit(plugin), OpenEntryUnit(plugin)};
  if (!units[0].block || !units[1].storage) return Fail("a unit does not open");
  std::ofstream out(outPath, std::ios::binary);
  const long frames = std::lround(seconds * kRate);
  for (Unit& unit : units) {
    if (statePath && !Restore(unit, state)) return Fail("the unit refuses the state");
    const std::vector<float> played = PlayKey(unit, static_cast<unsigned char>(key), frames);
    if (played.empty()) return Fail("a block does not render");
    out.write(reinterpret_cast<const char*>(played.data()), static_cast<std::streamsize>(played.size() * sizeof(float)));
    if (!CloseUnit(unit)) return Fail("close leaves the storage");
  }
  dlclose(plugin.library);
  return out ? 0 : Fail(std::string("cannot write ") + outPath);
}

/// The host's window takes the size of the view it holds, as a host's window follows its view's frame.
void FollowSize(Display* display, ::Window host, ::Window view) {
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int width = 0, height = 0, border = 0, depth = 0, hostWidth = 0, hostHeight = 0;
  if (!XGetGeometry(display, view, &root, &x, &y, &width, &height, &border, &depth)) return;
  if (!XGetGeometry(display, host, &root, &x, &y, &hostWidth, &hostHeight, &border, &depth)) return;
  if (width != hostWidth || height != hostHeight) XResizeWindow(display, host, width, height);
}

/// The host's idle calls for a while, as its run loop would make them.
void Pump(const Plugin& plugin, Display* display) {
  for (int i = 0; i < 10; ++i) {
    plugin.idle();
    XSync(display, False);
    usleep(30000);
  }
}

int ShowEditor(const char* path, const char* statePath) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("no X server");
  const std::vector<char> state = statePath ? ReadState(statePath) : std::vector<char>();
  if (statePath && state.empty()) return Fail(std::string("no state in ") + statePath);
  Plugin plugin;
  if (!plugin.Load(path)) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  AudioComponentPlugInInterface* block = plugin.factory(nullptr);
  if (!block || block->Open(block, reinterpret_cast<ComponentInstance>(block)) != kNoError)
    return Fail("the unit does not open");
  if (statePath && !Restore(Unit{block, nullptr, nullptr}, state)) return Fail("the unit refuses the state");
  AudioUnitCocoaViewInfo info{};
  std::uint32_t size = sizeof info;
  if (Method<GetPropertyProc>(block, kSelectGetProperty)(block, kPropertyCocoaUI, kScopeGlobal, 0, &info, &size) !=
      kNoError)
    return Fail("no view info");
  // The factory lies in the object the view info names, under the name it gives.
  void* bundle = dlopen(info.bundleLocation->path, RTLD_NOW | RTLD_NOLOAD);
  const std::string name(info.viewClass->bytes, info.viewClass->length);
  const auto* factory = bundle ? static_cast<const AUCocoaUIBase*>(dlsym(bundle, name.c_str())) : nullptr;
  CF::Release(info.bundleLocation);
  CF::Release(info.viewClass);
  if (!factory) return Fail("no view factory " + name);
  const ::Window host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
  XMapWindow(display, host);
  View* view = factory->uiViewForAudioUnit(block, 640, 480);
  if (!view || !view->window) return Fail("no view");
  XReparentWindow(display, view->window, host, 0, 0);
  XMapWindow(display, view->window);
  Pump(plugin, display);
  FollowSize(display, host, view->window);
  XSync(display, False);
  std::printf("host 0x%lx\ncontainer 0x%llx\n", host, static_cast<unsigned long long>(view->window));
  std::fflush(stdout);
  const std::string command = "xwininfo -tree -id " + std::to_string(host);
  if (std::system(command.c_str()) != 0) return Fail("xwininfo failed");
  std::fflush(stdout);
  Vantor::Testing::IdleUntilInputEnds([&] {
    plugin.idle();
    FollowSize(display, host, view->window);
    XSync(display, False);
  });
  CF::Release(view);
  Pump(plugin, display);
  block->Close(block);
  if (bundle) dlclose(bundle);
  dlclose(plugin.library);
  XDestroyWindow(display, host);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "cycle" && argc == 3) return Cycle(argv[2]);
  if (command == "editor" && (argc == 3 || argc == 4)) return ShowEditor(argv[2], argc == 4 ? argv[3] : nullptr);
  if (command == "play" && (argc == 6 || argc == 7))
    return Play(argv[2], std::atoi(argv[3]), std::atof(argv[4]), argv[5], argc == 7 ? argv[6] : nullptr);
  std::fprintf(stderr,
               "usage: %s cycle PLUGIN.so | editor PLUGIN.so [STATE] | play PLUGIN.so KEY SECONDS OUT.f32 [STATE]\n",
               argv[0]);
  return 2;
}
