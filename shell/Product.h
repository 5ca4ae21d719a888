#pragma once

#include "framework/core/Array.h"
#include "framework/core/Signal.h"
#include "shell/Clock.h"
#include "shell/tether/Product.h"

// The global settings on disk: the file "prefs" in the product's folder under
// the user's data folder ("<user data>/Orvane/Kerf/prefs"), holding the
// settings in the binary property-set encoding and nothing else. The sign-in
// entry's scrambling key can be worked out by any local user, so the folder
// is made readable by the user alone (0700) and so is the file (0600).

namespace ORV {

/// The shell's product record: the product's id and names and its global
/// settings, which it reads from its file once (Load) and writes back
/// atomically (File::Save) within a second of a change and when asked
/// (Save). Main thread only.
class Product final : public tether::Product {
  VANTOR_OBJECT_CLASS(Product, tether::Product, "ORV::Product")

  static constexpr wchar_t kFileName[] = L"prefs";
  /// A damaged file is moved aside under this name, or with "-2", "-3" ... after it.
  static constexpr wchar_t kDamagedName[] = L"prefs.damaged";
  /// A change is written once this many milliseconds have passed since the
  /// first change not written yet.
  static constexpr double kSaveDelay = 500;

  /// Empty settings; nothing is read yet.
  Product(unsigned int id, Vantor::CStringView vendor, Vantor::CStringView name);
  ~Product() override;

  unsigned int GetID() const override { return mID; }
  const Vantor::CString& GetVendor() const override { return mVendor; }
  const Vantor::CString& GetName() const override { return mName; }

  /// Makes the product's folder private and reads the settings from the
  /// file. A missing file leaves them empty. A file that does not decode is
  /// moved aside (kDamagedName) and logged, and the settings start empty; a
  /// file that can be neither read nor moved aside is never written over.
  void Load();
  /// Writes the settings when they changed since the last write; a failure
  /// is logged and the next Save tries again.
  void Save();

  /// The settings file.
  const Vantor::WString& GetPath() const noexcept { return mPath; }

 private:
  void OnSettingsChanged(unsigned int notification);
  static void OnTick(void* self);
  /// Moves a damaged file aside; false when no free name takes it.
  bool KeepAside();

  unsigned int mID;
  Vantor::CString mVendor;
  Vantor::CString mName;
  Vantor::WString mPath;
  Vantor::SignalListener<unsigned int> mListener;
  /// Runs while a change waits to be written.
  Clock mClock;
  double mChangedAt = 0;
  bool mUnsaved = false;
  /// Cleared while the settings are read, and for good when the file must be kept.
  bool mWritable = false;
};

}  // namespace ORV
