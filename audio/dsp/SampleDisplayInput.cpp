/*
 * Sorts incoming messages by kind in Handle() and gives each to one handler; a false result passes
 * the message on to ViewPort. A click in the content takes two steps: OnClick() emits a
 * ContentClickMsg with the frame, and if that reaches this display's own OnMessage(),
 * OnContentClick() emits a PositionMsg. Samples from a drop or the file dialog go out as SampleMsg
 * and leave mSample alone. Menu commands run after the function that built them has returned, so
 * they hold references to the display and the markers.
 */
#include "audio/dsp/SampleDisplay.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/KeyCode.h"
#include "framework/system/Services.h"

// The display's input: clicks, keys, drops and the context menu become
// messages to the owner or changes of the view mode.

namespace DSP {

using namespace Vantor::GLX;
using Vantor::Key32;

namespace {

constexpr Key32 kSpectrogramStyle{"spectrogram"};
/// The click bits of IsClick.
constexpr unsigned char kRightButton = 2;
constexpr unsigned char kDoubleClick = 4;

Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

// Walks up the parents from object, which counts as within itself.
bool IsWithin(const Core::Object& object, const Core::Object& ancestor) {
  const Core::Object* null = Vantor::Detail::NullInstance<Core::Object>::instance;
  for (const Core::Object* at = &object; at != null; at = &at->GetParent()) {
    if (at == &ancestor) return true;
    // An object that is its own parent would otherwise keep the loop running forever.
    if (&at->GetParent() == at) break;
  }
  return false;
}

/// The samples a dragged object carries: its payload under the empty key, a
/// (type index, object) pair naming a boxed array of sample references.
const SampleRefs* DraggedSamples(Object& dragged) {
  using Payload = Vantor::ObjectOf<Vantor::Tuple<Key32, Vantor::Reference<Vantor::Object>>>;
  const Payload* payload = Vantor::Data::Detail::Setter<Payload>::Get(dragged, Key32());
  if (!payload) return nullptr;
  const Key32 type = payload->GetValue().Get<0>();
  const Vantor::Reference<Vantor::Object>& object = payload->GetValue().Get<1>();
  // Both the type named in the pair and the real type of the object must match before the cast
  // below is valid.
  if (type.GetValue() != Vantor::RunTimeTypeIndex<SampleRefs>::value || !object->IsA<SampleRefs>()) return nullptr;
  // The pointer is borrowed from the payload, so it must not be kept beyond the dragged object.
  return static_cast<const SampleRefs*>(object.Get());
}

}  // namespace

bool SampleDisplay::OnMessage(Object& source, Msg& msg) {
  return Handle(source, msg) || ViewPort::OnMessage(source, msg);
}

// The first matching kind decides: when its handler declines, the tests below it are not tried.
bool SampleDisplay::Handle(Object& source, Msg& msg) {
  if (const unsigned char click = IsClick(msg)) return OnClick(source, click);
  if (IsKey(msg, MsgID::kKeyDown) != Vantor::System::kKeyNone) return OnKey(msg);
  if (msg.GetID() == MsgID::kDragOver || msg.GetID() == MsgID::kDragDrop)
    return OnDrop(msg, msg.GetID() == MsgID::kDragDrop);
  if (msg.GetID() == ContentClickMsg::kID) return OnContentClick(msg);
  return false;
}

bool SampleDisplay::OnClick(Object& source, unsigned char click) {
  // Tested before the source, so a right click on the channel button opens the menu too. The bits
  // can combine: 6 is handled as a right click, not as a double click.
  if ((click & kRightButton) != 0) return ShowContextMenu();
  if (&source == mChannelButton.Get()) {
    // Steps through first, second and both channels: 0, 1, 2, then 0 again. The spectrogram bit is
    // carried over, so 0x82 becomes 0x80.
    const std::uint8_t next = static_cast<std::uint8_t>(((mViewMode & kChannelMask) + 1) % 3);
    if (mSample->GetChannels() >= 2) SetView(static_cast<std::uint8_t>((mViewMode & kSpectrogram) | next));
    return true;
  }
  // Comes after the button test, so fast clicking on the channel button does not open the file
  // dialog, and before the content test, so a double click sends no ContentClickMsg.
  if ((click & kDoubleClick) != 0) {
    OpenSample();
    return true;
  }
  if (IsWithin(source, *mContentObject)) {
    const float x = GetMousePosition(*mRows[0]).x;
    // Left of the row x is negative, and converting that to unsigned is undefined, so it becomes
    // 0. Otherwise the fraction is dropped: 812.7 gives frame 812.
    ContentClickMsg::Emit(*this, false, false, x > 0.0f ? static_cast<unsigned int>(x) : 0u);
    return true;
  }
  return false;
}

bool SampleDisplay::OnKey(Msg& msg) {
  // Shift with the digit 1, the key the spectrogram has always been on.
  if (IsKey(msg, MsgID::kKeyDown) != Vantor::System::kKey1) return false;
  if ((Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) == 0) return false;
  if (!HasSpectrogramStyle()) return false;
  // Flips just the spectrogram bit and keeps the channel choice: 0x01 becomes 0x81 and back.
  SetView(mViewMode ^ kSpectrogram);
  return true;
}

bool SampleDisplay::OnDrop(Msg& msg, bool drop) {
  Object* dragged = IsDragDrop(msg, msg.GetID());
  const SampleRefs* samples = dragged ? DraggedSamples(*dragged) : nullptr;
  if (!samples) return false;
  // While hovering, the type of the payload is enough for a yes. The list is looked into only at
  // the drop, where an empty one is declined and otherwise the first sample alone is sent.
  if (!drop) return true;
  if (samples->Empty()) return false;
  SampleMsg::Emit(*this, *(*samples)[0].sample);
  return true;
}

bool SampleDisplay::OnContentClick(Msg& msg) {
  // The position goes first; a click nobody took as one goes on up as it is.
  const auto* position = Vantor::Data::Detail::Setter<unsigned int>::Find(
      msg, Vantor::Data::Detail::Setter<unsigned int>::AddressOf(Property::kPosition));
  return position && PositionMsg::Emit(*this, position->GetValue());
}

bool SampleDisplay::HasSpectrogramStyle() const {
  // The lookup returns the given fallback when there is no such sub-style, so comparing addresses
  // tells whether it exists.
  return &mRows[0]->GetBaseStyle().QueryChildByID(kSpectrogramStyle, NullStyle()) != &NullStyle();
}

namespace {

/// Runs run when item is chosen.
void SetCommand(Object& item, Vantor::FnOfType<void()> run) { SetEventHandlerVoid(item, MsgID::kMouseDown, run); }

}  // namespace

bool SampleDisplay::ShowContextMenu(Markers* markers) {
  ContextMenu& menu = OpenContextMenu(GetAppliedStyle().QueryChildByID(kMenu, NullStyle()));
  // Captured by the commands, this reference keeps the display alive until the menu lets go of
  // them.
  const Vantor::Reference<SampleDisplay> display(*this);
  SetCommand(menu.AddItem(L"Open Sample", Text::kClipNone), [display] { display->OpenSample(); });
  // A single frame, which is also what a file that did not load comes to, leaves nothing to trim.
  if (markers && mSample->GetFrames() > 1) AddTrimCommands(menu, *markers);
  AddViewOptions(menu);
  return true;
}

void SampleDisplay::AddTrimCommands(Menu& menu, Markers& markers) {
  const Vantor::Reference<SampleDisplay> display(*this);
  const Vantor::Reference<Markers> held(markers);
  // Worked out when the menu is built. For 48000 frames a trim of 48000 gives false, one of 47999
  // gives true.
  const bool trimmed = markers.GetTrim().length < mSample->GetFrames();
  menu.AddSeparator();
  SetCommand(menu.AddItem(L"Zoom To Trim", Text::kClipNone), [held] { held->ZoomToTrim(); });
  SetCommand(menu.AddItem(L"Zoom Out", Text::kClipNone), [display] { display->ZoomOut(); });
  menu.AddSeparator();
  // Shown but off while the trim already covers the whole sample.
  SetCommand(Enable(menu.AddItem(L"Reset Trim", Text::kClipNone), trimmed), [held] { held->ResetTrim(); });
  SetCommand(Enable(menu.AddItem(L"Apply Trim", Text::kClipNone), trimmed), [held] { held->ApplyTrim(); });
}

void SampleDisplay::AddViewOptions(Menu& menu) {
  const Vantor::Reference<SampleDisplay> display(*this);
  if (mSample->GetChannels() >= 2) {
    // Each sets the whole mode, so a spectrogram turns back into a waveform.
    const wchar_t* const names[3] = {L"Left", L"Right", L"Both"};
    const std::uint8_t choice = mViewMode & kChannelMask;
    menu.AddSeparator();
    // The index is also the mode value, so the names must stay in the order of the channel
    // choices, with Both at kBoth (2).
    for (std::uint8_t i = 0; i < 3; ++i)
      SetCommand(AddMenuOption(menu, names[i], choice == i), [display, i] { display->SetView(i); });
  }
  if (!HasSpectrogramStyle()) return;
  menu.AddSeparator();
  // The check mark shows the mode at opening time, while the command flips the mode found when it
  // is chosen.
  SetCommand(AddMenuOption(menu, L"Spectrogram", (mViewMode & kSpectrogram) != 0),
             [display] { display->SetView(display->mViewMode ^ kSpectrogram); });
}

void SampleDisplay::OpenSample() {
  const Vantor::Array<Vantor::WString> formats = Sample::GetFormats();
  // The dialog gets the folder of the current sample.
  const Vantor::WString folder(Vantor::File::SplitFilename(mSample->GetName()).Get<0>());
  const Vantor::WString path = ShowFileDialog(false, L"Load Sample", formats, folder);
  // No path was chosen, so nothing is loaded or sent.
  if (path.Empty()) return;
  // This reference holds the sample only until Emit() returns; an owner that wants it longer needs
  // its own.
  const Vantor::Reference<Sample> sample = Sample::Retrieve(path);
  // A file that did not load is the one-frame sample at rate 1.
  if (sample->GetRate() != 1.0f) SampleMsg::Emit(*this, *sample);
}

}  // namespace DSP
