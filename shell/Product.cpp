/*
 * Keeps the settings in memory and their file in step. Load reads the file and sets mWritable,
 * which decides whether this object may write it at all; until then the listener ignores changes.
 * After that the first change sets mUnsaved and starts the clock, whose ticks call Save once
 * kSaveDelay has passed. Save may also be called directly and does nothing when no change is
 * waiting.
 */
#include "shell/Product.h"

#include "framework/core/Conversions.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/UTF8.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/Log.h"
#include "framework/core/file/WholeFile.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/primitives/Clock.h"
#include "framework/system/primitives/Thread.h"
#include "shell/tether/ProductPath.h"

#include <sys/stat.h>

namespace ORV {

using namespace Vantor;

namespace {

/// How often a settings file that is there but cannot be opened (another
/// process of the product holds it while saving) is tried again, and how
/// long apart.
constexpr unsigned int kReadAttempts = 50;
// With 50 attempts the calling thread waits about half a second at most.
constexpr unsigned int kReadRetryMilliseconds = 10;
/// Names tried for a damaged file before it is kept where it is.
constexpr unsigned int kDamagedNames = 100;

// kMissing and kUnreadable stay apart because a missing file may be created, while one that exists
// but can't be read must not be replaced.
enum class ReadResult { kMissing, kRead, kUnreadable };

// Existence is checked again on each attempt, so a file that goes away between two tries counts as
// missing.
ReadResult ReadWhole(WStringView path, Array<unsigned char>& bytes) {
  for (unsigned int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (!System::Exists(path)) return ReadResult::kMissing;
    File::InStream stream(System::File::CreateRead(path, true));
    if (stream.file->Status()) {
      // Checked before the cast below, which would cut a larger length down to a wrong size.
      if (stream.remaining > Vantor::Detail::ArrayCore::kMaxSize) return ReadResult::kUnreadable;
      bytes.SetSize(static_cast<unsigned int>(stream.remaining));
      return stream.Read(bytes.GetData(), bytes.GetSize()) == bytes.GetSize() ? ReadResult::kRead
                                                                              : ReadResult::kUnreadable;
    }
    System::SuspendThread(kReadRetryMilliseconds);
  }
  return ReadResult::kUnreadable;
}

/// Only the user may read, write or enter it.
void SetMode(WStringView path, mode_t mode) {
  CString native;
  EncodeUTF8(path, native);
  if (chmod(native.GetData(), mode) != 0)
    Debug::Detail::Print(File::log, Debug::kLogFailure, "ORV::Product cannot make private:", path);
}

// In milliseconds, the unit of kSaveDelay.
double Now() noexcept { return System::GetHighResTime(); }

}  // namespace

Product::Product(unsigned int id, CStringView vendor, CStringView name)
    : tether::Product(File::PropertySet(File::ibinary)),
      mID(id),
      mVendor(vendor),
      mName(name),
      mListener(GetSettings(), [this](unsigned int notification) { OnSettingsChanged(notification); }) {}

// Does not call Save, so a change still waiting is written only if Save runs before this.
Product::~Product() = default;

void Product::Load() {
  const WString folder = tether::Detail::InitalisePath(System::kFolderUserData, *this);
  SetMode(folder, 0700);
  mPath = folder;
  mPath.Append(WStringView(kFileName));
  mWritable = false;
  Array<unsigned char> bytes;
  switch (ReadWhole(mPath, bytes)) {
    case ReadResult::kMissing:
      mWritable = true;
      break;
    case ReadResult::kRead: {
      Data::Decoder decoder(bytes);
      // Bytes left over after a successful decode count as damage too.
      if (GetSettings().Decode(decoder) && decoder.AtEnd()) {
        mWritable = true;
        break;
      }
      // Drops whatever the decode had already put into the settings.
      GetSettings().Reset();
      mWritable = KeepAside();
      break;
    }
    case ReadResult::kUnreadable:
      Debug::Detail::Print(File::log, Debug::kLogFailure,
                           "ORV::Product cannot read the settings, left as they are:", mPath);
      break;
  }
  mUnsaved = false;
  mClock.Stop();
}

void Product::Save() {
  mClock.Stop();
  if (!mUnsaved || !mWritable) return;
  mUnsaved = false;
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  GetSettings().Encode(encoder);
  if (encoder.IsFailed() || !File::Save(mPath, bytes)) {
    // Set again so that the next Save gets past the early return at the top.
    mUnsaved = true;
    Debug::Detail::Print(File::log, Debug::kLogFailure, "ORV::Product cannot write the settings:", mPath);
    return;
  }
  SetMode(mPath, 0600);
}

void Product::OnSettingsChanged(unsigned int notification) {
  // While a change is waiting, later ones leave mChangedAt alone, so steady changes can't put off
  // the write: changes at 0, 300 and 450 ms go out together on the first tick from 500 ms on.
  if (notification == File::PropertySet::kPropertiesEncoding || !mWritable || mUnsaved) return;
  mUnsaved = true;
  mChangedAt = Now();
  mClock.Start_(this, &Product::OnTick);
}

void Product::OnTick(void* self) {
  Product& product = *static_cast<Product*>(self);
  if (Now() - product.mChangedAt >= kSaveDelay) product.Save();
}

bool Product::KeepAside() {
  WString folder(GetPath());
  // Relies on mPath ending in kFileName, as Load builds it.
  folder.Shrink(WStringView(kFileName).GetSize());
  for (unsigned int number = 1; number <= kDamagedNames; ++number) {
    WString aside(folder);
    aside.Append(WStringView(kDamagedName));
    if (number > 1) {
      aside.Append(L'-');
      aside.Append(ToWString(number).GetView());
    }
    // A failed rename moves on to the next name; the last one tried ends in "-100".
    if (!System::Rename(mPath, aside)) continue;
    Debug::Detail::Print(File::log, Debug::kLogFailure, "ORV::Product settings do not decode, kept as", aside,
                         "; starting with empty settings");
    return true;
  }
  Debug::Detail::Print(File::log, Debug::kLogFailure,
                       "ORV::Product settings do not decode and cannot be moved aside, left as they are:", mPath);
  return false;
}

}  // namespace ORV
