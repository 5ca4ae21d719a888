#pragma once

#include "framework/core/UTF8.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/script/tests/VantorVMNetwork.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace Plexa::Engine::Testing {

/// The engine between a source and nothing (it is kept active), its
/// programs in a folder of the test's own, a harness catching the VM lines.
class ScriptNetworkTest : public ::testing::Test {
 protected:
  ScriptNetworkTest() {
    char pattern[] = "/tmp/kerf-vantorvm-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  ~ScriptNetworkTest() override {
    // The component's contexts go with the network, before the harness's libraries.
    rig.network.network = Vantor::Reference<Nodal::Network, false>();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }

  /// Writes text to the file at name inside the folder; its full path.
  Vantor::WString Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(root + "/" + name).parent_path());
    std::ofstream(root + "/" + name) << text;
    return Path(name);
  }
  Vantor::WString Path(const std::string& name) const {
    const std::string native = root + "/" + name;
    Vantor::WString wide;
    Vantor::DecodeUTF8(Vantor::CStringView(native.data(), static_cast<unsigned int>(native.size())), wide);
    return wide;
  }

  void Block(unsigned int frames = 128) { rig.Block(frames); }

  /// The transposer by shift as the default program, and the component.
  VantorVMImpl& Transposer(int shift) {
    Write("transpose.txt", kTransposer);
    testHost.program = Write("main.txt", Program("transpose.txt", shift));
    return engine.Component();
  }

  std::string root;
  Vantor::VM::Testing::ScriptHarness harness;
  TestHost testHost;
  ScriptRig rig{&testHost};
  Nodal::Core::Access& access = rig.access;
  EventSource& source = rig.source;
  ProcessingEngine& engine = rig.engine;
};

}  // namespace Plexa::Engine::Testing
