#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "product/engine/BatchImport.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/Wizard.h"

#include <iterator>

// The wizard page of a batch import: the source folder, the output folder
// and whether the presets embed their samples, remembered per kind in the
// shell's global settings as one binary property set:
//
//   key     value                                  absent
//   ------  -------------------------------------  ---------------------------
//   Source  the source folder, UTF-16 code units   no source yet
//   Dest    the output folder, UTF-16 code units   GetDest's default
//   Embed   one byte, bit 0: embed the samples     embed
//
// Main thread only.

namespace Kerf {

class Engine;

/// By kind (BatchImport).
inline constexpr Vantor::WStringView kImportTitles[] = {{L"Import REX", 10}, {L"Import RMX", 10}};
inline constexpr Vantor::WStringView kImportSubfolders[] = {{L"Imported REX", 12}, {L"Imported RMX", 12}};
static_assert(std::size(kImportTitles) == std::size(kBatchImportFns));
static_assert(std::size(kImportSubfolders) == std::size(kBatchImportFns));

class ImportPage final : public ORV::StyledType<Vantor::GLX::Form, 3> {
  VANTOR_OBJECT_CLASS(ImportPage, Vantor::GLX::Form, "Kerf::ImportPage")
 public:
  using Section = ORV::StyledType<Vantor::GLX::Form, 2>;
  using Row = ORV::StyledType<ORV::Property<Vantor::GLX::Button, Vantor::GLX::Label, Vantor::GLX::Label>, 4>;
  using Toggle = ORV::StyledType<Vantor::GLX::Button, 4>;

  /// The global setting of each kind's choices.
  static constexpr Vantor::Key32 kKeys[] = {Vantor::Key32(0x18F38025u), Vantor::Key32(0x5AA146D2u)};
  static constexpr Vantor::Key32 kSource{0xD195EB56u};
  static constexpr Vantor::Key32 kDest{0x7C841635u};
  static constexpr Vantor::Key32 kEmbed{0x0D1D0E82u};
  /// The folders the two choosers remember, in the global settings.
  static constexpr Vantor::Key32 kSourcePlace{0xB55F3492u};
  static constexpr Vantor::Key32 kOutputPlace{0xAC769292u};
  /// Where the wizard keeps the running import.
  static constexpr Vantor::Key32 kJob{"BatchImportJob"};

  /// A new page in wizard for engine and kind, updated once.
  static ImportPage& Create(ORV::Wizard& wizard, Engine& engine, BatchImport kind);

  ImportPage(ORV::Wizard& wizard, Engine& engine, BatchImport kind);
  ~ImportPage() override;

  /// Reads the stored choices and shows them.
  void OnUpdate() override;
  /// Mouse-downs on the rows and the toggle choose; every mouse-down stores
  /// the choices and shows them again.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// The stored output folder, else the user presets folder + the kind's subfolder + "/".
  Vantor::WString GetDest();
  /// Imports the source into the output with the progress page in the
  /// wizard; nothing while either folder is missing.
  void Start();

  /// output + the source folder's name + "/": where the presets land.
  static Vantor::WString GetBrowsePath(Vantor::WStringView source, Vantor::WStringView output);

  BatchImport GetKind() const noexcept { return mKind; }
  Row& GetSourceRow() noexcept { return mSourceRow; }
  Row& GetOutputRow() noexcept { return mOutputRow; }
  Toggle& GetEmbedToggle() noexcept { return mEmbedToggle; }
  /// The buttons of the wizard's row, kept in the page's store.
  Vantor::GLX::Button& GetCancelButton() noexcept { return mCancel; }
  Vantor::GLX::Button& GetNextButton() noexcept { return mNext; }

 private:
  Vantor::WString GetSource();
  bool GetEmbed();
  void ChooseFolder(Vantor::Key32 setting, Vantor::Key32 place, Vantor::WStringView title);
  void Load();
  void Save();

  Engine& mEngine;
  BatchImport mKind;
  Section mSourceSection;
  Section mOutputSection;
  Row mSourceRow;
  Row mOutputRow;
  Toggle mEmbedToggle;
  Vantor::Data::Dynamic mSettings;
  // On the heap: the wizard's row holds them, and may outlive the page.
  Vantor::GLX::Button& mCancel;
  Vantor::GLX::Button& mNext;
};

}  // namespace Kerf
