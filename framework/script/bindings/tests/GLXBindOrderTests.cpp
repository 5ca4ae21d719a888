/*
 * Runs the toolkit's binding steps singly on an environment of their own and asks it, before and
 * after each step, what is registered. Expected() lists a few rows for each step, a row being a
 * description with a probe that answers whether the thing is there. The test takes the steps in
 * order: fresh rows of the current and later steps must be absent, then the step runs and its rows
 * must be present. At the end an environment bound in one go must have tables of the same size.
 */
#include "framework/script/bindings/tests/GLXScriptTest.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/render/Geometry.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/GLXVMBind.h"
#include "framework/script/bindings/GLXVMLibrary.h"

#include <functional>

// The steps of GLXVM::Bind, run one at a time on an environment of their
// own: each registers what it stands for, nothing of a later step comes
// before it, and together they register what Bind does.

namespace Vantor::GLXVM::Testing {
namespace {

using Probe = std::function<bool(VM::TBindings&)>;

const Key32 kGLX("GLX");

// The probe keeps the pointer, not a copy of the text, so name must outlive it; the table passes
// literals.
Probe TypeNamed(const char* name) {
  return [name](VM::TBindings& environment) {
    const VM::Detail::Bindings& registry = environment;
    return !registry.GetTypes({kGLX, Key32(name)}, 1).Empty();
  };
}

/// count overloads of the function in "GLX" at least.
Probe Function(const char* name, unsigned int count = 1) {
  return [name, count](VM::TBindings& environment) {
    const VM::Detail::Bindings& registry = environment;
    // With a count of 2 the probe stays false while one overload is registered, and extra
    // overloads do no harm.
    return registry.GetExternalFunctions({kGLX, Key32(name)}, 1).GetSize() >= count;
  };
}

Probe ConstantNamed(const char* name) {
  return [name](VM::TBindings& environment) { return environment.GetConstValue({kGLX, Key32(name)}) != nullptr; };
}

// Looks a type up by its run-time type, for the boxes and arrays that the table gives no script
// name.
template <class T>
Probe TypeOf() {
  return [](VM::TBindings& environment) {
    const VM::Detail::Bindings& registry = environment;
    return registry.GetTypeByRTTID(RunTimeTypeIndex<T>::value) != nullptr;
  };
}

struct Row {
  const char* what;
  Probe probe;
  /// False for what the data bindings, bound before, may have made already.
  bool fresh = true;
};

struct Step {
  // Compared with the number the binding gives its own step, so a step moved or inserted there
  // must be moved here too.
  unsigned int number;
  std::vector<Row> probes;
};

// What each step of the toolkit binding registers, in the binding's order.
const std::vector<Step>& Expected() {
  static const std::vector<Step> steps = {
      {1,
       {{"the library in the registry",
         [](VM::TBindings& environment) {
           // Stays null if the registry answers nothing. For the row to be false before step 1,
           // Library::Get() must not be null by then, or the two nulls would compare equal.
           Vantor::Object* stored = nullptr;
           static_cast<VM::Detail::Bindings&>(environment).OnQueryObject(Address::Of<Library>(Key32()), stored);
           return stored == Library::Get();
         }}}},
      {2,
       {{"the namespace", [](VM::TBindings& environment) { return !environment.GetNamespaceString(kGLX).Empty(); }}}},
      {3,
       {{"kMouseCaptureNone", ConstantNamed("kMouseCaptureNone")},
        {"kMouseCursorZoom", ConstantNamed("kMouseCursorZoom")},
        {"kFlowWrap", ConstantNamed("kFlowWrap")},
        {"kEnterZoom", ConstantNamed("kEnterZoom")}}},
      {4,
       {{"Point", TypeNamed("Point")},
        {"kOrigin", ConstantNamed("kOrigin")},
        {"Size", TypeNamed("Size")},
        {"kLarge", ConstantNamed("kLarge")},
        {"Rect", TypeNamed("Rect")},
        {"Margin", TypeNamed("Margin")}}},
      {5,
       {{"ObjectOf Margin", TypeOf<ObjectOf<GLX::Margin>>()},
        {"ObjectOf Size", TypeOf<ObjectOf<GLX::Size>>()},
        {"ObjectOf Point", TypeOf<ObjectOf<GLX::Point>>()}}},
      {6, {{"Array of Float32", TypeOf<VM::DynamicArray<float>>(), false}}},
      {7, {{"Style", TypeNamed("Style")}, {"Refresh", Function("Refresh")}}},
      {8, {{"Object", TypeNamed("Object")}, {"Emit", Function("Emit")}}},
      {9,
       {{"AddInline", Function("AddInline", 2)},
        {"AddAbsolute", Function("AddAbsolute")},
        {"StartDrag", Function("StartDrag")},
        {"ComputeLayout", Function("ComputeLayout")}}},
      {10,
       {{"kTransactionBegin", ConstantNamed("kTransactionBegin")},
        {"kTransactionCancel", ConstantNamed("kTransactionCancel")},
        {"opSet", Function("opSet", 2)},
        {"ClearEventHandler", Function("ClearEventHandler")},
        {"CreateListener", Function("CreateListener")}}},
      {11, {{"Colour", TypeNamed("Colour")}, {"Text", TypeNamed("Text")}}},
      {12, {{"ViewPort", TypeNamed("ViewPort")}}},
      {13, {{"Animation", TypeNamed("Animation")}, {"CreateAnimation", Function("CreateAnimation")}}},
      {14,
       {{"RetrieveStyleSheet", Function("RetrieveStyleSheet")},
        {"CreateLayout", Function("CreateLayout")},
        {"CreateObject", Function("CreateObject")},
        {"Init", Function("Init", 2)}}},
  };
  return steps;
}

class GLXBindOrderTest : public GLXScriptTest {};

TEST_F(GLXBindOrderTest, EachStepRegistersItsRowsAfterTheStepsBeforeIt) {
  const ArrayViewOfType<const Detail::BindStep> steps = Detail::GetBindSteps();
  const std::vector<Step>& expected = Expected();
  // One index runs over both lists below, so the test must stop if their lengths differ.
  ASSERT_EQ(steps.GetSize(), expected.size());
  VM::Testing::ScriptHarness fresh;
  VM::TBindings& environment = fresh.GetEnvironment();
  // Starts empty and goes by reference through the steps, which must leave it at GLX.
  Key32 nameSpace;
  for (unsigned int i = 0; i < steps.GetSize(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(steps[i].number, expected[i].number);
    // Begins at i itself, so the step's own rows are shown to be absent before it runs. At i = 3,
    // the fourth step, the rows of steps 4 to 14 are asked; a row that isn't fresh is passed over.
    for (unsigned int later = i; later < expected.size(); ++later)
      for (const Row& row : expected[later].probes)
        if (row.fresh) {
          EXPECT_FALSE(row.probe(environment)) << row.what << " of step " << expected[later].number << " came early";
        }
    steps[i].bind(environment, nameSpace);
    // Here the rows that aren't fresh count too: whoever made them, they must exist by now.
    for (const Row& row : expected[i].probes) EXPECT_TRUE(row.probe(environment)) << row.what;
  }
  EXPECT_EQ(nameSpace, kGLX);

  // Bind is those steps: it registers just as much.
  VM::Testing::ScriptHarness bound;
  GLXVM::Bind(bound.GetEnvironment());
  const VM::Detail::Bindings& byBind = bound.GetEnvironment();
  const VM::Detail::Bindings& bySteps = environment;
  // Sizes are compared, not contents: a type, function or constant that Bind added outside the
  // steps would show up as a difference.
  EXPECT_EQ(byBind.GetTypeTable().GetSize(), bySteps.GetTypeTable().GetSize());
  EXPECT_EQ(byBind.GetExternalFunctionTable().GetSize(), bySteps.GetExternalFunctionTable().GetSize());
  EXPECT_EQ(bound.GetEnvironment().GetConstValues().GetSize(), environment.GetConstValues().GetSize());
}

}  // namespace
}  // namespace Vantor::GLXVM::Testing
