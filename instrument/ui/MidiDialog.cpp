#include "instrument/ui/MidiDialog.h"

#include "framework/core/ArrayView.h"
#include "shell/Instance.h"

namespace Plexa {

namespace {

using Vantor::WStringView;
namespace GLX = Vantor::GLX;

constexpr WStringView kTitle{L"MIDI", 4};

}  // namespace

MidiDialog::MidiDialog(ORV::PrefsDialog& owner)
    : Page(owner, kTitle), mGraphics(&ORV::Graphics::Aquire()), mPorts(*mGraphics) {
  for (const bool output : {false, true})
    mPorts.GetList(output).SetCreateCallback(
        [this, output](unsigned int index) -> GLX::Object& { return OnCreateItem(output, index); });
}

MidiDialog::~MidiDialog() = default;

void MidiDialog::OnAttachWindow() {
  EnableOnAttachDetachWindow(false);
  mPorts.Arrange(*this, ChannelLists::kInputs);
  Update();
}

void MidiDialog::OnUpdate() {
  const ORV::Instance& instance = GetOwner().GetInstance();
  mRefreshing = true;
  for (const bool output : {false, true}) {
    const auto& ports = instance.GetMidiPorts(output);
    mPorts.Show(output, ports.GetSize(),
                [&](unsigned int i) { return instance.MidiPortEnabled(output, ports[i].key.GetView()); });
  }
  mRefreshing = false;
}

bool MidiDialog::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  ChannelLists::Request request;
  if (!mPorts.ReadRequest(source, msg, request)) return Page::OnMessage(source, msg);
  if (mRefreshing) return true;
  ORV::Instance& instance = GetOwner().GetInstance();
  const auto& ports = instance.GetMidiPorts(request.output);
  // The list counts the ports of its last refresh; the map may have shrunk
  // since, and a position past it names no port.
  if (request.index >= ports.GetSize()) return Page::OnMessage(source, msg);
  instance.EnableMidiPort(request.output, ports[request.index].key.GetView(), request.state);
  return true;
}

GLX::Object& MidiDialog::OnCreateItem(bool output, unsigned int index) {
  const auto& ports = GetOwner().GetInstance().GetMidiPorts(output);
  return ChannelLists::MakeItem(*mGraphics, index < ports.GetSize() ? ports[index].key.GetView() : WStringView());
}

MidiDialog& CreateMidiDialog(ORV::PrefsDialog& dialog) { return *new (Vantor::Heap{}) MidiDialog(dialog); }

}  // namespace Plexa
