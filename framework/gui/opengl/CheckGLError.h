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
class CheckGLError {
 public:
  /// The label must outlive the scope (a literal).
  template <unsigned int N>
  explicit CheckGLError(const char (&label)[N]) noexcept : mLabel(label, N - 1) {
    Check(mLabel);
  }
  ~CheckGLError() { Check(mLabel); }
  CheckGLError(const CheckGLError&) = delete;
  CheckGLError& operator=(const CheckGLError&) = delete;

  /// One check under the label.
  static void Check(CStringView label) noexcept;
  /// The name written for a glGetError value; "(unknown)" outside the table.
  static CStringView GetErrorName(unsigned int error) noexcept;

 private:
  CStringView mLabel;
};

}  // namespace Vantor::System::Common
