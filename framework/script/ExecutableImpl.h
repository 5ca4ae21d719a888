#pragma once

#include "framework/script/DirectEntries.h"
#include "framework/script/Executable.h"
#include "framework/script/StackMap.h"

#include <atomic>

namespace Vantor::VM::Detail {

/// The storage area of the globals or of one function's frame, as the link
/// step packs it: the initial bytes, and one slot per object reference in it.
struct LinkLayout {
  struct Slot {
    unsigned short offset = 0;
    /// The registry index of the slot's type.
    unsigned short typeIndex = 0;
  };

  Array<unsigned char> image;
  Array<Slot> slots;
};

/// A script function with the layout of its frame.
struct FunctionLayout {
  ScriptFunction* function = nullptr;
  const LinkLayout* layout = nullptr;
};

/// The executable. The compiler fills it and links it once; the link step
/// throws Error (stage "link") when the program cannot run.
///
/// Layout store: one record per storage area, the globals first, each
/// little-endian and unaligned:
///
///   offset  width    field
///   0       16 bits  image length L
///   2       16 bits  number N of object slots
///   4       L bytes  the area's initial bytes
///   4 + L   N x 32   per slot: its offset | registry index of its type << 16
class ExecutableImpl final : public Executable {
  VANTOR_OBJECT_CLASS(ExecutableImpl, Executable, "VM::Detail::ExecutableImpl")
 public:
  /// Room the main code starts with.
  static constexpr unsigned int kMainCodeReserve = 128;
  /// The line of the final "Quit": no source line.
  static constexpr unsigned short kQuitLine = 0xFFFF;

  explicit ExecutableImpl(const Bindings& registry);
  /// Releases the referenced objects, the last first.
  ~ExecutableImpl() override;

  Range<ScriptFunctions> GetScriptFunctions(Tuple<Key32, Key32> name) const override;
  /// The script functions of the name in every namespace, which lie together.
  Range<ScriptFunctions> GetScriptFunctionsNamed(Key32 name) const;
  explicit operator bool() const override { return mLinked; }
  Reference<Context> CreateContext() const override;

  /// A new script function under (namespace, name); overloads share the key.
  ScriptFunction& AddScriptFunction(Key32 nameSpace, Key32 name);
  ScriptFunctions& GetScriptFunctionTable() noexcept { return mFunctions; }
  Code& GetMainCode() noexcept { return mMainCode; }
  const Code& GetMainCode() const noexcept { return mMainCode; }
  const StackMap& GetMainStackMap() const noexcept { return mMainStackMap; }
  /// Keeps object alive as long as the executable (a switch table).
  void AddReferencedObject(Object& object);
  const Array<unsigned char>& GetLayoutStore() const noexcept { return mLayouts; }
  /// The registry's natives that may be called directly, as the link step found them.
  const DirectEntries& GetDirectEntries() const noexcept { return mDirect; }
  const unsigned char* GetGlobalLayout() const noexcept { return mGlobalLayout; }

  /// Packs the layouts, resolves external objects, optimises and finalises
  /// every array, resolves the switch tables, maps every array's stack
  /// (StackMap), finds the natives that may be called directly and marks
  /// the program linked.
  void Link(const LinkLayout& global, ArrayViewOfType<const FunctionLayout> functions);
  /// Maps the stack of the main code and of every function (StackMap), as
  /// the link step does last; again after code made by hand replaced them.
  void MapStacks();
  /// Turns the executable into one that quits at once, for a failed build:
  /// no script functions or referenced objects, a main code of one "Quit",
  /// one empty layout record, unlinked, and at least one (empty) source path.
  void MakeHarmless();

 private:
  void PackLayouts(const LinkLayout& global, ArrayViewOfType<const FunctionLayout> functions);
  void ResolveExternalObjects(Code& code) const;
  void ResolveSwitchTables() const;

  ScriptFunctions mFunctions;
  Array<unsigned char> mLayouts;
  const unsigned char* mGlobalLayout = nullptr;
  Array<Reference<Object>> mReferenced;
  Code mMainCode;
  StackMap mMainStackMap;
  DirectEntries mDirect;
  bool mLinked = false;
};

/// The peephole optimiser: one backward walk over an array.
struct Optimise {
  static void Call(const Bindings& registry, Code& code);
};

/// Resolves labels to addresses and checks calls and binds of script
/// functions; throws Error (stage "link").
struct Finalise {
  static void Call(const Bindings& registry, Code& code);
};

/// The native entry of the String-to-Key32 cast, which the optimiser folds
/// into a constant after the push of a String. Set by the core library,
/// each time an environment binds it, while other threads may be linking.
extern std::atomic<FastBinderEntry> gStringToKey32;

}  // namespace Vantor::VM::Detail
