#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "services/quarry/Database.h"
#include "services/quarry/Session.h"

// The online-content client's entry points: starting it, and what every
// part of it asks of databases and sound packs.

namespace Plexa::Nimbus {

/// Starts the documentation browser's server for the namespaces of keys and
/// returns the record-store session it runs in, retained. The browser sits
/// above this unit and installs its server with SetDocumentationServer when
/// it starts; until then the server is only the session.
using DocumentationServer =
    Vantor::Reference<Quarry::Session> (*)(Vantor::ArrayViewOfType<const Vantor::Key32> namespaces);
/// Installs server; null puts the plain session back.
void SetDocumentationServer(DocumentationServer server);

/// The names whose keys the documentation server starts with, in order.
inline constexpr Vantor::CStringView kDocumentedNamespaces[] = {
    {"Core", 4}, {"System", 6}, {"File", 4}, {"Data", 4}, {"GLX", 3}, {"Nodal", 5}, {"Plexa", 5}};

/// The record-store session, retained: while it is awake one more reference
/// to it; otherwise the documentation server is started (which wakes the
/// session) and the online namespace registered with it. The first plug-in
/// instance of a process calls it and keeps the session. Main thread.
Vantor::Reference<Quarry::Session> StartNimbus();

/// The fields every record shows first: kName, kType, kCompany, kProduct,
/// kCategory, kTags.
Vantor::Array<Vantor::Key32> GetStandardFields();

/// The file types (extensions) database's records are files of: its
/// schema's list (kFileTypesAttribute of the first "Properties" element)
/// cut at ';'. A piece before each ';' counts, empty or not; nothing after
/// the last. Views into the schema, valid while it stays; none without the
/// element or the attribute.
Vantor::Array<Vantor::CStringView> GetFileTypes(const Quarry::Database& database);

/// A sound pack's volume name as record text (UTF-8) from its stored form,
/// whose last character ends it and is left out.
Vantor::CString GetVolume(Vantor::WStringView storedName);
/// The same for a sound pack (Plexa::SoundPack::GetVolumeName).
template <class Pack>
Vantor::CString GetVolume(const Pack& pack) {
  return GetVolume(pack.GetVolumeName().GetView());
}

}  // namespace Plexa::Nimbus
