#pragma once

#include "framework/script/Bindings.h"
#include "framework/script/TBindings.h"

// The documentation of registered names: the registering code gives each
// record the names of its parameters and one line of what it is, and the
// documentation writer reads them back. A description takes no part in a
// lookup or a signature, so it may be set on the registry's records after
// they were filed; a part left out (null or empty) leaves what the record
// holds, so that a registration that finds its record already there keeps
// its description.

namespace Vantor::VM::Detail {

/// Whether a part of a description says something.
constexpr bool Says(const char* text) noexcept { return text && *text; }

/// Sets the parts of description that say something.
inline void Merge(Description& into, const Description& description) noexcept {
  if (Says(description.parameters)) into.parameters = description.parameters;
  if (Says(description.text)) into.text = description.text;
}

inline const ExternalFunction& Describe(const ExternalFunction& function, const Description& description) noexcept {
  Merge(function.description, description);
  return function;
}

inline const TBindings::TemplateFunction& Describe(const TBindings::TemplateFunction& function,
                                                   const Description& description) noexcept {
  Merge(function.description, description);
  return function;
}

/// Null passes through: a registration that refused gives none.
inline const Type* Describe(const Type* type, const char* text) noexcept {
  if (type && Says(text)) type->description = text;
  return type;
}

inline const TBindings::Constant* Describe(const TBindings::Constant* constant, const char* text) noexcept {
  if (constant && Says(text)) constant->description = text;
  return constant;
}

inline const TBindings::TemplateType& Describe(const TBindings::TemplateType& templateType, const char* text) noexcept {
  if (Says(text)) templateType.description = text;
  return templateType;
}

inline ExternalObject& Describe(ExternalObject& object, const char* text) noexcept {
  if (Says(text)) object.description = text;
  return object;
}

}  // namespace Vantor::VM::Detail
