#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/Module.h"
#include "audio/network/Network.h"
#include "audio/network/Pin.h"
#include "audio/network/StereoStream.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace Nodal::Testing {

using Core::Access;
using Core::Module;
using Core::Network;
using Core::Pin;

/// The ids of the modules whose block functions ran, in order; fixed room,
/// so that it can record on an audio thread.
class RunLog {
 public:
  void Add(int id) noexcept {
    const unsigned int at = mSize.fetch_add(1);
    if (at < mIds.size()) mIds[at] = id;
  }
  /// What was recorded since the last call.
  std::vector<int> Take() {
    const unsigned int size = mSize.exchange(0);
    return {mIds.begin(), mIds.begin() + std::min<std::size_t>(size, mIds.size())};
  }

 private:
  std::array<int, 4096> mIds{};
  std::atomic<unsigned int> mSize{0};
};

/// A module for tests: pins on request; it records what the network calls
/// and, while it processes, its block function counts its calls and logs its id.
class TestModule : public Module {
 public:
  /// The process data its block function reads.
  class Data : public Vantor::Object {
   public:
    int id = 0;
    RunLog* log = nullptr;
    std::atomic<unsigned int> calls{0};
    std::atomic<unsigned int> frames{0};
  };

  TestModule(Network& network, int id, RunLog* log) : Module(network) {
    mData.id = id;
    mData.log = log;
  }

  void OnSetMainThread() override { ++mainThreadCalls; }
  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override {
    variables.emplace_back(key.GetValue(), value.GetBits());
  }
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override {
    connects.push_back(flags.GetBits());
    offeredData = info.processData;
    connectedStreams.assign(info.inputs, info.inputs + info.inputCount + info.outputCount);
    if (!processes) {
      info.SetBlockFunction(nullptr);
      return;
    }
    info.SetProcessData(mData);
    info.SetBlockFunction(&Run);
  }

  static void Run(unsigned int frames, const TProcessInfo<false>& info) noexcept {
    Data& data = info.GetProcessData<Data>();
    data.calls.fetch_add(1, std::memory_order_relaxed);
    data.frames.store(frames, std::memory_order_relaxed);
    if (data.log) data.log->Add(data.id);
  }

  Access& Edit() noexcept { return GetAccess(); }
  int GetId() const noexcept { return mData.id; }
  unsigned int GetCalls() const noexcept { return mData.calls.load(); }

  template <class S>
  PinOf<S>& AddInput() {
    return *new (Vantor::Heap{}) PinOf<S>(GetAccess(), true);
  }
  template <class S>
  PinOf<S>& AddOutput() {
    return *new (Vantor::Heap{}) PinOf<S>(GetAccess(), false);
  }

  /// Processes when the next OnConnect comes.
  bool processes = true;
  std::vector<std::uint8_t> connects;
  std::vector<Core::Stream*> connectedStreams;
  /// The process data the last OnConnect found in its info.
  Vantor::Object* offeredData = nullptr;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> variables;
  unsigned int mainThreadCalls = 0;

 private:
  Data mData;
};

/// A network with both stream classes registered and test modules the test
/// holds (released before the network).
class NetworkTest : public ::testing::Test {
 protected:
  NetworkTest() {
    network->RegisterStream<EventStream>();
    network->RegisterStream<StereoStream>();
  }

  TestModule& Make(int id) {
    modules.emplace_back(new (Vantor::Heap{})
                             TestModule(*network, id, &log));
    return *modules.back();
  }

  /// from's output feeds a new input of to; returns that input.
  template <class S = EventStream>
  Pin& Connect(TestModule& from, TestModule& to) {
    Pin& output = from.AddOutput<S>();
    Pin& input = to.AddInput<S>();
    EXPECT_TRUE(output.AddDestination(from.Edit(), input));
    return input;
  }

  Network::Processor& Current() { return network->GetProcessors().GetCurrent(); }

  /// One block the way an owner runs it: retained around the call.
  void RunBlock(unsigned int frames = 128) {
    const Network::Processors::Retained processor(network->GetProcessors());
    processor->Process(frames);
  }

  /// The ids of the modules one block runs, in order.
  std::vector<int> RunOrder() {
    log.Take();
    RunBlock();
    return log.Take();
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  RunLog log;
  Vantor::Reference<Network, false> network{new (Vantor::Heap{})
                                                Network()};
  std::vector<Vantor::Reference<TestModule, false>> modules;
};

}  // namespace Nodal::Testing
