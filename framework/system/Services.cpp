#include "framework/system/Services.h"

namespace Vantor::System {

namespace {

/// Arguments a desktop adds on its own when it starts a program: a debug
/// switch with its value and a process-serial-number marker.
constexpr const wchar_t* kIgnoredArguments[] = {L"-NSDocumentRevisionsDebugMode", L"YES", L"-psn"};

bool IsIgnored(const WString& argument) {
  for (const wchar_t* ignored : kIgnoredArguments) {
    const WStringView marker(ignored);
    if (argument.GetSize() == marker.GetSize() && CompareStart(argument.GetView(), marker)) return true;
  }
  return false;
}

}  // namespace

WString SelectCommandLine(ArrayViewOfType<const WString> arguments) {
  // The first argument is the program itself and never counts.
  for (unsigned int i = arguments.GetSize(); i > 1; --i)
    if (!IsIgnored(arguments[i - 1])) return arguments[i - 1];
  return WString();
}

}  // namespace Vantor::System
