#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/ObjectOf.h"
#include "shell/Column.h"
#include "shell/Table.h"
#include "shell/TableIndex.h"
#include "shell/tests/ShellTesting.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ORV::Testing {

/// An index that writes down what its table tells it, one line a hook:
/// "add 2", "write 0 @4 0700 (was 0000)" (row, column offset, the new bytes
/// and those the row held then, in hex), "remove 1", "swap 0 1", "reorder
/// 1 0", "reset 2" (the row count); a copy shares the log.
class RecordingIndex final : public Database::TableIndex {
 public:
  using Table = Database::Table;
  using Column = Database::Column;

  explicit RecordingIndex(std::shared_ptr<std::vector<std::string>> log) : mLog(std::move(log)) {}

  Vantor::Reference<TableIndex> OnCopy(const Table&) const override {
    mLog->push_back("copy");
    return Vantor::Reference<TableIndex>(new (Vantor::Heap{}) RecordingIndex(mLog));
  }
  void OnReset(const Table& table) noexcept override {
    mLog->push_back("reset " + std::to_string(table.GetRecordCount()));
  }
  void OnAdd(const Table&, unsigned int row) noexcept override { mLog->push_back("add " + std::to_string(row)); }
  void OnRemove(const Table&, unsigned int row) noexcept override { mLog->push_back("remove " + std::to_string(row)); }
  void OnWrite(const Table& table, unsigned int row, const Column& column,
               const unsigned char* bytes) noexcept override {
    const unsigned char* held = table.GetRows().GetData() + row * table.GetRowWidth() + column.GetOffset();
    mLog->push_back("write " + std::to_string(row) + " @" + std::to_string(column.GetOffset()) + " " +
                    Hex(bytes, column.GetWidth()) + " (was " + Hex(held, column.GetWidth()) + ")");
  }
  void OnSwap(const Table&, unsigned int a, unsigned int b) noexcept override {
    mLog->push_back("swap " + std::to_string(a) + " " + std::to_string(b));
  }
  void OnReorder(const Table&, Vantor::ArrayViewOfType<const unsigned int> order) noexcept override {
    std::string line = "reorder";
    for (const unsigned int row : order) line += " " + std::to_string(row);
    mLog->push_back(line);
  }

 private:
  static std::string Hex(const unsigned char* bytes, unsigned int count) {
    std::string text;
    for (unsigned int i = 0; i < count; ++i) {
      text += "0123456789abcdef"[bytes[i] >> 4];
      text += "0123456789abcdef"[bytes[i] & 15];
    }
    return text;
  }

  std::shared_ptr<std::vector<std::string>> mLog;
};

/// A column entry of a structure encoding: key and type.
inline std::string ColumnEntry(unsigned int key, unsigned short type) { return Little(key) + Little(type); }

/// A database whose initial structures the test sets per table key. With
/// client data on, every table and column gets a boxed number that its
/// coders write as 4 bytes and read back.
class TestDatabase final : public Database {
 public:
  using Number = Vantor::ObjectOf<unsigned int>;

  using Database::Database;
  using Database::GetAccess;

  Vantor::Reference<Vantor::Object> OnCreateTableClientData(Table&, TableEncoder& encode,
                                                            TableDecoder& decode) override {
    ++tablesMade;
    if (!clientData) return &Vantor::Detail::gNullObject;
    encode = [](const Table& table, Vantor::Data::Encoder& encoder) {
      Vantor::Data::Encode(encoder, static_cast<const Number&>(table.GetClientData()).GetValue());
    };
    decode = [](Table& table, Vantor::Data::Decoder& decoder) {
      Vantor::Data::Decode(decoder, static_cast<Number&>(table.GetClientData()).GetValue());
      return !decoder.IsFailed();
    };
    return NewNumber();
  }

  Vantor::Reference<Vantor::Object> OnCreateColumnClientData(Column&, ColumnEncoder& encode,
                                                             ColumnDecoder& decode) override {
    if (!clientData) return &Vantor::Detail::gNullObject;
    encode = [](const Column& column, Vantor::Data::Encoder& encoder) {
      Vantor::Data::Encode(encoder, static_cast<const Number&>(column.GetClientData()).GetValue());
    };
    decode = [](Column& column, Vantor::Data::Decoder& decoder) {
      Vantor::Data::Decode(decoder, static_cast<Number&>(column.GetClientData()).GetValue());
      return true;
    };
    return NewNumber();
  }

  Vantor::Reference<TableIndex> OnCreateTableIndex(Table& table) override {
    if (!indexLog) return Database::OnCreateTableIndex(table);
    return Vantor::Reference<TableIndex>(new (Vantor::Heap{}) RecordingIndex(indexLog));
  }

  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) override {
    const auto found = initial.find(key.GetValue());
    return found == initial.end() ? Vantor::Array<unsigned char>() : Vantor::Array<unsigned char>(View(found->second));
  }

  /// Table key to its initial structure encoding.
  std::map<unsigned int, std::string> initial;
  bool clientData = false;
  unsigned int tablesMade = 0;
  /// Set, every new table keeps a RecordingIndex writing here.
  std::shared_ptr<std::vector<std::string>> indexLog;

 private:
  static Vantor::Reference<Vantor::Object> NewNumber() {
    return Vantor::Reference<Vantor::Object>(new (Vantor::Heap{})
                                                 Number(0u));
  }
};

}  // namespace ORV::Testing
