#include "instrument/ui/MatrixViewConnection.h"

#include "audio/network/Library.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Group.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "instrument/ui/ControlMenu.h"
#include "instrument/ui/FrameworkStyle.h"
#include "instrument/ui/ModulationEdits.h"
#include "instrument/ui/ModulationMenus.h"
#include "instrument/ui/OpenContextMenu.h"
#include "instrument/ui/SetValueBox.h"
#include "instrument/ui/ValueDisplay.h"

namespace Sampler {

namespace {

namespace GLX = Vantor::GLX;
using Command = Vantor::FnOfType<void()>;

constexpr wchar_t kAmountTitle[] = L"Set Modulation Amount";
/// Typed amounts of a destination of range 1 read as percentages.
constexpr float kPercentFactor = 100.0f;

void AddCommand(GLX::Menu& menu, Vantor::WStringView text, const Command& run) {
  GLX::SetEventHandlerVoid(menu.AddItem(text, GLX::Text::kClipNone), GLX::MsgID::kMouseDown, run);
}

void PlaceChild(GLX::Object& child, GLX::Orientation along, GLX::Object& row) {
  child.SetAlignment(GLX::kPositioningInline, along, GLX::kOrientationFit);
  child.SetParent(row);
}

void SetUpPopup(GLX::Popup& popup) {
  popup.EnableAutoFit(false, false, true);
  GLX::SetTextClip(popup, GLX::Text::kClipRight, Vantor::Key32());
}

}  // namespace

MatrixView::Connection::Connection(MatrixView& view, Nodal::Matrix::Component& component, unsigned int index,
                                   const Nodal::Matrix::Connection& connection, bool buttons)
    : mView(view),
      mSelection(&view.GetSelection()),
      mComponent(&component),
      mIndex(static_cast<std::uint16_t>(index)),
      mButtons(buttons ? 1 : 0),
      mEnable(new (Vantor::Heap{}) GLX::Button()),
      mSource(new (Vantor::Heap{}) GLX::Popup()),
      mDest(new (Vantor::Heap{}) GLX::Popup()),
      mKnob(new (Vantor::Heap{}) GLX::Poti(Vantor::Key32())),
      mRemove(new (Vantor::Heap{}) GLX::Button()) {
  SetStyle(view.GetRowStyle(kRow));
  mEnable->SetStyle(view.GetRowStyle(kEnable));
  mSource->SetStyle(view.GetRowStyle(kSource));
  mKnob->SetStyle(view.GetRowStyle(kAmount));
  mDest->SetStyle(view.GetRowStyle(kDest));
  mRemove->SetStyle(view.GetRowStyle(kRemove));
  SetUpPopup(*mSource);
  SetUpPopup(*mDest);
  if (buttons) PlaceChild(*mEnable, GLX::kOrientationNear, *this);
  PlaceChild(*mSource, GLX::kOrientationNear, *this);
  mKnob->SetAxis(false, false, false, false);
  mKnob->SetRange(-1.0f, 1.0f, 0.0f);
  PlaceChild(*mKnob, GLX::kOrientationFit, *this);
  PlaceChild(*mDest, GLX::kOrientationNear, *this);
  if (buttons) PlaceChild(*mRemove, GLX::kOrientationNear, *this);
  mEnable->Select(connection.enabled);
  GLX::SetText(*mSource, Vantor::WString(component.GetMap().GetSourceByID(connection.source).name), Vantor::Key32());
  const Group* group = GetFocusGroup(*mSelection);
  GLX::SetText(*mDest,
               group ? GetDestinationName(*group, connection.destination)
                     : Vantor::WString(component.GetMap().GetDestByID(connection.destination).name),
               Vantor::Key32());
  Update();
}

void MatrixView::Connection::OnUpdate() { mKnob->SetValue(GetAmount(*mComponent, mIndex)); }

bool MatrixView::Connection::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (const unsigned char click = GLX::IsClick(msg)) return OnMouseDown(source, click);
  const Vantor::Key32 id = msg.GetID();
  if (id == GLX::MsgID::kMenuOpen) return OnMenuOpen(source, msg);
  if (&source == mKnob.Get()) {
    const GLX::Transaction stage = GLX::IsTransaction(msg);
    if (stage != GLX::kNoTransaction) return OnKnob(stage);
  }
  if (id == GLX::MsgID::kDragOver) {
    const Plexa::Control::DragSource* dragged = GetDraggedSource(msg, id);
    return dragged && mView.IsOwnSource(*dragged);
  }
  if (id == GLX::MsgID::kDragDrop) {
    if (const Plexa::Control::DragSource* dropped = GetDraggedSource(msg, id))
      SetSource(*mSelection, mIndex, dropped->GetDragDropID());
    return true;
  }
  return Object::OnMessage(source, msg);
}

bool MatrixView::Connection::OnMouseDown(GLX::Object& source, unsigned char click) {
  if (&source == mEnable.Get()) {
    ToggleEnable();
  } else if (&source == mRemove.Get()) {
    Remove();
  } else if ((click & 2u) != 0) {
    OpenContextMenu();
  }
  return true;
}

void MatrixView::Connection::OpenContextMenu() {
  GLX::Menu& menu = Plexa::OpenContextMenu();
  // The menu may outlive a rebuild that lets this row go.
  const Vantor::Reference<Connection> row(this);
  if (!mButtons) {
    GLX::SetEventHandlerVoid(GLX::AddMenuOption(menu, L"Enable", mEnable->CheckState(GLX::kSelected)),
                             GLX::MsgID::kMouseDown, [row] { row->ToggleEnable(); });
  }
  AddCommand(menu, L"Set Value", [row] { row->BeginSetValue(); });
  menu.AddSeparator();
  AddCommand(menu, L"Remove", [row] { row->Remove(); });
}

bool MatrixView::Connection::OnMenuOpen(GLX::Object& source, GLX::Msg& msg) {
  GLX::Menu* menu = GLX::GetPopupMenu(msg);
  if (!menu) return false;
  if (&source == mSource.Get()) {
    PopulateSourceMenu(*menu, *mSelection, mIndex);
    if (mButtons) return true;
    const Vantor::Reference<Connection> row(this);
    menu->AddSeparator();
    AddCommand(*menu, L"Remove", [row] { row->Remove(); });
    return true;
  }
  if (&source != mDest.Get()) return false;
  PopulateDestMenu(*menu, *mSelection, mIndex);
  return true;
}

bool MatrixView::Connection::OnKnob(GLX::Transaction stage) {
  if (stage == GLX::kTransactionBegin) {
    mView.BeginAmountGesture(*mComponent, mIndex);
  } else if (stage == GLX::kTransactionPerform) {
    const float range = GetRange();
    ShowAmount(mView.PerformAmountGesture(mKnob->GetValue()), range == 1.0f);
  } else {
    mView.EndAmountGesture();
  }
  return true;
}

float MatrixView::Connection::GetRange() const {
  if (mIndex >= mComponent->GetNumConnection()) return 1.0f;
  return mComponent->GetMap().GetDestByID(mComponent->GetConnection(mIndex).destination).range;
}

void MatrixView::Connection::ShowAmount(float amount, bool percent) {
  Plexa::ValueDisplay* display = Plexa::GetValueDisplay(*this);
  if (!display) return;
  const Vantor::WString& title = GLX::GetText(*mDest, Vantor::Key32());
  if (percent)
    display->DisplayPercent(title, amount);
  else
    display->Display(title, Vantor::ToWString(amount, 2));
}

void MatrixView::Connection::ToggleEnable() {
  if (mIndex >= mComponent->GetNumConnection()) return;
  const bool on = !mComponent->GetConnection(mIndex).enabled;
  const Nodal::Module::Transaction transaction(mComponent->GetModule(),
                                               Plexa::GetBoolTransactionString(L"Modulator", on).GetView());
  for (Nodal::Matrix::Component* target : GetMatrixTargets(*mSelection, *mComponent, mIndex)) {
    const Vantor::Reference<Nodal::Matrix::Component::Edit> edit = target->Begin(mIndex);
    Nodal::Matrix::Connection connection = target->GetConnection(mIndex);
    connection.enabled = on;
    target->SetConnection(*edit, connection);
  }
}

void MatrixView::Connection::Remove() {
  const Nodal::Module::Transaction transaction(mComponent->GetModule(), L"Remove Modulator");
  for (Nodal::Matrix::Component* target : GetMatrixTargets(*mSelection, *mComponent, mIndex))
    target->RemoveConnection(mIndex);
}

void MatrixView::Connection::BeginSetValue() {
  if (mIndex >= mComponent->GetNumConnection()) return;
  const Vantor::Reference<Connection> row(this);
  Plexa::BeginSetValue(Plexa::Detail::FrameworkStyle(Vantor::Key32("ValueEdit")), *mKnob,
                       GLX::GetText(*mDest, Vantor::Key32()).GetView(), GetTypedText().GetView(),
                       [row](Vantor::WStringView typed) { row->ApplyTyped(typed); });
}

Vantor::WString MatrixView::Connection::GetTypedText() const {
  const float amount = mIndex < mComponent->GetNumConnection() ? mComponent->GetConnection(mIndex).amount : 0.0f;
  if (GetRange() != 1.0f) return Vantor::ToWString(amount, 2);
  Vantor::WString text = Vantor::ToWString(amount * kPercentFactor, 1);
  text.Append(Vantor::WStringView(Nodal::kPercent));
  return text;
}

void MatrixView::Connection::ApplyTyped(Vantor::WStringView text) {
  const bool percent = GetRange() == 1.0f;
  const float amount = Vantor::ToFloat(text) / (percent ? kPercentFactor : 1.0f);
  const Nodal::Module::Transaction transaction(mComponent->GetModule(), kAmountTitle);
  // Each target keeps its own switch: copying the row's would turn other groups' connections on or off.
  for (Nodal::Matrix::Component* target : GetMatrixTargets(*mSelection, *mComponent, mIndex)) {
    const Vantor::Reference<Nodal::Matrix::Component::Edit> edit = target->Begin(mIndex);
    Nodal::Matrix::Connection connection = target->GetConnection(mIndex);
    connection.amount = amount;
    target->SetConnection(*edit, connection);
  }
  ShowAmount(amount, percent);
}

}  // namespace Sampler
