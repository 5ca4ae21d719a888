#include "framework/script/bindings/GLXVMStyle.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/ide/client/Client.h"
#include "framework/script/Context.h"
#include "framework/script/String.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/GLXVMMethod.h"
#include "framework/script/bindings/GLXVMTree.h"

#include <cstring>

namespace Vantor::GLXVM {

namespace {

using VM::Context;
using VM::Detail::Argument;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::Type;
using Floats = ObjectOf<Array<float>>;
using Texts = ObjectOf<Array<CString>>;

GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }
bool IsNull(const GLX::Style& style) noexcept { return &style == Vantor::Detail::NullInstance<GLX::Style>::instance; }
GLX::Style& OrNull(GLX::Style* style) noexcept { return style ? *style : NullStyle(); }

/// Stores object at address through the toolkit style, the converted value
/// in the caller's place so the previous occupant comes back as usual.
void StoreConverted(GLX::Style& style, Address address, Reference<Vantor::Object>& object,
                    Reference<Vantor::Object>&& converted) {
  style.GLX::Style::OnStoreObject(address, converted);
  object = std::move(converted);
}

/// The style tree, as the sheet stored it, for its shared script natives.
struct StyleTree {
  using Node = GLX::Style;
  static constexpr char kIteratorName[] = "GLXVM::StyleIterator";
  static GLX::Style& Null() noexcept { return NullStyle(); }
  static GLX::Style& Of(GLX::Style* style) noexcept { return OrNull(style); }
  static void Retain(GLX::Style& style) noexcept { style.Retain(); }
  static void Release(GLX::Style& style) noexcept { style.Release(); }
};

void SetID(GLX::Style& style, Key32 id) {
  if (!IsNull(style)) style.SetID(id);
}
Key32 GetID(GLX::Style& style) { return style.GetID(); }

/// Through the parent's store, which moves a child and refuses a cycle.
void SetParent(GLX::Style& child, GLX::Style& parent) {
  if (IsNull(child) || IsNull(parent)) return;
  Reference<Vantor::Object> held(child);
  parent.OnStoreObject(Address::Of<GLX::Style>(child.GetID()), held);
}

void Detach(GLX::Style& style) {
  const Reference<GLX::Style> held(&style);
  if (GLX::Style* parent = style.GetParent()) parent->Remove(style);
}

void Clear(GLX::Style& style) {
  while (GLX::Style* last = style.GetFirst()) style.Remove(*last);
}

unsigned char BranchContains(GLX::Style& branch, GLX::Style& other) {
  for (const GLX::Style* at = &other; at; at = at->GetParent())
    if (at == &branch) return 1;
  return 0;
}

void Refresh(GLX::Style& style) {
  style.OnRemoveObject(Address(RunTimeTypeIndex<GLX::Detail::CStyle>::value, GLX::Style::kCompiledStyleKey));
}

GLX::Style& Get(GLX::Style& style, Key32 id) { return style.QueryChildByID(id, NullStyle()); }

// Style sheets.

/// Ties a style sheet to one context: kept in the sheet's bag under its
/// context's key. When the context ends it leaves the sheet, and the last
/// tracker to leave releases the sheet's data. Lives inside the sheet, so
/// the sheet outlives it.
class SheetTracker final : public Vantor::Object, public VM::Detail::Circular {
  VANTOR_OBJECT_CLASS(SheetTracker, Vantor::Object, "GLXVM::SheetTracker")
 public:
  SheetTracker(Context& context, GLX::StyleSheet& sheet) noexcept
      : Circular(context, *this), mSheet(sheet), mKey(TrackerKey(context)) {}

  bool OnReleaseData(void*) override {
    const Reference<Vantor::Object> self(this);
    const Reference<GLX::StyleSheet> sheet(&mSheet);
    mSheet.OnRemoveObject(Address::Of<SheetTracker>(mKey));
    if (CountTrackers(mSheet) == 0) VM::Detail::VisitForRelease(mSheet);
    return true;
  }

 private:
  GLX::StyleSheet& mSheet;
  Key32 mKey;
};

IDE::Client& ClientOf(Context& context) {
  Vantor::Object* found = nullptr;
  context.OnQueryObject(Address(RunTimeTypeIndex<IDE::Client>::value, Key32()), found);
  if (found && found->IsA<IDE::Client>()) return static_cast<IDE::Client&>(*found);
  return *Vantor::Detail::NullInstance<IDE::Client>::instance;
}

GLX::Style& RetrieveStyleSheet(const ExternalFunction&, Context& context, VM::String& path) {
  if (!GLX::Core::Desktop::Exists()) return NullStyle();
  const WStringView folder = File::SplitFilename(context.GetCurrentSource().GetView()).Get<0>();
  const Reference<GLX::StyleSheet> sheet = GLX::Detail::RetrieveStyleSheet(
      GLX::Core::desktop->GetResourcePool(), folder, path.GetText().GetView(), 1.0f, ClientOf(context));
  if (sheet.Get() == Vantor::Detail::NullInstance<GLX::StyleSheet>::instance) return *sheet;
  Reference<Vantor::Object> tracker(new (Heap{}) SheetTracker(context, *sheet));
  sheet->OnStoreObject(Address::Of<SheetTracker>(TrackerKey(context)), tracker);
  // The pool holds the sheet; the binder takes the script's count.
  return *sheet;
}

}  // namespace

// Style -------------------------------------------------------------------------

Style::Style(Context& context, const Type& type)
    : GLX::Style(1.0f, Key32()),
      Circular(context, *this),
      mArrayTypes(type.defaultValue.GetSize() >= 2 * sizeof(const Type*)
                      ? reinterpret_cast<const Type* const*>(type.defaultValue.GetData())
                      : nullptr) {}

Reference<Vantor::Object> Style::Create(Context& context, const Type& type) {
  return Reference<Vantor::Object>(new (Heap{}) Style(context, type));
}

GLX::Style& Style::CreateWithParams(const ExternalFunction& function, Context& context, Data::Dynamic& settings) {
  auto* style = new (Heap{}) Style(context, *function.result.type);
  // The entries are copied first: a store hook may change the map.
  Array<Tuple<Address, Reference<Vantor::Object>>> entries;
  for (const auto& entry : settings.GetEntries()) entries.Append({entry.key, Reference<Vantor::Object>(entry.value)});
  for (auto& entry : entries) style->OnStoreObject(entry.Get<0>(), entry.Get<1>());
  return *style;
}

void Style::OnStoreObject(Address address, Reference<Vantor::Object>& object) {
  Vantor::Object* value = object.Get();
  const Key32 key = address.GetKey();
  const Type* floats = mArrayTypes ? mArrayTypes[0] : nullptr;
  const Type* strings = mArrayTypes ? mArrayTypes[1] : nullptr;
  if (value && floats && floats->objectClass && value->GetClass().Is(*floats->objectClass)) {
    const auto& array = static_cast<VM::DynamicArray<float>&>(*value);
    Array<float> numbers;
    for (unsigned int i = 0; i < array.GetSize(); ++i) {
      const auto slot = array.Get(i);
      float number;
      static_assert(sizeof slot == sizeof number);
      std::memcpy(&number, &slot, sizeof number);
      numbers.Append(number);
    }
    return StoreConverted(*this, Address::Of<Floats>(key), object, new (Heap{}) Floats(std::move(numbers)));
  }
  if (value && strings && strings->objectClass && value->GetClass().Is(*strings->objectClass)) {
    const auto& array = static_cast<VM::DynamicArray<VM::String>&>(*value);
    Array<CString> texts;
    for (unsigned int i = 0; i < array.GetSize(); ++i) texts.Append(ToCString(array.GetElement(i).GetText().GetView()));
    return StoreConverted(*this, Address::Of<Texts>(key), object, new (Heap{}) Texts(std::move(texts)));
  }
  if (value && value->IsA<ObjectOf<float>>()) {
    Array<float> one;
    one.Append(static_cast<ObjectOf<float>&>(*value).GetValue());
    return StoreConverted(*this, Address::Of<Floats>(key), object, new (Heap{}) Floats(std::move(one)));
  }
  GLX::Style::OnStoreObject(address, object);
}

// Trackers ------------------------------------------------------------------------

Key32 TrackerKey(const Context& context) noexcept { return Key32(static_cast<unsigned int>(context.GetId())); }

unsigned int CountTrackers(GLX::Style& sheet) {
  const unsigned int index = RunTimeTypeIndex<SheetTracker>::value;
  unsigned int count = 0;
  for (const auto& entry : sheet.GetEntries()) count += entry.key.GetTypeIndex() == index ? 1 : 0;
  return count;
}

// Registration ----------------------------------------------------------------------

const Type* BindStyle(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  const Type* style = VM::Detail::Describe(
      registry.RegisterObjectType(GLX::Style::kObjectType, nameSpace, "Style", false, false, &Style::Create, {}, {}),
      "How objects look: layers, sizes and states, with sub-styles by id; a style sheet's root is one.");
  registry.StoreNullObject(style->id, NullStyle());
  Type& writable = const_cast<Type&>(*style);
  const Type* const arrays[] = {registry.GetTypeByRTTID(RunTimeTypeIndex<VM::DynamicArray<float>>::value),
                                registry.GetTypeByRTTID(RunTimeTypeIndex<VM::DynamicArray<VM::String>>::value)};
  writable.defaultValue.Clear();
  writable.defaultValue.Append(
      ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(arrays), sizeof arrays));

  const Argument constructed[] = {Argument(style)};
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&Style::CreateWithParams>::kEntry, nameSpace, "opCreate",
                   VM::Detail::ViewOf(constructed), {"settings", "A style of the settings."});
  Detail::TreeNatives<StyleTree>::Bind(environment, *style);
  Detail::Method<&SetID>(registry, "SetID", {"id", "Sets the style's id."});
  Detail::Method<&GetID>(registry, "GetID", {"", "The style's id."});
  Detail::Method<&SetParent>(registry, "SetParent", {"parent", "Makes the style a sub-style of parent."});
  Detail::Method<&Detach>(registry, "Detach", {"", "Removes the style from its parent."});
  Detail::Method<&Clear>(registry, "Clear", {"", "Removes the style's sub-styles."});
  VM::Bind<&BranchContains>(registry, nameSpace, "BranchContains",
                            {"branch, other", "1 when branch is other or one of other's ancestors, else 0."});
  Detail::Method<&Refresh>(registry, "Refresh", {"", "Makes the style's changes take effect where it is next used."});
  Detail::Method<&Get>(registry, "opGet", {"id", "style[id]: the sub-style of the id; the null style for none."});
  return style;
}

void BindRetrieveStyleSheet(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&RetrieveStyleSheet>::kEntry, nameSpace, "RetrieveStyleSheet",
                   {"path", "The style sheet at path, beside the script; its root style."});
}

}  // namespace Vantor::GLXVM
