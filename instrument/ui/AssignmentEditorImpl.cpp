/*
 * Builds a tree of the module's parameters, marks the rows that have a source in the current view,
 * and changes assignments through the manager. OnClock watches the change counts of network and
 * manager, and OnUpdate rebuilds the rows from scratch. Tree messages, knob edits and incoming
 * controllers all meet in Select, which keeps mSelected and the tree in step. mSelected holds an
 * address rather than a row, so it outlives a rebuild. While mRebuilding is set, selection
 * messages from the tree are accepted without being acted on, because the editor caused them
 * itself.
 */
#include "instrument/ui/AssignmentEditorImpl.h"

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/network/VoiceFXMap.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/widgets/BeginTextEdit.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/TreeMessages.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "framework/system/Platform.h"
#include "framework/system/Services.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/ParameterSets.h"
#include "instrument/ui/AssignmentEditorAutomationID.h"
#include "instrument/ui/ControllerTemplates.h"
#include "instrument/ui/Hint.h"
#include "instrument/ui/LearnTarget.h"
#include "instrument/ui/Styles.h"

#include <utility>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Manager = Engine::AssignmentManager;
using Source = Manager::Source;
using Address = Vantor::Reference<Engine::ParamAddress>;
using Headings = Vantor::Sequence<Vantor::Key32, Vantor::WStringView>;
using Vantor::Data::Detail::Setter;

// Tags a tree node with its NodeType; a node without the tag, such as a section heading, reads as
// kNoNode.
constexpr Vantor::Key32 kNodeTypeKey{"NodeType"};
// The row text that holds the prefix and number of the assignment, kept apart from the parameter's
// name.
constexpr Vantor::Key32 kAssignmentKey{"assignment"};
constexpr Vantor::Key32 kFilterHint{"AsgnFilt"};
constexpr Vantor::Key32 kLeftState{"left"};
constexpr Vantor::Key32 kRightState{"right"};
/// How long one on-off cycle of the "Learn" flash takes, in seconds.
constexpr float kLearnFlashPeriod = 0.5f;
/// The highest controller number and the highest number an edit takes.
constexpr unsigned int kMaxNumber = 127;

/// The texts of the footer's buttons, by AssignmentEditorImpl::ButtonIndex.
constexpr const wchar_t* kButtonTexts[] = {L"MIDI", L"AUTO", L"Learn", L"Assign", L"Clear"};
/// What an assigned row shows before its number, by view.
constexpr const wchar_t* kPrefix[2] = {L"CC", L"P"};

// Compares by identity: an empty Address refers to the shared null instance, and that is how
// GetNextParam reports that nothing follows.
bool IsNull(const Engine::ParamAddress& address) noexcept {
  return &address == Vantor::Detail::NullInstance<Engine::ParamAddress>::instance;
}

const GLX::Style& StyleOf(StyleID id) { return styles->Get(id); }

// A typed number carries no channel, so outside the automation view it becomes a controller on
// channel 0. OnMidiMsg, by contrast, keeps the channel of the message it received.
Source SourceOf(unsigned int view, unsigned int number) {
  return view == Manager::kHostAutomation ? Source::Slot(number) : Source(0, number);
}

/// The module's heading table: parameter key to heading text; empty when it has none.
Headings ReadHeadings(Engine::Module& module) {
  Headings headings;
  module.OnGetProperty2(Vantor::Address::Of<Headings>(Vantor::Key32()), &headings);
  return headings;
}

/// A name in braces is a template that an engine class fills with a name of its own: unfilled, the parameter
/// has no control and reaches no sound, and the list leaves it out.
bool IsTemplateName(Vantor::WStringView name) noexcept {
  // The size test comes first, so an empty name is never indexed and a lone brace is not taken for
  // a template.
  return name.GetSize() >= 2 && name[0] == L'{' && name[name.GetSize() - 1] == L'}';
}

/// The name of the parameter at index of component as its control shows it, after its effect slot when it is one
/// of a slot's ("FX2 Cutoff"): every slot's parameters are named alike.
Vantor::WString DisplayName(Nodal::Module& module, const Nodal::Param::Component& component, unsigned int index) {
  const Vantor::WStringView name = component.GetAllocation().GetDescription(index).GetName();
  for (Nodal::Component& part : module.GetComponents()) {
    if (!part.IsA<Nodal::VoiceFX::Component>()) continue;
    const auto& effects = static_cast<const Nodal::VoiceFX::Component&>(part);
    // The effect parameters form one block of perSlot entries for each slot. With start 100,
    // perSlot 20 and 4 slots the block is 100 to 179, and index 125 gives (125 - 100) / 20 + 1, so
    // its name begins with "FX2". When perSlot is 0 the range is empty and the test below skips
    // the part, so the division is never reached.
    const unsigned int start = effects.GetPageStart();
    const unsigned int perSlot = effects.GetMap().GetNumParamsPerSlot();
    if (&effects.GetParameters() != &component || start == Nodal::VoiceFX::Component::kNoPage || index < start ||
        index >= start + perSlot * effects.GetMap().GetMaxSlots())
      continue;
    Vantor::WString named(L"FX");
    named.Append(Vantor::ToWString((index - start) / perSlot + 1).GetView());
    named.Append(L' ');
    named.Append(name);
    return named;
  }
  return Vantor::WString(name);
}

GLX::Object& AddRow(GLX::Object& parent, StyleID style) {
  auto* row = new (Vantor::Heap{}) GLX::Object();
  row->SetStyle(StyleOf(style));
  row->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  row->SetParent(parent);
  return *row;
}

}  // namespace

// Construction.

Vantor::Reference<AssignmentEditor> AssignmentEditor::Create(Engine::AssignmentManager& manager,
                                                             const HintFile& hints) {
  return Vantor::Reference<AssignmentEditor>(new (Vantor::Heap{}) AssignmentEditorImpl(manager, hints));
}

// Automation needs both a manager with slots and a host, so a standalone application gets the MIDI
// view's buttons alone. The MIDI listener starts out in mDisconnected and joins the module's input
// only while the editor is attached to a window.
AssignmentEditorImpl::AssignmentEditorImpl(Engine::AssignmentManager& manager, const HintFile& hints)
    : mManager(manager),
      mAutomationAvailable(manager.GetNumParameter() != 0 &&
                           Vantor::System::kApplicationType != Vantor::System::kApplicationStandalone),
      mMidiListener(mDisconnected, [this](unsigned int word) { OnMidiMsg(word); }) {
  // One behind, so the first tick rebuilds.
  const Vantor::State& network = manager.GetModule().GetNetwork();
  mNetworkMonitor.Watch(network, network.GetChangeCount() - 1);
  mManagerMonitor.Watch(manager, manager.GetChangeCount() - 1);
  mHeader = &AddRow(*this, StyleID::kBrowserHeader);
  mPopup = new (Vantor::Heap{}) GLX::Popup();
  mFilter = new (Vantor::Heap{}) GLX::Button();
  mTree = new (Vantor::Heap{}) GLX::Tree();
  Node& root = mTree->GetRoot();
  Setter<unsigned int>::Set(root, kNodeTypeKey, kRootNode);
  Setter<Engine::Module, true>::Set(root, Vantor::Key32(), GetModule());
  SetHint(*mFilter, hints, kFilterHint);

  mPopup->SetStyle(StyleOf(StyleID::kBrowserPopup));
  mFilter->SetStyle(StyleOf(StyleID::kBrowserFilter));
  mTree->SetStyle(StyleOf(StyleID::kBrowserList));
  for (unsigned int index = 0; index < kButtonCount; ++index)
    mButtons[index] = new (Vantor::Heap{}) GLX::Button(Vantor::WString(kButtonTexts[index]));
  for (ButtonIndex tab : {kMidiButton, kAutoButton}) mButtons[tab]->SetStyle(StyleOf(StyleID::kBrowserFooterTab));
  mButtons[kMidiButton]->SetState(kLeftState, 0);
  mButtons[kAutoButton]->SetState(kRightState, 0);
  for (ButtonIndex button : {kLearnButton, kAssignButton, kClearButton})
    mButtons[button]->SetStyle(StyleOf(StyleID::kBrowserFooterButton));

  GLX::Detail::BeginForwarding(*this, *mTree, GLX::MsgID::kKeyDown);

  GLX::EnableFlex(*mPopup, true);
  mPopup->SetParent(*mHeader);
  mFilter->SetParent(*mHeader);
  mTree->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTree->SetParent(*this);

  mFooter = &AddRow(*this, StyleID::kBrowserFooter);
  mSpacer = new (Vantor::Heap{}) GLX::Object();
  mSpacer->EnableMouse(false, false);
  GLX::EnableFlex(*mSpacer, true);
  // With automation available only the tabs and the spacer are placed here; UpdateFooter adds
  // Learn or Assign, then Clear, to suit the view. Without it the footer never changes, and
  // UpdateFooter returns at once.
  if (mAutomationAvailable) {
    mButtons[kMidiButton]->SetParent(*mFooter);
    mButtons[kAutoButton]->SetParent(*mFooter);
    mSpacer->SetParent(*mFooter);
  } else {
    mButtons[kLearnButton]->SetParent(*mFooter);
    mSpacer->SetParent(*mFooter);
    mButtons[kClearButton]->SetParent(*mFooter);
  }

  SetAxis(true, false, false, false);
  EnableOnAttachDetachWindow(true);
  EnableOnClock(true);
}

AssignmentEditorImpl::~AssignmentEditorImpl() {
  // The tree's own messages must not reach a half-destroyed editor.
  mRebuilding = true;
  // The listeners call back into this editor, so they go before its members do.
  mParamListeners.Clear();
  // The learn target is shared with other editors, so it is reset only when this one was learning
  // and may have set it.
  if (mLearning) LearnTarget::Set(nullptr);
}

// Operations.

void AssignmentEditorImpl::Select(const Address& address) {
  // An edit of the parameter shown selected (each knob press on it) changes nothing.
  if (*address == *mSelected && IsShownSelected(*address)) return;
  mTree->SelectNone();
  // Set before the row is looked up: a parameter can be selected without having a row, as when the
  // filter hides them all.
  mSelected = address;
  if (Node* node = FindNode(*address)) {
    // Selecting sends a message that can run other code and may cost the node its place in the
    // tree. The weak reference tells whether the node still exists before it is revealed.
    const Vantor::Detail::WeakReference<Vantor::GLX::Core::Object> held(*node);
    if (node->Select(false) && held.Get() == node) node->Reveal(true);
  }
  // While learning, the target follows the selection, so the next controller goes to the parameter
  // just selected.
  if (mLearning) ShowLearnTarget();
  Update();
}

// Walks the rows in order and compares addresses, passing over headings. Null is an ordinary
// answer: the filter shows no parameter rows, and template parameters never get one.
AssignmentEditorImpl::Node* AssignmentEditorImpl::FindNode(const Engine::ParamAddress& address) const {
  for (Node* node = mTree->GetRoot().GetFirstNode(); node; node = node->GetNextNode())
    if (GetNodeType(*node) == kParameterNode && GetAddress(*node) == address) return node;
  return nullptr;
}

bool AssignmentEditorImpl::IsShownSelected(const Engine::ParamAddress& address) const {
  const Node* node = FindNode(address);
  // The filter shows no rows: the selection is all there is.
  return node ? node->Selected() : mFilter->CheckState(GLX::kSelected);
}

void AssignmentEditorImpl::Deselect() { mSelected = Address(); }

void AssignmentEditorImpl::SetView(Type type) {
  if (type == mView) return;
  mView = type;
  // Learning assigns MIDI controllers, so it ends when the view changes. Setting the view already
  // shown returns above and leaves learning running.
  StopLearning();
  Update();
}

// With keep set, learning goes on from parameter to parameter until it is stopped; otherwise it
// ends after the first assignment.
void AssignmentEditorImpl::StartMidiLearn(bool keep) {
  mLearning = true;
  mKeepLearning = keep;
  GLX::Play(*mButtons[kLearnButton], Vantor::Key32(),
            GLX::CreateFlash(*mButtons[kLearnButton], GLX::kSelected, kLearnFlashPeriod));
  // Forgets the last controller, so the one moved just before learning began can be learned too.
  mLastLearned = kNoSource;
  ShowLearnTarget();
}

void AssignmentEditorImpl::AssignAutomationID(bool advance) {
  if (!SelectionValid()) return;
  // A parameter that already has an automation source keeps it, and the call then only steps on.
  // Repeated presses of Assign therefore walk down the parameter set and fill the gaps.
  if (mManager->GetSource(Manager::kHostAutomation, *mSelected)) {
    if (advance) SelectNext();
    return;
  }
  mManager->Assign(Source::Slot(ChooseAutomationID(*mManager)), mSelected);
  if (advance) SelectNext();
}

void AssignmentEditorImpl::Encode(Vantor::Data::Encoder& encoder) const {
  const bool filtered = mFilter->CheckState(GLX::kSelected);
  // Bit 0 holds the view and bit 1 the filter: view 1 with the filter on is stored as 3, which
  // Decode splits again. Both must change together, or saved states are misread.
  Vantor::Data::Encode(encoder, static_cast<std::uint8_t>((mView & 1u) | (filtered ? 2u : 0u)));
}

void AssignmentEditorImpl::Decode(Vantor::Data::Decoder& decoder) {
  std::uint8_t bits = 0;
  Vantor::Data::Decode(decoder, bits);
  mView = static_cast<Type>(bits & 1u);
  mFilter->Select((bits & 2u) != 0);
  Update();
}

// Hooks.

void AssignmentEditorImpl::OnClock(float) {
  // Both are read every tick, so each stores what it saw. The network counts every committed value
  // too (each frame of a knob drag): only another set of rows rebuilds the tree.
  const bool network = mNetworkMonitor.Check() && !mShownSets.IsShowing(GetModule());
  const bool assignments = mManagerMonitor.Check();
  if (network || assignments) Update();
}

void AssignmentEditorImpl::OnAttachWindow() {
  // A network without an external input has nothing to listen to, and the listener then stays
  // where it is.
  if (auto* input = Nodal::RetrieveModule<Nodal::ExtIn>(GetModule().GetNetwork())) input->AttachMidiListener(mMidiListener);
}

void AssignmentEditorImpl::OnDetachWindow() {
  StopLearning();
  // Moves the listener back to the editor's own list, so a detached editor no longer reacts to
  // controllers.
  mDisconnected.Add(mMidiListener);
}

void AssignmentEditorImpl::OnUpdate() {
  GLX::SetText(*mPopup, ControllerTemplates(*mManager).GetName(), Vantor::Key32());
  // Must come before Parse, because AddParameterNode looks up each row's source in mAssigned.
  GatherAssigned();
  // Clearing the tree and selecting the row again both cause selection messages; with the flag
  // set, OnNodeSelected lets them pass without touching mSelected.
  mRebuilding = true;
  mTree->Clear();
  mParamListeners.Clear();
  if (mFilter->CheckState(GLX::kSelected)) {
    // The filter lists nothing yet: the sets are read as for the full
    // list, and no row is made from them.
    ReadHeadings(GetModule());
    GetParameterSets(GetModule());
  } else if (!Parse()) {
    Node& empty = mTree->GetRoot().AddNode();
    empty.GetHeader().SetStyle(StyleOf(StyleID::kBrowserItemDisabled));
    GLX::SetText(empty.GetHeader(), Vantor::WString(L"No Parameters"), Vantor::Key32());
  }
  // Taken after the rows are built, so that OnClock can compare later networks with the one these
  // rows stand for.
  mShownSets.Take(GetModule());
  ReselectAfterRebuild();
  UpdateFooter();
  mRebuilding = false;
}

// Keys the current view's sources by the address of the parameter's value, so that a row finds its
// source with one lookup instead of comparing addresses with every assignment. The table is only
// as fresh as the last update.
void AssignmentEditorImpl::GatherAssigned() {
  mAssigned.Clear();
  for (const auto& item : mManager->GetAssignments(mView)) {
    const Engine::ParamRef parameter = item.value.Get<2>()->Locate(GetModule());
    mAssigned.Insert(parameter.GetValuePointer(), item.key);
  }
}

// Goes through the parameter sets in order and adds a heading just before the parameter whose key
// it is filed under. Returns false when no parameter row was made, which brings up the "No
// Parameters" row; a set made up of templates alone counts as none.
bool AssignmentEditorImpl::Parse() {
  const Headings headings = ReadHeadings(GetModule());
  bool added = false;
  for (const ParameterSet& set : GetParameterSets(GetModule())) {
    Nodal::Param::Component& component = *set.Get<0>();
    ListenTo(component);
    const Nodal::Param::Allocation& allocation = component.GetAllocation();
    for (unsigned int index = 0; index < allocation.GetCount(); ++index) {
      // Its heading goes with it: nothing else stands under a template's.
      if (IsTemplateName(allocation.GetDescription(index).GetName())) continue;
      if (const Vantor::WStringView* heading = headings.SearchValue(allocation.GetKey(index), nullptr)) {
        Node& node = mTree->GetRoot().AddNode();
        node.GetHeader().SetStyle(StyleOf(StyleID::kBrowserSection));
        GLX::SetText(node.GetHeader(), Vantor::WString(*heading), Vantor::Key32());
      }
      AddParameterNode(component, index);
      added = true;
    }
  }
  return added;
}

void AssignmentEditorImpl::AddParameterNode(Nodal::Param::Component& component, unsigned int index) {
  const Nodal::Param::Allocation& allocation = component.GetAllocation();
  const Nodal::Param::Properties& description = allocation.GetDescription(index);
  Node& node = mTree->GetRoot().AddNode();
  GLX::Object& header = node.GetHeader();
  GLX::SetText(header, DisplayName(GetModule(), component, index), Vantor::Key32());
  if ((description.GetFlags() & 1u) == 0) header.SetState(GLX::kDisabledState);
  const Engine::ParamRef parameter(component, index);
  if (const Source* source = mAssigned.SearchValue(parameter.GetValuePointer(), nullptr)) {
    // The mask keeps the index within the two prefixes. In view 0, number 74 reads "CC74".
    Vantor::WString text(kPrefix[mView & 1u]);
    text.Append(Vantor::ToWString(source->GetNumber()).GetView());
    GLX::SetText(header, std::move(text), kAssignmentKey);
    header.SetStyle(StyleOf(StyleID::kBrowserAssignedItem));
  } else {
    header.SetStyle(StyleOf(StyleID::kBrowserItem));
  }
  // The tag and the address belong together: the message handlers check for kParameterNode before
  // they use the address.
  Setter<unsigned int>::Set(node, kNodeTypeKey, kParameterNode);
  Setter<Engine::ParamAddress, true>::Set(node, Vantor::Key32(),
                                          *Engine::ParamAddress::Create(GetModule(), component, index));
}

// Visits each parameter component, its allocation and then its descriptions, always in the same
// order. Take and IsShowing share this walk, so their sequences can be compared position by
// position; a change to the order or the parts applies to both.
template <class Visit>
void VisitShownParts(Nodal::Module& module, Visit visit) {
  for (Nodal::Component& component : module.GetComponents()) {
    if (!component.IsA<Nodal::Param::Component>()) continue;
    const Nodal::Param::Allocation& allocation = static_cast<Nodal::Param::Component&>(component).GetAllocation();
    visit(&component);
    visit(&allocation);
    for (unsigned int index = 0; index < allocation.GetCount(); ++index) visit(&allocation.GetDescription(index));
  }
}

// Records addresses alone, which are compared later and never followed, so nothing here keeps a
// component alive.
void AssignmentEditorImpl::ShownSets::Take(Nodal::Module& module) {
  mParts.Clear();
  VisitShownParts(module, [this](const void* part) { mParts.Append(part); });
  mTaken = true;
}

bool AssignmentEditorImpl::ShownSets::IsShowing(Nodal::Module& module) const {
  // Before the first Take no rows stand for any network, so the answer has to be no.
  if (!mTaken) return false;
  unsigned int at = 0;
  bool same = true;
  VisitShownParts(module, [&](const void* part) {
    // The bound is tested before the element is read, as the module may now have more parts than
    // were recorded.
    same = same && at < mParts.GetSize() && mParts[at] == part;
    ++at;
  });
  // The count catches a module that shrank: if 10 parts were recorded and the first 8 still match,
  // at ends at 8 and the sets differ.
  return same && at == mParts.GetSize();
}

void AssignmentEditorImpl::ListenTo(Nodal::Param::Component& component) {
  // The callback holds a counted reference, so the component it passes to OnEditParam exists for
  // as long as the listener does.
  const Vantor::Reference<Nodal::Param::Component> held(component);
  Vantor::Reference<ParamListener, false> listener(new (Vantor::Heap{}) ParamListener(
      component.GetSignal(), [this, held](Nodal::Param::Notification notification, unsigned int index) {
        OnEditParam(notification, index, *held);
      }));
  mParamListeners.Insert(&component, std::move(listener));
}

// Restores the highlight after the old rows are gone. A valid selection without a row is dropped
// in the full list but kept under the filter, where a missing row says nothing about the
// parameter.
void AssignmentEditorImpl::ReselectAfterRebuild() {
  if (!SelectionValid()) return;
  if (Node* node = FindNode(*mSelected)) {
    node->Select(false);
    return;
  }
  if (!mFilter->CheckState(GLX::kSelected)) Deselect();
}

void AssignmentEditorImpl::UpdateFooter() {
  if (!mAutomationAvailable) return;
  const bool automation = mView == Manager::kHostAutomation;
  mButtons[kMidiButton]->Select(!automation);
  mButtons[kAutoButton]->Select(automation);
  // Learn and Assign share one place in the footer: the button of the other view leaves before
  // this view's button and Clear are attached.
  mButtons[automation ? kLearnButton : kAssignButton]->Detach();
  mButtons[automation ? kAssignButton : kLearnButton]->SetParent(*mFooter);
  mButtons[kClearButton]->SetParent(*mFooter);
}

// Learning and stepping.

bool AssignmentEditorImpl::SelectionValid() const { return mSelected->Validate(GetModule()); }

void AssignmentEditorImpl::StopLearning() {
  // Another editor's target stays while this one was not learning.
  if (!mLearning) return;
  mLearning = false;
  GLX::Stop(*mButtons[kLearnButton], Vantor::Key32());
  ShowLearnTarget();
}

void AssignmentEditorImpl::ShowLearnTarget() const {
  // Without learning or a valid selection the target is null, so the same call both shows and
  // clears it.
  LearnTarget::Set(mLearning && SelectionValid() ? mSelected->Locate(GetModule()).GetValuePointer() : nullptr);
}

// Finds the parameter after address within the same set. The parameter key is the upper 32 bits of
// the parameter id. The search stops one short of the end, so the last parameter has no successor,
// and stepping never crosses into another set.
Address AssignmentEditorImpl::GetNextParam(const Engine::ParamAddress& address) const {
  Nodal::Param::Component* component = address.LocateParameterSet(GetModule());
  if (!component) return Address();
  const Vantor::Array<Vantor::Key32>& keys = component->GetAllocation().GetKeys();
  const Vantor::Key32 key(static_cast<std::uint32_t>(address.GetParamID() >> 32));
  for (unsigned int index = 0; index + 1 < keys.GetSize(); ++index)
    if (keys[index] == key) return Engine::ParamAddress::Create(GetModule(), *component, index + 1);
  return Address();
}

void AssignmentEditorImpl::SelectNext() {
  const Address next = GetNextParam(*mSelected);
  // At the end of a set the selection stays where it is.
  if (!IsNull(*next)) Select(next);
}

void AssignmentEditorImpl::OnMidiMsg(unsigned int word) {
  const unsigned int status = word & 0xFFu;
  // Only control changes pass: the high half of the status byte must be 0xB, and the low half is
  // the channel. A word ending in 0x4AB2 is controller 74 on channel 2, counted from 0.
  if ((status & 0xF0u) != 0xB0u) return;
  const Source source(status & 0x0Fu, (word >> 8) & 0x7Fu);
  // One turn of a knob sends many messages. Dropping repeats of the same source keeps a single
  // turn from being assigned to one parameter after another.
  if (source.value == mLastLearned) return;
  mLastLearned = source.value;
  const GLX::Core::Context access;
  if (mLearning && SelectionValid()) {
    mManager->Assign(source, mSelected);
    SelectNext();
    // Selecting forgot the controller; its next messages must still not learn.
    mLastLearned = source.value;
    if (!mKeepLearning) StopLearning();
    return;
  }
  // When not learning, moving an assigned controller selects its parameter. The lookup is always
  // among the MIDI controllers, whichever view is shown.
  if (const Manager::Entry* entry = mManager->GetDestination(Manager::kMidiController, source)) Select(entry->Get<2>());
}

void AssignmentEditorImpl::OnEditParam(Nodal::Param::Notification notification, unsigned int index,
                                       Nodal::Param::Component& component) {
  // Only the start of an edit selects; the notifications that follow during a drag are ignored.
  if (notification != Nodal::Param::kEditBegins) return;
  Select(Engine::ParamAddress::Create(GetModule(), component, index));
}

// Editing.

void AssignmentEditorImpl::Clear(bool all) {
  if (all) {
    // A copy: the published set is replaced at the next tick, not now, but
    // the loop must not depend on that.
    Vantor::Array<Source> sources;
    for (const auto& item : mManager->GetAssignments(mView)) sources.Append(item.key);
    for (const Source& source : sources) mManager->Unassign(source);
    return;
  }
  if (!SelectionValid()) return;
  const Source* source = mManager->GetSource(mView, *mSelected);
  if (!source) return;
  mManager->Unassign(*source);
  for (Address next = GetNextParam(*mSelected); !IsNull(*next); next = GetNextParam(*next)) {
    if (mManager->GetSource(mView, *next)) {
      Select(next);
      return;
    }
  }
}

void AssignmentEditorImpl::StartEdit(Node& node) {
  // The address is copied out of the node, so the commit reaches the right parameter even if the
  // rows are rebuilt during the edit.
  const Address address(GetAddress(node));
  Vantor::WString text;
  if (const Source* source = mManager->GetSource(mView, *address)) text = Vantor::ToWString(source->GetNumber());
  // Weak: the field lives inside the editor's tree, and a hold on the editor
  // from there would keep both alive when the window closes mid-edit.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(*this);
  GLX::TextEdit& field = GLX::Detail::BeginTextEdit(
      node.GetHeader(), StyleOf(StyleID::kBrowserAssignedItemTextEdit), text.GetView(),
      [self, address](const Vantor::Array<wchar_t>& entered) {
        GLX::Core::Object* editor = self.Get();
        if (editor->IsA<AssignmentEditorImpl>())
          static_cast<AssignmentEditorImpl*>(editor)->CommitNumber(entered.GetView(), address);
      },
      [](const Vantor::Array<wchar_t>&) {}, [] {});
  field.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
}

void AssignmentEditorImpl::CommitNumber(Vantor::WStringView text, const Address& address) {
  // The cast turns a negative entry into a very large number, so the single upper bound refuses it
  // too: -1 becomes 4294967295.
  const auto number = static_cast<unsigned int>(Vantor::ToInt(text));
  if (number > kMaxNumber) return;
  // Number 0 can be typed for an automation slot but not for a MIDI controller.
  if (mView != Manager::kHostAutomation && number == 0) return;
  mManager->Assign(SourceOf(mView, number), address);
}

// Messages.

AssignmentEditorImpl::NodeType AssignmentEditorImpl::GetNodeType(GLX::Core::Object& node) {
  return static_cast<NodeType>(Setter<unsigned int>::Get(node, kNodeTypeKey, kNoNode));
}

Engine::ParamAddress& AssignmentEditorImpl::GetAddress(GLX::Core::Object& node) {
  Engine::ParamAddress* address = Setter<Engine::ParamAddress, true>::Get(node, Vantor::Key32());
  // Nodes without an address yield the null instance, so callers get a reference they can compare
  // without a null check.
  return address ? *address : *Vantor::Detail::NullInstance<Engine::ParamAddress>::instance;
}

// Returning false refuses the selection, which keeps headings and the "No Parameters" row from
// being selected.
bool AssignmentEditorImpl::OnNodeSelected(Node& node) {
  if (mRebuilding) return true;
  if (GetNodeType(node) != kParameterNode) return false;
  // Select picks the node again, and that message comes back here; the flag ends the recursion at
  // the first line.
  mRebuilding = true;
  // Select returns early for a parameter that is already selected, so the old address is dropped
  // first to make it run in full.
  Deselect();
  Select(Address(GetAddress(node)));
  // After a row is picked, the controller used last may act again and be learned for the new
  // parameter.
  mLastLearned = kNoSource;
  mRebuilding = false;
  return true;
}

bool AssignmentEditorImpl::OnNodeRequest(GLX::Msg& msg) {
  const Vantor::Key32 id = msg.GetID();
  if (id == GLX::NodeSelectMsg::kID)
    return GLX::NodeSelectMsg::Dispatch(*this, msg, [this](GLX::Object&, GLX::NodeSelectMsg& typed) {
      return OnNodeSelected(typed.GetNode());
    });
  if (id == GLX::NodeDeselectMsg::kID)
    return GLX::NodeDeselectMsg::Dispatch(*this, msg, [this](GLX::Object&, GLX::NodeDeselectMsg& typed) {
      return mRebuilding || GetNodeType(typed.GetNode()) == kParameterNode;
    });
  if (id == GLX::NodeOpenMsg::kID)
    return GLX::NodeOpenMsg::Dispatch(*this, msg, [this](GLX::Object&, GLX::NodeOpenMsg& typed) {
      if (GetNodeType(typed.GetNode()) == kParameterNode) StartEdit(typed.GetNode());
      return true;
    });
  if (id == GLX::NodeCloseMsg::kID) return true;
  if (id == GLX::NodeRequestRemoveMsg::kID)
    return GLX::NodeRequestRemoveMsg::Dispatch(*this, msg, [this](GLX::Object&, GLX::NodeRequestRemoveMsg& typed) {
      Node& node = typed.GetNode();
      if (GetNodeType(node) != kParameterNode) return true;
      // mAssigned is keyed by value address, so the node's address has to be located first. A row
      // without a source is left alone, and the request still counts as handled.
      const Engine::ParamRef parameter = GetAddress(node).Locate(GetModule());
      if (const Source* source = mAssigned.SearchValue(parameter.GetValuePointer(), nullptr)) mManager->Unassign(*source);
      return true;
    });
  return false;
}

bool AssignmentEditorImpl::OnClick(GLX::Object& source) {
  if (&source == mFilter.Get()) {
    mFilter->Select(!mFilter->CheckState(GLX::kSelected));
    Update();
  } else if (&source == mButtons[kMidiButton].Get()) {
    SetView(Manager::kMidiController);
  } else if (&source == mButtons[kAutoButton].Get()) {
    SetView(Manager::kHostAutomation);
  } else if (&source == mButtons[kLearnButton].Get()) {
    // The button toggles, and learning begun here keeps going after each assignment.
    if (mLearning)
      StopLearning();
    else
      StartMidiLearn(true);
  } else if (&source == mButtons[kAssignButton].Get()) {
    AssignAutomationID(true);
  } else if (&source == mButtons[kClearButton].Get()) {
    // With Shift held, Clear empties the whole view instead of one parameter.
    Clear((Vantor::System::GetModifierKeys() & Vantor::System::kModifierShift) != 0);
  }
  return true;
}

bool AssignmentEditorImpl::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  // Node requests are tried first, whatever their source. A click always ends in OnClick, which
  // reports it handled even when it knows no such button, so only other messages reach the base
  // class.
  if (OnNodeRequest(msg)) return true;
  if (&source == mPopup.Get() && OnTemplateMenu(msg)) return true;
  if (GLX::IsClick(msg) != 0) return OnClick(source);
  return AssignmentEditor::OnMessage(source, msg);
}

}  // namespace Plexa
