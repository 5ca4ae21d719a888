/*
 * Feeds MIDI messages to a network's host input and checks which script events a listener hears
 * from them. Run puts a block of messages in, but the listener's function is called only when the
 * application's timer ticks, so app.OnTimer() has to follow before anything is heard. The path is
 * covered in parts: a C++ Recorder in place of a script function, Translate on single message
 * words, and a script that makes its own listener. Two tests then end the listener and send one
 * more message to see that it has left the input.
 */
#include "audio/network/tests/HostTesting.h"
#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/system/linux/App.h"
#include "instrument/script/NetworkWrapper.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Nodal::Testing::Midi;
using NodalVM::Event;
using NodalVM::NetworkWrapper;

/// What a script function heard: each event's members as it was called.
struct Heard {
  std::int32_t type, ivalue, position, packetid, portidx;
  float fvalue;
  bool operator==(const Heard&) const = default;
};

/// A function object standing for a script function of one Event: it takes
/// the pushed event off the context's stack and records it.
class Recorder final : public Vantor::VM::Detail::FnObject {
 public:
  // The popped pointer brings a reference with it, which Release gives back once the members are
  // copied out; without that each event would stay alive. Call is const, so heard has to be
  // mutable.
  bool Call(Vantor::VM::Context& context) const override {
    auto* object = Vantor::VM::Detail::Pop<Vantor::Object*>(context.GetStack());
    EXPECT_TRUE(object && object->IsA<Event>());
    const auto& event = static_cast<const Event&>(*object);
    heard.push_back({event.type, event.ivalue, event.position, event.packetid, event.portidx, event.fvalue});
    object->Release();
    return true;
  }
  mutable std::vector<Heard> heard;
};

/// A script context and a host input whose MIDI a listener hears on the
/// application's timer ticks.
class EventListener : public Nodal::Testing::HostInputTest {
 protected:
  EventListener() {
    app.Retain();
    harness.Source(L"main.txt", Vantor::CStringView("Int32 gUnused = 0;\n"));
    context = harness.BuildAndRun(L"main.txt");
  }
  ~EventListener() override { app.Release(); }

  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  Vantor::VM::Testing::ScriptHarness harness;
  Vantor::Reference<Vantor::VM::Context> context;
  Vantor::Reference<Recorder> recorder{new (Vantor::Heap{}) Recorder};
};

TEST_F(EventListener, EveryMessageOfTheHostInputIsOneEventOnTheNextTick) {
  ASSERT_NE(context.Get(), nullptr);
  // The listener comes back with one reference, which the test owns, and holds the recorder
  // itself: the fixture's Reference and the listener make a count of 2.
  Vantor::Object& listener = NetworkWrapper::CreateEventListener(*context, *host.network, *recorder);
  EXPECT_EQ(listener.GetRetainCount(), 1u);
  EXPECT_EQ(recorder->GetRetainCount(), 2u);
  Run({Midi(0, 0xB3, 7, 64), Midi(1, 0xE0, 0, 64), Midi(2, 0x91, 60, 127), Midi(3, 0x90, 60, 0),
       Midi(4, 0x80, 62, 40)});
  // Nothing is heard yet: the messages have gone through a block, but delivery waits for OnTimer.
  EXPECT_TRUE(recorder->heard.empty());
  // Taken before the calls and compared after them: each event pushed for a call must be popped
  // again, or the stack would grow with every message.
  const unsigned int depth = context->GetStack().GetSize();
  app.OnTimer();
  // About 1/127, which maps a seven-bit data value to 0..1: 64 gives about 0.504 and 127 gives 1.
  constexpr float kStep = 0.007874016f;
  const std::vector<Heard> expected = {
      {Nodal::kEventTypeControlController, 7, 0, 0, 0, 64 * kStep},
      {Nodal::kEventTypeNull, 0, 0, 0, 0, 0.0f},  // pitch bend
      {Nodal::kEventTypeControlTrigger, 60, 0, 0, 0, 127 * kStep},
      {Nodal::kEventTypeControlRelease, 60, 0, 0, 0, 0.0f},  // note on at velocity 0
      {Nodal::kEventTypeControlRelease, 62, 0, 0, 0, 0.0f},
  };
  EXPECT_EQ(recorder->heard, expected);
  EXPECT_EQ(context->GetStack().GetSize(), depth);

  // Released: the listener leaves the host input and gives the function back.
  listener.Release();
  EXPECT_EQ(recorder->GetRetainCount(), 1u);
  Run({Midi(0, 0x90, 61, 100)});
  app.OnTimer();
  EXPECT_EQ(recorder->heard.size(), expected.size());
}

TEST(EventListenerWithoutHostInput, NeverFires) {
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  app.Retain();
  Vantor::VM::Testing::ScriptHarness harness;
  harness.Source(L"main.txt", Vantor::CStringView("Int32 gUnused = 0;\n"));
  Vantor::Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
  ASSERT_NE(context.Get(), nullptr);
  Nodal::Testing::HostNetwork host;
  Vantor::Reference<Recorder> recorder{new (Vantor::Heap{}) Recorder};
  // Creating a listener works without a host input too; it just gets no calls. It still holds the
  // recorder until its release, hence the count of 1 at the end.
  Vantor::Object& listener = NetworkWrapper::CreateEventListener(*context, *host.network, *recorder);
  host.RunBlock();
  app.OnTimer();
  EXPECT_TRUE(recorder->heard.empty());
  listener.Release();
  EXPECT_EQ(recorder->GetRetainCount(), 1u);
  app.Release();
}

TEST(EventTranslation, MessagesAndTheirEvents) {
  constexpr float kStep = 0.007874016f;
  // The status is the lowest byte of a word and the two data bytes lie above it: 0x00407FB0 is
  // status B0 with data 0x7F = 127 and 0x40 = 64, so ivalue is 127 and fvalue 64 * kStep.
  // 0x00003C90 is a note on at velocity 0 and counts as a release; 0x00643C85 is a note off whose
  // velocity 100 is dropped.
  const struct {
    unsigned int word;
    std::uint8_t type;
    std::int32_t ivalue;
    float fvalue;
  } cases[] = {
      {0x00407FB0u, Nodal::kEventTypeControlController, 127, 64 * kStep},
      {0x007F3C9Fu, Nodal::kEventTypeControlTrigger, 60, 1.0f},
      {0x00013C90u, Nodal::kEventTypeControlTrigger, 60, kStep},
      {0x00003C90u, Nodal::kEventTypeControlRelease, 60, 0.0f},
      {0x00643C85u, Nodal::kEventTypeControlRelease, 60, 0.0f},
      {0x00400000u | 0xE0u, Nodal::kEventTypeNull, 0, 0.0f},
      {0x00643CA0u, Nodal::kEventTypeNull, 0, 0.0f},
      {0xF8u, Nodal::kEventTypeNull, 0, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    Event event;
    // Values that no case expects, so a Translate that leaves a member unwritten fails, also for
    // messages that become a null event.
    event.ivalue = 99;
    event.fvalue = 9.0f;
    NetworkWrapper::Translate(c.word, event);
    EXPECT_EQ(event.type, c.type);
    EXPECT_EQ(event.ivalue, c.ivalue);
    EXPECT_FLOAT_EQ(event.fvalue, c.fvalue);
  }
}

/// A program script over the host network, reached as gNetwork.
class ScriptEventListener : public Nodal::Testing::HostInputTest {
 protected:
  ScriptEventListener() {
    app.Retain();
    NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
    Vantor::VM::Detail::Bindings& registry = harness.GetEnvironment();
    const auto types = registry.GetTypes({Vantor::Key32("Nodal"), Vantor::Key32("Network")}, 1);
    if (!types.Empty())
      registry.RegisterExternalObject(types[0].Get(), Vantor::VM::kGlobal, "gNetwork", *host.network, true);
  }
  ~ScriptEventListener() override { app.Release(); }

  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines()) heard.push_back(line.substr(11));
    return heard;
  }

  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  /// Held while the environment lives: its null objects live in the library.
  struct HeldLibrary {
    HeldLibrary() { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library = NodalVM::AquireLibrary();
  } held;
  // Members are destroyed in reverse order: context, then harness, then held, so the library is
  // released after the environment that uses its null objects.
  Vantor::VM::Testing::ScriptHarness harness;
  Vantor::Reference<Vantor::VM::Context> context;
};

TEST_F(ScriptEventListener, AScriptFunctionHearsEachMessageOfTheNetworksHostInput) {
  harness.Source(L"main.txt",
                 "Object gListener = gNetwork.CreateEventListener([] void (Nodal::Event e) {\n"
                 "  Print(e.type); Print(e.ivalue);\n"
                 "});\n"
                 "Nodal::Network made;\n"
                 "Object gQuiet = made.CreateEventListener([] void (Nodal::Event e) { Print(\"never\"); });\n");
  context = harness.BuildAndRun(L"main.txt");
  ASSERT_TRUE(PlexaVM::Testing::BuiltCleanly(harness, L"main.txt"));
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  Run({Midi(0, 0x90, 60, 100), Midi(1, 0xB2, 7, 64), Midi(2, 0x80, 60, 0)});
  app.OnTimer();
  // Each message prints its type and ivalue: the note on gives 2 and 60, controller 7 gives 6 and
  // 7, the note off gives 4 and 60. No "never" may appear, since gQuiet listens to the network the
  // script made.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"2", "60", "6", "7", "4", "60"}));

  // The context's end releases the listener, which leaves the host input.
  context = nullptr;
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  Run({Midi(0, 0x90, 61, 100)});
  app.OnTimer();
  EXPECT_TRUE(Heard().empty());
}

}  // namespace
