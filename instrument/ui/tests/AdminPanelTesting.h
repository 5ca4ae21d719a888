/*
 * A fixture that drives the admin frame without a server. Two databases record the changes they
 * are handed instead of applying them, a root object collects notifications, and helpers emit the
 * events a user would cause. OpenFrame comes first, since the panel helpers reach through the
 * frame; those that emit an event then run Frame, so that the panels have updated before a test
 * looks. TearDown releases everything in the reverse order of its making.
 */
#pragma once

#include "framework/core/Conversions.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "instrument/ui/Admin.h"
#include "instrument/ui/AdminContentPanel.h"
#include "instrument/ui/AdminResourcesPanel.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/tests/AdminTesting.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "instrument/ui/tests/ShopTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/DatabaseViewImpl.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/DatabaseViewTesting.h"
#include "shell/Notifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The admin frame's panels over a shop whose databases keep what they are
// asked to change.

namespace Plexa::Nimbus::Testing {

namespace GLX = Vantor::GLX;

using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

inline std::wstring Std(const Vantor::WString& text) { return std::wstring(text.begin(), text.end()); }
inline Vantor::WString Wide(const std::string& text) { return Vantor::ToWString(View(text)); }

// Columns only; the rows come from AddProduct in SetUp.
inline constexpr char kAdminPanelProducts[] = R"(<S><Properties types="tpv;wav"/><Structure><CString id="Name"/>
<CString id="Volume"/><UInt32 id="Type"/><ArrayUInt32 id="Relevance"/><UInt32 id="ProductID"/>
<CString id="ContentURL"/></Structure></S>)";

/// Content records as publishing writes them.
inline constexpr char kAdminPanelContent[] = R"(<S><Structure><UInt32 id="Volume"/><CString id="Path"/>
<CString id="Name"/><Enum id="FileType"/><UInt64 id="Hash"/></Structure></S>)";

/// A cloud database as the views see one that keeps the changes it is handed.
class RecordingCloud final : public Quarry::Testing::CloudBase {
  VANTOR_OBJECT_CLASS(RecordingCloud, Quarry::Testing::CloudBase, "Plexa::Nimbus::RecordingCloud")
 public:
  // Builds the table at once, so records can be added right after construction. Both databases
  // share the key "local" and differ by classKey.
  RecordingCloud(const char* schema, std::uint32_t classKey)
      : CloudBase(Vantor::Key32("local"), Vantor::Key32(classKey)) {
    Quarry::Testing::RebuildTable(*this, schema, ORV::Database::GetAccess());
  }
  bool CheckAccess(Quarry::AccessLevel) const override { return true; }
  bool IsItemOwner(std::uint32_t) const override { return true; }
  // Fails every fetch before it returns, so the caller's failure callback runs before it has the
  // empty request in hand. Server content has to come from files written by WriteCloud.
  Vantor::Reference<Quarry::Request> OnGetChunks(UIDs, Keys, const Callback&, const Callback& failed) const override {
    ++fetches;
    failed();
    return Vantor::Reference<Quarry::Request>();
  }
  // Recorded with uid 0, which marks an added item; updates carry their own uid. The table stays
  // as it was, and the callback is not called.
  void OnAddItem(const Fields& fields, const Callback&) override { changes.push_back({0, fields}); }
  void OnUpdateItem(std::uint32_t uid, const Fields& fields) override { changes.push_back({uid, fields}); }

  struct Change {
    std::uint32_t uid;
    Fields fields;
  };
  std::vector<Change> changes;
  // Mutable because OnGetChunks is const and counts here.
  mutable int fetches = 0;
};

/// The shop over recording databases in a record session (so that records
/// have chunk files), with the admin frame it builds under a root that keeps
/// the notifications; files of the test go to its folder "files/".
class AdminPanelTest : public Plexa::Testing::AuditionViewTest<AdminShell> {
 protected:
  void SetUp() override {
    // First, because the base sets up what the rest builds on, such as the folder in mHome.
    AuditionViewTest::SetUp();
    session = &Quarry::Session::Aquire(false);
    products = new (Vantor::Heap{}) RecordingCloud(kAdminPanelProducts, 11);
    content = new (Vantor::Heap{}) RecordingCloud(kAdminPanelContent, 12);
    const std::vector<unsigned char> ours = Entries({77});
    AddProduct(*products, {1, "Foo", "FooVol", ours});
    AddProduct(*products, {2, "Bar", "BarVol", ours});
    // The result of the column lookup is dereferenced unchecked, so the content schema must keep
    // the column that kVolume names.
    shop = new (Vantor::Heap{})
        Shop(*products, *content, *Quarry::Database::GetColumnByID(content->GetTable(), kVolume));
    root = new (Vantor::Heap{}) GLX::Testing::Holder();
    GLX::SetEventHandler(*root, ORV::kNotification, [this](GLX::Object&, GLX::Msg& msg) {
      notes.push_back(Std(Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, Vantor::Key32(), Vantor::WString())));
      return true;
    });
    // Ends in a slash because Write appends the bare file name.
    files = mHome + "/files/";
    std::filesystem::create_directories(files);
  }
  void TearDown() override {
    // The frame goes before its root, the shop before the databases it was built on, and the
    // session after them. The base comes last.
    CloseFrame();
    root = nullptr;
    shop = nullptr;
    content = nullptr;
    products = nullptr;
    session = nullptr;
    AuditionViewTest::TearDown();
  }

  /// The frame, showing page (the shown page is the one that updates).
  Admin& OpenFrame(unsigned int page = 1) {
    frame = &static_cast<Admin&>(shop->CreateBuilder());
    frame->SetParent(*root);
    // Chosen before the first update pass, so that this page is the one updated. Page 0 is the
    // content panel, page 1 the resources panel.
    frame->GetTabGroup().GetPages().SetIndex(page);
    Frame();
    return *frame;
  }
  void CloseFrame() {
    // Lets TearDown call this whether or not the test opened a frame.
    if (!frame.Get()) return;
    frame->Detach();
    frame = nullptr;
  }
  void Frame() {
    // Held in scope for the whole visit.
    const GLX::Core::Context access;
    GLX::Core::Object::Internal::Visit(*root);
  }
  Admin::ContentPanel& Content() {
    return static_cast<Admin::ContentPanel&>(frame->GetTabGroup().GetPages().GetItem(0));
  }
  Admin::ResourcesPanel& Resources() {
    return static_cast<Admin::ResourcesPanel&>(frame->GetTabGroup().GetPages().GetItem(1));
  }
  /// The frame's product 1001 (record 1) chosen, as the database view would.
  void SelectFoo(unsigned int page = 1) {
    OpenFrame(page);
    // Position 0 is Foo, the first product SetUp adds.
    SelectInView(0);
  }
  void SelectInView(unsigned int position) {
    GLX::Event request(GLX::MsgID::kListSelect);
    Vantor::Data::Detail::Setter<unsigned int>::Set(request, GLX::Property::kIndex, position);
    Vantor::Data::Detail::Setter<bool>::Set(request, GLX::Property::kState, true);
    // The cast reaches the results pane, so the request goes to the list itself, as a choice made
    // there would.
    auto& view = static_cast<Quarry::DatabaseViewImpl&>(frame->GetDatabaseView());
    view.GetResultsPane().GetList().Emit(request);
    Frame();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned, ready for DropOn.
    std::ofstream(files + name, std::ios::binary) << bytes;
    return files + name;
  }
  /// The cached server copy of resource for record 1.
  void WriteCloud(Vantor::Key32 resource, const std::string& bytes) {
    const Vantor::WString chunk = products->GetChunkPath(1, resource);
    // Ends only this helper on failure, not the calling test.
    ASSERT_FALSE(chunk.Empty()) << "records have chunk files in a session";
    const std::filesystem::path path(Std(chunk));
    // An output stream does not create missing folders.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  /// Drops one file on the button of resource index; whether it was taken.
  bool DropOn(unsigned int index, const std::string& path) {
    Vantor::Reference<Paths> paths(*new (Vantor::Heap{}) Paths());
    paths->GetValue().Append(Wide(path));
    GLX::Event drop(GLX::MsgID::kDropExternal);
    Vantor::Data::Detail::Setter<Vantor::Object>::Set(drop, GLX::Property::kData, *paths);
    // Emit answers with the object that took the event, and with the null instance if none did, so
    // comparing addresses tells whether the drop was accepted.
    const bool taken = &Resources().GetResourceButton(index).Emit(drop) != Vantor::Detail::NullInstance<GLX::Object>::instance;
    Frame();
    return taken;
  }
  void Click(GLX::Object& object) {
    // Only the press is sent, with no release after it.
    GLX::Event press(GLX::MsgID::kMouseDown);
    object.Emit(press);
    Frame();
  }
  std::wstring TextOf(GLX::Object& object) { return Std(GLX::GetText(object, Vantor::Key32())); }
  // The fallback text tells a resource without a local value from one whose value is empty. Always
  // asks about product 1001, which is Foo.
  std::wstring Local(const Descriptor& resource) { return Std(frame->GetLocal(1001, resource.GetKey(), L"(none)")); }

  Vantor::Reference<Quarry::Session, false> session;
  Vantor::Reference<RecordingCloud, false> products;
  Vantor::Reference<RecordingCloud, false> content;
  Vantor::Reference<Shop, false> shop;
  Vantor::Reference<GLX::Object, false> root;
  Vantor::Reference<Admin, false> frame;
  // In order of arrival, filled by the handler on root.
  std::vector<std::wstring> notes;
  std::string files;
};

}  // namespace Plexa::Nimbus::Testing
