#include "framework/script/compiler/Scope.h"

#include "framework/script/compiler/Tokens.h"

#include <cstring>

namespace Vantor::VM::Detail {

CompilerImpl::Scope::Scope(CompilerImpl& compiler, bool globalStorage, bool nested, Scope* parent,
                           LayoutTemplateImpl<false>& layout, Code& code, Key32 key)
    : mCompiler(compiler),
      mAllocator(*compiler.GetState().allocator),
      mEnvironment(*compiler.GetState().bindings),
      mRegistry(**mEnvironment),
      mLayout(layout),
      mCode(code),
      mParent(parent),
      mGlobalStorage(globalStorage),
      mNested(nested),
      mKey(key),
      mUsings(mAllocator),
      mLocalTypes(mAllocator),
      mVariables(mAllocator) {
  State& state = compiler.GetState();
  state.scopes.Add(*this);
  state.current = this;
  if (parent) {
    mUsings = parent->mUsings.GetView();
    mLocalTypes = parent->mLocalTypes.GetView();
  }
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
  mUsings.RemoveEvery(nameSpace);
  mUsings.Append(nameSpace);
}

CompilerImpl::Scope& CompilerImpl::Scope::GetRoot() {
  Scope* scope = this;
  while (scope->mNested && scope->GetNext()) scope = scope->GetNext();
  return *scope;
}

CompilerImpl::Scope* CompilerImpl::Scope::GetOwner() {
  for (Scope* scope = this; scope; scope = scope->GetNext())
    if (!scope->mNested && !scope->mGlobalStorage) return scope;
  return nullptr;
}

const Variable* CompilerImpl::Scope::FindVariable(Key32 name) {
  Scope* const owner = GetOwner();
  for (Scope* scope = this; scope; scope = scope->GetNext()) {
    Scope* const scopeOwner = scope->GetOwner();
    if (scopeOwner && scopeOwner != owner) continue;
    if (const Variable* found = scope->mVariables.SearchValue(name, nullptr)) return found;
  }
  return nullptr;
}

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
    for (unsigned int i = mUsings.GetSize(); i-- > 0;)
      if (const Type* type = RegisteredType(mRegistry, mUsings[i], name)) return type;
    return nullptr;
  }
  for (unsigned int i = mUsings.GetSize(); i-- > 0;) {
    const CStringView outer = mEnvironment->GetNamespaceString(mUsings[i]);
    if (outer.Empty()) continue;
    if (const Type* type = RegisteredType(mRegistry, Qualified(outer, qualifier), name)) return type;
  }
  return RegisteredType(mRegistry, Key32(qualifier), name);
}

const Type* CompilerImpl::Scope::ParseType(Source& source, Token*& cursor) const {
  Token* at = cursor;
  VM::Source position = source.position;
  CString written;
  if (!ReadNamespacedName(position, at, written, false)) return nullptr;
  const Type* type = FindType(written.GetView());
  if (!type) return nullptr;
  cursor = at;
  source.position = position;
  return type;
}

void CompilerImpl::Scope::RegisterParameter(const Source& source, Key32 name, const Variable& variable) {
  if (mVariables.Search(name) != Variables::kNotFound) SyntaxError::Throw(source, kErrorDuplicateSymbol);
  *mVariables.Insert(name) = variable;
}

Variable CompilerImpl::Scope::RegisterVariable(const Source& source, CStringView name, const Type* type) {
  const Key32 key(name);
  if (mVariables.Search(key) != Variables::kNotFound) SyntaxError::Throw(source, kErrorDuplicateSymbol);
  Array<unsigned char>& image = mLayout.layout.image;
  const bool object = type->IsObjectType();
  const unsigned int offset = object ? (image.GetSize() + 7) & ~7u : image.GetSize();
  const unsigned int size = object ? 8 : type->size;
  if (offset + size > LayoutTemplateImpl<false>::kMaxSize) SyntaxError::Throw(source, kErrorInvalidSize);

  const CStringView interned = mRegistry.AquireStaticString(CString(name));
  image.SetSize(offset + size);
  unsigned char* at = image.GetData() + offset;
  if (object) {
    const Object* null = &Vantor::Detail::gNullObject;
    std::memcpy(at, &null, 8);
    mLayout.layout.slots.Append({static_cast<unsigned short>(offset), type->index});
  } else {
    const ArrayViewOfType<const unsigned char> bytes = type->defaultValue.GetView();
    for (unsigned int i = 0; i < size; ++i) at[i] = i < bytes.GetSize() ? bytes[i] : 0;
  }
  mLayout.symbols.Append({static_cast<unsigned int>(type->index) << 16 | offset, interned});

  Variable variable;
  variable.type = type;
  variable.word = Variable::MakeWord(mGlobalStorage ? Variable::kGlobal : Variable::kLocal,
                                     static_cast<short>(offset), false);
  *mVariables.Insert(key) = variable;
  return variable;
}

}  // namespace Vantor::VM::Detail
