/*
 * Walks a fixed table that pairs each library's class key with an embedded schema item, extracts
 * the items it finds and installs their bytes under those keys.
 */
#include "product/editor/LocalLibraries.h"

#include "framework/core/resources/Extract.h"
#include "framework/core/resources/Item.h"
#include "instrument/ui/Local.h"

namespace Kerf {

namespace {

struct Library {
  Vantor::Key32 classKey;
  Vantor::CStringView item;
};

// The number is the name's length without its terminator, so it must change with the name.
constexpr Library kLibraries[] = {
    {kSamplesLibrary, {"kerf-samples-schema.xml", 23}},
    {kPresetsLibrary, {"kerf-presets-schema.xml", 23}},
};

}  // namespace

void InstallLocalLibraries() {
  for (const Library& library : kLibraries) {
    const Vantor::Resources::Item* item = Vantor::Resources::Item::Retrieve(Vantor::Key32(library.item));
    // A missing item skips only its own library.
    if (!item) continue;
    const Vantor::Array<unsigned char> schema = Vantor::Resources::Extract(*item);
    Plexa::Nimbus::InstallSchema(library.classKey, schema.GetView());
  }
}

}  // namespace Kerf
