#include "framework/script/Error.h"
#include "framework/script/ExecutableImpl.h"

#include <algorithm>

namespace Vantor::VM::Detail {

namespace {


/// The first "Marker" of each label key in one array, built once, so each
/// jump costs one binary search.
class Labels {
 public:
  explicit Labels(const Code& code) {
    for (unsigned int i = 0; i < code.GetSize(); ++i)
      if (code[i].opcode == Opcode::Marker) mMarkers.Append({static_cast<unsigned int>(code[i].b), i});
    // Stable: among markers of one key the first in the array stays first.
    std::stable_sort(mMarkers.begin(), mMarkers.end(), [](const Marker& x, const Marker& y) { return x.key < y.key; });
  }

  /// The position of the first Marker of key, or kNone.
  unsigned int Find(unsigned int key) const noexcept {
    const Marker* found = std::lower_bound(mMarkers.begin(), mMarkers.end(), key,
                                           [](const Marker& marker, unsigned int k) { return marker.key < k; });
    return found != mMarkers.end() && found->key == key ? found->position : kNone;
  }

  static constexpr unsigned int kNone = 0xFFFFFFFFu;

 private:
  struct Marker {
    unsigned int key;
    unsigned int position;
  };
  Array<Marker> mMarkers;
};

bool IsJump(Opcode opcode) noexcept {
  return opcode == Opcode::Jump || opcode == Opcode::JumpIfFalse8 || opcode == Opcode::JumpIfTrue8 ||
         opcode == Opcode::JumpIfFalse32 || opcode == Opcode::JumpIfTrue32;
}

/// The script function a call or bind names, when it is one.
const ScriptFunction* CalledScriptFunction(const Instruction& instruction) noexcept {
  switch (instruction.opcode) {
    case Opcode::CallFn:
    case Opcode::optimisationCallFnOfValues:
      return instruction.GetPointer<ScriptFunction>();
    case Opcode::BindFnObject: {
      const Function* function = instruction.GetPointer<Function>();
      return function->kind == Function::kScriptFunction ? static_cast<const ScriptFunction*>(function) : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace

void Finalise::Call(const Bindings&, Code& code) {
  const Labels labels(code);
  for (Instruction& instruction : code) {
    if (IsJump(instruction.opcode)) {
      const unsigned int marker = labels.Find(static_cast<unsigned int>(instruction.b));
      // A label key left in place would be taken for an address.
      if (marker == Labels::kNone) FAIL(instruction.GetSource(), kErrorStageLink, CString("internal error"));
      instruction.SetPointer(code.GetData() + marker + 1);
      continue;
    }
    const ScriptFunction* called = CalledScriptFunction(instruction);
    if (called && !called->HasBody()) FAIL(instruction.GetSource(), kErrorStageLink, CString("function not defined"));
    if (instruction.opcode == Opcode::ReturnExternalMember) {
      const ExternalFunction& native = *instruction.GetPointer<ExternalFunction>();
      if (native.result.type && instruction.GetSelectionLength() == native.result.type->size)
        instruction.opcode = Opcode::Data;
    }
  }
}

}  // namespace Vantor::VM::Detail
