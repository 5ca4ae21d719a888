#pragma once

#include "framework/core/Allocator.h"
#include "framework/core/ObjectOf.h"
#include "shell/Column.h"
#include "shell/Table.h"
#include "shell/tests/ShellTesting.h"

#include <map>
#include <string>
#include <utility>

namespace ORV::Testing {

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

  Vantor::Array<unsigned char> OnInitalise(Vantor::Key32 key) override {
    const auto found = initial.find(key.GetValue());
    return found == initial.end() ? Vantor::Array<unsigned char>() : Vantor::Array<unsigned char>(View(found->second));
  }

  /// Table key to its initial structure encoding.
  std::map<unsigned int, std::string> initial;
  bool clientData = false;
  unsigned int tablesMade = 0;

 private:
  static Vantor::Reference<Vantor::Object> NewNumber() {
    return Vantor::Reference<Vantor::Object>(new (Vantor::Heap{})
                                                 Number(0u));
  }
};

}  // namespace ORV::Testing
