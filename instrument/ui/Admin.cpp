#include "instrument/ui/Admin.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/NullInstance.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/ide/client/Client.h"
#include "instrument/ui/AdminContentPanel.h"
#include "instrument/ui/AdminResourcesPanel.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/VolumeCode.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cells.h"
#include "services/quarry/Cloud.h"
#include "shell/GlobalSettings.h"
#include "shell/Graphics.h"
#include "shell/Library.h"
#include "shell/Notifications.h"
#include "shell/ProductSheet.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/Wizard.h"
#include "shell/tether/Custom.h"

#include <cstring>

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Table = ORV::Database::Table;
using Record = Table::RecordType;
using Column = ORV::Database::Column;
using Bytes = Vantor::Array<unsigned char>;
using BytesSetter = Vantor::Data::Detail::Setter<Bytes>;
using AddForm = ORV::StyledType<GLX::Form, 3>;
using NameRow = ORV::StyledType<ORV::Property<GLX::Object, GLX::TextEdit, GLX::Label>, 3>;

constexpr Vantor::Key32 kView{"View"};
constexpr Vantor::Key32 kDatabase{"Database"};
constexpr Vantor::Key32 kEditor{"Editor"};
constexpr Vantor::Key32 kPanelStyle{"Panel"};
constexpr Vantor::Key32 kProperty{"Property"};
constexpr Vantor::Key32 kTab{"Tab"};
constexpr Vantor::Key32 kKey{"Key"};
constexpr Vantor::Key32 kValue{"Value"};
constexpr Vantor::Key32 kTag{"Tag"};
constexpr Vantor::WStringView kNameLabel{L"Name", 4};
constexpr Vantor::WStringView kOK{L"OK", 2};

Admin* sCurrent = nullptr;

/// Read as the editor opens; listed in the Builder before.
const ORV::ProductSheet gEditorSheet(Admin::kSheetName);

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

GLX::Style& Child(const GLX::Style& parent, Vantor::Key32 id) {
  return const_cast<GLX::Style&>(parent).QueryChildByID(id, NullStyle());
}

Vantor::IDE::Client& IDEClient() noexcept {
  return ORV::Library::Exists() ? ORV::global->GetIDEClient()
                                : *Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance;
}

/// The shell's settings, or null without a shell library (tests of the frame alone).
Vantor::File::PropertySet* GlobalSettings() {
  return ORV::Library::Exists() ? &ORV::global->GetSettings() : nullptr;
}

Bytes BytesOf(Vantor::CStringView text) {
  Bytes bytes;
  for (const char c : text) bytes.Append(static_cast<unsigned char>(c));
  return bytes;
}

Vantor::WString Widen(const Bytes* bytes) {
  Vantor::WString text;
  if (bytes)
    for (const unsigned char c : *bytes) text.Append(static_cast<wchar_t>(c));
  return text;
}

/// The frame a weak reference still names, or null.
Admin* Alive(const Vantor::Detail::WeakReference<GLX::Core::Object>& self) {
  GLX::Core::Object* object = self.Get();
  return object->IsA<Admin>() ? static_cast<Admin*>(object) : nullptr;
}

}  // namespace

Admin::Admin(iShop& shop)
    : mShop(&shop), mLook(&ORV::Graphics::Aquire()), mLocalSettings(Vantor::File::ibinary) {
  mProducts = &shop.GetProductDatabase();
  mContent = &shop.GetContentDatabase();
  mListener.emplace(*mProducts, [this](Vantor::WStringView) { Update(); });
  mSheet = GLX::Detail::RetrieveStyleSheet(GLX::Core::desktop->GetResourcePool(), kSheetName, 1.0f, IDEClient());
  mView = Quarry::DatabaseView::Create(*mProducts);
  if (sCurrent) sCurrent->Detach();
  sCurrent = this;
  GLX::SetFlag(*this, GLX::kResizeX, true);
  GLX::SetFlag(*this, GLX::kResizeY, true);
  if (Vantor::File::PropertySet* settings = GlobalSettings())
    if (const ORV::Bytes* saved = ORV::FindSetting(*settings, kAdminStateSetting)) {
      Vantor::Data::Decoder decoder(saved->GetValue().GetView());
      mLocalSettings.Decode(decoder);
    }
  ApplyStyles();
  BuildPanels();
  RestoreState();
  UpdateSelection();
  mView->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mView->SetParent(*this);
  mTabs.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mTabs.SetParent(*this);
}

Admin::~Admin() {
  StoreState();
  mTabs.Clear();
  mTabs.Detach();
  mView->Detach();
  if (Vantor::File::PropertySet* settings = GlobalSettings()) {
    Bytes bytes;
    Vantor::Data::Encoder encoder(bytes);
    mLocalSettings.Encode(encoder);
    ORV::StoreSetting(*settings, kAdminStateSetting, std::move(bytes));
  }
  if (sCurrent == this) sCurrent = nullptr;
  mListener.reset();
}

Admin* Admin::GetCurrent() noexcept { return sCurrent; }

void Admin::ApplyStyles() {
  const GLX::Style& view = mSheet->QueryChildByID(kView, NullStyle());
  SetStyle(view);
  mView->SetStyle(Child(view, kDatabase));
  GLX::Style& editor = Child(view, kEditor);
  mTabs.SetStyle(editor);
  mPanelStyle = &Child(editor, kPanelStyle);
  mPropertyStyle = &Child(*mPanelStyle, kProperty);
  mTabStyle = &Child(*mPropertyStyle, kTab);
  mKeyStyle = &Child(*mPropertyStyle, kKey);
  mValueStyle = &Child(*mPropertyStyle, kValue);
  mTagStyle = &Child(*mValueStyle, kTag);
}

void Admin::BuildPanels() {
  // A panel goes in with the panel style and a tab of its name.
  const auto add = [this](AbstractPanel& panel, Vantor::WStringView name) {
    panel.SetStyle(*mPanelStyle);
    mTabs.AddItem_(mTabs.GetTabStyle(), name, panel);
  };
  add(*new (Vantor::Heap{}) ContentPanel(*this), ContentPanel::kContentLabel);
  add(*new (Vantor::Heap{}) ResourcesPanel(*this), ResourcesPanel::kResourcesLabel);
}

void Admin::RestoreState() {
  const ORV::Bytes* panel = ORV::FindSetting(mLocalSettings, kPanel);
  // A stored page that is no more (an empty value or one past the tabs) gives the first.
  const unsigned int stored = panel && !panel->GetValue().Empty() ? panel->GetValue()[0] : 0;
  mTabs.GetPages().SetIndex(stored < mTabs.GetPages().GetItemCount() ? stored : 0);
  if (const ORV::Bytes* results = ORV::FindSetting(mLocalSettings, kResults)) {
    Vantor::Data::Decoder decoder(results->GetValue().GetView());
    mView->Decode(decoder);
  }
}

void Admin::StoreState() {
  Bytes results;
  Vantor::Data::Encoder encoder(results);
  mView->Encode(encoder);
  ORV::StoreSetting(mLocalSettings, kResults, std::move(results));
  ORV::StoreSetting(mLocalSettings, kPanel, Bytes{static_cast<unsigned char>(mTabs.GetPages().GetIndex())});
}

void Admin::UpdateSelection() {
  const Quarry::DatabaseView::Selection& selection = mView->GetSelection();
  if (selection.Empty()) return;
  const Quarry::Query::Results* results = mView->GetQuery().GetResults();
  if (!results) return;
  const unsigned int position = selection[0].key;
  if (position >= results->GetIndices().GetSize()) return;
  const Vantor::Reference<Table> table(const_cast<Table*>(&results->GetTable()));
  const Column* id = Quarry::Database::GetColumnByID(*table, kProductID);
  if (!id) return;
  const Record record(*table, results->GetIndices()[position]);
  const Column* uid = Quarry::Database::GetColumnByID(*table, Quarry::kUniqueIDColumn);
  mRecordID = uid ? Quarry::GetCell32(record, *uid) : 0;
  const std::uint32_t product = Quarry::GetCell32(record, *id);
  if (product == mProductID) return;
  mProductID = product;
  Update();
}

void Admin::OnUpdate() {
  GLX::Object::OnUpdate();
  GLX::Selector& pages = mTabs.GetPages();
  for (unsigned int i = 0; i < pages.GetItemCount(); ++i) {
    GLX::Object& page = pages.GetItem(i);
    if (!page.IsA<AbstractPanel>()) continue;
    static_cast<AbstractPanel&>(page).OnRefresh();
    page.Update();
  }
}

bool Admin::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (msg.IsA<Quarry::PopulateMenuMsg>()) {
    const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
    GLX::SetEventHandlerVoid(static_cast<Quarry::PopulateMenuMsg&>(msg).GetMenu().AddItem(kAddProduct, GLX::Text::Clip(0)),
                             GLX::MsgID::kMouseDown, [self] {
                               if (Admin* admin = Alive(self)) admin->ShowAddProduct();
                             });
    return false;
  }
  if (msg.IsA<Quarry::DatabaseView::ItemEvent>()) {
    if (static_cast<Quarry::DatabaseView::ItemEvent&>(msg).GetType() == Quarry::DatabaseView::kItemSelected)
      UpdateSelection();
    return true;
  }
  return GLX::Object::OnMessage(source, msg);
}

void Admin::ShowWizard(GLX::Object& form, const Test& canApply, const Action& apply) {
  const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
  ORV::Wizard& wizard = ORV::Wizard::Aquire(*this, kTitle, false, look->overlay);
  ORV::Wizard* shown = &wizard;
  GLX::Object* page = &form;
  const Action run = [shown, apply] {
    shown->Close();
    apply();
  };
  GLX::SetEventHandler(form, GLX::MsgID::kTransaction, [page, canApply, run](GLX::Object&, GLX::Msg&) {
    ORV::SetWizardButton(*page, true, kOK, canApply() ? run : Action());
    return true;
  });
  ORV::SetWizardButton(form, true, kOK, Action());
  wizard.SetContent(form, true);
}

void Admin::ShowAddProduct() {
  const Vantor::Reference<ORV::Graphics> look(&ORV::Graphics::Aquire());
  AddForm& form = *new (Vantor::Heap{}) AddForm(*look, Vantor::WString(kAddProduct));
  NameRow& row = *new (Vantor::Heap{}) NameRow(*look, kNameLabel, Vantor::WStringView());
  row.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  row.SetParent(form.GetBody());
  row.value.Focus();
  // The form holds the row; the actions live in the form's handlers.
  GLX::TextEdit* field = &row.value;
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  ShowWizard(
      form, [field] { return !GLX::GetText(field->GetContent(), Vantor::Key32()).Empty(); },
      [self, field] {
        const Vantor::CString name = Vantor::ToCString(GLX::GetText(field->GetContent(), Vantor::Key32()).GetView());
        if (Admin* admin = Alive(self)) admin->AddProduct(name.GetView());
      });
}

void Admin::AddProduct(Vantor::CStringView name) {
  if (name.Empty()) return;
  Vantor::Data::Dynamic fields;
  BytesSetter::Set(fields, kName, BytesOf(name));
  BytesSetter::Set(fields, kVolume, BytesOf(MakeVolumeCode(name).GetView()));
  CreateRequest(kCreateProduct, fields);
}

void Admin::CreateRequest(Vantor::Key32 command, Vantor::Data::Dynamic& fields) {
  const Vantor::CStringView code =
      Vantor::File::PropertySheet::Format::GetString(mProducts->GetSchemaProperties(), kSchemaCode);
  if (code.GetSize() != 2) return;
  const unsigned int classKey = mProducts->GetClassKey().GetValue();
  Bytes database;
  for (unsigned int byte = 0; byte < 4; ++byte) database.Append(static_cast<unsigned char>(classKey >> (8 * byte)));
  BytesSetter::Set(fields, kDatabaseField, std::move(database));
  BytesSetter::Set(fields, kSchemaCode, BytesOf(code));
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  mRequest = &tether::Custom(
      command, fields,
      [self](const Vantor::Data::Dynamic& reply) {
        if (Admin* admin = Alive(self)) admin->OnReply(reply);
      },
      [self] {
        if (Admin* admin = Alive(self)) admin->OnNoAnswer();
      });
}

void Admin::OnReply(const Vantor::Data::Dynamic& reply) {
  const GLX::Core::Context access;
  auto& record = const_cast<Vantor::Data::Dynamic&>(reply);
  const ORV::Bytes* msg = ORV::FindSetting(record, kMsg);
  const ORV::Bytes* status = ORV::FindSetting(record, kStatus);
  Vantor::WString text;
  if (!status || status->GetValue().Empty() || status->GetValue()[0] == 0) text.Append(kFail);
  text.Append(Widen(msg ? &msg->GetValue() : nullptr).GetView());
  ORV::EmitNotification(*this, text.GetView(), Vantor::Key32());
  mContent->Synchronise();
}

void Admin::OnNoAnswer() {
  const GLX::Core::Context access;
  ORV::EmitNotification(*this, Quarry::Cloud::GetFailureText(), Vantor::Key32());
}

Vantor::WString Admin::GetLocal(std::uint32_t id, Vantor::Key32 key, Vantor::WStringView fallback) const {
  auto& settings = const_cast<Vantor::File::PropertySet&>(mLocalSettings);
  const ORV::Bytes* stored = ORV::FindSetting(settings, GetLocalKey(id, key));
  if (!stored) return Vantor::WString(fallback);
  const Bytes& bytes = stored->GetValue();
  Vantor::WString text;
  for (unsigned int at = 0; at + 2 <= bytes.GetSize(); at += 2) {
    std::uint16_t unit = 0;
    std::memcpy(&unit, bytes.GetData() + at, sizeof unit);
    text.Append(static_cast<wchar_t>(unit));
  }
  return text;
}

void Admin::SetLocal(std::uint32_t id, Vantor::Key32 key, Vantor::WStringView value) {
  Bytes bytes;
  for (const wchar_t c : value) {
    const auto unit = static_cast<std::uint16_t>(c);
    unsigned char pair[2];
    std::memcpy(pair, &unit, sizeof pair);
    bytes.Append(pair[0]);
    bytes.Append(pair[1]);
  }
  ORV::StoreSetting(mLocalSettings, GetLocalKey(id, key), std::move(bytes));
  Update();
}

void Admin::RemoveLocal(std::uint32_t id, Vantor::Key32 key) {
  ORV::RemoveSetting(mLocalSettings, GetLocalKey(id, key));
}

Admin::AbstractPanel::AbstractPanel(Admin& admin)
    : mAdmin(&admin), mProducts(&admin.GetProductDatabase()), mContent(&admin.GetContentDatabase()),
      mView(&admin.GetDatabaseView()) {
  SetAxis(true, false, false, false);
}

Admin::AbstractPanel::~AbstractPanel() = default;

}  // namespace Plexa::Nimbus
