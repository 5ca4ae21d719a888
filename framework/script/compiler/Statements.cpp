/*
 * Compiles a region of tokens statement by statement: ParseScope loops until the cursor is null,
 * ParseStatement picks the handler, and a braced block leads back into ParseScope with a scope of
 * its own. The cursor is shared by reference, so a handler that accepts a statement leaves it on
 * the first token after that statement, and one that declines leaves it where it was for the next
 * to try. A bracket is one token with its content as children, which lets the loops set a
 * condition aside and compile it after the body. Malformed input ends in a thrown syntax error.
 */
#include "framework/script/compiler/Emit.h"
#include "framework/script/compiler/Functions.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/Tokens.h"

// The statement loop. The token at the cursor decides, in this order:
//
//   1  a "#" directive line            include, polyfill; global storage only
//   2  break, continue, return         the live scopes, innermost first
//   3  if                              ParseIf
//   4  for, while, switch, foreach     ParseFor, ParseWhile, ParseSwitch,
//                                      ParseForeach
//   5  struct, object                  ParseClass
//   6  impl, namespace                 ParseImpl, ParseNamespace
//   7  template                        ParseTemplate
//   8  static, using, typedef          ParseStatic, ParseUsing, ParseTypedef
//   9  a function declaration          FunctionHandler::Parse
//  10  a braced block                  ParseScope in a SubScope
//  11  anything else                   an expression statement
//
// Control flow is labels and jumps: a Marker names a target by its label
// key in operand B, and the jumps carry that key until the link step turns
// it into an address.
//
//   if (c) {A} else {B}   c; JumpIfFalse else; A; Jump exit; Marker else; B;
//                         Marker exit (merged into a final Marker instead)
//   while (c) S           Jump continue; Marker start; S; Marker continue;
//                         c; JumpIfTrue start
//   for (i; c; n) S       i; Jump continue; Marker start; S; n;
//                         Marker continue; c; JumpIfTrue start
//
// A condition of 1 byte takes the 8-bit jumps, one of 4 bytes the 32-bit
// ones; any other is "expected boolean expression" (a 32-bit jump would pop
// more than a 2-byte value holds).

namespace Vantor::VM::Detail {

namespace {

// Tokens are matched by comparing these keys with the token's key, so no keyword text is compared
// while parsing.
constexpr Key32 kBreak{"break"};
constexpr Key32 kContinue{"continue"};
constexpr Key32 kReturn{"return"};
constexpr Key32 kIf{"if"};
constexpr Key32 kElse{"else"};
constexpr Key32 kFor{"for"};
constexpr Key32 kWhile{"while"};
constexpr Key32 kSwitch{"switch"};
constexpr Key32 kForeach{"foreach"};
constexpr Key32 kImpl{"impl"};
constexpr Key32 kNamespace{"namespace"};
constexpr Key32 kStatic{"static"};
constexpr Key32 kUsing{"using"};
constexpr Key32 kTypedef{"typedef"};
constexpr Key32 kInclude{"include"};
constexpr Key32 kPolyfill{"polyfill"};

// Accepts null, so callers may test the cursor at the end of a region without checking it first.
bool IsKeyword(const Token* token, Key32 key) noexcept {
  return token && token->GetType() == Token::kKeyword && token->GetKey() == key;
}

// A range test: it holds only while the jump opcodes stay contiguous in the enumeration, from Jump
// to JumpIfTrue32.
bool IsJump(Opcode opcode) noexcept { return opcode >= Opcode::Jump && opcode <= Opcode::JumpIfTrue32; }

// The label travels as the key's plain value, which is what ParseStatement compares with operand b
// when it redirects the jumps of an if.
void EmitLabel(Code& code, VM::Source position, Opcode opcode, Key32 label) {
  Emit(code, position, opcode, label.GetValue());
}

// An empty path counts as no path, so a directive naming "" is refused like one without a string.
bool IsQuotedPath(const Token* token) noexcept {
  return token && token->GetType() == Token::kDoubleQuoted && !token->GetText().Empty();
}

/// The oldest live scope: always the global one.
CompilerImpl::Scope& Oldest(CompilerImpl::Scope& scope) {
  // Newer scopes link themselves at the front, so following GetNext leads to ever older ones and
  // the last in the list is the outermost.
  CompilerImpl::Scope* oldest = &scope;
  while (oldest->GetNext()) oldest = oldest->GetNext();
  return *oldest;
}

}  // namespace

const Type* CompilerImpl::ParseScope(Source& source, Token*& cursor, Scope& scope) {
  // Counts this region against the nesting limit and throws once it is passed. The count drops
  // again when the region ends, also when an error unwinds it.
  const Nesting nesting(*mState, source);
  while (cursor) ParseStatement(source, cursor, scope);
  // A region yields no value, hence the void type.
  return scope.GetRegistry().GetVoid();
}

// Tries the handlers in turn and stops at the first that accepts. The branches with empty bodies
// have done their work inside the condition. The expression statement must stay last, since it
// throws instead of declining.
void CompilerImpl::ParseStatement(Source& source, Token*& cursor, Scope& scope) {
  {
    // Taken before anything is consumed: the directive and the braced block are still read through
    // this reference after the cursor has moved on.
    Token& token = *cursor;
    const Key32 key = token.GetKey();
    if (token.GetType() == Token::kPreprocessor) {
      Consume(source.position, cursor);
      ParseDirective(source, token, scope);
    } else if (IsKeyword(&token, kBreak) || IsKeyword(&token, kContinue) || IsKeyword(&token, kReturn)) {
      Consume(source.position, cursor);
      HandleExit(key, source, cursor);
    } else if (IsKeyword(&token, kIf)) {
      Consume(source.position, cursor);
      Code& code = scope.GetCode();
      // One exit label serves the whole else-if chain. It is made here because only after ParseIf
      // returns is it known whether the code already ends in a marker that can stand in for it.
      const Key32 exit = MakeLabel("exit_if");
      const unsigned int start = code.GetSize();
      ParseIf(source, cursor, scope, exit);
      // For "if (c) {A}" the code ends in Jump exit; Marker else. Both labels would name the same
      // place, so the jump is rewritten to carry the else key and no exit marker is added. The
      // size check makes sure the last instruction belongs to this if.
      if (code.GetSize() > start && code.GetLast().opcode == Opcode::Marker) {
        const std::uint64_t merged = code.GetLast().b;
        // Only instructions from start onwards can carry this exit key, as the label was made just
        // before. Jumps of nested statements carry other keys and stay as they are.
        for (unsigned int i = start; i < code.GetSize(); ++i)
          if (IsJump(code[i].opcode) && code[i].b == exit.GetValue()) code[i].b = merged;
      } else {
        // Without a closing marker, as after a plain else block, the exit jumps need a target of
        // their own.
        EmitLabel(code, source.position, Opcode::Marker, exit);
      }
    } else if (ParseKeyword(kFor, &CompilerImpl::ParseFor, source, cursor, scope)) {
    } else if (ParseKeyword(kWhile, &CompilerImpl::ParseWhile, source, cursor, scope)) {
    } else if (ParseKeyword(kForeach, &CompilerImpl::ParseForeach, source, cursor, scope)) {
    } else if (ParseKeyword(kSwitch, &CompilerImpl::ParseSwitch, source, cursor, scope)) {
    } else if (ParseClass(source, scope, cursor, scope.GetKey(), CStringView())) {
    } else if (ParseKeyword(kImpl, &CompilerImpl::ParseImpl, source, cursor, scope)) {
    } else if (ParseKeyword(kNamespace, &CompilerImpl::ParseNamespace, source, cursor, scope)) {
    } else if (ParseTemplate(source, cursor, scope)) {
    } else if (ParseKeyword(kStatic, &CompilerImpl::ParseStatic, source, cursor, scope)) {
    } else if (ParseKeyword(kUsing, &CompilerImpl::ParseUsing, source, cursor, scope)) {
    } else if (ParseKeyword(kTypedef, &CompilerImpl::ParseTypedef, source, cursor, scope)) {
    } else if (FunctionHandler::Parse(source, cursor, scope)) {
    } else if (IsBracket(&token, kBraceKey)) {
      Consume(source.position, cursor);
      ParseBlock(source, token, scope);
    } else {
      ExpectStatement(source, cursor, scope);
    }
  }
}

// Consumes the keyword before calling the handler, so each handler starts on the token after its
// keyword.
bool CompilerImpl::ParseKeyword(Key32 keyword, void (CompilerImpl::*parse)(Source&, Token*&, Scope&),
                                Source& source, Token*& cursor, Scope& scope) {
  if (!IsKeyword(cursor, keyword)) return false;
  Consume(source.position, cursor);
  (this->*parse)(source, cursor, scope);
  return true;
}

// The caller has already moved its cursor past the block; only the block's children are walked
// here, with a cursor of their own. An empty block opens no scope and emits nothing.
void CompilerImpl::ParseBlock(Source& source, const Token& block, Scope& scope) {
  Token* inner = FirstChild(block);
  if (!inner) return;
  SubScope nested(scope);
  ParseScope(source, inner, nested);
}

void CompilerImpl::ParseBody(Source& source, Token*& cursor, Scope& scope) {
  if (IsBracket(cursor, kBraceKey))
    ParseBlock(source, Consume(source.position, cursor), scope);
  else
    ExpectStatement(source, cursor, scope);
}

// Starts from the state's current scope, not from a parent chain, and lets the first scope that
// returns true end the search. That scope also reads whatever follows the keyword, such as a
// return value.
void CompilerImpl::HandleExit(Key32 keyword, Source& source, Token*& cursor) {
  for (Scope* scope = mState->current; scope; scope = scope->GetNext())
    if (scope->OnHandleExit(keyword, source, cursor)) return;
  SyntaxError::Throw(source, kErrorInvalidKeywordHere);
}

// The directive line arrives as a single token, so its text is tokenised again here. Accepted are
// include "path" and polyfill Name "path", with nothing after the path.
void CompilerImpl::ParseDirective(Source& source, const Token& directive, Scope& scope) {
  if (!scope.HasGlobalStorage()) SyntaxError::Throw(source, kDefaultErrors[0]);
  // Declared outside the try block because the tokens and the path read from them are used until
  // Include returns.
  Reference<Token, false> root;
  try {
    root = mLibrary->GetDirectiveTokeniser().Parse(directive.GetText(), true).Get();
  } catch (const File::Detail::Tokeniser::Error&) {
    // A tokeniser error is turned into a syntax error at the directive's place in the source.
    SyntaxError::Throw(source, kDefaultErrors[0]);
  }
  Token* at = FirstChild(*root);
  if (!at || at->GetType() != Token::kKeyword) SyntaxError::Throw(source, kDefaultErrors[0]);
  const Key32 word = at->GetKey();
  at = NextToken(*at);
  CStringView nameSpace;
  if (word == kPolyfill) {
    if (!at || at->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kDefaultErrors[0]);
    nameSpace = at->GetText();
    at = NextToken(*at);
  } else if (word != kInclude) {
    SyntaxError::Throw(source, kDefaultErrors[0]);
  }
  if (!IsQuotedPath(at) || NextToken(*at)) SyntaxError::Throw(source, kDefaultErrors[0]);
  const CStringView path = at->GetText();
  // A polyfill is included only while its namespace is unknown: once Name is registered, polyfill
  // Name "path" does nothing.
  if (word == kPolyfill && !scope.GetEnvironment().GetNamespaceString(Key32(nameSpace)).Empty()) return;
  Include(source, scope, path);
}

// Emits everything but the exit marker, which ParseStatement places or merges. "if (a) {A} else if
// (b) {B}" becomes a; JumpIfFalse else1; A; Jump exit; Marker else1; b; JumpIfFalse else2; B; Jump
// exit; Marker else2, after which both exit jumps are turned to else2.
void CompilerImpl::ParseIf(Source& source, Token*& cursor, Scope& scope, Key32 exitLabel) {
  // An else-if chain is a loop, not a recursion: a chain of any length
  // takes the same machine stack as a single if.
  for (;;) {
    if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
    Token& condition = Consume(source.position, cursor);
    Code& code = scope.GetCode();
    Token* inner = FirstChild(condition);
    // The cursor already stands after the parentheses, so the form of the body is known before the
    // condition is compiled. Without braces the chain ends here, and a false condition can jump
    // straight to the exit.
    if (!IsBracket(cursor, kBraceKey)) {
      const bool wide = ParseCondition(source, inner, scope);
      EmitLabel(code, source.position, wide ? Opcode::JumpIfFalse32 : Opcode::JumpIfFalse8, exitLabel);
      ExpectStatement(source, cursor, scope);
      return;
    }
    // Made anew for every link of the chain, as each condition that fails must land on its own
    // next branch.
    const Key32 elseLabel = MakeLabel("else");
    const bool wide = ParseCondition(source, inner, scope);
    EmitLabel(code, source.position, wide ? Opcode::JumpIfFalse32 : Opcode::JumpIfFalse8, elseLabel);
    ParseBlock(source, Consume(source.position, cursor), scope);
    EmitLabel(code, source.position, Opcode::Jump, exitLabel);
    EmitLabel(code, source.position, Opcode::Marker, elseLabel);
    if (!IsKeyword(cursor, kElse)) return;
    Consume(source.position, cursor);
    if (IsBracket(cursor, kBraceKey)) return ParseBlock(source, Consume(source.position, cursor), scope);
    // One statement is the else branch, as one statement is an if's: taken
    // as the statement after the if, it ran whatever the condition.
    if (!IsKeyword(cursor, kIf)) return ExpectStatement(source, cursor, scope);
    Consume(source.position, cursor);
  }
}

// Returns true when the value takes the 32-bit jumps: a 4-byte integer does, a 1-byte bool does
// not. The expression must stop exactly at end, which is null when the condition fills its
// brackets and the second semicolon in a for header.
bool CompilerImpl::ParseCondition(Source& source, Token*& cursor, Scope& scope, const Token* end) {
  const Type* type = ParseExpression(source, cursor, scope, scope.GetRegistry().GetBool());
  if (!type || type->IsObjectType() || (type->size != 1 && type->size != 4))
    SyntaxError::Throw(source, kErrorExpectedBooleanExpression);
  ExpectEnd(source, cursor, end);
  return type->size == 4;
}

void CompilerImpl::ParseWhile(Source& source, Token*& cursor, Scope& scope) {
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
  Token& condition = Consume(source.position, cursor);
  SubScope loop(scope);
  const Key32 start = MakeLabel("start");
  const Key32 next = MakeLabel("continue");
  Code& code = loop.GetCode();
  // Enters at the test, so a condition false from the start skips the body, and each further round
  // costs a single conditional jump.
  EmitLabel(code, source.position, Opcode::Jump, next);
  EmitLabel(code, source.position, Opcode::Marker, start);
  ParseBody(source, cursor, loop);
  EmitLabel(code, source.position, Opcode::Marker, next);
  // Parsed only now, though written before the body, because the code is appended in the order it
  // is to run.
  Token* inner = FirstChild(condition);
  const bool wide = ParseCondition(source, inner, loop);
  EmitLabel(code, source.position, wide ? Opcode::JumpIfTrue32 : Opcode::JumpIfTrue8, start);
}

void CompilerImpl::ParseFor(Source& source, Token*& cursor, Scope& scope) {
  if (!IsBracket(cursor, kParenthesisKey)) SyntaxError::Throw(source, kErrorExpectedBrackets);
  Token& header = Consume(source.position, cursor);
  // Opened before the initialiser is parsed, so a variable declared there is visible to the body,
  // increment and condition and is gone after the loop.
  SubScope loop(scope);
  const Type* none = loop.GetRegistry().GetVoid();
  Token* at = FirstChild(header);
  ParseExpression(source, at, loop, none);
  if (!IsSymbol(at, kSemicolonKey)) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  Consume(source.position, at);
  // Keeps the start of the condition, which is compiled last, while the body and increment are
  // compiled first.
  Token* const condition = at;

  const Key32 start = MakeLabel("start");
  const Key32 next = MakeLabel("continue");
  Code& code = loop.GetCode();
  // Skips body and increment on entry. With i = 0; i < 2; ++i the test sees 0, 1 and 2, and the
  // body runs for 0 and 1.
  EmitLabel(code, source.position, Opcode::Jump, next);
  EmitLabel(code, source.position, Opcode::Marker, start);
  ParseBody(source, cursor, loop);

  // Looks for the second semicolon from the token after the condition's first one. Semicolons
  // inside nested brackets are children of those brackets and are not met here.
  Token* second = condition ? NextToken(*condition) : nullptr;
  while (second && !IsSymbol(second, kSemicolonKey)) second = NextToken(*second);
  if (!second) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  if (Token* increment = NextToken(*second)) {
    ParseExpression(source, increment, loop, none);
    // Anything left after the increment expression is an error; a null cursor means the header was
    // used up.
    if (increment) SyntaxError::Throw(source, kDefaultErrors[0]);
  }
  EmitLabel(code, source.position, Opcode::Marker, next);
  Token* test = condition;
  const bool wide = ParseCondition(source, test, loop, second);
  EmitLabel(code, source.position, wide ? Opcode::JumpIfTrue32 : Opcode::JumpIfTrue8, start);
}

// Legal only where variables live in a function frame. The declaration is compiled through a scope
// that writes to the main code, so the initialiser is not part of the function's own code.
void CompilerImpl::ParseStatic(Source& source, Token*& cursor, Scope& scope) {
  if (scope.HasGlobalStorage()) SyntaxError::Throw(source, kErrorInvalidKeywordHere);
  StaticScope declaration(scope, Oldest(scope));
  if (!ParseVariableDeclaration(source, cursor, declaration)) SyntaxError::Throw(source, kErrorExpectedVariable);
  if (!IsSymbol(cursor, kSemicolonKey)) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  Consume(source.position, cursor);
}

void CompilerImpl::ParseUsing(Source& source, Token*& cursor, Scope& scope) {
  WrittenName written;
  if (!written.Read(source.position, cursor, true)) SyntaxError::Throw(source, kErrorExpectedNamespace);
  const TBindings& environment = scope.GetEnvironment();
  const Array<Key32>& usings = scope.GetUsings();
  // Tries the name inside the namespaces in view, newest first, and as written only at the end.
  // With A in view and both A::C and C known, "using C" takes A::C.
  for (unsigned int i = usings.GetSize(); i-- > 0;) {
    const CStringView outer = environment.GetNamespaceString(usings[i]);
    if (outer.Empty()) continue;
    const Key32 candidate = Qualified(outer, written.GetView());
    if (environment.GetNamespaceString(candidate).Empty()) continue;
    // Changes the usings this loop walks, so it must be followed by leaving the loop.
    scope.RegisterUsing(candidate);
    return;
  }
  const Key32 asWritten(written.GetView());
  if (environment.GetNamespaceString(asWritten).Empty()) SyntaxError::Throw(source, kErrorExpectedNamespace);
  scope.RegisterUsing(asWritten);
}

void CompilerImpl::ParseTypedef(Source& source, Token*& cursor, Scope& scope) {
  const Type* type = scope.ParseType(source, cursor);
  if (!type) SyntaxError::Throw(source, kErrorExpectedType);
  if (!cursor || cursor->GetType() != Token::kIdentifier) SyntaxError::Throw(source, kDefaultErrors[0]);
  // The name lasts as long as this scope. No duplicate check is made: lookup goes newest first, so
  // a later typedef of the same name hides the earlier one.
  scope.AddLocalType(Key32(Consume(source.position, cursor).GetText()), type);
}

void CompilerImpl::ExpectStatement(Source& source, Token*& cursor, Scope& scope) {
  const Type* type = ParseExpression(source, cursor, scope, scope.GetRegistry().GetVoid());
  if (!type) SyntaxError::Throw(source, kErrorExpectedStatement);
  // A statement must leave nothing on the stack, so an unused result is dropped, with a separate
  // opcode for objects. A void result has size 0 and needs no instruction.
  if (type->size)
    Emit(scope.GetCode(), source.position, type->IsObjectType() ? Opcode::DiscardObject : Opcode::DiscardVariable,
         type->size, type->size);
  if (!IsSymbol(cursor, kSemicolonKey)) SyntaxError::Throw(source, kErrorExpectedSemiColon);
  Consume(source.position, cursor);
}

}  // namespace Vantor::VM::Detail
