#pragma once

#include "audio/network/ParamAllocation.h"
#include "audio/network/VoiceFXComponent.h"
#include "audio/sampler/Group.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "instrument/ui/HintFile.h"
#include "instrument/ui/VoiceFxView.h"
#include "instrument/ui/VoiceFxViewEffects.h"
#include "instrument/ui/VoiceFxViewSends.h"
#include "instrument/ui/tests/SamplerTesting.h"

#include <string>
#include <vector>

// What the voice-effect view's tests share: the view on the test sampler's
// selection, and reading what it shows.

namespace Sampler::Testing {

namespace GLX = Vantor::GLX;

inline std::wstring TextOf(const GLX::Object& object) { return Wide(GLX::GetText(object, Vantor::Key32())); }

/// menu's entries in order, a separator as "-".
inline std::vector<std::wstring> RowsOf(GLX::Menu& menu) {
  std::vector<std::wstring> rows;
  for (GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious())
    rows.push_back(GLX::MenuImpl::IsSeparator(*entry) ? L"-" : TextOf(static_cast<GLX::Object&>(*entry)));
  return rows;
}

/// menu's entry reading text; null when none does.
inline GLX::Object* EntryOf(GLX::Menu& menu, const std::wstring& text) {
  for (GLX::Core::Object* entry = menu.GetContent().GetLast(); entry; entry = entry->GetPrevious())
    if (!GLX::MenuImpl::IsSeparator(*entry) && TextOf(static_cast<GLX::Object&>(*entry)) == text)
      return static_cast<GLX::Object*>(entry);
  return nullptr;
}

/// A press of button (1 the primary, 3 the secondary) as the window reports it.
inline void Press(GLX::Object& object, bool secondary = false) {
  Vantor::Data::Dynamic properties;
  if (secondary) Vantor::Data::Detail::Setter<bool>::Set(properties, GLX::Property::kRmb, true);
  GLX::Event::Emit(object, GLX::MsgID::kMouseDown, std::move(properties));
}

inline bool IsActive(const GLX::Object& object) { return !object.CheckState(GLX::kDisabled); }
inline bool IsSelected(const GLX::Object& object) { return object.CheckState(GLX::kSelected); }

/// The view on the test sampler's selection, brought up to date.
class VoiceFxViewTest : public SamplerViewTest {
 protected:
  using VoiceFx = VoiceFxView::VoiceFx;
  using Sends = VoiceFxView::Sends;

  void TearDown() override {
    view = nullptr;
    SamplerViewTest::TearDown();
  }

  /// The update and refresh passes over the view, as a frame runs them.
  void Frame() { GLX::Core::Object::Internal::Refresh(*view); }
  VoiceFx& Effects() const { return view->GetEffects(); }
  Sends& SendsPage() const { return view->GetSends(); }
  /// Selects slot as a press on its button does.
  void ChooseSlot(unsigned int slot) {
    Effects().GetSlotList().Select(slot);
    Frame();
  }
  static Nodal::VoiceFX::Slot SlotOf(const Group& group, unsigned int slot) {
    return Nodal::VoiceFX::GetSlot(group.GetVoiceFX(), slot);
  }
  static Nodal::Param::Allocation& Parameters(const Group& group) { return group.GetParameters().GetAllocation(); }
  static unsigned int FxParameter(const Group& group, unsigned int p) { return group.GetVoiceFX().GetPageStart() + p; }

  Vantor::Reference<Plexa::HintFile> hints{new (Vantor::Heap{}) Plexa::HintFile()};
  Vantor::Reference<VoiceFxView, false> view;
};

}  // namespace Sampler::Testing
