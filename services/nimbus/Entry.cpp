#include "services/nimbus/Entry.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/XML.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Cloud.h"
#include "services/quarry/TableData.h"

#include <iterator>

namespace Plexa::Nimbus {

namespace {

Vantor::Reference<Quarry::Session> AquireSession(Vantor::ArrayViewOfType<const Vantor::Key32>) {
  return &Quarry::Session::Aquire(false);
}

DocumentationServer gDocumentationServer = &AquireSession;

}  // namespace

void SetDocumentationServer(DocumentationServer server) {
  gDocumentationServer = server ? server : &AquireSession;
}

Vantor::Reference<Quarry::Session> StartNimbus() {
  if (Quarry::Session::IsAwake()) return Quarry::session;
  Vantor::Key32 keys[std::size(kDocumentedNamespaces)];
  for (unsigned int i = 0; i < std::size(kDocumentedNamespaces); ++i) keys[i] = Vantor::Key32(kDocumentedNamespaces[i]);
  Vantor::Reference<Quarry::Session> session = gDocumentationServer({keys, std::size(kDocumentedNamespaces)});
  Quarry::Cloud::RegisterNamespace(*session, kNamespace);
  return session;
}

Vantor::Array<Vantor::Key32> GetStandardFields() { return {kName, kType, kCompany, kProduct, kCategory, kTags}; }

Vantor::Array<Vantor::CStringView> GetFileTypes(const Quarry::Database& database) {
  Vantor::Array<Vantor::CStringView> types;
  Vantor::Data::Dynamic& root = Quarry::Detail::GetSchemaRoot(database.GetSchema());
  Vantor::Data::Dynamic& properties =
      *Vantor::File::XML::GetChildByTag(root, Vantor::CStringView("Properties", 10));
  const Vantor::CStringView list = Vantor::File::PropertySheet::Format::GetString(properties, kFileTypesAttribute);
  unsigned int start = 0;
  for (unsigned int at = 0; at < list.GetSize(); ++at) {
    if (list[at] != ';') continue;
    types.Append(Vantor::CStringView(list.GetData() + start, at - start));
    start = at + 1;
  }
  if (start < list.GetSize()) types.Append(Vantor::CStringView(list.GetData() + start, list.GetSize() - start));
  return types;
}

Vantor::CString GetVolume(Vantor::WStringView storedName) {
  Vantor::CString volume;
  if (storedName.Empty()) return volume;
  Vantor::EncodeUTF8(Vantor::WStringView(storedName.GetData(), storedName.GetSize() - 1), volume);
  return volume;
}

}  // namespace Plexa::Nimbus
