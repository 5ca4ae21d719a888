#pragma once

#include "framework/core/Array.h"
#include "framework/script/Instruction.h"

namespace Vantor::VM::Detail {

/// The instructions of one function (or of a program's main code) and,
/// beside each, the column of the token it came from. Instructions have no
/// room for a column: the interpreter walks GetData() alone, and an error
/// looks up the column of the instruction it stopped at (GetSource). Every
/// change keeps both arrays the same length; instructions added without a
/// column get Source::kNoColumn.
class Code {
 public:
  Code() = default;
  explicit Code(Vantor::Detail::Allocator& allocator) : mInstructions(allocator), mColumns(allocator) {}

  unsigned int GetSize() const noexcept { return mInstructions.GetSize(); }
  bool Empty() const noexcept { return mInstructions.Empty(); }
  unsigned int GetCapacity() const noexcept { return mInstructions.GetCapacity(); }

  Instruction* GetData() noexcept { return mInstructions.GetData(); }
  const Instruction* GetData() const noexcept { return mInstructions.GetData(); }
  Instruction* begin() noexcept { return mInstructions.begin(); }
  Instruction* end() noexcept { return mInstructions.end(); }
  const Instruction* begin() const noexcept { return mInstructions.begin(); }
  const Instruction* end() const noexcept { return mInstructions.end(); }
  Instruction& operator[](unsigned int index) noexcept { return mInstructions[index]; }
  const Instruction& operator[](unsigned int index) const noexcept { return mInstructions[index]; }
  Instruction& GetLast() noexcept { return mInstructions.GetLast(); }
  const Instruction& GetLast() const noexcept { return mInstructions.GetLast(); }
  ArrayViewOfType<const Instruction> GetView() const noexcept { return mInstructions.GetView(); }

  /// The column of each instruction, in the same order.
  unsigned short* GetColumns() noexcept { return mColumns.GetData(); }
  const unsigned short* GetColumns() const noexcept { return mColumns.GetData(); }

  Instruction* Append(const Instruction& instruction, unsigned short column = Source::kNoColumn) {
    mColumns.Append(column);
    return mInstructions.Append(instruction);
  }
  /// Appends other's instructions with their columns.
  void Append(const Code& other) {
    mInstructions.Append(other.mInstructions.GetView());
    mColumns.Append(other.mColumns.GetView());
  }
  void Pop() noexcept {
    mInstructions.Pop();
    mColumns.Pop();
  }
  /// Instructions added by growing are zero bytes, with no column.
  void SetSize(unsigned int size) {
    const unsigned int before = mColumns.GetSize();
    mInstructions.SetSize(size);
    mColumns.SetSize(size);
    for (unsigned int i = before; i < size; ++i) mColumns[i] = Source::kNoColumn;
  }
  /// Drops the last count instructions.
  void Shrink(unsigned int count) noexcept {
    mInstructions.Shrink(count);
    mColumns.Shrink(count);
  }
  void Clear() noexcept {
    mInstructions.Clear();
    mColumns.Clear();
  }
  void Reserve(unsigned int capacity) {
    mInstructions.Reserve(capacity);
    mColumns.Reserve(capacity);
  }
  void Swap(Code& other) noexcept {
    mInstructions.Swap(other.mInstructions);
    mColumns.Swap(other.mColumns);
  }

  /// Whether at is one of these instructions.
  bool Holds(const Instruction* at) const noexcept { return at >= begin() && at < end(); }
  /// The position of the instruction at, which this code holds: its line
  /// and file with its column.
  Source GetSource(const Instruction* at) const noexcept {
    Source source = at->GetSource();
    source.column = mColumns[static_cast<unsigned int>(at - begin())];
    return source;
  }

 private:
  Array<Instruction> mInstructions;
  Array<unsigned short> mColumns;
};

}  // namespace Vantor::VM::Detail
