// The root key's MIDI learn: while it runs the Key button flashes and reads
// "[LEARN]", the engine plays no slice, and the first note-on from the host
// input gives the focused slice its key.

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtIn.h"
#include "audio/sampler/Group.h"
#include "framework/core/Address.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "product/editor/EditorPrivate.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

constexpr float kFlashPeriod = 0.5f;
constexpr float kFlashLow = 0.25f;
constexpr unsigned int kNoteOn = 0x9;

Vantor::Address LearnAddress() { return Vantor::Address::Of<Vantor::Object>(Editor::kLearnListener); }

/// Where a listener waits when the network has no host input.
Vantor::Signal<unsigned int>& Nowhere() {
  static Vantor::Signal<unsigned int> signal;
  return signal;
}

}  // namespace

bool Editor::Private::IsLearning(const Editor& page) {
  Vantor::Object* learning = nullptr;
  const_cast<Editor&>(page).OnQueryObject(LearnAddress(), learning);
  return learning != nullptr;
}

void Editor::Private::StartLearn(Editor& page) {
  page.mEngine.CancelNoteLearn();
  if (EndLearn(page)) return;
  Editor* self = &page;
  Vantor::Reference<Vantor::Object> listener(
      *new (Vantor::Heap{}) Nodal::ExtIn::MidiListener(Nowhere(), [self](unsigned int word) { OnMidi(*self, word); }));
  auto& midi = static_cast<Nodal::ExtIn::MidiListener&>(*listener);
  page.OnStoreObject(LearnAddress(), listener);
  if (Nodal::ExtIn* in = Nodal::RetrieveModule<Nodal::ExtIn>(page.GetModule().GetNetwork()))
    in->AttachMidiListener(midi);
  GLX::Play(page.mKey, Key32(), GLX::CreateFlash(page.mKey, Key32(), 1.0f, kFlashLow, kFlashPeriod));
  page.Update();
  if (Sampler::Group* focus = FocusOf(*page.mSelection)) page.mEngine.StartNoteLearn(*focus);
}

bool Editor::Private::EndLearn(Editor& page) {
  page.mEngine.CancelNoteLearn();
  if (!IsLearning(page)) return false;
  GLX::Stop(page.mKey, Key32());
  GLX::ClearOpacity(page.mKey, Key32());
  // Its removal takes the listener off the MIDI signal.
  page.OnRemoveObject(LearnAddress());
  page.Update();
  return true;
}

void Editor::Private::OnMidi(Editor& page, unsigned int word) {
  if (((word >> 4) & 0xFu) != kNoteOn) return;
  // The listener that called goes with the learn: keep the page for the rest.
  const Vantor::Reference<Editor> held(page);
  EndLearn(page);
  if (Sampler::Group* focus = FocusOf(*page.mSelection))
    page.mEngine.SetNote(*focus, static_cast<std::uint16_t>((word >> 8) & 0x7Fu));
}

}  // namespace Kerf::Editor
