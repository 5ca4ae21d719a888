#pragma once

#include "framework/core/Array.h"
#include "framework/system/Library.h"
#include "shell/tether/Product.h"

// The per-product folders: a system folder, the vendor and the product name,
// as in "<user data>/Orvane/Kerf/". The download manager and the shell keep
// their files there.

namespace tether::Detail {

/// The system folder's text, then vendor and "/" (unless vendor is empty),
/// then name and "/". Nothing touches the disk.
Vantor::WString GetPath(Vantor::System::Path folder, Vantor::WStringView vendor, Vantor::WStringView name);
/// The same for the product's vendor and name.
Vantor::WString GetPath(Vantor::System::Path folder, const Product& product);
/// The same path, after making the folder and the missing ones above it; a
/// folder that cannot be made is not reported.
Vantor::WString InitalisePath(Vantor::System::Path folder, const Product& product);

}  // namespace tether::Detail
