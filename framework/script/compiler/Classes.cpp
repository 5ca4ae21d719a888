/*
 * Parses struct and object declarations, namespaces and the members implemented outside a class
 * body, and registers the resulting types. ParseClass walks the body once through ParseItem, which
 * lays out data members in a Declaration but merely remembers where constructors and methods
 * start. The type is registered next, and the remembered tokens are then handed to
 * FunctionHandler, so a method can refer to its class and to members declared after it. The
 * layout's data array doubles as the offset counter, which ties the order of parsing to the order
 * in memory. Errors are thrown at the point where they are met.
 */
#include "framework/script/Context.h"
#include "framework/script/ScriptObject.h"
#include "framework/script/compiler/Functions.h"
#include "framework/script/compiler/State.h"
#include "framework/script/compiler/Tokens.h"

#include <cstring>

// Script types. A struct is a value type of packed value members, stored in
// the next power of two of bytes from 1 to 64 and all zero at first; an
// object is a class of value and object members, each with its initial value:
//
//   struct Name { [const] Type a, b; ... };
//   object Name { [const] Type x = literal, y; Type s = null, t = new, u;
//                 public: Type Method(...) { ... }  Name(...) { ... } };
//
// Members are laid out one after the other in declaration order. A class
// registers first, then its constructors and methods are declared in order;
// it keeps DefaultCtr when it declares no constructor or one without
// parameters.

namespace Vantor::VM::Detail {

namespace {

constexpr Key32 kStruct{"struct"};
constexpr Key32 kObject{"object"};
constexpr Key32 kInherit{"inherit"};
constexpr Key32 kConst{"const"};
constexpr Key32 kNull{"null"};
constexpr Key32 kNew{"new"};
constexpr Key32 kAssignKey{"="};
constexpr Key32 kAccessLabels[] = {Key32("public"), Key32("private"), Key32("protected")};
/// The most bytes a struct is stored in.
constexpr unsigned int kMaxStructSize = 64;
/// Offsets are kept in 16 bits: a class's header (the largest of its
/// kinds') and data stay below.
constexpr unsigned int kMaxClassSize = 32767 - ScriptObjectImpl<4>::HeaderSize();

// A null token, the end of a token list, counts as no match, so callers may test the cursor
// without checking it first.
bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

bool IsAccessLabel(const Token* token) noexcept {
  for (const Key32 key : kAccessLabels)
    if (Is(token, key)) return true;
  return false;
}

/// The creation function of an object member declared "= null".
struct NullInit {
  // Has the shape of an ObjectFactory, so a slot can hold it in place of the type's own factory.
  // The null object is fetched from the context when the slot is filled, not when the class is
  // parsed.
  static Reference<Object> Call(Context& context, const Type& type) {
    return Reference<Object>(context.GetNull(&type));
  }
};

using SyntaxError = CompilerImpl::SyntaxError;

/// One class or struct while its body is read.
struct Declaration {
  bool isClass = false;
  Array<Member> members;
  ScriptLayout layout;
  Array<Token*> constructors;
  Array<Token*> methods;
};

/// The initialiser of a value member of a class: a literal of its own type.
void ValueInitialiser(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Type* type,
                      Declaration& declaration) {
  Code& code = scope.GetCode();
  const Type* literal = scope.GetCompiler().ParseConstLiteral(source, scope, cursor);
  if (!literal) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedConstant);
  // The literal arrives as a push instruction. Its immediate is copied out and the instruction
  // removed, so that declaring a member leaves no code behind in the scope.
  const Instruction taken = code.GetLast();
  code.Pop();
  // Its bytes are taken as they are: a literal of another type would be
  // reinterpreted (1 as a Float32 is 1.4e-45).
  if (literal != type) CompilerImpl::TypeError::Throw(source, kDefaultErrors[1]);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&taken.b);
  // Exactly size bytes are appended, since the next member's offset depends on it. The immediate
  // supplies at most 8 of them and the rest are zero.
  for (unsigned int i = 0; i < type->size; ++i) declaration.layout.data.Append(i < 8 ? bytes[i] : 0);
}

/// The initialiser of an object member of a class, and its slot.
void ObjectInitialiser(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Type* type,
                       unsigned int offset, Declaration& declaration) {
  // No initialiser and "= new" mean the same: the type's factory makes the object, which requires
  // a factory and the default constructor flag. With "= null" neither "new" requirement applies,
  // but the type must be nullable and have a null object or a factory.
  ObjectFactory create = type->factory;
  bool defaultMade = true;
  if (IsSymbol(cursor, kAssignKey)) {
    Consume(source.position, cursor);
    if (IsKeyword(cursor, kNull)) {
      Consume(source.position, cursor);
      if (!(type->flags & Type::kNullable) || (!scope.GetRegistry().GetNullObject(*type) && !type->factory))
        SyntaxError::Throw(source, CompilerImpl::kErrorNonNullableType);
      create = &NullInit::Call;
      defaultMade = false;
    } else if (IsKeyword(cursor, kNew)) {
      Consume(source.position, cursor);
    } else {
      SyntaxError::Throw(source, CompilerImpl::kErrorExpectedNewOrNull);
    }
  }
  if (defaultMade && (!type->factory || !(type->flags & Type::kDefaultCtr)))
    SyntaxError::Throw(source, CompilerImpl::kErrorNonNewableType);
  // The slot records where in the data the reference lives and which function creates it.
  declaration.layout.slots.Append({static_cast<unsigned short>(offset), type, create});
  // The member's 8 bytes start out as the address of the shared null object, not as zero. The
  // count must agree with the 8 bytes AddMember reserves for an object member.
  const Object* null = &Vantor::Detail::gNullObject;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&null);
  for (unsigned int i = 0; i < 8; ++i) declaration.layout.data.Append(bytes[i]);
}

/// One data member and its initialiser.
void AddMember(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, const Type* type,
               bool readOnly, Declaration& declaration) {
  // Expects the cursor on an identifier, which ParseItem has checked for the first name and for
  // each name after a comma.
  const Key32 name = Consume(source.position, cursor).GetKey();
  for (const Member& member : declaration.members)
    if (member.name == name) SyntaxError::Throw(source, CompilerImpl::kErrorDuplicateSymbol);
  // Members are packed without alignment gaps. After a 4-byte value at 0 and a 1-byte value at 4,
  // an object reference lands at 5 and the next member at 13. Every path below must therefore
  // append exactly the member's size.
  const unsigned int offset = declaration.layout.data.GetSize();
  // Checked before the offset is narrowed to a short, which could not represent a larger one.
  if (offset + (type->IsObjectType() ? 8u : type->size) > kMaxClassSize)
    SyntaxError::Throw(source, CompilerImpl::kErrorInvalidSize);
  Member member;
  member.name = name;
  member.variable.type = type;
  member.variable.word = Variable::MakeWord(Variable::kMember, static_cast<short>(offset), readOnly);
  declaration.members.Append(member);
  if (type->IsObjectType()) {
    if (!declaration.isClass) SyntaxError::Throw(source, CompilerImpl::kErrorStructsCanNotContainObjects);
    ObjectInitialiser(source, scope, cursor, type, offset, declaration);
    return;
  }
  if (IsSymbol(cursor, kAssignKey)) {
    if (!declaration.isClass) SyntaxError::Throw(source, CompilerImpl::kErrorStructsAreZeroInitalised);
    Consume(source.position, cursor);
    ValueInitialiser(source, scope, cursor, type, declaration);
    return;
  }
  const ArrayViewOfType<const unsigned char> bytes = type->defaultValue.GetView();
  // A default value shorter than the type is filled up with zeros.
  for (unsigned int i = 0; i < type->size; ++i) declaration.layout.data.Append(i < bytes.GetSize() ? bytes[i] : 0);
}

/// One item of the body; the cursor moves past it.
void ParseItem(CompilerImpl::Source& source, CompilerImpl::Scope& scope, Token*& cursor, Key32 name,
               Declaration& declaration) {
  // Tested before any type is parsed: an item that opens with the class's own name is a
  // constructor and must go on with a parameter list.
  if (cursor->GetType() == Token::kIdentifier && cursor->GetKey() == name) {
    if (!declaration.isClass) SyntaxError::Throw(source, CompilerImpl::kErrorStructsCanNotHaveMethods);
    Consume(source.position, cursor);
    // The cursor already stands at the parameter list, where AssumeConstructor starts reading. The
    // body is stepped over here as a single bracket token.
    declaration.constructors.Append(cursor);
    if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedBrackets);
    Consume(source.position, cursor);
    if (!IsSymbol(cursor, kSemicolonKey) && !IsBracket(cursor, kBraceKey))
      SyntaxError::Throw(source, kDefaultErrors[0]);
    Consume(source.position, cursor);
    return;
  }
  if (IsAccessLabel(cursor)) {
    Consume(source.position, cursor);
    if (!IsSymbol(cursor, kColonKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedColon);
    Consume(source.position, cursor);
    return;
  }
  const bool readOnly = IsKeyword(cursor, kConst);
  if (readOnly) Consume(source.position, cursor);
  // Taken after "const" and before the type, because a method is parsed again later from its
  // return type.
  Token* const start = cursor;
  const Type* type = scope.ParseType(source, cursor);
  if (!type) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedType);
  if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedName);
  // Looks one token past the name: a parenthesis there makes it a method, anything else a data
  // member.
  if (IsBracket(NextToken(*cursor), kParenthesisKey)) {
    if (!declaration.isClass) SyntaxError::Throw(source, CompilerImpl::kErrorStructsCanNotHaveMethods);
    declaration.methods.Append(start);
    Consume(source.position, cursor);
    Consume(source.position, cursor);
    if (!IsSymbol(cursor, kSemicolonKey) && !IsBracket(cursor, kBraceKey))
      SyntaxError::Throw(source, kDefaultErrors[0]);
    Consume(source.position, cursor);
    return;
  }
  // The type and "const" apply to every name of the list, while each name has its own initialiser,
  // as in "Int32 a = 1, b;".
  for (;;) {
    AddMember(source, scope, cursor, type, readOnly, declaration);
    if (IsSymbol(cursor, kSemicolonKey)) {
      Consume(source.position, cursor);
      return;
    }
    if (!IsSymbol(cursor, kCommaKey)) SyntaxError::Throw(source, CompilerImpl::kErrorExpectedSemiColon);
    Consume(source.position, cursor);
    if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kDefaultErrors[0]);
  }
}

const Type* RegisterStruct(CompilerImpl::Source& source, Bindings& registry, Key32 nameSpace, CStringView name,
                           Declaration& declaration) {
  if (declaration.members.Empty()) SyntaxError::Throw(source, CompilerImpl::kErrorInvalidSize);
  const Member& last = declaration.members.GetLast();
  // Without gaps between members, the end of the last one is the size of the whole struct.
  const unsigned int packed = static_cast<unsigned short>(last.variable.GetOffset()) + last.variable.type->size;
  unsigned int storage = 1;
  while (storage < packed) storage *= 2;
  if (packed == 0 || storage > kMaxStructSize) SyntaxError::Throw(source, CompilerImpl::kErrorInvalidSize);
  // The id mixes the name, the namespace and the member types in order, so changing a member's
  // type or place changes the input to the id, while renaming a member does not. The arithmetic is
  // unsigned and may wrap. It has to run before the members are moved into the registry.
  unsigned int id = Key32(name).GetValue();
  id = id + nameSpace.GetValue() * 33u + 5859909u;
  for (const Member& member : declaration.members) id = id * 33u + member.variable.type->id;
  const Array<unsigned char> zeros(storage);
  auto* type = const_cast<Type*>(
      registry.RegisterValueType(id, nameSpace, name, zeros.GetView(), std::move(declaration.members)));
  // The type's size is the rounded storage, whereas dataSize keeps the bytes the members really
  // use. The limit of 64 makes the narrowing lossless.
  type->dataSize = static_cast<unsigned char>(packed);
  return type;
}

}  // namespace

// Returns null with the cursor unmoved when the tokens start neither a struct nor an object. A
// non-empty given replaces the written name for registration, but constructors are still
// recognised by the name in the source.
const Type* CompilerImpl::ParseClass(Source& source, Scope& scope, Token*& cursor, Key32 nameSpace, CStringView given) {
  if (!IsKeyword(cursor, kStruct) && !IsKeyword(cursor, kObject)) return nullptr;
  Declaration declaration;
  declaration.isClass = cursor->GetKey() == kObject;
  Consume(source.position, cursor);
  if (!cursor) SyntaxError::Throw(source, kErrorExpectedName);
  const Token& nameToken = Consume(source.position, cursor);
  const CStringView written = given.Empty() ? nameToken.GetText() : given;
  Bindings& registry = scope.GetRegistry();
  if (!registry.GetTypes(Bindings::Name{nameSpace, nameToken.GetKey()}, 1).Empty())
    SyntaxError::Throw(source, kErrorDuplicateSymbol);
  if (declaration.isClass && IsKeyword(cursor, kInherit)) {
    Consume(source.position, cursor);
    if (!scope.ParseType(source, cursor)) SyntaxError::Throw(source, kErrorExpectedType);
    SyntaxError::Throw(source, kDefaultErrors[0]);
  }
  if (!IsBracket(cursor, kBraceKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  Token& body = Consume(source.position, cursor);
  if (!IsSymbol(cursor, kSemicolonKey)) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  Consume(source.position, cursor);
  for (Token* at = FirstChild(body); at;) ParseItem(source, scope, at, nameToken.GetKey(), declaration);

  const CStringView name = registry.AquireStaticString(CString(written));
  if (!declaration.isClass) return RegisterStruct(source, registry, nameSpace, name, declaration);
  // Registration comes before any constructor or method is declared, since those calls need the
  // finished type.
  Type* type =
      ScriptObject::RegisterType(registry, nameSpace, name, std::move(declaration.members), declaration.layout);
  bool defaultCtr = declaration.constructors.Empty();
  for (Token* at : declaration.constructors) {
    Token* position = at;
    // The compound assignment evaluates its right side every time. A short-circuiting "||" would
    // stop declaring constructors after the first one without parameters.
    defaultCtr |= FunctionHandler::AssumeConstructor(source, position, scope, type).parameters.Empty();
  }
  for (Token* at : declaration.methods) {
    Token* position = at;
    if (!FunctionHandler::ParseMethod(source, position, scope, type))
      SyntaxError::Throw(source, kErrorExpectedMemberOrMethod);
  }
  // Written in both directions, so the outcome does not depend on the flag RegisterType left.
  // Member initialisers and "new" without arguments consult this flag.
  if (defaultCtr)
    type->flags |= Type::kDefaultCtr;
  else
    type->flags &= static_cast<unsigned char>(~Type::kDefaultCtr);
  return type;
}

// Namespaces nest by name: B inside A is registered as A, the delimiter, then B. At the outermost
// level there is no outer name, and the delimiter is left out. The body is then parsed as an
// ordinary scope under the new key.
void CompilerImpl::ParseNamespace(Source& source, Token*& cursor, Scope& scope) {
  if (!scope.HasGlobalStorage()) SyntaxError::Throw(source, kErrorExpectedNamespace);
  WrittenName written;
  if (!written.Read(source.position, cursor, true) || written.Empty())
    SyntaxError::Throw(source, kErrorExpectedName);
  if (!IsBracket(cursor, kBraceKey)) SyntaxError::Throw(source, kDefaultErrors[0]);
  Token& body = Consume(source.position, cursor);
  TBindings& environment = scope.GetEnvironment();
  const CStringView outer = environment.GetNamespaceString(scope.GetKey());
  CString full;
  if (!outer.Empty()) {
    full.Append(outer);
    full.Append(kNamespaceDelimiter);
  }
  full.Append(written.GetView());
  const Key32 key = environment.RegisterNamespace(std::move(full));
  NamespaceScope inner(scope, key);
  Token* at = FirstChild(body);
  ParseScope(source, at, inner);
}

void CompilerImpl::ParseImpl(Source& source, Token*& cursor, Scope& scope) {
  const Type* type = scope.ParseType(source, cursor);
  if (!type) SyntaxError::Throw(source, kErrorExpectedType);
  // Only classes declared in script accept members from outside their body; structs and other
  // object types are refused.
  if (!type->IsObjectType() || !(type->flags & Type::kScriptClass))
    SyntaxError::Throw(source, kErrorStructsCanNotHaveMethods);
  // A method is tried first. If there is none, the next identifier is taken as the constructor's
  // name and stepped over, which leaves the cursor at the parameter list, just where ParseItem
  // records a constructor.
  if (FunctionHandler::ParseMethod(source, cursor, scope, type)) return;
  if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kErrorExpectedMemberOrMethod);
  Consume(source.position, cursor);
  FunctionHandler::AssumeConstructor(source, cursor, scope, type);
}

}  // namespace Vantor::VM::Detail
