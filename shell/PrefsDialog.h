#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Dialog.h"
#include "framework/gui/widgets/TabGroup.h"

namespace ORV {

class Graphics;
class Instance;

/// The "Setup" dialog: one tab per topic page and "OK". It knows no topics;
/// its owner adds the pages before the first frame, which shows the page
/// last shown and, when the dialog was open, the dialog. It opens by itself
/// at the first start of the standalone application. OK, Return and Escape
/// close it. Every change of the settings or the instance refreshes the
/// pages. Main thread only.
class PrefsDialog : public Vantor::GLX::Dialog {
  VANTOR_OBJECT_CLASS(PrefsDialog, Vantor::GLX::Dialog, "ORV::PrefsDialog")
 public:
  /// A topic: adds itself as the dialog's last tab.
  class Page : public Vantor::GLX::Object {
    VANTOR_OBJECT_CLASS(Page, Vantor::GLX::Object, "ORV::PrefsDialog::Page")
   public:
    Page(PrefsDialog& owner, Vantor::WStringView title);
    ~Page() override;

    PrefsDialog& GetOwner() const noexcept { return *mOwner; }

   private:
    PrefsDialog* mOwner;
  };

  /// Hidden and without pages, over parent.
  PrefsDialog(Vantor::GLX::Object& parent, Instance& instance);
  ~PrefsDialog() override;

  Instance& GetInstance() const noexcept { return *mInstance; }
  Vantor::GLX::TabGroup& GetTabs() noexcept { return mTabs; }
  Vantor::GLX::Button& GetOKButton() noexcept { return mOK; }
  bool WasVisible() const noexcept { return mVisible; }
  unsigned int GetPageIndex() const noexcept { return mPageIndex; }

  /// Shows the page at index and remembers it.
  void SetIndex(unsigned int index);

  /// Its view state, which the owner keeps with its own:
  ///
  ///   offset  size  meaning
  ///   0       1     open now: 1, else 0; while it was never seen open (no
  ///                 window), whether the first frame is to open it; once
  ///                 its window went, whether it was open then
  ///   1       1     the page shown last
  void Encode(Vantor::Data::Encoder& encoder) const;
  /// Reads the two bytes; they take effect at the first frame only. A short
  /// read keeps what was there.
  void Decode(Vantor::Data::Decoder& decoder);

  /// The first frame: the remembered page, and the dialog if it was open.
  void OnInit(float seconds);

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnAttachWindow() override;
  /// Remembers whether it was open when its window went, before the owner
  /// encodes it.
  void OnDetachWindow() override;
  /// Drops pass through to the editor under the dialog: Setup opens over
  /// the middle of the window at a first start, where a user drops a loop.
  Vantor::GLX::Core::Return OnMouseOver(Vantor::GLX::Core::MouseOver reason, unsigned char buttons) override;

 private:
  bool IsOnScreen() const;
  /// mVisible from what is seen now, once it was seen on a screen.
  void TakeVisibility() const;

  /// The shell's look, held while the dialog and its pages use it.
  Vantor::Reference<Graphics> mGraphics;
  Instance* mInstance;
  Vantor::GLX::Object* mParent;
  mutable bool mVisible;
  /// Whether it was seen open on a screen: only then does closing it clear
  /// mVisible.
  mutable bool mShown = false;
  /// Whether it went with its window rather than closed.
  bool mLeftWithWindow = false;
  unsigned char mPageIndex = 0;
  Vantor::GLX::TabGroup mTabs;
  Vantor::GLX::Button mOK;
  Vantor::SignalListener<float> mInit;
  Vantor::SignalListener<unsigned int> mSettingsChanged;
  Vantor::SignalListener<Vantor::Key32> mInstanceChanged;
  /// The instance's settings tell of every device choice made through it.
  Vantor::SignalListener<unsigned int> mInstanceSettingsChanged;
};

}  // namespace ORV
