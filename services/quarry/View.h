#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "services/quarry/DatabaseView.h"

#include <utility>

namespace Quarry {

/// The record store's view of one database for the application's main
/// view: a header with four client areas for the caller's controls above
/// the database view of its repository, made when first asked for. So far
/// it neither signs in nor offers other repositories, and it keeps no state
/// (Encode writes nothing). Main thread only.
///
///   auto view = Quarry::View::Create(client, {domain, classKey}, style);
///   button.SetParent(view->GetClientArea(1));
class View : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(View, Vantor::GLX::Object, "View")
 public:
  /// A repository: its namespace (domain) key and its class key.
  using Repository = std::pair<Vantor::Key32, Vantor::Key32>;
  static constexpr unsigned int kClientAreas = 4;

  /// A view for client on repository, styled with style.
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
  /// Reads the state Encode wrote.
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
};

}  // namespace Quarry
