/*
 * Reads a layout document into a tree of GUI objects, then gives the objects their styles.
 * CreateLayout makes the root, points the shared kLayoutFormat at the context and hands the file's
 * bytes to the library's format, which calls back here: CreateObject makes the object of a block,
 * GetInterface picks the reader for its body, and Store files an entry or child into the object on
 * top of the stack. End resolves style names last, when the tree is complete. Parse errors pass
 * through ErrorHandler into the token that the resource pool and the IDE client hold.
 */
#include "framework/script/bindings/GLXVMLayout.h"

#include "framework/core/Conversions.h"
#include "framework/core/Node.h"
#include "framework/core/NullInstance.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/PropertySheetErrorRecord.h"
#include "framework/core/file/PropertySheetText.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/ide/client/Client.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/ScriptPath.h"
#include "framework/script/bindings/GLXVMWidgets.h"
#include "framework/system/Files.h"

namespace Vantor::GLX {

namespace {

using Item = Layout::Item;
using Stack = Layout::Stack;
using Token = File::Detail::Tokeniser::Token;
using Word = ObjectOf<Key32>;
using Words = ObjectOf<Array<Key32>>;
using NarrowText = ObjectOf<CString>;
/// The styles an object's block defines, in document order.
using StyleList = ObjectOf<Array<Reference<Style>>>;

constexpr Key32 kStateKind{"State"};
constexpr Key32 kTextKind{"Text"};
constexpr Key32 kStyleKind{"Style"};
constexpr Key32 kIdKey{"id"};
constexpr Key32 kAlignKey{"align"};
constexpr Key32 kPositionKey{"position"};
constexpr Key32 kAutoFitKey{"autofit"};
constexpr Key32 kValueKey{"value"};
constexpr Key32 kTrue{"true"};
// The header holds these three keys as plain numbers; the check ties them to their words, so a
// changed number or word stops the build.
static_assert(Layout::kStyleKey == Key32("style") && Layout::kFlowKey == Key32("flow") &&
              Layout::kClipKey == Key32("clip"));

const File::PropertySheet::Interface& Resources() { return library->GetResourceParser(); }

// Lookups return this shared null instance by reference when no style matches, so their callers
// need no pointer check.
Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<Style>::instance; }

/// The words of a value: one for a key object, its keys for a key array;
/// null for any other value.
const Key32* WordsOf(const Item& item, unsigned int& count) {
  // Both the declared type and the real object are checked, because the casts below depend on the
  // second. The returned pointer borrows from the item's value and lasts no longer than it does;
  // count is left untouched when the result is null.
  Vantor::Object& value = *item.Get<0>();
  if (item.Get<1>() == RunTimeTypeIndex<Word>::value && value.IsA<Word>()) {
    count = 1;
    return &static_cast<Word&>(value).GetValue();
  }
  if (item.Get<1>() == RunTimeTypeIndex<Words>::value && value.IsA<Words>()) {
    const Array<Key32>& keys = static_cast<Words&>(value).GetValue();
    count = keys.GetSize();
    return keys.GetData();
  }
  return nullptr;
}

// An unknown word gives 0, which as a position equals "auto" and "near" and as a flow adds no bit.
unsigned char ValueOf(const Layout::WordValue* table, unsigned int size, Key32 word) {
  for (unsigned int i = 0; i < size; ++i)
    if (table[i].word == word) return table[i].value;
  return 0;
}

/// (first, last) of the words as "true" flags; one word gives both.
std::pair<bool, bool> Flags(const Key32* words, unsigned int count) {
  // Needs at least one word, since count - 1 would wrap at 0; StoreKeyword checks that first. The
  // words "true false" give (true, false), and words between the first and the last are ignored.
  return {words[0] == kTrue, words[count - 1] == kTrue};
}

void Align(Object& object, unsigned char positioning, unsigned char horizontal, unsigned char vertical) {
  object.SetAlignment(static_cast<Positioning>(positioning), static_cast<Orientation>(horizontal),
                      static_cast<Orientation>(vertical));
}

/// Applies a keyword entry to target; false when key is no keyword. A value
/// of another kind than the keyword takes is ignored.
bool StoreKeyword(Object& target, Key32 key, const Item& item) {
  const bool keyword = key == kIdKey || key == kAlignKey || key == Layout::kStyleKey || key == kPositionKey ||
                       key == Layout::kFlowKey || key == kAutoFitKey || key == Layout::kClipKey;
  // The result tells Store whether the entry is used up. A keyword with an unsuitable value still
  // returns true, so it is not filed as an ordinary property.
  if (!keyword) return false;
  unsigned int count = 0;
  const Key32* words = WordsOf(item, count);
  if (!words) return true;
  const bool single = item.Get<1>() == RunTimeTypeIndex<Word>::value;
  // The byte packs positioning in bits 0-1, horizontal in bits 2-3 and vertical in bits 4-5, as
  // the shifts under "position" show.
  const unsigned char flags = target.GetLayoutData().align_flags;
  if (key == kIdKey) {
    if (single) target.SetID(words[0]);
  } else if (key == kAlignKey) {
    if (!single) return true;
    const Layout::AlignID* row = &Layout::kAlignIDs[0];
    for (const Layout::AlignID& candidate : Layout::kAlignIDs)
      if (candidate.word == words[0]) row = &candidate;
    // An "align" word sets all three parts, so it overwrites an earlier "position" entry, while a
    // "position" after it changes the two orientations and keeps the positioning.
    Align(target, row->positioning, row->horizontal, row->vertical);
  } else if (key == Layout::kStyleKey) {
    if (count == 0) return true;
    // Only the name is kept here. The style block it means may not be read yet or may belong to an
    // ancestor, so ResolveStyle looks it up from End.
    Reference<Vantor::Object> stored(item.Get<0>());
    target.OnStoreObject(Address(item.Get<1>(), Layout::kStyleKey), stored);
  } else if (key == kPositionKey) {
    // Starting from the current values lets one word change the horizontal part alone, and an
    // empty array change nothing.
    unsigned char horizontal = (flags >> 2) & 3;
    unsigned char vertical = (flags >> 4) & 3;
    // Words are read in pairs, horizontal then vertical: "far center" gives 2 and 1. With more
    // than two words the later pairs replace the earlier ones.
    for (unsigned int i = 0; i < count; i += 2) {
      horizontal = ValueOf(Layout::kPositionIDs, 5, words[i]);
      if (i + 1 < count) vertical = ValueOf(Layout::kPositionIDs, 5, words[i + 1]);
    }
    Align(target, flags & 3, horizontal, vertical);
  } else if (key == Layout::kFlowKey) {
    // The flags start at 0, so the entry replaces the former flow instead of adding to it. "y
    // wrap" gives 1 | 8 = 9, and a repeated word changes nothing.
    unsigned char flow = 0;
    for (unsigned int i = 0; i < count; ++i) flow |= ValueOf(Layout::kFlowIDs, 4, words[i]);
    target.SetFlow(flow);
  } else if (count) {
    // By elimination the key is "autofit" or "clip" here; an empty array skips this branch and
    // leaves the setting as it was.
    const auto [first, second] = Flags(words, count);
    if (key == kAutoFitKey)
      target.EnableAutoFit(first, second, true);
    else
      target.EnableClip(first, second);
  }
  return true;
}

void AppendStyle(Object& target, Style& style) {
  using Setter = Data::Detail::Setter<StyleList>;
  // The list is stored on the object itself under the default key, the same place FindStyle reads,
  // and is made with the first named style. Once made goes out of scope, list relies on target
  // holding the new object.
  StyleList* list = Setter::Get(target, Key32());
  if (!list) {
    Reference<StyleList> made(new (Heap{}) StyleList());
    Setter::Set(target, Key32(), *made);
    list = made.Get();
  }
  list->GetValue().Append(Reference<Style>(&style));
}

/// The text a Text block gives: its "value" string, widened.
void StoreText(Object& target, Key32 key, Detail::PreCompiledResource& block) {
  Vantor::Object* found = nullptr;
  // The body of the block was collected as plain data, so the string is queried by type and key.
  // Without it the Text is still stored, only with no value set.
  block.OnQueryObject(Address::Of<NarrowText>(kValueKey), found);
  Reference<Text> text(new (Heap{}) Text());
  if (found && found->IsA<NarrowText>())
    text->SetValue(ToWString(static_cast<NarrowText*>(found)->GetValue().GetView()));
  text->SetClip(Text::kClipNone);
  Reference<Vantor::Object> stored(*text);
  target.OnStoreObject(Address::Of<Text>(key), stored);
}

/// The style with id defined nearest to object: its own block's first, then
/// its ancestors'.
Style& FindStyle(Core::Object& object, Key32 id) {
  // Climbs the parents until the null object ends the chain, passing over nodes that are not
  // library objects. If one object defines the same id twice, the block that comes first in the
  // document wins.
  for (Core::Object* at = &object; !Core::IsNull(*at); at = &at->GetParent()) {
    if (!at->IsA<Object>()) continue;
    if (StyleList* list = Data::Detail::Setter<StyleList>::Get(*at, Key32()))
      for (const Reference<Style>& style : list->GetValue())
        if (style->GetID() == id) return *style;
  }
  return NullStyle();
}

// Turns the stored "style" entry into a real style. As it runs after all entries are stored, its
// result replaces a style that an unnamed block set on the object; without an entry the object
// keeps what it has.
void ResolveStyle(Object& object) {
  Vantor::Object* found = nullptr;
  object.OnQueryObject(Address::Of<Word>(Layout::kStyleKey), found);
  if (found && found->IsA<Word>()) return object.SetStyle(FindStyle(object, static_cast<Word*>(found)->GetValue()));
  found = nullptr;
  object.OnQueryObject(Address::Of<Words>(Layout::kStyleKey), found);
  if (!found || !found->IsA<Words>()) return;
  const Array<Key32>& path = static_cast<Words*>(found)->GetValue();
  if (path.Empty()) return;
  // Only the first key is searched for through the ancestors; each further key names a child of
  // the style found so far. For "panel title" that is the nearest "panel", then its child "title".
  // A step without a match goes on from the null style.
  Style* style = &FindStyle(object, path[0]);
  for (unsigned int i = 1; i < path.GetSize(); ++i) style = &style->QueryChildByID(path[i], NullStyle());
  object.SetStyle(*style);
}

}  // namespace

// The columns after the word are positioning, horizontal and vertical, the last two in the numbers
// of kPositionIDs: "bottom-right" is 1, 2, 2, so both its directions are "far". Row 0 must stay
// first, as StoreKeyword falls back to it.
const Layout::AlignID Layout::kAlignIDs[13] = {
    {Key32("inline"), 0, 0, 3},       {Key32("float"), 1, 3, 3},       {Key32("absolute"), 2, 0, 0},
    {Key32("inline-flex"), 0, 3, 3},  {Key32("top-left"), 1, 0, 0},    {Key32("top"), 1, 1, 0},
    {Key32("top-right"), 1, 2, 0},    {Key32("left"), 1, 0, 1},        {Key32("center"), 1, 1, 1},
    {Key32("right"), 1, 2, 1},        {Key32("bottom-left"), 1, 0, 2}, {Key32("bottom"), 1, 1, 2},
    {Key32("bottom-right"), 1, 2, 2},
};
// Values must fit in two bits, because StoreKeyword reads them back from align_flags with a mask
// of 3. The table size is also written as a literal in the calls to ValueOf.
const Layout::WordValue Layout::kPositionIDs[5] = {
    {Key32("fit"), 3}, {Key32("auto"), 0}, {Key32("near"), 0}, {Key32("center"), 1}, {Key32("far"), 2}};
// Each value is a single bit so that words can be combined. "center" is bit 4 here, unrelated to
// the 1 it stands for in kPositionIDs.
const Layout::WordValue Layout::kFlowIDs[4] = {
    {Key32("y"), 1}, {Key32("invert"), 2}, {Key32("center"), 4}, {Key32("wrap"), 8}};

// The library builds its layout format on this one instance. Its methods are const, so the state
// of the current read sits in its mutable members.
Layout kLayoutFormat;

bool Layout::Begin(Data::Dynamic& root) const { return root.IsA<GLX::Object>(); }

void Layout::End(Data::Dynamic& root) const {
  if (!root.IsA<GLX::Object>()) return;
  GLX::Object& top = static_cast<GLX::Object&>(root);
  // The root is resolved by itself, then the walk covers the nodes below it. Waiting until the end
  // lets an object use a style block that appears later in the document.
  ResolveStyle(top);
  NodeBranchIterator<Core::Object> walk(top);
  while (Core::Object* node = walk.Next())
    if (node->IsA<GLX::Object>()) ResolveStyle(static_cast<GLX::Object&>(*node));
}

Item Layout::CreateObject(Stack, CStringView type, CStringView name) const {
  const Key32 kind(type);
  if (kind == kStateKind)
    return Item(Reference<Vantor::Object>(Style::CreateState(1.0f, Key32(name))), RunTimeTypeIndex<Style>::value);
  // A Text block becomes a generic holder marked with its kind; once its entries are in, Store
  // recognises the mark and StoreText makes the real Text.
  if (kind == kTextKind)
    return Item(Reference<Vantor::Object>(new (Heap{}) Detail::PreCompiledResource(kTextKind)),
                RunTimeTypeIndex<Detail::PreCompiledResource>::value);
  if (kind == kStyleKind)
    return Item(Reference<Vantor::Object>(new (Heap{}) Style(1.0f, Key32(name))), RunTimeTypeIndex<Style>::value);
  // Without a context no widget can be made, so a plain data object takes the entries of the
  // block.
  if (!context)
    return Item(Reference<Vantor::Object>(new (Heap{}) Data::Dynamic()), RunTimeTypeIndex<Data::Dynamic>::value);
  return Item(Reference<Vantor::Object>(GLXVM::CreateObject(*context, kind)), RunTimeTypeIndex<GLX::Object>::value);
}

const File::PropertySheet::Interface& Layout::GetInterface(const Item& item) const {
  // Widget bodies come back to this reader, which is what lets widgets nest. The object itself is
  // tested first, then the declared type; a Text holder matches neither and goes to the resource
  // reader.
  if (item.Get<0>()->IsA<GLX::Object>()) return *this;
  if (item.Get<1>() == RunTimeTypeIndex<Style>::value) return library->GetStyleSheetParser();
  return Resources();
}

Item Layout::CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                         bool bracketed) const {
  return Resources().CreateArray(stack, type, tokenType, texts, bracketed);
}

Item Layout::CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const {
  return Resources().CreateValue(stack, type, tokenType, text);
}

void Layout::Store(Stack stack, TokenType keyType, CStringView key, Item& item) const {
  Data::Dynamic& node = *stack[stack.GetSize() - 1];
  // A reference token spells the key itself in hex digits, while other tokens are turned into a
  // key from their text.
  const Key32 name = keyType == Token::kReference ? File::PropertySheet::KeyFromHex(key) : Key32(key);
  Vantor::Object& value = *item.Get<0>();
  if (!node.IsA<GLX::Object>()) {
    Reference<Vantor::Object> stored(value);
    node.OnStoreObject(Address(item.Get<1>(), name), stored);
    return;
  }
  GLX::Object& target = static_cast<GLX::Object&>(node);
  // Keywords are tried before the kind of the value is looked at, so an entry named "id" or "flow"
  // is never filed as a property or child.
  if (StoreKeyword(target, name, item)) return;
  if (value.IsA<GLX::Object>()) {
    GLX::Object& child = static_cast<GLX::Object&>(value);
    if (&child == &target || Core::IsNull(child)) return;
    // The entry's key becomes the child's id, replacing one set by the child's own entries, and is
    // set before SetParent so that the child joins the tree already named.
    child.SetID(name);
    child.SetParent(target);
  } else if (item.Get<1>() == RunTimeTypeIndex<Style>::value && value.IsA<Style>()) {
    // A style without a name applies to this object at once; a named one is only listed, for
    // "style" entries of this object and its descendants to find.
    if (name == Key32())
      target.SetStyle(static_cast<Style&>(value));
    else
      AppendStyle(target, static_cast<Style&>(value));
  } else if (value.IsA<Detail::PreCompiledResource>()) {
    auto& block = static_cast<Detail::PreCompiledResource&>(value);
    // Holders of another kind are dropped without being stored.
    if (block.GetKind() == kTextKind) StoreText(target, name, block);
  } else {
    Reference<Vantor::Object> stored(value);
    target.OnStoreObject(Address(item.Get<1>(), name), stored);
  }
}

}  // namespace Vantor::GLX

namespace Vantor::GLXVM {

namespace {

using ErrorBox = IDE::ErrorRecord;

/// What the resource pool and the IDE client hold of a layout document: its
/// last parse error, which any call answers.
class TrackingToken final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(TrackingToken, Vantor::Object, "GLXVM::CreateLayout::TrackingToken")
 public:
  Vantor::Object& operator()(Key32, Vantor::Object&) override {
    return mError.Get() ? static_cast<Vantor::Object&>(*mError) : Vantor::Detail::gNullObject;
  }
  void SetError(Reference<ErrorBox> error) { mError = std::move(error); }

 private:
  Reference<ErrorBox> mError;
};

/// Turns the reader's error into the token's last error (path as passed,
/// line, "parse", message).
class ErrorHandler final : public File::ErrorHandler {
 public:
  // Both the token and the path are borrowed, so they must outlive the handler; CreateLayout keeps
  // it on its stack for a single read.
  ErrorHandler(Vantor::Object& token, WStringView path) : mToken(token), mPath(path) {}

  void OnError(ArrayViewOfType<const unsigned char> bytes) const override {
    File::PropertySheet::ErrorRecord record;
    // Bytes that do not decode to an error record are ignored. Each decoded error replaces the one
    // before it, so the token ends up with the last.
    if (!File::PropertySheet::ErrorRecord::Decode(bytes, record)) return;
    if (!mToken.IsA<TrackingToken>()) return;
    Reference<ErrorBox> error(
        new (Heap{}) ErrorBox(WString(mPath), record.line, CString(CStringView("parse")), std::move(record.message)));
    static_cast<TrackingToken&>(mToken).SetError(std::move(error));
  }

 private:
  Vantor::Object& mToken;
  WStringView mPath;
};

// A context without a client yields the null instance, so CreateLayout can register the file
// without a check.
IDE::Client& ClientOf(VM::Context& context) {
  Vantor::Object* found = nullptr;
  context.OnQueryObject(Address(RunTimeTypeIndex<IDE::Client>::value, Key32()), found);
  if (found && found->IsA<IDE::Client>()) return static_cast<IDE::Client&>(*found);
  return *Vantor::Detail::NullInstance<IDE::Client>::instance;
}

}  // namespace

Reference<GLX::Object> CreateLayout(VM::Context& context, WStringView path) {
  const WString resolved = FileVM::Reach(context, path);
  // A layout the path rule refuses is an empty one, as a missing file's is.
  if (resolved.Empty()) return Reference<GLX::Object>(new (Heap{}) Object(context));
  IDE::Client& client = ClientOf(context);
  std::uint64_t time = 0;
  // The pool's next passes compare with the file locator's stamp.
  System::GetFileStamp(resolved.GetView(), time);
  File::ResourcePool& pool = GLX::Core::desktop->GetResourcePool();
  Reference<Vantor::Object> record(new (Heap{}) TrackingToken());
  // From here on the object in the token is used, not record, because it is the one the pool holds
  // for this path.
  File::ResourcePool::Token& token =
      pool.InsertToken(resolved.GetView(), time, RunTimeTypeIndex<TrackingToken>::value, *record);
  client.AddFile(resolved.GetView(), *token.object);

  Reference<GLX::Object> root(new (Heap{}) Object(context));
  // Must be set before the read, as CreateObject makes widgets only when it has a context. The
  // path is borrowed from the local variable above.
  GLX::kLayoutFormat.context = &context;
  GLX::kLayoutFormat.path = &resolved;
  const ErrorHandler errors(*token.object, path);
  {
    File::FileSystem& fileSystem = pool.GetFileSystem();
    // The lock is declared before the scoped locator and so is released after it: the document's
    // folder leaves the search path while the lock is still held.
    const File::FileSystem::Lock lock(fileSystem);
    Reference<File::FileSystem::Locator> folder =
        File::CreateSearchPath(File::SplitFilename(resolved.GetView()).Get<0>(), Key32());
    folder->Attach(lock, false);
    const File::FileSystem::ScopedLocator attached(*folder, lock);
    const Array<unsigned char> bytes = File::Open(resolved.GetView());
    const File::Format& format = Library::Aquire().GetLayoutFormat();
    format.OnReset(*root);
    // Errors are reported to the handler and not returned, so the caller gets the root with
    // whatever was read. Only a view of bytes is passed, so the array has to live through this
    // call.
    format.OnUnpack(bytes.GetView(), *root, errors);
  }
  return root;
}

}  // namespace Vantor::GLXVM
