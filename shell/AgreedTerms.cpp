/*
 * Treats one byte-array setting as a list of pairs, an account word and a version word. Both
 * public functions turn the e-mail into a key and decode the whole setting through ReadRecords.
 * StoreAgreedTerms then edits that decoded copy and writes it back in one piece, so the position
 * of a record is the one sign of its age.
 */
#include "shell/AgreedTerms.h"

#include "framework/core/Array.h"
#include "framework/core/StringHelpers.h"
#include "shell/GlobalSettings.h"

#include <cstdint>
#include <cstring>

namespace ORV {

namespace {

constexpr unsigned int kRecordSize = 8;

struct Record {
  std::uint32_t account;
  std::uint32_t version;
};

// Works on its own copy, so "ANN " and "ann" give the same key. Bytes outside A to Z pass
// unchanged.
Vantor::Key32 AccountOf(Vantor::CStringView email) {
  Vantor::CString folded(Vantor::Trim(email));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Vantor::Key32(folded.GetView());
}

std::uint32_t Word(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

void AppendWord(Vantor::Array<unsigned char>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) bytes.Append(static_cast<unsigned char>(word >> shift));
}

/// The stored records, whole ones only.
Vantor::Array<Record> ReadRecords(Vantor::Data::Dynamic& settings) {
  Vantor::Array<Record> records;
  const Bytes* stored = FindSetting(settings, kAgreedTerms);
  if (!stored) return records;
  const Vantor::Array<unsigned char>& bytes = stored->GetValue();
  // A setting of 20 bytes yields the records at 0 and 8; at 16 the test 24 <= 20 fails.
  for (unsigned int at = 0; at + kRecordSize <= bytes.GetSize(); at += kRecordSize)
    records.Append(Record{Word(bytes.GetData() + at), Word(bytes.GetData() + at + 4)});
  return records;
}

}  // namespace

bool HasAgreedTerms(Vantor::Data::Dynamic& settings, Vantor::CStringView email, Vantor::Key32 version) {
  const std::uint32_t account = AccountOf(email).GetValue();
  for (const Record& record : ReadRecords(settings))
    if (record.account == account) return record.version == version.GetValue();
  return false;
}

void StoreAgreedTerms(Vantor::Data::Dynamic& settings, Vantor::CStringView email, Vantor::Key32 version) {
  const std::uint32_t account = AccountOf(email).GetValue();
  Vantor::Array<Record> records = ReadRecords(settings);
  // Walking down from the end keeps the indices still to visit valid after a removal.
  for (unsigned int i = records.GetSize(); i-- > 0;)
    if (records[i].account == account) records.Remove(i);
  records.Append(Record{account, version.GetValue()});
  // With 65 records this is 1, which drops the oldest. The comparison keeps the unsigned
  // subtraction from wrapping.
  const unsigned int first = records.GetSize() > kMaxAgreedAccounts ? records.GetSize() - kMaxAgreedAccounts : 0;
  Vantor::Array<unsigned char> bytes;
  for (unsigned int i = first; i < records.GetSize(); ++i) {
    AppendWord(bytes, records[i].account);
    AppendWord(bytes, records[i].version);
  }
  StoreSetting(settings, kAgreedTerms, std::move(bytes));
}

}  // namespace ORV
