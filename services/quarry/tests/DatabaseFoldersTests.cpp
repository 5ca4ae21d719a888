/*
 * Pins down how numeric keys turn into folder and file names, first for the conversion alone and
 * then for the full content path of a chunk. The second test needs a namespace factory registered
 * with the session before it retrieves a database.
 */
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/core/Library.h"
#include "framework/system/Library.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <string>

namespace Quarry {
namespace {

std::wstring Text(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

TEST(DatabaseFoldersTest, AUidIsItsLittleEndianBytesInLowerCaseHex) {
  // The lowest byte is written first, so 0xA1B2C3D4 starts with d4, and leading zeros stay: the
  // text has eight digits even for 0.
  const struct {
    std::uint32_t value;
    const wchar_t* text;
  } cases[] = {{1u, L"01000000"}, {0u, L"00000000"}, {0xA1B2C3D4u, L"d4c3b2a1"}, {0xFFFFFFFFu, L"ffffffff"}};
  for (const auto& c : cases) EXPECT_EQ(Text(UidToWString(c.value)), c.text) << c.value;
}

TEST(DatabaseFoldersTest, AChunkLiesInItsRecordsFolderUnderTheSharedContentFolderOfItsClass) {
  const Vantor::Reference<Vantor::Library, false> core(&Vantor::AquireLibrary());
  Vantor::System::Linux::App& app = Vantor::System::Linux::App::Aquire();
  // Balanced by the Release at the end of the test.
  app.Retain();
  const Vantor::Reference<Session> session(&Session::Aquire(false));
  session->RegisterNamespace(Vantor::CStringView("Nimbus", 6), [](Session&, Vantor::Key32 domain, Vantor::Key32 cls) {
    return new (Vantor::Heap{}) Testing::WaitingDatabase(domain, cls);
  });
  const Database& database = session->Retrieve(Vantor::Key32("Nimbus"), Vantor::Key32(0x01020304u));
  const std::wstring base = Text(Vantor::System::GetPath(Vantor::System::kFolderUserData));
  // No product is registered with a shell here: its vendor folder is empty.
  const std::wstring folder = base + L"/Quarry/Nimbus/content/04030201/07000000/";
  EXPECT_EQ(Text(database.GetItemFolder(7u)), folder);
  EXPECT_EQ(Text(database.GetChunkPath(7u, Vantor::Key32(0x0Au))), folder + L"0a000000");
  app.Release();
}

}  // namespace
}  // namespace Quarry
