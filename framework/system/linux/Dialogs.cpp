#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Files.h"
#include "framework/system/Log.h"
#include "framework/system/Services.h"
#include "framework/system/linux/ChildProcess.h"
#include "framework/system/linux/PlatformPath.h"

#include <unistd.h>

#include <cstdlib>

// The choosers and the message box are zenity's dialogs, the opener is
// xdg-open; both run as child processes with an argument array, so no text
// ever passes through a shell. Without zenity a chooser is cancelled and a
// message box answers its default button.

namespace Vantor::System {

namespace {

constexpr const char kZenity[] = "zenity";
constexpr const char kOpener[] = "xdg-open";

/// How long the opener may take to answer. xdg-open on a desktop without a
/// service of its own waits for the program it started; by then it has
/// found one, so a longer wait counts as taken.
constexpr unsigned int kOpenerAnswerMilliseconds = 5000;

/// Characters that zenity's filter syntax or its patterns would read as
/// their own; a type holding one cannot be named in a filter.
constexpr const char kFilterSyntax[] = " |*?[]\\";

/// The icons zenity shows for the message-box kinds, by kind.
constexpr const char* kMessageIcons[] = {"dialog-warning", "dialog-information", "dialog-error"};

CString Option(const char* name, WStringView value) {
  CString option(name);
  EncodeUTF8(value, option);
  return option;
}

bool IsFilterSyntax(wchar_t character) {
  for (const char* c = kFilterSyntax; *c; ++c)
    if (character == static_cast<unsigned char>(*c)) return true;
  return character == 0;
}

/// "*.[wW][aA][vV]": a pattern for the extension in either case, as the
/// desktop's own panels match file types.
void AppendPattern(WStringView type, CString& filter) {
  filter.Append(CStringView("*."));
  for (wchar_t character : type) {
    const bool letter = (character >= L'a' && character <= L'z') || (character >= L'A' && character <= L'Z');
    if (!letter) {
      EncodeUTF8(WStringView(&character, 1), filter);
      continue;
    }
    const char lower = static_cast<char>(character | 0x20);
    const char pattern[4] = {'[', lower, static_cast<char>(lower - 0x20), ']'};
    filter.Append(CStringView(pattern, 4));
  }
}

/// "--file-filter=wav aif | *.[wW][aA][vV] *.[aA][iI][fF]". Being the only
/// filter, it leaves every other file out; a list whose types all hold
/// filter syntax leaves every file out.
CString MakeFilter(ArrayViewOfType<const WString> types) {
  CString names;
  CString patterns;
  for (const WString& type : types) {
    bool usable = !type.Empty();
    for (wchar_t character : type) usable = usable && !IsFilterSyntax(character);
    if (!usable) continue;
    if (!names.Empty()) names.Append(' ');
    EncodeUTF8(type.GetView(), names);
    patterns.Append(' ');
    AppendPattern(type.GetView(), patterns);
  }
  CString filter("--file-filter=");
  filter.Append(names.GetView());
  filter.Append(CStringView(" |"));
  filter.Append(patterns.GetView());
  return filter;
}

/// Whether types names any: a list of empty types (a program has none)
/// allows every file.
bool NamesAType(ArrayViewOfType<const WString> types) {
  for (const WString& type : types)
    if (!type.Empty()) return true;
  return false;
}

/// "--filename=" with the start folder and the file name in it; false when
/// there is neither or the path cannot be named.
bool MakeStartPath(WStringView folder, WStringView name, CString& option) {
  WString path(folder);
  if (!path.Empty() && path.GetLast() != L'/') path.Append(L'/');
  path.Append(name);
  CString platformPath;
  if (path.Empty() || !Linux::ToPlatformPath(path.GetView(), platformPath)) return false;
  option = "--filename=";
  option.Append(platformPath.GetView());
  return true;
}

/// The first line zenity printed, as a wide string.
WString FirstLine(const CString& output) {
  unsigned int length = 0;
  while (length < output.GetSize() && output[length] != '\n') ++length;
  WString line;
  DecodeUTF8(CStringView(output.GetData(), length), line);
  return line;
}

/// Runs a zenity chooser and answers the chosen path, empty when it was
/// cancelled or zenity is missing.
WString Choose(ArrayViewOfType<const CString> arguments) {
  const Linux::ChildOutcome outcome = Linux::RunChild(arguments);
  if (outcome.end != Linux::kChildExited || outcome.exitCode != 0) return WString();
  WString path = FirstLine(outcome.output);
  if (path) Debug::Detail::Print(log, Debug::kLogTrace, "chosen", path);
  return path;
}

/// Whether path ends in "." and type, letters in either case.
bool EndsWithExtension(const WString& path, WStringView type) {
  return path.GetSize() > type.GetSize() && path[path.GetSize() - type.GetSize() - 1] == L'.' &&
         EndsWith<AsciiCaseless>(path.GetView(), type);
}

/// The last part of a path.
WStringView FileName(WStringView path) {
  unsigned int start = path.GetSize();
  while (start > 0 && path[start - 1] != L'/') --start;
  return WStringView(path.GetData() + start, path.GetSize() - start);
}

/// A path for the opener: relative paths are made absolute, so that no path
/// can pass for one of its options.
bool MakeAbsolute(WStringView path, CString& platformPath) {
  CString relative;
  if (!Linux::ToPlatformPath(path, relative)) return false;
  if (!relative.Empty() && relative[0] == '/') {
    platformPath = relative;
    return true;
  }
  char* current = getcwd(nullptr, 0);
  if (!current) return false;
  platformPath = current;
  std::free(current);
  if (platformPath.Empty() || platformPath.GetLast() != '/') platformPath.Append('/');
  platformPath.Append(relative.GetView());
  return true;
}

}  // namespace

WString ChooseSavePath(WStringView title, WStringView type, WStringView folder, WStringView name) {
  Array<CString> arguments{CString(kZenity), CString("--file-selection"), CString("--save"),
                           CString("--confirm-overwrite"), Option("--title=", title)};
  CString startOption;
  if (MakeStartPath(folder, name, startOption)) arguments.Append(startOption);
  const WString types[1] = {WString(type)};
  if (!type.Empty()) arguments.Append(MakeFilter({types, 1}));
  return Choose(arguments.GetView());
}

bool ConfirmReplace(WStringView title, WStringView path) {
  WString question(L"A file named \u201C");
  question.Append(FileName(path));
  question.Append(WStringView(L"\u201D already exists. Do you want to replace it?"));
  const CString arguments[] = {CString(kZenity), CString("--question"), CString("--no-markup"),
                               Option("--title=", title), Option("--text=", question.GetView())};
  const Linux::ChildOutcome outcome = Linux::RunChild({arguments, 5});
  return outcome.end == Linux::kChildExited && outcome.exitCode == 0;
}

WString GetSavePath(WStringView title, WStringView type, WStringView folder, WStringView name) {
  WString start(name);
  for (;;) {
    WString path = ChooseSavePath(title, type, folder, start.GetView());
    if (!path || type.Empty() || EndsWithExtension(path, type)) return path;
    // zenity confirmed the name as typed; the one with the extension is
    // asked about here, or an existing file would be replaced unasked.
    path.Append(L'.');
    path.Append(type);
    if (!Exists(path.GetView()) || ConfirmReplace(title, path.GetView())) return path;
    // As the chooser itself does when the user declines: back to choosing.
    folder = WStringView();
    start = path;
  }
}

WString GetOpenPath(WStringView title, ArrayViewOfType<const WString> types, WStringView folder, WStringView name) {
  Array<CString> arguments{CString(kZenity), CString("--file-selection"), Option("--title=", title)};
  CString start;
  if (MakeStartPath(folder, name, start)) arguments.Append(start);
  if (NamesAType(types)) arguments.Append(MakeFilter(types));
  return Choose(arguments.GetView());
}

WString GetFolder(WStringView title, WStringView folder, bool) {
  // zenity's folder chooser always offers to make new folders.
  Array<CString> arguments{CString(kZenity), CString("--file-selection"), CString("--directory"),
                           Option("--title=", title)};
  CString start;
  if (MakeStartPath(folder, WStringView(), start)) arguments.Append(start);
  WString path = Choose(arguments.GetView());
  if (path && path.GetLast() != L'/') path.Append(L'/');
  return path;
}

unsigned int ShowMessageBox(unsigned int kind, WStringView text, ArrayViewOfType<const WString> buttons,
                            unsigned int defaultButton) {
  // Without buttons an information box with its own OK stands in. With
  // them, the box shows only these buttons and zenity prints the label of
  // the one pressed.
  Array<CString> arguments{CString(kZenity), CString(buttons.Empty() ? "--info" : "--question"), CString("--no-markup"),
                           Option("--text=", text)};
  if (kind < sizeof kMessageIcons / sizeof kMessageIcons[0]) {
    CString icon("--icon-name=");
    icon.Append(CStringView(kMessageIcons[kind]));
    arguments.Append(icon);
  }
  if (!buttons.Empty()) arguments.Append(CString("--switch"));
  for (const WString& label : buttons) arguments.Append(Option("--extra-button=", label.GetView()));
  const Linux::ChildOutcome outcome = Linux::RunChild(arguments.GetView());
  if (outcome.end != Linux::kChildExited || outcome.output.Empty()) return defaultButton;
  const WString pressed = FirstLine(outcome.output);
  for (unsigned int i = 0; i < buttons.GetSize(); ++i)
    if (buttons[i] == pressed) return i;
  return defaultButton;
}

bool Launch(WStringView target) {
  CString argument;
  if (CompareStart(target, kHTTP)) {
    if (!Linux::ToPlatformPath(target, argument)) return false;
  } else if (!MakeAbsolute(target, argument)) {
    return false;
  }
  const CString arguments[2] = {CString(kOpener), argument};
  const Linux::ChildOutcome outcome = Linux::RunChild({arguments, 2}, kOpenerAnswerMilliseconds);
  return outcome.end == Linux::kChildTimedOut || (outcome.end == Linux::kChildExited && outcome.exitCode == 0);
}

}  // namespace Vantor::System
