#pragma once

#include "framework/script/TBindings.h"

namespace Vantor::VM::Detail {

/// The binding environment: the registry and its six tables, in this order.
class EnvironmentImpl final : public TBindings {
  VANTOR_OBJECT_CLASS(EnvironmentImpl, TBindings, "VM::Detail::EnvironmentImpl")
 public:
  /// The most type arguments of "Fn": the result and six parameters.
  static constexpr unsigned int kFnArguments = 7;

  /// A new registry, the global namespace and "Fn".
  EnvironmentImpl();
  /// Copies the registry and the tables; namespace texts are interned anew
  /// in the copy's registry, so the copy outlives its source.
  EnvironmentImpl(const EnvironmentImpl& source);
  EnvironmentImpl& operator=(const EnvironmentImpl&) = delete;
  ~EnvironmentImpl() override;

  Reference<TBindings> Clone() const override;
  Key32 RegisterNamespace(CString&& name) override;
  const Namespaces& GetNamespaces() const override { return mNamespaces; }
  CStringView GetNamespaceString(Key32 nameSpace) const override;
  const Constant* RegisterConstValue(const Type* type, Key32 nameSpace, CStringView name,
                                     ArrayViewOfType<const unsigned char> value) override;
  const Constants& GetConstValues() const override { return mConstants; }
  const Constant* GetConstValue(Name name) const override;
  const TemplateType& RegisterTemplateType(Key32 nameSpace, CStringView name, unsigned int maxArguments,
                                           TypeInstantiator instantiator) override;
  const TemplateTypes& GetTemplateTypes() const override { return mTemplateTypes; }
  const TemplateType* GetTemplateType(Name name) const override;
  const TemplateFunction& RegisterTemplateFunction(Key32 nameSpace, CStringView name, unsigned int templateArguments,
                                                   ArgumentList parameters, FunctionInstantiator instantiator,
                                                   ExternalFunction::SubType subType) override;
  Range<TemplateFunctions> GetTemplateFunctions(Name name) const override;
  const TemplateFunctions& GetTemplateFunctionTable() const override { return mTemplateFunctions; }
  bool HasTemplateFunctions(Key32 name) const override;
  const Type* InstantiateTemplateType(Name name, TypeList arguments) override;
  const InstantiatedTemplateType* GetInstantiatedTemplateType(const Type* type) const override;

  operator Bindings&() override { return *mRegistry; }
  operator const Bindings&() const override { return *mRegistry; }
  Bindings* operator->() const override { return mRegistry.Get(); }
  Bindings& operator*() const override { return *mRegistry; }

 private:
  /// Files the record of an instance, replacing one of the same type.
  const Type* Remember(std::uint64_t key, const Type* type, TypeList arguments);

  Reference<Bindings> mRegistry;
  Namespaces mNamespaces;
  Constants mConstants;
  TemplateTypes mTemplateTypes;
  TemplateFunctions mTemplateFunctions;
  Instances mInstances;
};

}  // namespace Vantor::VM::Detail
