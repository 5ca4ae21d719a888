#pragma once

#include "framework/core/Key.h"
#include "framework/script/Context.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

namespace PlexaVM::Testing {

/// The last global script function called name in context's program, or null.
inline const Vantor::VM::Detail::ScriptFunction* GlobalFunction(const Vantor::VM::Context& context, const char* name) {
  const Vantor::VM::Detail::ScriptFunction* function = nullptr;
  for (const auto& entry :
       context.GetExecutable().GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, Vantor::Key32(name)}))
    function = &entry.value;
  return function;
}

/// Whether harness built path without an error; a failure names the
/// error's line, stage and message.
inline ::testing::AssertionResult BuiltCleanly(const Vantor::VM::Testing::ScriptHarness& harness,
                                               Vantor::WStringView path) {
  const auto error = harness.Error(path);
  if (error.Empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error.line << " " << error.stage << " " << error.message;
}

}  // namespace PlexaVM::Testing
