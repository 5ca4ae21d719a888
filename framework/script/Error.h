#pragma once

#include "framework/core/Array.h"
#include "framework/core/Object.h"
#include "framework/script/Source.h"

#include <utility>

namespace Vantor::VM {

/// The stage words of error records.
inline constexpr char kErrorStageParse[] = "parse";
inline constexpr char kErrorStageCompile[] = "compile";
inline constexpr char kErrorStageLink[] = "link";
inline constexpr char kErrorStageRuntime[] = "runtime";

/// The script language's error: where it happened, the stage that found it
/// ("parse", "compile", "link", "runtime", or a binder's own word) and the
/// message. Thrown by the link step and by FAIL; the compile entry catches
/// it, and a context keeps the one that aborted it.
class Error : public Object {
  VANTOR_OBJECT_CLASS(Error, Object, "VM::Error")
 public:
  /// Takes both texts over.
  Error(Source source, CString&& stage, CString&& message) noexcept;
  Error(Error&& source) noexcept;
  Error(const Error& source);
  Error& operator=(const Error&) = delete;

  Source GetSource() const noexcept { return mSource; }
  const CString& GetStage() const noexcept { return mStage; }
  const CString& GetMessage() const noexcept { return mMessage; }

 private:
  Source mSource;
  CString mStage;
  CString mMessage;
};

namespace Detail {
/// Throws an Error of the position, a copy of stage, and message taken over.
[[noreturn]] void Raise(Source source, CStringView stage, CString&& message);
}  // namespace Detail

/// Throws an Error of the position, stage and message. Never returns; T only
/// lets a call stand where a T is expected. The parentheses keep the name
/// clear of a function-like FAIL macro (GoogleTest's) included before.
template <class T = void>
[[noreturn]] T(FAIL)(Source source, CStringView stage, CString&& message) {
  Detail::Raise(source, stage, std::move(message));
}

}  // namespace Vantor::VM
