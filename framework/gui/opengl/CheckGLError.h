#pragma once

#include "framework/core/ArrayView.h"

namespace Vantor::System::Common {

/// Reports GL errors around an operation without changing its course: one
/// glGetError when the scope opens, one when it closes (also when an exception
/// leaves it). Each error found is written to System::log at log type 1 as
/// the label, a space and the error's name:
///
///   CheckGLError check("OpenGL::Init");  // errors left by earlier calls
///   ...                                  // the operation's GL calls
///   // closing: errors the operation raised
///
/// One call per check: when several errors are pending, each check reports
/// one and leaves the others to later checks. A check finding none writes and
/// allocates nothing. Needs the operation's GL context current.
///
/// Should the opening report throw (no memory for the line, a throwing log
/// output), the exception leaves before the operation starts and no closing
/// check runs; the closing check swallows whatever its report throws, so an
/// exception already unwinding travels on unchanged.
class CheckGLError {
 public:
  /// The label must outlive the scope (a literal).
  template <unsigned int N>
  explicit CheckGLError(const char (&label)[N]) : mLabel(label, N - 1) {
    Check(mLabel);
  }
  ~CheckGLError() { CheckQuietly(mLabel); }
  CheckGLError(const CheckGLError&) = delete;
  CheckGLError& operator=(const CheckGLError&) = delete;

  /// One check under the label. The line is built to its exact length,
  /// zero-terminated, and handed to the output System::log has at that moment.
  static void Check(CStringView label);
  /// Check, letting no exception out.
  static void CheckQuietly(CStringView label) noexcept;
  /// The name written for a glGetError value; "(unknown)" outside the table.
  static CStringView GetErrorName(unsigned int error) noexcept;

 private:
  CStringView mLabel;
};

}  // namespace Vantor::System::Common
