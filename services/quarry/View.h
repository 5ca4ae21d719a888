#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/Session.h"

#include <cstdint>
#include <utility>

namespace Quarry {

/// The record store's view of one database for the application's main
/// view: a header with four client areas for the caller's controls above
/// the database view of its repository, made when first asked for. It keeps
/// one database-view state per repository it showed. Main thread only.
///
/// Stored state (little-endian):
///
///   field        width                 meaning
///   -----------  --------------------  ------------------------------------
///   domain       32-bit                namespace key of the open repository
///   class        32-bit                its repository key
///   count        32-bit                saved database-view states
///   entries      count x (64-bit key,  ascending keys: domain + class << 32;
///                32-bit n, n bytes)    the bytes a database view encoded
///
///   auto view = Quarry::View::Create(client, {domain, classKey}, style);
///   button.SetParent(view->GetClientArea(1));
class View : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(View, Vantor::GLX::Object, "View")
 public:
  /// A repository: its namespace (domain) key and its class key.
  using Repository = std::pair<Vantor::Key32, Vantor::Key32>;
  static constexpr unsigned int kClientAreas = 4;
  /// The texts of the view.
  static constexpr Vantor::WStringView kNoRepository{L"No Repository", 13};
  static constexpr Vantor::WStringView kContactingServer{L"Contacting server...", 20};
  static constexpr Vantor::WStringView kNoConnection{L"No Connection", 13};
  static constexpr Vantor::WStringView kLogin{L"Login", 5};
  /// The one line over "Login": what signing in gives, or, once the server
  /// refused the sign-in, that it has ended.
  static constexpr Vantor::WStringView kSignInMessage{L"Sign in to browse the library", 29};
  static constexpr Vantor::WStringView kSignInEndedMessage{L"Your sign-in has ended", 22};
  static constexpr Vantor::WStringView kPercent{L"%", 1};
  /// The namespace whose repositories answer at once.
  static constexpr Vantor::Key32 kLocalDomain{"local"};
  /// The repository property whose integer orders the entries of a group, highest first.
  static constexpr Vantor::Key32 kOrderProperty{0x1CF615A7u};

  /// One entry of the repository menu and one section of entries.
  struct MenuEntry {
    Vantor::Key32 key;
    Vantor::CString name;
    /// The order value's low byte, negated.
    signed char order = 0;
  };
  struct MenuSection {
    Vantor::CString group;
    Vantor::Array<MenuEntry> entries;
  };
  /// The repositories relevant to client, in sections by "group" (texts
  /// compared as signed bytes, a prefix first), each by order value, highest
  /// first, then by name.
  static Vantor::Array<MenuSection> SortRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories,
                                                     Vantor::Key32 client);

  /// The saved database-view state of each repository, by StateKey.
  using States = Vantor::Sequence<std::uint64_t, Vantor::Array<unsigned char>>;

  /// The key of repository's saved state: domain in the low word, class in the high.
  static std::uint64_t StateKey(Repository repository) noexcept {
    return std::uint64_t{repository.first.GetValue()} | std::uint64_t{repository.second.GetValue()} << 32;
  }
  /// Reads a whole stored state into repository and states and moves decoder
  /// past it. A state that ends early, holds more than it can or keys out of
  /// ascending order changes neither and fails the decoder: false.
  static bool ReadState(Vantor::Data::Decoder& decoder, Repository& repository, States& states);
  static void WriteState(Vantor::Data::Encoder& encoder, Repository repository, const States& states);
  /// The global setting that keeps the open repository between runs: its
  /// domain and class keys, 4 bytes each.
  static constexpr Vantor::Key32 kOpenRepositorySetting{"Quarry.OpenRepository"};
  /// The repository kept in settings; false (repository unchanged) without
  /// one or for a value of another size.
  static bool ReadOpenRepository(Vantor::Data::Dynamic& settings, Repository& repository);
  static void WriteOpenRepository(Vantor::Data::Dynamic& settings, Repository repository);
  /// The activity label's text: text, a space, progress in percent to one
  /// decimal and "%"; text and "..." at progress 0.
  static Vantor::WString ActivityText(Vantor::WStringView text, float progress);

  /// A view for client on repository, styled with style; the repository
  /// kept in the global settings wins over repository. The view keeps the
  /// one it shows there when it ends.
  static Vantor::Reference<View> Create(Vantor::Key32 client, Repository repository, const Vantor::GLX::Style& style);

  /// The client the repository menu offers repositories for.
  virtual void SetClientID(Vantor::Key32 client) = 0;
  virtual Vantor::Key32 GetClientID() const = 0;
  /// The big view fills the editor window in place of the editor page.
  virtual void EnableBigView(bool on) = 0;
  virtual bool BigViewEnabled() const = 0;
  /// The header's container of index (below kClientAreas); the null object
  /// for any other index, into which widgets may go unseen.
  virtual Vantor::GLX::Object& GetClientArea(unsigned int index) = 0;
  /// The view of the repository's database (the null database's for a
  /// domain the session does not know), made and put below the header first.
  virtual DatabaseView& GetDatabaseView() = 0;
  /// Shows repository at the next update.
  virtual void Open(Repository repository) = 0;
  virtual Repository GetRepository() const = 0;
  /// Reads the state Encode wrote; a damaged one keeps the view's own.
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
};

}  // namespace Quarry
