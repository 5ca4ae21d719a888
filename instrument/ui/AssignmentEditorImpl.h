#pragma once

#include "audio/network/ExtIn.h"
#include "audio/network/Integral32.h"
#include "audio/network/ParamComponent.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/State.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/Tree.h"
#include "instrument/ui/AssignmentEditor.h"

#include <cstdint>

namespace Plexa {

/// The assignment editor. The tree is rebuilt from the manager in OnUpdate
/// only, which the clock schedules whenever the manager counted a change or
/// the network counted one that changed its parameter sets (not a value);
/// every other reaction edits the manager and waits for that rebuild. Main
/// thread.
class AssignmentEditorImpl final : public AssignmentEditor {
  VANTOR_OBJECT_CLASS(AssignmentEditorImpl, AssignmentEditor, "Plexa::AssignmentEditorImpl")
 public:
  using Source = Engine::AssignmentManager::Source;
  using Node = Vantor::GLX::Tree::Node;

  /// What a tree node shows, in its dynamic data; headings and the empty
  /// line carry none.
  enum NodeType : std::uint8_t { kNoNode = 0, kRootNode = 1, kParameterNode = 5 };
  /// The source key that stands for no controller learned yet.
  static constexpr std::uint32_t kNoSource = 0xFFFFFFFFu;

  AssignmentEditorImpl(Engine::AssignmentManager& manager, const HintFile& hints);
  ~AssignmentEditorImpl() override;

  Engine::AssignmentManager& GetManager() const override { return *mManager; }
  void Select(const Vantor::Reference<Engine::ParamAddress>& address) override;
  void Deselect() override;
  void SetView(Type type) override;
  void StartMidiLearn(bool keep) override;
  void AssignAutomationID(bool advance) override;
  void Encode(Vantor::Data::Encoder& encoder) const override;
  void Decode(Vantor::Data::Decoder& decoder) override;

  void OnClock(float seconds) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// One word of the host input: status in bits 0-7, first data byte in 8-15.
  void OnMidiMsg(unsigned int word);

  static NodeType GetNodeType(Vantor::GLX::Core::Object& node);
  /// The address a parameter node carries; the null address for any other node.
  static Engine::ParamAddress& GetAddress(Vantor::GLX::Core::Object& node);

  bool IsAutomationAvailable() const noexcept { return mAutomationAvailable; }
  Type GetView() const noexcept { return mView; }
  bool IsLearning() const noexcept { return mLearning; }
  std::uint32_t GetLastLearnedSource() const noexcept { return mLastLearned; }
  const Vantor::Reference<Engine::ParamAddress>& GetSelected() const noexcept { return mSelected; }
  Vantor::GLX::Tree& GetTree() const noexcept { return *mTree; }
  Vantor::GLX::Object& GetHeader() const noexcept { return *mHeader; }
  Vantor::GLX::Object& GetFooter() const noexcept { return *mFooter; }
  Vantor::GLX::Button& GetFilter() const noexcept { return *mFilter; }
  /// The footer's buttons in the order of kButtonTexts.
  enum ButtonIndex : unsigned int { kMidiButton, kAutoButton, kLearnButton, kAssignButton, kClearButton, kButtonCount };
  Vantor::GLX::Button& GetButton(ButtonIndex index) const noexcept { return *mButtons[index]; }

  /// Starts the in-place number edit on a parameter node.
  void StartEdit(Node& node);
  /// The number edit's commit for address.
  void CommitNumber(Vantor::WStringView text, const Vantor::Reference<Engine::ParamAddress>& address);
  /// Unassigns the selected parameter's source, or with all every source of the view.
  void Clear(bool all);

  /// The template menu's "New", "Open" and "Save" (ControllerTemplates.h).
  void ClearCCS();
  void OpenCCS();
  void SaveCCS();
  Vantor::GLX::Popup& GetTemplatePopup() const noexcept { return *mPopup; }

 private:
  /// What the rows were built from: each parameter set of the module with
  /// its values and each parameter's description (a description is never
  /// changed, only replaced), in order. Values change nothing here.
  class ShownSets {
   public:
    void Take(Nodal::Module& module);
    /// Whether module still holds the sets taken; no allocation.
    bool IsShowing(Nodal::Module& module) const;

   private:
    Vantor::Array<const void*> mParts;
    bool mTaken = false;
  };

  using ParamListener = Vantor::SignalListener<Nodal::Param::Notification, unsigned int>;
  Engine::Module& GetModule() const noexcept { return mManager->GetModule(); }
  bool SelectionValid() const;
  void StopLearning();
  /// Tells the controls which parameter waits for a controller: the selected one while learning.
  void ShowLearnTarget() const;
  void SelectNext();
  /// The next parameter of address's set; the null address after its last.
  Vantor::Reference<Engine::ParamAddress> GetNextParam(const Engine::ParamAddress& address) const;
  void GatherAssigned();
  /// Adds the nodes of every parameter set; true when a parameter node was added.
  bool Parse();
  void AddParameterNode(Nodal::Param::Component& component, unsigned int index);
  void ListenTo(Nodal::Param::Component& component);
  void OnEditParam(Nodal::Param::Notification notification, unsigned int index, Nodal::Param::Component& component);
  void ReselectAfterRebuild();
  /// The row of the parameter at address; null when it has none.
  Node* FindNode(const Engine::ParamAddress& address) const;
  bool IsShownSelected(const Engine::ParamAddress& address) const;
  void UpdateFooter();
  bool OnNodeSelected(Node& node);
  bool OnNodeRequest(Vantor::GLX::Msg& msg);
  bool OnClick(Vantor::GLX::Object& source);
  /// Fills the template popup's menu.
  bool OnTemplateMenu(Vantor::GLX::Msg& msg);

  Vantor::Reference<Engine::AssignmentManager> mManager;
  const bool mAutomationAvailable;
  Vantor::State::Monitor mNetworkMonitor;
  Vantor::State::Monitor mManagerMonitor;
  ShownSets mShownSets;
  /// Value cell of each located assigned parameter of the view, to its source.
  Vantor::Sequence<const DSP::Integral32*, Source> mAssigned;
  /// Where the MIDI listener waits while the editor is out of a window.
  Vantor::Signal<unsigned int> mDisconnected;
  Nodal::ExtIn::MidiListener mMidiListener;
  std::uint32_t mLastLearned = kNoSource;
  Vantor::Sequence<Nodal::Param::Component*, Vantor::Reference<ParamListener, false>> mParamListeners;
  Vantor::Reference<Vantor::GLX::Object> mHeader;
  Vantor::Reference<Vantor::GLX::Popup> mPopup;
  Vantor::Reference<Vantor::GLX::Button> mFilter;
  Vantor::Reference<Vantor::GLX::Tree> mTree;
  Vantor::Reference<Vantor::GLX::Object> mFooter;
  Vantor::Reference<Vantor::GLX::Object> mSpacer;
  Vantor::Reference<Vantor::GLX::Button> mButtons[kButtonCount];
  Type mView = Engine::AssignmentManager::kMidiController;
  Vantor::Reference<Engine::ParamAddress> mSelected;
  bool mLearning = false;
  bool mKeepLearning = false;
  bool mRebuilding = false;
};

}  // namespace Plexa
