#pragma once

#include "framework/core/Array.h"
#include "framework/core/Conversions.h"
#include "framework/core/Object.h"
#include "framework/system/DebugNamespace.h"

#include <concepts>
#include <type_traits>

// Printing to a debug namespace:
//
//   Debug::Detail::Print(File::log, Debug::kLogTrace, "reloading", path, 7);
//
// turns every argument into text, joins them with single spaces and hands the
// line to the namespace's output. The text is built even while the namespace
// discards it, so keep prints off the audio thread.

namespace Vantor::Debug {

/// The separator between printed arguments.
inline constexpr char kSpace[] = " ";
inline constexpr const char* kBool[2] = {"false", "true"};

/// The run-time type name of the object's class as the platform's type
/// information gives it, with a leading "class " or "struct " word dropped.
CString GetTypeName(const Object& object);

namespace Detail {

/// A type name without the leading word and its space, when the name is at
/// least 7 characters long and has a space at index 5 or 6 ("class Foo",
/// "struct Foo"); otherwise the name itself.
CStringView SkipTypeKeyword(CStringView name) noexcept;

/// The text of a framework object: its type name, a space and, in
/// parentheses, the 8 bytes of its address in memory order as hex digits.
CString DescribeObject(const Object& object);

/// Appends the text of one argument; one specialisation per kind of argument.
template <class T>
struct StringMaker;

template <class T>
  requires std::is_convertible_v<const T&, CStringView>
struct StringMaker<T> {
  static void Append(CString& text, CStringView value) { text.Append(value); }
};

template <class T>
  requires std::is_convertible_v<const T&, WStringView>
struct StringMaker<T> {
  static void Append(CString& text, WStringView value) { text.Append(ToCString(value).GetView()); }
};

template <>
struct StringMaker<bool> {
  static void Append(CString& text, bool value) { text.Append(CStringView(kBool[value])); }
};

template <>
struct StringMaker<char> {
  static void Append(CString& text, char value) { text.Append(value); }
};

template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>)
struct StringMaker<T> {
  static void Append(CString& text, T value) {
    if constexpr (std::is_signed_v<T>)
      text.Append(ToCString(static_cast<long long>(value)).GetView());
    else
      text.Append(ToCString(static_cast<unsigned long long>(value)).GetView());
  }
};

template <std::floating_point T>
struct StringMaker<T> {
  static void Append(CString& text, T value) {
    text.Append(ToCString(static_cast<double>(value), value >= 1 ? 1u : 4u).GetView());
  }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct StringMaker<T> {
  static void Append(CString& text, const Object& object) { text.Append(DescribeObject(object).GetView()); }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct StringMaker<T*> {
  static void Append(CString& text, const Object* object) {
    text.Append(object ? DescribeObject(*object).GetView() : CStringView("null"));
  }
};

/// Appends the separator (empty before the first argument) and the argument.
template <class T>
void AppendArgument(CString& text, CStringView& separator, const T& argument) {
  text.Append(separator);
  separator = CStringView(kSpace);
  StringMaker<std::remove_cv_t<std::decay_t<T>>>::Append(text, argument);
}

/// Builds one message from the arguments and hands it to the namespace's
/// output. Safe from any thread; a failed allocation ends the program.
template <class... Arguments>
void Print(Namespace& space, LogType type, const Arguments&... arguments) {
  CString text;
  [[maybe_unused]] CStringView separator;
  (AppendArgument(text, separator, arguments), ...);
  space.GetOutput()(space.GetKey(), type, text.GetView());
}

}  // namespace Detail

}  // namespace Vantor::Debug
