#include "framework/script/Stack.h"
#include "framework/script/testing/ScriptTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A signature hashes its types' ids, which are counted in the order types are
// first used: two lists of types can hash alike, and which do depends on the
// compiler, the link order and static initialisation. A native whose list
// hashed like an earlier overload's was taken for that overload and never
// registered, and a template function was instantiated for the first list
// alone: "Merge(p, \"-\")" on an Array@String did not build with clang and did
// with GCC. Here four types are given ids that collide.

namespace Vantor::VM::Testing {
namespace {

/// Ids of four value types with 33 * kA + kB == 33 * kC + kD, so that the
/// lists (A, B) and (C, D) hash alike; far above the ids the process counts.
constexpr unsigned int kA = 0x40000001u, kB = 0x40000026u, kC = 0x40000002u, kD = 0x40000005u;
static_assert(33u * kA + kB == 33u * kC + kD);

/// Pops two 4-byte values and pushes N, which tells the overload that ran.
template <int N>
void Answer(const Detail::ExternalFunction&, Context& context) {
  Detail::ValueStack& stack = context.GetStack();
  Detail::Pop<int>(stack);
  Detail::Pop<int>(stack);
  Detail::Push(stack, N);
}

/// Registers name(first, second) -> Int32 with Answer<N>, N 1 for (A, B), 2 for another list.
void Answering(Detail::Bindings& registry, const char* name, ArrayViewOfType<const Detail::Argument> parameters) {
  const bool ab = parameters[0].type->id == kA && parameters[1].type->id == kB;
  registry.RegisterFunction(false, reinterpret_cast<Detail::BinderEntry>(ab ? &Answer<1> : &Answer<2>),
                            Detail::kGlobalNamespace, name, Detail::ExternalFunction::Standard,
                            Detail::Argument(registry.GetInt32()), parameters, {}, {});
}

unsigned int gInstantiations = 0;

void InstantiateBoth(TBindings& environment, Key32, CStringView, TBindings::ArgumentList,
                     TBindings::ArgumentList types) {
  ++gInstantiations;
  Answering(environment, "Both", types);
}

/// The parameter: whether (A, B) is registered before (C, D).
class AlikeSignaturesTest : public ScriptTest, public ::testing::WithParamInterface<bool> {
 protected:
  AlikeSignaturesTest() {
    const unsigned char zeros[4] = {};
    for (const auto& [id, name] : {std::pair{kA, "SigA"}, {kB, "SigB"}, {kC, "SigC"}, {kD, "SigD"}})
      types.push_back(Registry().RegisterValueType(id, Detail::kGlobalNamespace, name, Detail::ViewOf(zeros), {}));
  }

  Detail::Bindings& Registry() { return harness.GetEnvironment(); }
  /// The two lists, in the parameter's order.
  std::vector<std::vector<Detail::Argument>> Lists() const {
    std::vector<std::vector<Detail::Argument>> lists{{{types[0]}, {types[1]}}, {{types[2]}, {types[3]}}};
    if (!GetParam()) std::swap(lists[0], lists[1]);
    return lists;
  }
  static std::vector<std::string> Answers() { return {"[main.txt] 1", "[main.txt] 2"}; }

  std::vector<const Detail::Type*> types;
};

TEST_P(AlikeSignaturesTest, NativesWhoseTypesHashAlikeAreEachRegisteredAndCalled) {
  for (const auto& list : Lists()) Answering(Registry(), "Pick", {list.data(), 2});
  EXPECT_EQ(Output("SigA a; SigB b; SigC c; SigD d; Print(Pick(a, b)); Print(Pick(c, d));"), Answers());
}

TEST_P(AlikeSignaturesTest, ATemplateFunctionIsInstantiatedForEachListOfTypesThatHashAlike) {
  gInstantiations = 0;
  const Detail::Argument open[] = {{nullptr}, {nullptr}};
  harness.GetEnvironment().RegisterTemplateFunction(Detail::kGlobalNamespace, "Both", 0, Detail::ViewOf(open),
                                                    &InstantiateBoth, Detail::ExternalFunction::Standard);
  const std::string calls =
      GetParam() ? "Print(Both(a, b)); Print(Both(c, d));" : "Print(Both(c, d)); Print(Both(a, b));";
  std::vector<std::string> expected = Answers();
  if (!GetParam()) std::swap(expected[0], expected[1]);
  EXPECT_EQ(Output("SigA a; SigB b; SigC c; SigD d; " + calls), expected);
  EXPECT_EQ(gInstantiations, 2u);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, AlikeSignaturesTest, ::testing::Bool());

}  // namespace
}  // namespace Vantor::VM::Testing
