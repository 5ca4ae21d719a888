/*
 * Exercises the dialog's MIDI page against a standalone host whose ports the test adds and removes
 * itself. A click on a row makes the instance enable or disable a port by name, and the host
 * follows under its own index while the test ticks. The page lists ports by name and the host in
 * another order, so names are what tie the two together. Ports are added and the instance attached
 * and started before the dialog opens over them.
 */
#include "framework/testing/host/StandaloneHost.h"
#include "instrument/ui/MidiDialog.h"
#include "instrument/ui/tests/DevicePagesTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The "MIDI" page over the standalone host's virtual MIDI endpoints.

namespace Plexa::Testing {
namespace {

using Vantor::Testing::StandaloneHost;

class MidiDialogOnXTest : public DevicePagesTest {
 protected:
  void TearDown() override {
    // The dialog was opened over the host, so it closes before the host is destroyed.
    CloseSetup();
    mDevices.reset();
    DevicePagesTest::TearDown();
  }

  std::unique_ptr<StandaloneHost> mDevices;
};

/// The host's index of its port whose name ends in suffix; the port count when none does.
unsigned int PortIndex(Vantor::System::AudioPlugin& host, bool output, const std::wstring& suffix) {
  const Vantor::Array<Vantor::WString> ports = host.GetMidiPorts(output);
  for (unsigned int i = 0; i < ports.GetSize(); ++i) {
    const std::wstring name(ports[i].GetData(), ports[i].GetSize());
    // The lengths are compared first, because the unsigned subtraction would wrap around for a
    // name shorter than the suffix.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return i;
  }
  return ports.GetSize();
}

TEST_F(MidiDialogOnXTest, PortsAreListedByNameAndAClickOpensOrClosesOne) {
  mDevices = std::make_unique<StandaloneHost>(0, 2);
  mDevices->AddMidiPort(false, Vantor::CStringView("Z"), Vantor::CStringView("Kerf"));
  mDevices->AddMidiPort(false, Vantor::CStringView("A"), Vantor::CStringView("Kerf"));
  mDevices->CheckDevices();
  auto& instance = *new (Vantor::Heap{}) DeviceInstance(mDevices->Get());
  mDevices->Attach(instance);
  instance.OnInit();
  mDevices->Start();
  Vantor::System::AudioPlugin& host = mDevices->Get();
  const unsigned int a = PortIndex(host, false, L"Kerf A");
  // If the host already listed the two by name, the order check on the page would prove nothing,
  // so the test stops here.
  ASSERT_LT(PortIndex(host, false, L"Kerf Z"), a) << "the host lists Z first";
  // A first start opens every input; the user closes them here.
  for (const auto& port : instance.GetMidiPorts(false)) instance.EnableMidiPort(false, port.key.GetView(), false);

  OpenSetup(host, instance);
  mDialog->SetIndex(1);
  Vantor::GLX::Vector& inputs = mMidi->GetPorts().GetList(false);
  const unsigned int count = instance.GetMidiPorts(false).GetSize();
  const std::vector<std::wstring> shown = Shown(inputs, count);
  ASSERT_EQ(shown.size(), count);
  // Gives the row of a name, or the number of rows when the name is not shown.
  const auto at = [&](const std::wstring& name) { return std::find(shown.begin(), shown.end(), name) - shown.begin(); };
  EXPECT_LT(at(L"Kerf A"), at(L"Kerf Z")) << "in name order";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_TRUE(Selected(inputs).empty());

  ASSERT_TRUE(ClickItem(inputs, L"Kerf A"));
  // The host does not open the port within the click itself, so its state is awaited over ticks
  // before the instance is asked.
  ASSERT_TRUE(TickUntil([&] { return host.MidiPortEnabled(false, a); })) << "the port opens";
  EXPECT_TRUE(instance.MidiPortEnabled(false, Vantor::WStringView(L"Kerf A")));
  EXPECT_EQ(Selected(inputs), std::vector<unsigned int>{static_cast<unsigned int>(at(L"Kerf A"))});
  ASSERT_TRUE(ClickItem(inputs, L"Kerf A"));
  ASSERT_TRUE(TickUntil([&] { return !host.MidiPortEnabled(false, a); })) << "and closes";
  EXPECT_FALSE(instance.MidiPortEnabled(false, Vantor::WStringView(L"Kerf A")));
  EXPECT_TRUE(Selected(inputs).empty());

  // "A" unplugged and the list not refreshed yet: its last row names no port now.
  mDevices->RemoveMidiPort(false, 1);
  mDevices->CheckDevices();
  ASSERT_EQ(instance.GetMidiPorts(false).GetSize(), count - 1);
  // This row still exists in the old list, but its index is one past the instance's remaining
  // ports, so selecting it must open nothing.
  inputs.Select(count - 1);
  for (const auto& port : instance.GetMidiPorts(false))
    EXPECT_FALSE(instance.MidiPortEnabled(false, port.key.GetView())) << "no port opened in its place";
  Tick(3);
  EXPECT_EQ(inputs.GetNumItem(), count - 1) << "the refresh shows the ports there are";
}

}  // namespace
}  // namespace Plexa::Testing
