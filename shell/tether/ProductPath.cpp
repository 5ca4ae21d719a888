/*
 * Builds a product's folder path as text and can make that folder on disk. Both product overloads
 * go through the text-only GetPath, so the path created and the path merely asked for agree.
 */
#include "shell/tether/ProductPath.h"

#include "framework/core/Conversions.h"
#include "framework/core/file/Constants.h"
#include "framework/core/file/Folder.h"

namespace tether::Detail {

using namespace Vantor;

WString GetPath(System::Path folder, WStringView vendor, WStringView name) {
  const WString stroke = ToWString(File::kStroke);
  WString path(System::GetPath(folder));
  // Skipping an empty vendor avoids a doubled stroke.
  if (!vendor.Empty()) {
    path.Append(vendor);
    path.Append(stroke.GetView());
  }
  path.Append(name);
  path.Append(stroke.GetView());
  return path;
}

WString GetPath(System::Path folder, const Product& product) {
  return GetPath(folder, ToWString(product.GetVendor()), ToWString(product.GetName()));
}

WString InitalisePath(System::Path folder, const Product& product) {
  WString path = GetPath(folder, product);
  File::CreatePath(path);
  return path;
}

}  // namespace tether::Detail
