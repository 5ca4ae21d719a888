/*
 * Builds the compiler and gives the parsing parts their shared helpers: error texts with a
 * parameter, the check that an expression used up its tokens, and generated names and labels. The
 * exceptions only view their text, so mKeptErrors owns what is built here. Names draw on the label
 * counter in the state, which Compile replaces, so they are unique within one compilation only.
 */
#include "framework/script/compiler/CompilerImpl.h"

#include "framework/core/Hex.h"
#include "framework/core/StringHelpers.h"
#include "framework/script/compiler/Scope.h"

namespace Vantor::VM {

Reference<Compiler> Compiler::Create(File::ResourcePool& pool) {
  return Reference<Compiler>(new (Heap{}) Detail::CompilerImpl(pool));
}

namespace Detail {

// Starts with a state over the null client, so that GetState has something to refer to before the
// first Compile.
CompilerImpl::CompilerImpl(File::ResourcePool& pool)
    : Compiler(pool),
      mLibrary(&AquireLibrary()),
      mTokeniser(mLibrary->GetScriptTokeniser()),
      mState(std::make_unique<State>(*Vantor::Detail::NullInstance<IDE::Client>::instance,
                                     Vantor::Detail::GetGlobalAllocator())) {}

CompilerImpl::~CompilerImpl() = default;

CompilerImpl::State::~State() = default;

CompilerImpl::SyntaxError CompilerImpl::MakeCustomError(const Source& source, CStringView text,
                                                        CStringView parameter) {
  mKeptErrors.Append(Replace(text, CStringView("[P1]"), parameter));
  return SyntaxError{source.position, mKeptErrors.GetLast().GetView()};
}

namespace {

/// cursor lies before end on its list (null: the list's end); false when the
/// expression read past end (a declaration as an operand takes the commas
/// after it).
bool IsBefore(const Token* cursor, const Token* end) {
  while (cursor && cursor != end) cursor = NextToken(*cursor);
  return cursor == end;
}

}  // namespace

void CompilerImpl::ExpectEnd(const Source& source, const Token* cursor, const Token* end) {
  if (cursor == end) return;
  // An expression that ran over end took what ends it: end is refused.
  if (!IsBefore(cursor, end)) cursor = end;
  // cursor is a token here: a null cursor that differs from end was replaced by end above.
  const bool logical = cursor->GetType() == Token::kSymbol &&
                       (cursor->GetKey() == Key32("&&") || cursor->GetKey() == Key32("||"));
  SyntaxError error = MakeCustomError(
      source, logical ? CStringView("unexpected '[P1]': there are no logical operators") : CStringView("unexpected '[P1]'"),
      cursor->GetText());
  MoveTo(error.position, *cursor);
  error.Throw();
}

CString CompilerImpl::MakeUniqueName(CStringView word) {
  const unsigned int counter = mState->labelCounter--;
  // Low byte first whatever the machine: counter 0x102 turns "if" into "if02010000".
  const unsigned char bytes[4] = {static_cast<unsigned char>(counter), static_cast<unsigned char>(counter >> 8),
                                  static_cast<unsigned char>(counter >> 16), static_cast<unsigned char>(counter >> 24)};
  CString name(word);
  name.Append(Data::BytesToHex({bytes, 4}, false).GetView());
  return name;
}

Key32 CompilerImpl::MakeLabel(CStringView word) {
  // Needs the bindings that Compile sets and later drops, so labels can be made only while a
  // compilation runs.
  Bindings& registry = **mState->bindings;
  return Key32(registry.AquireStaticString(MakeUniqueName(word)));
}

}  // namespace Detail
}  // namespace Vantor::VM
