// An Audio Unit host for the plug-in tests, over the loader, the interface header and Xlib alone:
//
//   kerf_au_test_host cycle PLUGIN.so
//     twice: loads the plug-in, opens two units (one through each entry point), renders a block
//     with a note in each, closes them and unloads it; fails when a thread is left, the plug-in
//     stays loaded or a block is silent.
//   kerf_au_test_host editor PLUGIN.so
//     opens a unit, finds the view factory that property 31 names in the object it names, puts
//     the factory's view into a window of its own, prints "host <id>", "container <id>" and what
//     xwininfo -tree says of the host window, then releases the view and closes the unit; under
//     the X server of DISPLAY.
//
// Exit status 0 on success, 1 with the reason on standard error.

#include "hosts/audiounit/AudioUnitInterface.h"
#include "hosts/common/testing/ThreadCount.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Vantor::Testing::CountThreads;
using namespace Vantor::System::AudioUnitV2;

using Factory = AudioComponentPlugInInterface* (*)(const AudioComponentDescription*);
using Entry = ComponentResult (*)(ComponentParameters*, void*);
using Idle = void (*)();

constexpr std::uint32_t kFrames = 256;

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

/// Plays a note through the factory's unit and renders one block; its loudest sample.
float RenderNote(AudioComponentPlugInInterface* block) {
  Method<MidiEventProc>(block, kSelectMidiEvent)(block, 0x90, 69, 100, 0);
  std::vector<float> left(kFrames), right(kFrames);
  AudioBufferListOf<2> list{2, {{1, kFrames * 4, left.data()}, {1, kFrames * 4, right.data()}}};
  const AudioTimeStamp stamp{0, 0, 1, 1, 0};
  AudioUnitRenderActionFlags flags = 0;
  if (Method<RenderProc>(block, kSelectRender)(block, &flags, &stamp, 0, kFrames,
                                               reinterpret_cast<AudioBufferList*>(&list)) != kNoError)
    return 0;
  float loudest = 0;
  for (float sample : left) loudest = sample > loudest ? sample : loudest;
  return loudest;
}

/// The same through the Component Manager's entry.
float RenderNote(Entry entry, void* storage) {
  ComponentParametersOf<6> midi{0, 32, kSelectMidiEvent, {0x90, 69, 100, 0}};
  entry(reinterpret_cast<ComponentParameters*>(&midi), storage);
  std::vector<float> left(kFrames), right(kFrames);
  AudioBufferListOf<2> list{2, {{1, kFrames * 4, left.data()}, {1, kFrames * 4, right.data()}}};
  const AudioTimeStamp stamp{0, 0, 1, 1, 0};
  AudioUnitRenderActionFlags flags = 0;
  ComponentParametersOf<6> render{0, 40, kSelectRender,
                                  {reinterpret_cast<std::intptr_t>(&flags), reinterpret_cast<std::intptr_t>(&stamp),
                                   0, kFrames, reinterpret_cast<std::intptr_t>(&list)}};
  if (entry(reinterpret_cast<ComponentParameters*>(&render), storage) != kNoError) return 0;
  float loudest = 0;
  for (float sample : left) loudest = sample > loudest ? sample : loudest;
  return loudest;
}

int Cycle(const char* path) {
  const unsigned int before = CountThreads();
  for (int round = 1; round <= 2; ++round) {
    Plugin plugin;
    if (!plugin.Load(path)) return Fail(std::string("cannot load ") + path + ": " + dlerror());
    AudioComponentPlugInInterface* block = plugin.factory(nullptr);
    if (!block || block->Open(block, reinterpret_cast<ComponentInstance>(block)) != kNoError)
      return Fail("the factory's unit does not open");
    void* storage = nullptr;
    ComponentParametersOf<2> open{0, 16, kSelectOpen, {1, reinterpret_cast<std::intptr_t>(&storage)}};
    if (plugin.entry(reinterpret_cast<ComponentParameters*>(&open), nullptr) != kNoError || !storage)
      return Fail("the Component Manager's unit does not open");
    if (RenderNote(block) <= 0 || RenderNote(plugin.entry, storage) <= 0) return Fail("a note is silent");
    std::printf("round %d: %u threads with two units\n", round, CountThreads());
    block->Close(block);
    ComponentParametersOf<2> close{0, 16, kSelectClose, {1, reinterpret_cast<std::intptr_t>(&storage)}};
    plugin.entry(reinterpret_cast<ComponentParameters*>(&close), storage);
    if (storage) return Fail("close leaves the storage");
    dlclose(plugin.library);
    if (dlopen(path, RTLD_NOW | RTLD_NOLOAD)) return Fail("the plug-in stays loaded after dlclose");
    const unsigned int after = CountThreads();
    std::printf("round %d: %u threads after unloading, %u before loading\n", round, after, before);
    if (after != before) return Fail("threads left behind");
  }
  return 0;
}

/// The host's idle calls for a while, as its run loop would make them.
void Pump(const Plugin& plugin, Display* display) {
  for (int i = 0; i < 10; ++i) {
    plugin.idle();
    XSync(display, False);
    usleep(30000);
  }
}

int ShowEditor(const char* path) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("no X server");
  Plugin plugin;
  if (!plugin.Load(path)) return Fail(std::string("cannot load ") + path + ": " + dlerror());
  AudioComponentPlugInInterface* block = plugin.factory(nullptr);
  if (!block || block->Open(block, reinterpret_cast<ComponentInstance>(block)) != kNoError)
    return Fail("the unit does not open");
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
  std::printf("host 0x%lx\ncontainer 0x%llx\n", host, static_cast<unsigned long long>(view->window));
  std::fflush(stdout);
  const std::string command = "xwininfo -tree -id " + std::to_string(host);
  if (std::system(command.c_str()) != 0) return Fail("xwininfo failed");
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
  if (command == "editor" && argc == 3) return ShowEditor(argv[2]);
  std::fprintf(stderr, "usage: %s cycle PLUGIN.so | editor PLUGIN.so\n", argv[0]);
  return 2;
}
