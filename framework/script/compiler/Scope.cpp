/*
 * Resolves the names of a script, variables and types, for the place being compiled, and gives new
 * variables their storage. Scopes form a chain through their parents, and the compiler state
 * points at the innermost one; construction and destruction keep that pointer right, so scopes
 * must end in the reverse order of their making. Type names are searched through a list of usings
 * from the last to the first, which a child shares with its parent until it adds to it.
 * RegisterVariable grows the layout the scope was given, while RegisterParameter only records a
 * location worked out by the caller.
 */
#include "framework/script/compiler/Scope.h"

#include "framework/script/compiler/Tokens.h"

#include <cstring>

namespace Vantor::VM::Detail {

CompilerImpl::Scope::Scope(CompilerImpl& compiler, bool globalStorage, bool nested, Scope* parent,
                           LayoutTemplateImpl<false>& layout, Code& code, Key32 key)
    : mCompiler(compiler),
      mAllocator(*compiler.GetState().allocator),
      mEnvironment(*compiler.GetState().bindings),
      mRegistry(*mEnvironment),
      mLayout(layout),
      mCode(code),
      mParent(parent),
      mGlobalStorage(globalStorage),
      mNested(nested),
      mKey(key),
      mUsings(parent ? parent->mUsings : &mOwnUsings),
      mOwnUsings(mAllocator),
      mLocalTypes(mAllocator),
      mVariables(mAllocator) {
  State& state = compiler.GetState();
  state.scopes.Add(*this);
  state.current = this;
  // A copy, so local types added to this scope later do not show up in the parent.
  if (parent) mLocalTypes = parent->mLocalTypes.GetView();
  // The scope's own namespace becomes the last using and is therefore searched first.
  RegisterUsing(key);
}

CompilerImpl::Scope::~Scope() {
  mCompiler.GetState().current = mParent;
  mCompiler.GetState().scopes.Remove(*this);
}

bool CompilerImpl::Scope::OnHandleExit(Key32, Source& source, Token*&) {
  SyntaxError::Throw(source, kErrorInvalidKeywordHere);
}

void CompilerImpl::Scope::RegisterUsing(Key32 nameSpace) {
  // A key already searched first leaves the usings as they are.
  if (!mUsings->Empty() && mUsings->GetLast() == nameSpace) return;
  // The list may still be the parent's. It is copied before the first change, so that a using ends
  // with the scope that added it.
  if (mUsings != &mOwnUsings) {
    mOwnUsings = mUsings->GetView();
    mUsings = &mOwnUsings;
  }
  // Each key is listed once, and registering it again moves it to the end: A, B, C becomes B, C, A
  // when A is added.
  mOwnUsings.RemoveEvery(nameSpace);
  mOwnUsings.Append(nameSpace);
}

CompilerImpl::Scope& CompilerImpl::Scope::GetRoot() {
  Scope* scope = this;
  while (scope->mNested && scope->GetNext()) scope = scope->GetNext();
  return *scope;
}

// Finds the scope whose frame holds the locals seen from here, passing over nested blocks. Null
// means the code belongs to no frame, as with blocks directly in global code.
CompilerImpl::Scope* CompilerImpl::Scope::GetOwner() {
  for (Scope* scope = this; scope; scope = scope->GetNext())
    if (!scope->mNested && !scope->mGlobalStorage) return scope;
  return nullptr;
}

const Variable* CompilerImpl::Scope::FindVariable(Key32 name) {
  Scope* const owner = GetOwner();
  for (Scope* scope = this; scope; scope = scope->GetNext()) {
    Scope* const scopeOwner = scope->GetOwner();
    // Locals of another owner are skipped, because their offsets count from a different frame
    // base. A function body declared inside another thus cannot reach the outer one's locals, but
    // still sees globals, whose scope has no owner.
    if (scopeOwner && scopeOwner != owner) continue;
    if (const Variable* found = scope->mVariables.SearchValue(name, nullptr)) return found;
  }
  return nullptr;
}

// Searched from the end, so of two entries with one name the later counts.
const Type* CompilerImpl::Scope::FindLocalType(Key32 name) const {
  for (unsigned int i = mLocalTypes.GetSize(); i-- > 0;)
    if (mLocalTypes[i].Get<0>() == name) return mLocalTypes[i].Get<1>();
  return nullptr;
}

namespace {

const Type* RegisteredType(const Bindings& registry, Key32 nameSpace, Key32 name) {
  const auto found = registry.GetTypes(Bindings::Name{nameSpace, name}, 1);
  return found.Empty() ? nullptr : found[0].Get();
}

}  // namespace

const Type* CompilerImpl::Scope::FindType(CStringView written) const {
  const auto parts = SplitNamespace(written);
  const CStringView qualifier = parts.Get<0>();
  const Key32 name(parts.Get<1>());
  if (qualifier.Empty()) {
    if (const Type* local = FindLocalType(name)) return local;
    // When no namespace has a type of this name, the walk over the usings is spared.
    if (!HasEntriesNamed(mRegistry.GetTypeTable(), name)) return nullptr;
    for (unsigned int i = mUsings->GetSize(); i-- > 0;)
      if (const Type* type = RegisteredType(mRegistry, (*mUsings)[i], name)) return type;
    return nullptr;
  }
  if (!HasEntriesNamed(mRegistry.GetTypeTable(), name)) return nullptr;
  // With usings A, C the name `B::T` is tried as C::B::T, then A::B::T, and last as B::T itself. A
  // using whose namespace string is empty is passed over, since that last lookup covers it. Local
  // types are not considered for qualified names.
  for (unsigned int i = mUsings->GetSize(); i-- > 0;) {
    const CStringView outer = mEnvironment.GetNamespaceString((*mUsings)[i]);
    if (outer.Empty()) continue;
    if (const Type* type = RegisteredType(mRegistry, Qualified(outer, qualifier), name)) return type;
  }
  return RegisteredType(mRegistry, Key32(qualifier), name);
}

namespace {

constexpr Key32 kAtKey{"@"};
constexpr Key32 kTypeof{"typeof"};
constexpr Key32 kBracketKey{"["};

}  // namespace

// The cursor stands on the "@" and moves only once a template is found, so null for an unknown
// template leaves it in place. The search order is that of FindType, and the first hit is kept.
const Type* CompilerImpl::Scope::ParseTemplateInstance(Source& source, Token*& cursor, CStringView written) {
  const auto parts = SplitNamespace(written);
  const CStringView qualifier = parts.Get<0>();
  const Key32 name(parts.Get<1>());
  const TBindings::TemplateType* found = nullptr;
  Key32 nameSpace;
  const auto find = [&](Key32 key) {
    if (!found && (found = mEnvironment.GetTemplateType({key, name}))) nameSpace = key;
  };
  for (unsigned int i = mUsings->GetSize(); i-- > 0 && !found;) {
    if (qualifier.Empty()) {
      find((*mUsings)[i]);
      continue;
    }
    const CStringView outer = mEnvironment.GetNamespaceString((*mUsings)[i]);
    if (!outer.Empty()) find(Qualified(outer, qualifier));
  }
  if (!qualifier.Empty()) find(Key32(qualifier));
  if (!found) return nullptr;
  Consume(source.position, cursor);
  Array<const Type*> arguments;
  if (IsBracket(cursor, kParenthesisKey)) {
    Token& list = Consume(source.position, cursor);
    for (Token* at = FirstChild(list); at;) {
      const Type* type = ParseType(source, at);
      if (!type) SyntaxError::Throw(source, kErrorExpectedType);
      arguments.Append(type);
      if (!at) break;
      if (!IsSymbol(at, kCommaKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
      Consume(source.position, at);
    }
  } else {
    // Without parentheses a single argument is read. It may be a template instance itself, so when
    // B is a template `A@B@T` reads as A of `B@T`.
    const Type* type = ParseType(source, cursor);
    if (!type) SyntaxError::Throw(source, kErrorExpectedType);
    arguments.Append(type);
  }
  CompilerImpl* const previous = CompilerImpl::st_current;
  CompilerImpl::st_current = &mCompiler;
  const Type* instance = mEnvironment.InstantiateTemplateType({nameSpace, name}, arguments.GetView());
  CompilerImpl::st_current = previous;
  return instance;
}

const Type* CompilerImpl::Scope::ParseTypeof(Source& source, Token*& cursor) {
  Consume(source.position, cursor);
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
  Token& group = Consume(source.position, cursor);
  Token* inner = FirstChild(group);
  if (!inner) SyntaxError::Throw(source, kErrorExpectedStatement);
  const unsigned int count = mCode.GetSize();
  const Type* type = mCompiler.ParseExpression(source, inner, *this, nullptr);
  // The operand is compiled just to learn its type. Cutting the code back to its former length
  // drops its instructions; otherwise the program would evaluate it at run time.
  mCode.SetSize(count);
  if (!type) SyntaxError::Throw(source, kErrorExpectedStatement);
  if (!IsBracket(cursor, kBracketKey)) return type;
  Token& index = Consume(source.position, cursor);
  Token* number = FirstChild(index);
  const TBindings::InstantiatedTemplateType* instance = mEnvironment.GetInstantiatedTemplateType(type);
  // The index must be a single integer token and the type an instantiated template. For an
  // instance with two arguments, `typeof(x)[0]` and `typeof(x)[1]` name them, and 2 throws below.
  if (!number || number->GetType() != Token::kInteger || NextToken(*number) || !instance)
    SyntaxError::Throw(source, kDefaultErrors[0]);
  // Read whole: an index cut to a byte would name another argument.
  const std::uint64_t at = DecimalValue(number->GetText());
  if (at >= instance->arguments.GetSize()) SyntaxError::Throw(source, kDefaultErrors[0]);
  return instance->arguments[static_cast<unsigned int>(at)];
}

// Works on copies of cursor and position and writes them back only on success, so callers may try
// a type and go on from the same token after null. Malformed input after `typeof` or after a known
// template's "@" throws instead. A name that is already a plain type wins, and a following "@" is
// then left unread.
const Type* CompilerImpl::Scope::ParseType(Source& source, Token*& cursor) {
  const Nesting nesting(mCompiler.GetState(), source);
  if (cursor && cursor->GetType() == Token::kKeyword && cursor->GetKey() == kTypeof) return ParseTypeof(source, cursor);
  Token* at = cursor;
  VM::Source position = source.position;
  WrittenName written;
  if (!written.Read(position, at, false)) return nullptr;
  const Type* type = FindType(written.GetView());
  if (!type && IsSymbol(at, kAtKey)) {
    const VM::Source before = source.position;
    // ParseTemplateInstance reads and advances source.position, so it is lent the position behind
    // the name. The old one is put back afterwards, in case no type comes out.
    source.position = position;
    type = ParseTemplateInstance(source, at, written.GetView());
    position = source.position;
    source.position = before;
  }
  if (!type) return nullptr;
  cursor = at;
  source.position = position;
  return type;
}

// Adds no bytes and no object slot to the layout, because arguments lie outside the area that it
// describes.
void CompilerImpl::Scope::RegisterParameter(const Source& source, Key32 name, const Variable& variable) {
  if (mVariables.Search(name) != Variables::kNotFound) SyntaxError::Throw(source, kErrorDuplicateSymbol);
  *mVariables.Insert(name) = variable;
}

Variable CompilerImpl::Scope::RegisterVariable(const Source& source, CStringView name, const Type* type) {
  const Key32 key(name);
  // Only this scope is checked, so a block may reuse the name of an outer variable and hide it.
  if (mVariables.Search(key) != Variables::kNotFound) SyntaxError::Throw(source, kErrorDuplicateSymbol);
  Array<unsigned char>& image = mLayout.layout.image;
  const bool object = type->IsObjectType();
  // Object references are aligned to 8 bytes, while values are packed without a gap. After a
  // 1-byte value an object goes to (1 + 7) & ~7 = 8 and the image grows to 16; a 4-byte value then
  // follows at 16.
  const unsigned int offset = object ? (image.GetSize() + 7) & ~7u : image.GetSize();
  const unsigned int size = object ? 8 : type->size;
  // Tested before the image grows, so a failure leaves the layout unchanged. The casts of the
  // offset to 16 bits below rely on this limit.
  if (offset + size > LayoutTemplateImpl<false>::kMaxSize) SyntaxError::Throw(source, kErrorInvalidSize);

  const CStringView interned = mRegistry.AquireStaticString(CString(name));
  image.SetSize(offset + size);
  unsigned char* at = image.GetData() + offset;
  if (object) {
    // An empty reference points at the shared null object, not at address zero.
    const Object* null = &Vantor::Detail::gNullObject;
    std::memcpy(at, &null, 8);
    mLayout.layout.slots.Append({static_cast<unsigned short>(offset), type->index});
  } else {
    const ArrayViewOfType<const unsigned char> bytes = type->defaultValue.GetView();
    // A default value shorter than the type is filled up with zeros.
    for (unsigned int i = 0; i < size; ++i) at[i] = i < bytes.GetSize() ? bytes[i] : 0;
  }
  // The offset stays below 32768 and cannot run into the type index above it: index 3 at offset 16
  // gives 3 * 65536 + 16 = 196624.
  mLayout.symbols.Append({static_cast<unsigned int>(type->index) << 16 | offset, interned});

  Variable variable;
  variable.type = type;
  variable.word = Variable::MakeWord(mGlobalStorage ? Variable::kGlobal : Variable::kLocal,
                                     static_cast<short>(offset), false);
  *mVariables.Insert(key) = variable;
  return variable;
}

}  // namespace Vantor::VM::Detail
