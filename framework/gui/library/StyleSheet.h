#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/tree/Window.h"
#include "framework/ide/client/Client.h"

// The style-sheet language, in the property-sheet text format:
//
//   #propertysheet                    // the optional first line
//   id: IDE;                          // the sheet's id (top level only)
//   include: "other-styles.txt";      // another sheet, read at scale 1 (top level only)
//   Icon:                             // a block: a child style, id "Icon"
//   {
//   	size: 32;                        // a number: a one-element float array
//   	margin: 8,0;                     // numbers: a float array
//   	render: x8;                      // a word or 'quoted name': a key
//   	bg: [ "Fill(colour: 232)" ];     // "texts": strings, a string array
//   	@State hover:                    // the style of the object state "hover"
//   	{
//   		opacity: 0.5;
//   	};
//   };
//   Builder:
//   {
//   	inherit: Icon;                   // a path (Section > header) to an earlier style
//   };
//   @Font Small: { path: 'small.ttf'; };  // resource blocks: @Font, @Bitmap, @VectorSet
//
// Names are keys (djb2 of the bytes, without quotes). A block of a kind
// other than Style, State, Font, Bitmap and VectorSet (kinds are
// case-sensitive: "@state" is one) is an inert data block, and so is every
// block inside a resource or data block. A value of any other token kind
// (a reference) stores nothing. A name seen again at the same level reuses
// its node and moves it to the end, so a sheet read again keeps its nodes.

namespace Vantor::GLX {

/// The root of a style tree read from a style sheet: it also knows its file
/// name, its id, the sheets it includes (flattened: each include's own
/// includes first, then the include) and the first error of its last read.
/// Sheets come from the resource pool, one per file name, read at the scale
/// of their first retrieval (Detail::RetrieveStyleSheet). What its own
/// styles' layers keep of it is a weak reference, as the sheet holds them.
/// Main thread only.
class StyleSheet : public Style, public Vantor::Detail::WeakReferenceTarget<StyleSheet> {
  VANTOR_OBJECT_CLASS(StyleSheet, Style, "StyleSheet")
 public:
  using Includes = Array<Reference<StyleSheet>>;

  /// Where the error record of the last read is kept.
  static constexpr Key32 kErrorKey{0x0F6321EFu};
  /// The keyed call that answers the error record.
  static constexpr Key32 kGetErrorKey{0x7466C72Fu};
  static constexpr Key32 kIncludeKey{"include"};
  static constexpr Key32 kIdKey{"id"};

  /// An empty sheet with no file name (the null style sheet is one of scale 1).
  explicit StyleSheet(float scale = 1.0f);
  /// Releases the included sheets, the last first, then the tree goes.
  ~StyleSheet() override;

  /// The resource pool's maker of sheets, while the GUI library lives (its
  /// format reads the text, its desktop's pool holds the includes): the
  /// token's name is the file name, its 4 parameter bytes the scale as a
  /// float. The text is read in one pass under the file system's lock, with
  /// the file's own folder the first place an include is looked for. A sheet
  /// with an error holds what was read before it, and the record. The
  /// caller takes the first reference.
  static Reference<Vantor::Object> Open(File::ResourcePool::Token& token, File::InStream& stream);

  /// GetError answers the error record (IDE::ErrorRecord: file, line,
  /// message, an empty text); a sheet without one, and any other call,
  /// answers the null object.
  Vantor::Object& operator()(Key32 key, Vantor::Object& argument) override;
  /// "include" with a text and "id" with a word are the sheet's own
  /// directives; everything else is stored as in any style.
  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override;

  const WString& GetFileName() const noexcept { return mFileName; }
  const Includes& GetIncludes() const noexcept { return mIncludes; }
  /// The error record of the last read, or null.
  const IDE::ErrorRecord* GetError();

  /// Reads the sheet again from stream, as Open reads it, and gives the
  /// tree that read makes to the same nodes: each block keeps its node (a
  /// child by its id and kind, among its parent's), which holds what the
  /// new read gives it and nothing from before; every object of every
  /// window whose style comes from this sheet takes its style anew, each
  /// window is sized to its content again unless its content carries
  /// kWindowFixedSize or kWindowUserSized, and the keyboard focus stays
  /// where it was. Blocks that are gone leave empty nodes, before the
  /// others. The old includes go last, so a sheet still included is kept.
  void Refresh(File::InStream& stream);

 private:
  class ErrorHandler;

  void Include(CStringView name);
  /// Open's read of stream into this sheet, under the file system's lock.
  void Read(File::InStream& stream);
  /// The live-reload listener's call: the pool found this sheet's file again.
  void OnLocated(File::ResourcePoolNotification notification, WStringView name);

  WString mFileName;
  Includes mIncludes;
};

/// Boolean flags of a window's content object; either keeps the window's
/// size when a style sheet is read again.
inline constexpr Key32 kWindowFixedSize{0x23AFF5BCu};
inline constexpr Key32 kWindowUserSized{0x23AFF5BDu};

namespace Detail {

/// Sizes a window to its content after a style sheet was read again: the
/// widgets install their window's AutoFit; until then it does nothing.
using WindowFitter = void (*)(Core::Window& window);
extern WindowFitter st_fitwindow;

/// The sheet of name from pool, made and read at scale when the pool holds
/// none (a sheet it holds is returned whatever the scale), after which the
/// client hears of the sheet and of each sheet it includes. A name no
/// locator finds gives an empty sheet without an error. A sheet that is
/// still being read (an include that comes back to it) gives the null style
/// sheet, of which the client does not hear.
Reference<StyleSheet> RetrieveStyleSheet(File::ResourcePool& pool, WStringView name, float scale, IDE::Client& client);
/// The same for name resolved against base; the name as given when that
/// gives nothing (a name that climbs out of base, or a sheet being read).
Reference<StyleSheet> RetrieveStyleSheet(File::ResourcePool& pool, WStringView base, WStringView name, float scale,
                                         IDE::Client& client);

}  // namespace Detail

}  // namespace Vantor::GLX
