#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "services/quarry/CloudDatabase.h"
#include "services/quarry/Extension.h"
#include "services/quarry/Request.h"
#include "shell/Table.h"

#include <cstdint>
#include <optional>

// The shop: the extension of a cloud content database whose first
// dependency is its product database, one row per product. The products
// offered for the running product become libraries, which narrow the
// content to the offered volumes and tell where content lies locally.
//
// Product table columns (content table: kVolume, a 32-bit volume key):
//
//   column       kind                     use
//   -----------  -----------------------  ------------------------------------------
//   kName        text                     product name; its key finds the library by name
//   kVolume      text                     volume name; its key finds it by volume
//   kType        32-bit key (optional)    key of "Engine", "SoundPack" or other; absent: "Nimbus"
//   Relevance    list of 32-bit values    product ids and product-name keys it is offered to
//   kProductID   32-bit                   the product id
//   kContentURL  text                     where a sound pack is downloaded from
//
// A text cell names a heap block: 16-bit byte length, the bytes. A list
// shorter than 4 bytes offers the product to nobody. Of two products with
// the same volume or name, the later row wins.

namespace Plexa::Nimbus {

/// The key the shop's factory is registered under.
inline constexpr Vantor::Key32 kShopExtension{"Shop"};
inline constexpr Vantor::Key32 kRelevance{"Relevance"};
inline constexpr Vantor::Key32 kEngineLibrary{"Engine"};
inline constexpr Vantor::Key32 kSoundPackLibrary{"SoundPack"};
inline constexpr Vantor::Key32 kNimbusLibrary{"Nimbus"};
/// The admin frame's state in the global settings, dropped with the caches.
inline constexpr Vantor::Key32 kAdminStateSetting{0xFF2A14C2u};

/// The shop's face to its views and panels. Main thread.
class iShop : public Quarry::Extension {
  VANTOR_OBJECT_CLASS(iShop, Quarry::Extension, "Plexa::Nimbus::iShop")
 public:
  using Callback = Vantor::FnOfType<void()>;

  iShop(Quarry::Cloud::Database& products, Quarry::Cloud::Database& content);
  ~iShop() override;

  /// The record id of the first product whose name has the key tag; 0 when none.
  std::uint32_t ProductTagToUID(Vantor::Key32 tag) const;
  /// Asks for the chunk of each product record of productID; the request
  /// becomes the current one.
  void GetResource(std::uint32_t productID, Vantor::Key32 chunk, const Callback& done, const Callback& failed);
  /// A new admin frame for this shop; the caller holds it.
  Vantor::GLX::Object& CreateBuilder();

  Quarry::Cloud::Database& GetProductDatabase() const noexcept { return *mProducts; }
  /// The database this shop is the extension of.
  Quarry::Cloud::Database& GetContentDatabase() const noexcept { return *mContent; }
  /// Replaces the kept request, releasing the one before.
  void SetCurrentRequest(Vantor::Reference<Quarry::Request> request) { mRequest = std::move(request); }
  Quarry::Request* GetCurrentRequest() const noexcept { return mRequest.Get(); }

 private:
  Vantor::Reference<Quarry::Cloud::Database> mProducts;
  /// Not held: the content database holds the shop as its extension, and
  /// the two holding each other lived on after every view and session. Who
  /// keeps the shop longer than a view of the database (the admin frame)
  /// holds the database too.
  Quarry::Cloud::Database* mContent;
  Vantor::Reference<Quarry::Request> mRequest;
};

class Shop : public iShop {
  VANTOR_OBJECT_CLASS(Shop, iShop, "Plexa::Nimbus::Shop")
 public:
  struct Library {
    ORV::Database::Table::RecordType product;
    Vantor::CString name;
    Vantor::Key32 type;
    std::uint32_t recordID = 0;
    std::uint32_t productID = 0;
  };
  using LibrariesByVolume = Vantor::Sequence<Vantor::Key32, Library>;
  using LibrariesByName = Vantor::Sequence<Vantor::Key32, const Library*>;
  /// Who products are offered to: an id and the key of a name.
  struct Customer {
    std::uint32_t productID = 0;
    Vantor::Key32 nameKey;
  };

  class View;

  Shop(Quarry::Cloud::Database& products, Quarry::Cloud::Database& content, const ORV::Database::Column& volume);
  ~Shop() override;

  /// Removes the admin frame's state from the global settings.
  void OnClearCache() override;
  /// Keeps the rows of offered volumes; none when the products cannot be read.
  void OnFilter(ORV::Database::Table::Results& results) override;
  void OnCreateView(Quarry::DatabaseView& view, Vantor::Key32 key) override;

  /// Rebuilds the libraries when the content table changed; true when they are current.
  bool CollectProducts();
  /// Where a library's content lies: an engine's factory library, a sound
  /// pack's volume ("name/"); empty for other libraries.
  Vantor::WString GetVolume(const Library& library) const;
  /// The library of the volume key or of the name key; null when none.
  const Library* FindByVolume(Vantor::Key32 volume) const;
  const Library* FindByName(Vantor::Key32 name) const;
  /// The library of a content record, by its volume key; null when none.
  const Library* FindByRecord(const ORV::Database::Table::RecordType& record) const;
  const LibrariesByVolume& GetLibraries() const noexcept { return mByVolume; }

  /// The running product, from the shell library (none without one).
  static Customer GetRunningProduct();
  /// Whom the next collections offer to, in place of the running product.
  void SetCustomer(const Customer& customer) { mCustomer = customer; }

 private:
  void OnPrefsNotification(unsigned int code);

  const ORV::Database::Column* mVolume;
  unsigned int mCollected;
  LibrariesByVolume mByVolume;
  LibrariesByName mByName;
  std::optional<Customer> mCustomer;
  std::optional<Vantor::SignalListener<unsigned int>> mSettings;
};

/// Registers the shop's factory with the running record-store session under "Shop".
void RegisterShop();
/// The factory: a shop for a cloud database whose first dependency is a
/// cloud database and whose table has kVolume, else the do-nothing extension.
Quarry::Extension& CreateShop(Quarry::Database& database, Vantor::ArrayViewOfType<const unsigned char> bytes);

}  // namespace Plexa::Nimbus
