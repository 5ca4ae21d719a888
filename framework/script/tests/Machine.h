#pragma once

#include "framework/script/ContextImpl.h"
#include "framework/script/Ctr.h"
#include "framework/script/FnObject.h"
#include "framework/script/Library.h"
#include "framework/script/Log.h"
#include "framework/script/ObjectRTTI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::VM::Testing {

using Detail::Instruction;
using Detail::Pop;
using Detail::Push;
using O = Opcode;

/// A test object that counts its instances; value and member are fields
/// the member opcodes reach.
class Counted : public Object {
  VANTOR_OBJECT_CLASS(Counted, Object, "Counted")
 public:
  Counted() noexcept { ++alive; }
  ~Counted() override {
    --alive;
    member->Release();
  }

  static unsigned int MemberOffset(const void* field, const Counted& object) noexcept {
    return static_cast<unsigned int>(static_cast<const unsigned char*>(field) -
                                     reinterpret_cast<const unsigned char*>(static_cast<const Object*>(&object)));
  }
  unsigned int ValueOffset() const noexcept { return MemberOffset(&value, *this); }
  unsigned int ObjectOffset() const noexcept { return MemberOffset(&member, *this); }

  static inline int alive = 0;
  int value = 42;
  Object* member = &Vantor::Detail::gNullObject;
};

inline Instruction Make(Opcode opcode, unsigned int a = 0, std::uint64_t b = 0, unsigned short line = 1) {
  return {line, 0, opcode, a, b};
}

inline Instruction Naming(Opcode opcode, const void* pointer, unsigned int a = 0) {
  Instruction instruction = Make(opcode, a);
  instruction.SetPointer(pointer);
  return instruction;
}

/// A result selection: offset in byte 4, length in byte 5 of operand A.
constexpr unsigned int Select(unsigned int offset, unsigned int length) noexcept { return offset | length << 8; }

inline bool IsJump(Opcode opcode) noexcept { return opcode >= Opcode::Jump && opcode <= Opcode::JumpIfTrue32; }

/// One entry of a listing written with labels: an instruction, a jump to a label, or a label naming the
/// instruction after it. Labelled() turns the listing into instructions whose jumps hold indices.
struct Step {
  // Implicit: a listing mixes plain instructions with labels and jumps.
  Step(Instruction instruction) noexcept : instruction(instruction) {}

  Instruction instruction;
  /// A label: the name of the instruction that follows.
  const char* label = nullptr;
  /// A jump: the label it goes to.
  const char* target = nullptr;
};

inline Step Label(const char* name) noexcept {
  Step step(Make(Opcode::Marker));
  step.label = name;
  return step;
}

inline Step JumpTo(Opcode opcode, const char* target) noexcept {
  Step step(Make(opcode));
  step.target = target;
  return step;
}

/// The listing's instructions, each jump's target the index of the instruction its label names.
inline std::vector<Instruction> Labelled(std::initializer_list<Step> listing) {
  std::vector<std::pair<std::string, std::uint64_t>> labels;
  std::uint64_t index = 0;
  for (const Step& step : listing) {
    if (step.label)
      labels.emplace_back(step.label, index);
    else
      ++index;
  }
  std::vector<Instruction> code;
  for (const Step& step : listing) {
    if (step.label) continue;
    Instruction instruction = step.instruction;
    if (step.target) {
      const auto found = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == step.target; });
      EXPECT_NE(found, labels.end()) << "no label " << step.target;
      if (found != labels.end()) instruction.b = found->second;
    }
    code.push_back(instruction);
  }
  return code;
}

/// The lines the "VM" namespace prints while it lives.
class LogCapture {
 public:
  LogCapture() noexcept {
    lines.clear();
    log.SetOutput(&Capture);
  }
  ~LogCapture() { log.SetOutput(&Debug::Namespace::Discard); }

  static bool Has(const std::string& line) {
    for (const std::string& seen : lines)
      if (seen == line) return true;
    return false;
  }
  static unsigned int Count(const std::string& line) {
    unsigned int count = 0;
    for (const std::string& seen : lines) count += seen == line;
    return count;
  }

  static inline std::vector<std::string> lines;

 private:
  static void Capture(Key32, Debug::LogType type, CStringView text) {
    lines.push_back(std::to_string(type) + " " + std::string(text.GetData(), text.GetSize()));
  }
};

/// A registry, an executable over it and its layouts, built by hand: code
/// is set after the link, so no optimiser rewrites it. Jump operands are
/// given as indices into their array and become addresses.
class Machine : public ::testing::Test {
 protected:
  /// The global image: an Int32 7 at 0, a Float32 1.5 at 4, a Counted slot
  /// at 8 and 8 zero bytes at 16.
  static constexpr unsigned int kGlobalSize = 24;
  static constexpr unsigned int kCountedSlot = 8;
  /// The stack below the values a program pushes: layout pointer and globals.
  static constexpr unsigned int kBase = 8 + kGlobalSize;

  Machine() {
    mCountedType = mRegistry->RegisterObjectType(Counted::kObjectType, Detail::kGlobalNamespace, "Counted", true, false,
                                                 Detail::Ctr<Counted, true>::Create, {}, {});
    mGlobals.image.SetSize(kGlobalSize);
    const int seven = 7;
    const float oneAndHalf = 1.5f;
    std::memcpy(mGlobals.image.GetData(), &seven, 4);
    std::memcpy(mGlobals.image.GetData() + 4, &oneAndHalf, 4);
    mGlobals.slots.Append({kCountedSlot, mCountedType->index});
    mExecutable->GetSourcePaths().Append(WString(L"scripts/main.txt"));
  }

  /// A script function with a frame of frameSize zero bytes and the given
  /// object slots; its code is set by SetCode after Link.
  Detail::ScriptFunction& Function(const char* name, const Detail::Type* result,
                                   std::vector<Detail::Argument> parameters, unsigned int frameSize = 0,
                                   std::vector<Detail::LinkLayout::Slot> slots = {}) {
    Detail::ScriptFunction& function = mExecutable->AddScriptFunction(Detail::kGlobalNamespace, Key32(name));
    function.text = name;
    function.result = {result};
    for (const Detail::Argument& parameter : parameters) {
      function.parameters.Append(parameter);
      function.parameterSize =
          static_cast<unsigned short>(function.parameterSize + (parameter.byAddress ? 8 : parameter.type->size));
    }
    if (slots.empty()) function.variant |= Detail::ScriptFunction::kFrameWithoutObjects;
    Detail::LinkLayout& layout = mLayouts.emplace_back();
    layout.image.SetSize(frameSize);
    for (const Detail::LinkLayout::Slot& slot : slots) layout.slots.Append(slot);
    mFunctionLayouts.push_back({&function, &layout});
    return function;
  }

  /// A function-object type made by hand: its class derives from FnObject,
  /// its default bytes are the result type and the parameter types.
  const Detail::Type* FnType(const char* name, std::vector<const Detail::Type*> signature) {
    const ObjectClass& objectClass =
        AquireObjectRTTI(Detail::FnObject::kObjectType, reinterpret_cast<std::uintptr_t>(this), name);
    Array<unsigned char> bytes(static_cast<unsigned int>(signature.size() * sizeof(const Detail::Type*)));
    std::memcpy(bytes.GetData(), signature.data(), bytes.GetSize());
    return mRegistry->RegisterObjectType(objectClass, Detail::kGlobalNamespace, name, false, false,
                                         Detail::NullFnObjectImpl::Create, bytes.GetView(), {});
  }

  void Link() {
    mExecutable->Link(mGlobals, {mFunctionLayouts.data(), static_cast<unsigned int>(mFunctionLayouts.size())});
  }

  /// Replaces code by the instructions, jump targets turned from indices
  /// into addresses.
  static void SetCode(Detail::Code& code, const std::vector<Instruction>& instructions) {
    code.Clear();
    code.Reserve(static_cast<unsigned int>(instructions.size()) + 1);
    for (const Instruction& instruction : instructions) code.Append(instruction);
    for (Instruction& instruction : code)
      if (IsJump(instruction.opcode)) instruction.SetPointer(code.GetData() + instruction.b);
  }

  /// Links, then makes instructions and a final "Quit" the main code.
  void SetMain(std::vector<Instruction> instructions) {
    if (!mExecutable->operator bool()) Link();
    Instruction quit = Make(O::Quit, 0, 0, 0xFFFF);
    instructions.push_back(quit);
    SetCode(mExecutable->GetMainCode(), instructions);
  }

  Detail::ContextImpl& NewContext() {
    mContext = mExecutable->CreateContext();
    return static_cast<Detail::ContextImpl&>(*mContext);
  }

  /// The bytes a program left above the globals, as lowercase hex.
  static std::string Above(Detail::ContextImpl& context, unsigned int base = kBase) {
    const Detail::ValueStack& stack = context.GetStack();
    std::string text;
    static const char kDigits[] = "0123456789abcdef";
    for (unsigned int i = base; i < stack.GetSize(); ++i) {
      text += kDigits[stack[i] >> 4];
      text += kDigits[stack[i] & 15];
    }
    return text;
  }

  template <class T>
  static T Top(Detail::ContextImpl& context) {
    T value;
    const Detail::ValueStack& stack = context.GetStack();
    std::memcpy(&value, stack.GetData() + stack.GetSize() - sizeof(T), sizeof(T));
    return value;
  }

  Reference<Library, false> mLibrary{&AquireLibrary()};
  Reference<Detail::Bindings> mRegistry = Detail::Bindings::Create();
  Reference<Detail::ExecutableImpl> mExecutable = Executable::Create(*mRegistry);
  const Detail::Type* mCountedType = nullptr;
  Detail::LinkLayout mGlobals;
  std::deque<Detail::LinkLayout> mLayouts;
  std::vector<Detail::FunctionLayout> mFunctionLayouts;
  Reference<Context> mContext;
};

}  // namespace Vantor::VM::Testing
