/*
 * Lets tests fill records, open record editors over a plain host object and drive their fields by
 * emitting events directly, with no window. The free functions convert between std::string and the
 * framework's strings, and write or read one field of a record. EditorTest sets up the store,
 * desktop, library and host that a form needs and takes them down again. Its helpers that act on
 * an editor are public and static, so fixtures that don't derive from it can call them too.
 */
#pragma once

#include "framework/core/Hex.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/AnimationScope.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"
#include "services/quarry/Coders.h"
#include "services/quarry/MetaData.h"
#include "services/quarry/RecordEditor.h"
#include "services/quarry/tests/QuarryTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quarry::Testing {

/// A column of every type, two enumeration labels and one tag label.
inline constexpr char kEditorSchema[] = R"(<S><Structure><UInt8 id="Small"/><UInt16 id="Half"/>
<UInt32 id="Count"/><UInt32 id="Level"/><UInt32 id="Other"/><UInt64 id="Big"/><Float32 id="Ratio"/>
<Float64 id="Precise"/><Date32 id="When"/><Binary id="Blob"/><ArrayUInt32 id="List"/><ArrayUInt64 id="Longs"/>
<CString id="Name"/><WString id="Wide"/><Enum id="Category"><l id="Drums"/><l id="Bass"/></Enum>
<Tags id="Genre"><l id="Ambient"/></Tags></Structure></S>)";

// The result is UTF-8, so its size counts bytes, not characters.
inline std::string Narrow(const Vantor::WString& text) {
  Vantor::CString narrow;
  Vantor::EncodeUTF8(text.GetView(), narrow);
  return std::string(narrow.GetData(), narrow.GetSize());
}

// Takes text as UTF-8; the view borrows its bytes only while they are decoded into wide.
inline Vantor::WString Wide(const std::string& text) {
  Vantor::WString wide;
  Vantor::DecodeUTF8(Vantor::CStringView(text.data(), static_cast<unsigned int>(text.size())), wide);
  return wide;
}

/// The field under key as lower-case hex, or "absent".
inline std::string FieldHex(Vantor::Data::Dynamic& record, const char* key) {
  // The hex keeps the stored byte order: 42 in the UInt32 column "Count" reads "2a000000", and the
  // label "Bass" in "Category" reads "42617373". A field that is present but holds no bytes
  // doesn't read "absent".
  const Vantor::Array<unsigned char>* field = FindField(record, Vantor::Key32(key));
  if (!field) return "absent";
  const Vantor::CString text = Vantor::Data::BytesToHex(field->GetView(), false);
  return std::string(text.GetData(), text.GetSize());
}

// A missing field and a field without tags both give an empty list; FieldHex tells the two apart.
inline std::vector<std::string> TagList(Vantor::Data::Dynamic& record, const char* key) {
  std::vector<std::string> tags;
  const Vantor::Array<unsigned char>* field = FindField(record, Vantor::Key32(key));
  if (!field) return tags;
  Vantor::Array<Vantor::CStringView> views;
  Detail::DecodeTags(*field, views, {});
  // The views own no text, so each tag is copied into a string that stays valid when the record
  // changes.
  for (const Vantor::CStringView tag : views) tags.emplace_back(tag.GetData(), tag.GetSize());
  return tags;
}

// Stores the field as kCString whatever type the schema gives the column, so it fits columns such
// as "Name". The length is passed along, without a terminating zero.
inline void SetText(Vantor::Data::Dynamic& record, const char* key, const std::string& text) {
  SetMetaData(record, DataType::kCString, Vantor::Key32(key),
              Vantor::ArrayViewOfType<const char>(text.data(), static_cast<unsigned int>(text.size())), false);
}

inline void SetTags(Vantor::Data::Dynamic& record, const char* key, const std::vector<std::string>& tags) {
  Vantor::Array<Vantor::CStringView> views;
  // The loop must bind by reference: each view points into the caller's string, and a copy would
  // be gone before SetMetaData reads it.
  for (const std::string& tag : tags)
    views.Append(Vantor::CStringView(tag.data(), static_cast<unsigned int>(tag.size())));
  SetMetaData(record, DataType::kTags, Vantor::Key32(key), views, false);
}

/// A record store and a GUI without a window: forms open over a plain host
/// object, nothing animates, and the tests drive the fields with the
/// messages their widgets send.
class EditorTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    mPool = Vantor::File::ResourcePool::Create("Record editor tests", *Vantor::File::FileSystem::Create(true));
    Vantor::GLX::Core::Desktop::Aquire(*mPool, mRenderer);
    mLibrary = &Vantor::GLX::AquireLibrary(*mPool, Vantor::System::Renderer::Configuration());
    database = &OpenWith(5, kEditorSchema);
    host = new (Vantor::Heap{}) Vantor::GLX::Object();
  }
  void TearDown() override {
    // The modifier state belongs to the application's single instance, not to the fixture, so a
    // Shift left held would reach the next test.
    SetShift(false);
    // The desktop is global too, so the focus is dropped while the forms that may hold it still
    // exist.
    Vantor::GLX::Core::desktop->ResetFocus();
    kept.clear();
    host->Clear();
    host = nullptr;
    database = nullptr;
    mLibrary = nullptr;
    // The pool goes after the library, which was acquired from it.
    mPool = nullptr;
    StoreTest::TearDown();
  }

  static void SetShift(bool held) {
    Vantor::System::Linux::App::GetInstance().SetModifierKeys(held ? Vantor::System::kModifierShift : 0);
  }

  /// The ids of the named columns.
  static std::vector<Vantor::Key32> IDs(const std::vector<const char*>& names) {
    std::vector<Vantor::Key32> ids;
    for (const char* name : names) ids.emplace_back(name);
    return ids;
  }
  // The view borrows the vector's storage: ids must outlive it and must not grow meanwhile.
  static Vantor::ArrayViewOfType<const Vantor::Key32> View(const std::vector<Vantor::Key32>& ids) {
    return {ids.data(), static_cast<unsigned int>(ids.size())};
  }

  // What the other fixtures use too.
 public:
  /// The field of column name, or null.
  static RecordEditor::Item* FieldOf(RecordEditor& editor, const char* name) {
    // Walks from the last child back, so of two fields with the same key the later one is found.
    // The cast is unchecked and relies on the list holding nothing but Items.
    for (Vantor::GLX::Core::Object* child = editor.GetFieldList().GetLast(); child; child = child->GetPrevious()) {
      auto& field = static_cast<RecordEditor::Item&>(*child);
      if (field.GetColumn().GetKey() == Vantor::Key32(name)) return &field;
    }
    return nullptr;
  }
  static unsigned int FieldCount(RecordEditor& editor) {
    unsigned int count = 0;
    for (Vantor::GLX::Core::Object* child = editor.GetFieldList().GetLast(); child; child = child->GetPrevious())
      ++count;
    return count;
  }
  /// The text edit of the field of column name.
  static Vantor::GLX::TextEdit& EditOf(RecordEditor& editor, const char* name) {
    RecordEditor::Item* field = FieldOf(editor, name);
    EXPECT_NE(field, nullptr) << name;
    for (Vantor::GLX::Core::Object* child = field->GetLast(); child; child = child->GetPrevious())
      if (child->IsA<Vantor::GLX::TextEdit>()) return static_cast<Vantor::GLX::TextEdit&>(*child);
    // A reference can't be null, so after recording the failure a fresh, empty edit lets the
    // caller run on.
    ADD_FAILURE() << name << " has no text edit";
    return *new (Vantor::Heap{}) Vantor::GLX::TextEdit(false);
  }
  static std::string Shown(Vantor::GLX::TextEdit& edit) {
    return Narrow(Vantor::GLX::GetText(edit.GetContent(), Vantor::Key32()));
  }
  // Gives "none" when the content has no text under "empty", which differs from a placeholder that
  // is set but blank.
  static std::string Placeholder(Vantor::GLX::TextEdit& edit) {
    auto* text = Vantor::Data::Detail::Setter<Vantor::GLX::Text>::Get(edit.GetContent(), Vantor::Key32("empty"));
    return text ? Narrow(text->GetValue()) : "none";
  }

  /// Puts text into the field of column name and ends the edit as Return does.
  static void Commit(RecordEditor& editor, const char* name, const std::string& text) {
    Vantor::GLX::TextEdit& edit = EditOf(editor, name);
    // The text goes in before the message is sent, so whatever handles the end of the edit finds
    // the new text.
    Vantor::GLX::SetText(edit.GetContent(), Wide(text), Vantor::Key32());
    Vantor::Data::Dynamic stage;
    Vantor::Data::Detail::Setter<Vantor::GLX::Transaction>::Set(stage, Vantor::GLX::Property::kStage,
                                                                Vantor::GLX::kTransactionEnd);
    Vantor::GLX::Event::Emit(edit.GetContent(), Vantor::GLX::MsgID::kTransaction, std::move(stage));
  }
  /// A primary press on object, as a button sends it.
  static void Press(Vantor::GLX::Object& object) {
    // Sends the press alone; a test that needs a full click follows it with Release.
    Vantor::GLX::Event down(Vantor::GLX::MsgID::kMouseDown);
    object.Emit(down);
  }
  static void Release(Vantor::GLX::Object& object) {
    Vantor::GLX::Event up(Vantor::GLX::MsgID::kMouseUp);
    object.Emit(up);
  }
  // Emits the key on object itself, so it need not have the focus.
  static void PressReturn(Vantor::GLX::Object& object) {
    Vantor::GLX::Event key(Vantor::GLX::MsgID::kKeyDown);
    Vantor::Data::Detail::Setter<Vantor::System::KeyCode>::Set(key, Vantor::GLX::Property::kKeycode,
                                                               Vantor::System::kKeyReturn);
    object.Emit(key);
  }
  /// Runs the pending update and refresh passes of editor.
  static void Settle(RecordEditor& editor) { Vantor::GLX::Core::Object::Internal::Refresh(editor); }
  static bool OKEnabled(RecordEditor& editor) { return !editor.GetSecondButton().CheckState(Vantor::GLX::kDisabled); }
  // GetParent returns a reference, and a detached object's parent is the shared null instance,
  // hence the comparison of addresses.
  static bool Open(const Vantor::GLX::Core::Object& object) {
    return &object.GetParent() != Vantor::Detail::NullInstance<Vantor::GLX::Core::Object>::instance;
  }
  /// Whether editor is in an overlay that is still on its host.
  static bool Shown(const RecordEditor& editor) { return Open(editor) && Open(editor.GetParent()); }

 protected:
  /// Holds editor for the rest of the test, as a caller that keeps one does.
  RecordEditor& Keep(RecordEditor& editor) {
    // The reference keeps the editor alive after its overlay has left the host, so a test can
    // still ask a closed form for its state. TearDown lets go of it before clearing the host.
    kept.emplace_back(&editor);
    return editor;
  }

  // As a member it is in force from before SetUp until after TearDown, which covers forms that
  // open or close anywhere in a test.
  Vantor::GLX::AnimationScope mStill;
  Vantor::Reference<Vantor::File::ResourcePool> mPool;
  Vantor::GLX::Testing::RecordingRenderer mRenderer;
  Vantor::Reference<Vantor::GLX::Library, false> mLibrary;
  Vantor::Reference<Database, false> database;
  Vantor::Reference<Vantor::GLX::Object, false> host;
  std::vector<Vantor::Reference<RecordEditor, false>> kept;
};

}  // namespace Quarry::Testing
