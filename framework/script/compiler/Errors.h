#pragma once

#include "framework/core/ArrayView.h"

// The compiler's error texts, one table: the entry names, their numbers and
// the texts all come from it. "[P1]" marks where MakeCustomError puts its
// parameter. Entries 34 and 35 share their text on purpose: both are about
// a temporary, and scripts have always seen that one message for both.
//
// clang-format off
//      entry                        text
#define VANTOR_VM_COMPILER_ERRORS(X)                                            \
  X(PathNotFound,                    "path not found")                          \
  X(TemplateUnknownSymbol,           "unknown symbol '[P1]'")                   \
  X(TemplateExpectedToken,           "expected [P1]")                           \
  X(ArgumentsMismatch,               "arguments mismatch")                      \
  X(InvalidFunctionDeclaration,      "invalid function declaration")            \
  X(InvalidKeywordHere,              "keyword invalid here")                    \
  X(InvalidFunctionLocation,         "function cannot be declared here")        \
  X(InvalidNumberSuffix,             "invalid number suffix")                   \
  X(ExpectedNewOrNull,               "expected new or null")                    \
  X(ExpectedBooleanExpression,       "expected boolean expression")             \
  X(ExpectedConstant,                "expected constant")                       \
  X(ExpectedType,                    "expected type")                           \
  X(ExpectedTemplateType,            "expected template typename")              \
  X(ExpectedStatement,               "expected statement")                      \
  X(DuplicateSymbol,                 "duplicate symbol")                        \
  X(ExpectedNamespace,               "expected namespace")                      \
  X(ExpectedBrackets,                "expected brackets")                       \
  X(ExpectedSemiColon,               "expected semicolon")                      \
  X(ExpectedColon,                   "expected colon")                          \
  X(ExpectedAssignmentOperator,      "expected assignment operator")            \
  X(ExpectedReturn,                  "expected return")                         \
  X(ExpectedBreak,                   "expected break")                          \
  X(ExpectedName,                    "expected name")                           \
  X(ExpectedMemberOrMethod,          "expected member or method")               \
  X(ExpectedVariable,                "expected variable")                       \
  X(ExpectedAnonFunction,            "expected anonymous function definition")  \
  X(NonNullableType,                 "non nullable type")                       \
  X(NonNewableType,                  "matching constructor not found")          \
  X(NonIterableType,                 "non-iterable type")                       \
  X(StructsAreZeroInitalised,        "structs members are zero initalised")     \
  X(StructsCanNotContainObjects,     "structs can not contain objects")         \
  X(StructsCanNotHaveMethods,        "structs can not have methods")            \
  X(InvalidSize,                     "zero or invalid size")                    \
  X(CanNotAssignTemporary,           "can not assign temporary")                \
  X(CanNotPassTemporaryByRef,        "can not pass temporary by reference")     \
  X(CanNotAccessTemporaryMember,     "can not pass temporary by reference")     \
  X(CanNotBraceInitaliseObjects,     "can not brace-initalise objects (use new)") \
  X(CanNotDeduceType,                "can not deduce type here")                \
  X(OperatorNotFound,                "operator not found")                      \
  X(InternalError,                   "internal error")
// clang-format on

namespace Vantor::VM::Detail {

/// The number of an error entry in the table above.
enum class CompilerError : unsigned char {
#define VANTOR_VM_COMPILER_ERROR_ENUM(name, text) k##name,
  VANTOR_VM_COMPILER_ERRORS(VANTOR_VM_COMPILER_ERROR_ENUM)
#undef VANTOR_VM_COMPILER_ERROR_ENUM
      kCount
};

/// The texts by entry number.
inline constexpr CStringView kCompilerErrors[] = {
#define VANTOR_VM_COMPILER_ERROR_TEXT(name, text) {text, sizeof(text) - 1},
    VANTOR_VM_COMPILER_ERRORS(VANTOR_VM_COMPILER_ERROR_TEXT)
#undef VANTOR_VM_COMPILER_ERROR_TEXT
};

static_assert(sizeof(kCompilerErrors) / sizeof(kCompilerErrors[0]) == 40);

/// The texts of the two error classes when no entry is given: syntax, type.
inline constexpr CStringView kDefaultErrors[] = {{"syntax error", 12}, {"type mismatch", 13}};

/// Separates the parts of a namespaced name.
inline constexpr CStringView kNamespaceDelimiter{"::", 2};

}  // namespace Vantor::VM::Detail
