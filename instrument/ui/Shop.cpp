/*
 * Joins two tables: product rows offered to the customer become libraries, and content rows stay
 * visible only if their volume belongs to one of them. CollectProducts fills two maps, one owning
 * the libraries by volume key and one pointing into it by name key. Filtering, view creation and
 * settings notifications all go through it, and it rebuilds only when the content table's change
 * count has moved. CreateShop decides whether a database gets a shop at all, and RegisterShop
 * makes that factory known to the session.
 */
#include "instrument/ui/Shop.h"

#include "framework/core/Conversions.h"
#include "framework/core/NullInstance.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/PropertySet.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/Admin.h"
#include "instrument/ui/InfoPanel.h"
#include "instrument/ui/ShopView.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cells.h"
#include "services/quarry/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/tether/Product.h"
#include "shell/tether/ProductPath.h"

#include <cstring>

namespace Plexa::Nimbus {
namespace {

using Table = ORV::Database::Table;
using Record = Table::RecordType;
using Column = ORV::Database::Column;
using Bytes = Vantor::ArrayViewOfType<const unsigned char>;

/// The settings' notification sent before they are written.
constexpr unsigned int kEncodeNotification = 3;
constexpr Vantor::WStringView kShopFolder{L"shop/", 5};

bool Offers(Bytes relevance, const Shop::Customer& customer) {
  if (relevance.GetSize() < 4) return false;
  // Only whole entries are read: a 10-byte list yields those at 0 and 4, and the last two bytes
  // are ignored. The copy through memcpy puts no alignment demand on the cell's bytes.
  for (unsigned int at = 0; at + 4 <= relevance.GetSize(); at += 4) {
    std::uint32_t entry = 0;
    std::memcpy(&entry, relevance.GetData() + at, sizeof entry);
    // Ids and name keys share one list without a marker, so each entry is tried as both.
    if (entry == customer.productID || entry == customer.nameKey.GetValue()) return true;
  }
  return false;
}

Vantor::File::PropertySet* GlobalSettings() {
  return ORV::Library::Exists() ? &ORV::global->GetSettings() : nullptr;
}

/// The extension of a database no shop fits: every hook does nothing. It
/// holds nothing, as the database holds it.
class Null final : public Quarry::Extension {};

}  // namespace

iShop::iShop(Quarry::Cloud::Database& products, Quarry::Cloud::Database& content)
    : mProducts(&products), mContent(&content) {}

iShop::~iShop() = default;

// Compares keys, not text, and stops at the first matching row. A table without the record id
// column also gives 0.
std::uint32_t iShop::ProductTagToUID(Vantor::Key32 tag) const {
  Table& table = mProducts->GetTable();
  const Column* name = Quarry::Database::GetColumnByID(table, kName);
  if (!name) return 0;
  const Column* uid = Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn);
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    const Record record(table, row);
    if (Vantor::Key32(Quarry::GetCellText(record, *name)) == tag) return uid ? Quarry::GetCell32(record, *uid) : 0;
  }
  return 0;
}

void iShop::GetResource(std::uint32_t productID, Vantor::Key32 chunk, const Callback& done, const Callback& failed) {
  Table& table = mProducts->GetTable();
  const Column* id = Quarry::Database::GetColumnByID(table, kProductID);
  // Without the id column nothing is requested and neither callback is called; the same holds when
  // no row matches.
  if (!id) return;
  const Column* uid = Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn);
  // Held for the whole loop, so the row indices being walked stay alive while requests are
  // started.
  const Vantor::Reference<Table::Results> content(const_cast<Table::Results*>(&table.GetContent()));
  for (const unsigned int row : content->GetIndices()) {
    const Record record(table, row);
    if (Quarry::GetCell32(record, *id) != productID) continue;
    const std::uint32_t recordID = uid ? Quarry::GetCell32(record, *uid) : 0;
    // The loop goes on after a match, so with several records of one product the last one's
    // request is the one kept.
    SetCurrentRequest(mProducts->GetChunks({&chunk, 1}, {&recordID, 1}, done, failed));
  }
}

Vantor::GLX::Object& iShop::CreateBuilder() { return *new (Vantor::Heap{}) Admin(*this); }

// Starting one below the content table's change count makes the first CollectProducts see a
// difference and build the maps: at count 7 it holds 6. At count 0 the unsigned value wraps to the
// largest one, which differs as well.
Shop::Shop(Quarry::Cloud::Database& products, Quarry::Cloud::Database& content, const Column& volume)
    : iShop(products, content), mVolume(&volume), mCollected(content.GetTable().GetChangeCount() - 1) {
  // Without the shell library there are no settings to listen to and no product to name a folder
  // after, so the shop works without both.
  if (!ORV::Library::Exists()) return;
  Vantor::WString folder = tether::Detail::GetPath(Vantor::System::kFolderSharedData, ORV::global->GetProduct());
  folder.Append(kShopFolder);
  Vantor::File::CreatePath(folder.GetView());
  mSettings.emplace(ORV::global->GetSettings(), [this](unsigned int code) { OnPrefsNotification(code); });
}

// The listener calls back into this object, so it is dropped before the maps that a notification
// could rebuild.
Shop::~Shop() { mSettings.reset(); }

void Shop::OnClearCache() {
  if (Vantor::File::PropertySet* settings = GlobalSettings()) ORV::RemoveSetting(*settings, kAdminStateSetting);
}

void Shop::OnFilter(Table::Results& results) {
  Vantor::Array<unsigned int>& rows = results.GetIndices();
  if (!CollectProducts()) {
    rows.Clear();
    return;
  }
  const Table& table = results.GetTable();
  const Column* volume = Quarry::Database::GetColumnByID(table, kVolume);
  Vantor::Array<unsigned int> kept;
  for (const unsigned int row : rows) {
    const Record record(const_cast<Table&>(table), row);
    // Both sides are 32-bit keys, so no text is read for a row. Kept rows stay in their order, and
    // a table without the volume column keeps none.
    if (volume && FindByVolume(Vantor::Key32(Quarry::GetCell32(record, *volume)))) kept.Append(row);
  }
  rows = std::move(kept);
}

void Shop::OnCreateView(Quarry::DatabaseView& view, Vantor::Key32 key) {
  // Added before the products are collected, so the panel is there even when no manager view
  // follows.
  if (key == Vantor::Key32("Browse")) view.AddPanel(L"Info", *new (Vantor::Heap{}) InfoPanel(*this, view));
  if (!CollectProducts()) return;
  View& manager = *new (Vantor::Heap{}) View(*this, view, key);
  static_cast<void>(manager);
}

bool Shop::CollectProducts() {
  // Only the content table's count is watched. A customer set in between takes effect at the next
  // rebuild.
  const unsigned int revision = GetContentDatabase().GetTable().GetChangeCount();
  if (revision == mCollected) return true;
  mCollected = revision;
  Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogTrace, "Nimbus::Shop::CollectProducts");
  Table& table = GetProductDatabase().GetTable();
  const Column* volume = Quarry::Database::GetColumnByID(table, kVolume);
  const Column* name = Quarry::Database::GetColumnByID(table, kName);
  const Column* type = Quarry::Database::GetColumnByID(table, kType);
  const Column* relevance = Quarry::Database::GetColumnByID(table, kRelevance);
  const Column* productID = Quarry::Database::GetColumnByID(table, kProductID);
  const Column* uid = Quarry::Database::GetColumnByID(table, Quarry::kUniqueIDColumn);
  // These four columns are required. Type and record id may be absent and fall back to the Nimbus
  // key and 0 in each library.
  if (!volume || !name || !relevance || !productID) return false;
  const Customer customer = mCustomer ? *mCustomer : GetRunningProduct();
  // The name map points into the volume map: both go together.
  LibrariesByName oldNames(std::move(mByName));
  // The old libraries go when this call ends, so a Library pointer from the Find methods must not
  // be kept across a rebuild.
  LibrariesByVolume oldVolumes(std::move(mByVolume));
  mByName = LibrariesByName();
  mByVolume = LibrariesByVolume();
  for (unsigned int row = 0; row < table.GetRecordCount(); ++row) {
    const Record record(table, row);
    if (!Offers(Quarry::GetCellBlock(record, *relevance), customer)) continue;
    const Vantor::CStringView text = Quarry::GetCellText(record, *name);
    Library library{record, Vantor::CString(text),
                    type ? Vantor::Key32(Quarry::GetCell32(record, *type)) : kNimbusLibrary,
                    uid ? Quarry::GetCell32(record, *uid) : 0, Quarry::GetCell32(record, *productID)};
    // The volume text is turned into its key here, to match the keys the content table stores
    // directly. The name map takes the returned address, so it relies on stored libraries staying
    // in place as later rows are inserted.
    const Library* stored = mByVolume.Insert(Vantor::Key32(Quarry::GetCellText(record, *volume)), std::move(library));
    mByName.Insert(Vantor::Key32(text), stored);
  }
  return true;
}

Vantor::WString Shop::GetVolume(const Library& library) const {
  // An engine's folder is worked out by the shell library from product id and name, while a sound
  // pack's path is just its volume text with a slash, so "Strings" becomes "Strings/".
  if (library.type == kEngineLibrary) {
    if (!ORV::Library::Exists()) return Vantor::WString();
    return GetFactoryPresetsFolder(
        ORV::global->RetrieveProduct(library.productID, Vantor::CStringView("Orvane", 6), library.name.GetView()));
  }
  if (library.type != kSoundPackLibrary) return Vantor::WString();
  const Column* volume = Quarry::Database::GetColumnByID(library.product.GetTable(), kVolume);
  if (!volume) return Vantor::WString();
  Vantor::WString path = Vantor::ToWString(Quarry::GetCellText(library.product, *volume));
  path.Append(L'/');
  return path;
}

const Shop::Library* Shop::FindByVolume(Vantor::Key32 volume) const { return mByVolume.SearchValue(volume, nullptr); }

const Shop::Library* Shop::FindByName(Vantor::Key32 name) const {
  // The map's values are pointers themselves, so the search returns a pointer to one, or null, and
  // is unwrapped once.
  const Library* const* found = mByName.SearchValue(name, nullptr);
  return found ? *found : nullptr;
}

// Reads the volume cell as a 32-bit key, so the record must come from the content table; the
// product table holds text in that column.
const Shop::Library* Shop::FindByRecord(const Record& record) const {
  const Column* volume = Quarry::Database::GetColumnByID(record.GetTable(), kVolume);
  return volume ? FindByVolume(Vantor::Key32(Quarry::GetCell32(record, *volume))) : nullptr;
}

Shop::Customer Shop::GetRunningProduct() {
  if (!ORV::Library::Exists()) return Customer{};
  const tether::Product& product = ORV::global->GetProduct();
  return Customer{product.GetID(), Vantor::Key32(product.GetName().GetView())};
}

void Shop::OnPrefsNotification(unsigned int code) {
  // The notice sent before the settings are written is skipped. Other codes rebuild only if the
  // content table has changed since the last collection.
  if (code != kEncodeNotification) CollectProducts();
}

void RegisterShop() {
  // Does nothing unless the session is already awake, so the session has to be started first.
  if (!Quarry::Session::IsAwake()) return;
  Quarry::Session::Aquire(false).RegisterExtension(kShopExtension, &CreateShop, {});
}

Quarry::Extension& CreateShop(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  static_cast<void>(bytes);
  const Quarry::Database::Dependencies& dependencies = database.GetDependencies();
  const Column* volume = Quarry::Database::GetColumnByID(database.GetTable(), kVolume);
  // The emptiness test must precede the access to the first dependency, and the two type tests are
  // what make the casts below valid.
  if (database.IsA<Quarry::Cloud::Database>() && !dependencies.Empty() &&
      dependencies[0]->IsA<Quarry::Cloud::Database>() && volume)
    return *new (Vantor::Heap{}) Shop(static_cast<Quarry::Cloud::Database&>(*dependencies[0]),
                                      static_cast<Quarry::Cloud::Database&>(database), *volume);
  // The factory returns a reference, so a database that does not fit still needs an extension
  // object.
  return *new (Vantor::Heap{}) Null();
}

}  // namespace Plexa::Nimbus
