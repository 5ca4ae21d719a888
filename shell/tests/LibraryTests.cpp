#include "shell/Library.h"

#include "shell/Clock.h"
#include "shell/Table.h"

#include <gtest/gtest.h>

namespace ORV {
namespace {

using Vantor::Reference;
using Table = Database::Table;

// No shell library exists in this program: the null objects stand on their own.
TEST(Library, NullObjectsOfTheShellTypesStandWithoutALibrary) {
  EXPECT_FALSE(Reference<Clock>()->IsRunning());

  Reference<FolderMonitor> monitor;
  monitor->SetChecksum(42);
  monitor->Refresh();
  EXPECT_EQ(monitor->GetChecksum(), 0u);
  EXPECT_TRUE(monitor->IsA<FolderMonitor>());

  Database& database = *Reference<Database>();
  EXPECT_FALSE(database.valid);
  EXPECT_FALSE(database.writable);
  EXPECT_TRUE(database.OnInitalise(Vantor::Key32("Any")).Empty());

  Table& table = *Reference<Table>();
  EXPECT_EQ(&table.GetDatabase(), &database);
  EXPECT_EQ(&table.GetClientData(), &Vantor::Detail::gNullObject);
  EXPECT_TRUE(table.GetKey().IsEmpty());
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.GetHeap().GetSize(), 2u);
  EXPECT_FALSE(table.IsPersistent());
  EXPECT_TRUE(table.IsContentStale());

  const Table::Results& results = *Reference<Table::Results>();
  EXPECT_EQ(&results.GetTable(), &table);
  EXPECT_TRUE(results.GetIndices().Empty());
}

TEST(Library, TheNullDatabaseAttachesNoClientData) {
  Database& database = *Vantor::Detail::NullInstance<Database>::instance;
  Table table(database, Vantor::Key32("Scratch"));
  EXPECT_EQ(&table.GetClientData(), &Vantor::Detail::gNullObject);
  EXPECT_FALSE(table.IsPersistent()) << "the null database owns no file";
}

}  // namespace
}  // namespace ORV
