#pragma once

#include "framework/script/Bindings.h"

namespace Vantor::VM {

/// The global namespace: the key of the empty name.
inline constexpr Key32 kGlobal{Key32::kEmpty};

/// The binding environment: what native code makes visible to scripts
/// before they are compiled. It owns one registry (types, native functions,
/// intrinsics) and adds named namespaces, constants, template types and
/// template functions with native instantiators, and a cache from every
/// instantiated template type back to its type arguments. Names of
/// constants and templates are views, not copied: pass literals or texts
/// interned in the registry. Namespace names are interned. Built and
/// filled on one thread, like its registry.
class TBindings : public Object {
  VANTOR_OBJECT_CLASS(TBindings, Object, "VM::TBindings")
 public:
  using Name = Detail::Bindings::Name;
  using TypeList = ArrayViewOfType<const Detail::Type* const>;
  using ArgumentList = ArrayViewOfType<const Detail::Argument>;

  /// Registers the instance of a template type under (namespace, name).
  using TypeInstantiator = void (*)(TBindings& environment, Key32 nameSpace, CStringView name, TypeList arguments);
  /// Registers the concrete functions of a template function call: its
  /// explicit template arguments, and the types of its call arguments.
  using FunctionInstantiator = void (*)(TBindings& environment, Key32 nameSpace, CStringView name,
                                        ArgumentList templateArguments, ArgumentList argumentTypes);

  /// A named value of a type of at most 8 bytes, its stored form in value.
  struct Constant {
    std::uint64_t key = 0;
    CStringView name;
    const Detail::Type* type = nullptr;
    unsigned char value[8] = {};
    /// One line for the documentation: a literal, not copied; set after the record is filed.
    mutable const char* description = nullptr;
  };
  struct TemplateType {
    std::uint64_t key = 0;
    CStringView name;
    unsigned int maxArguments = 0;
    TypeInstantiator instantiator = nullptr;
    mutable const char* description = nullptr;
  };
  struct TemplateFunction {
    std::uint64_t key = 0;
    CStringView name;
    Detail::ExternalFunction::SubType subType = Detail::ExternalFunction::Standard;
    unsigned int templateArguments = 0;
    /// A parameter of null type is open: it takes the call argument's type.
    Array<Detail::Argument> parameters;
    FunctionInstantiator instantiator = nullptr;
    mutable Detail::Description description;
  };
  /// What an instance type was made of.
  struct InstantiatedTemplateType {
    std::uint64_t key = 0;
    const Detail::Type* type = nullptr;
    Array<const Detail::Type*> arguments;
  };

  using Namespaces = Sequence<Key32, CStringView>;
  using Constants = Sequence<std::uint64_t, Constant>;
  using TemplateTypes = Sequence<std::uint64_t, TemplateType>;
  using TemplateFunctions = Sequence<std::uint64_t, TemplateFunction>;
  using Instances = Sequence<const Detail::Type*, InstantiatedTemplateType>;

  /// A new environment with its own registry, the global namespace and the
  /// template type "Fn".
  static Reference<TBindings> Create();

  /// A copy of the registry (sharing its type records) and of every table.
  virtual Reference<TBindings> Clone() const = 0;
  /// Interns the name and files it under its key, which it returns.
  virtual Key32 RegisterNamespace(CString&& name) = 0;
  virtual const Namespaces& GetNamespaces() const = 0;
  /// The text of a registered namespace, else the empty text.
  virtual CStringView GetNamespaceString(Key32 nameSpace) const = 0;
  /// Files (or replaces) the constant; null when the type is larger than 8
  /// bytes or value holds fewer bytes than its size.
  virtual const Constant* RegisterConstValue(const Detail::Type* type, Key32 nameSpace, CStringView name,
                                             ArrayViewOfType<const unsigned char> value) = 0;
  virtual const Constants& GetConstValues() const = 0;
  virtual const Constant* GetConstValue(Name name) const = 0;
  virtual const TemplateType& RegisterTemplateType(Key32 nameSpace, CStringView name, unsigned int maxArguments,
                                                   TypeInstantiator instantiator) = 0;
  virtual const TemplateTypes& GetTemplateTypes() const = 0;
  virtual const TemplateType* GetTemplateType(Name name) const = 0;
  /// Always a new overload, placed before the earlier ones of its name.
  virtual const TemplateFunction& RegisterTemplateFunction(Key32 nameSpace, CStringView name,
                                                           unsigned int templateArguments, ArgumentList parameters,
                                                           FunctionInstantiator instantiator,
                                                           Detail::ExternalFunction::SubType subType) = 0;
  /// The overloads of the name, newest first.
  virtual Detail::Range<TemplateFunctions> GetTemplateFunctions(Name name) const = 0;
  /// Every template function, in key order.
  virtual const TemplateFunctions& GetTemplateFunctionTable() const = 0;
  /// Whether any namespace may hold a template function of the name: true
  /// unless an environment knows better, as its own does.
  virtual bool HasTemplateFunctions(Key32 name) const {
    static_cast<void>(name);
    return true;
  }
  /// The instance of the template over the arguments, made on the first
  /// request; null for an unknown template, too many arguments, none, or a
  /// null among them, or when the instantiator registers nothing.
  virtual const Detail::Type* InstantiateTemplateType(Name name, TypeList arguments) = 0;
  /// What an instance type came from, or null for a type not made by
  /// InstantiateTemplateType.
  virtual const InstantiatedTemplateType* GetInstantiatedTemplateType(const Detail::Type* type) const = 0;

  virtual operator Detail::Bindings&() = 0;
  virtual operator const Detail::Bindings&() const = 0;
  virtual Detail::Bindings* operator->() const = 0;
  virtual Detail::Bindings& operator*() const = 0;
};

namespace Detail {

/// The name of a template instance, without blanks: "Fn@Int32",
/// "Fn@(Int32,Float32)", "Array@Array@Int32", a namespaced argument as
/// "NS::T". An argument list that names nothing (none, or a null among
/// several) ends after the "@" or holds an empty name.
CString MakeTemplateName(const TBindings& environment, CStringView name, TBindings::TypeList arguments);
/// The printable signature: "Int32 opInvoke(Fn@(Int32,Float32), Float32)";
/// a native with further arguments ends ", ...)" or "(...)"; empty for a
/// function without result type.
CString GetFunctionSignature(const Bindings& registry, const Function& function);
/// Turns the object type box into the ObjectOf box of element, whose value
/// lies at offset in the box object.
void RegisterObjectOf(Bindings& registry, const Type& box, const Type* element, unsigned int offset);

}  // namespace Detail
}  // namespace Vantor::VM
