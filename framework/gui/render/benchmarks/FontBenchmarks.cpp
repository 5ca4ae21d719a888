#include "framework/core/AutoNull.h"
#include "framework/core/Library.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/Truncate.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/WrapText.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/testing/TickShare.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <chrono>
#include <string>

// Fonts and text measuring against the 25 ms main-thread tick: the first
// build of a text of 500 distinct glyphs (every glyph rasterised into a
// fresh atlas) beside FreeType's own loading and rendering of the same
// glyphs (peer_ratio: FreeType's time over ours), and the wrap and path
// truncation of label-sized texts. The renderer is the null one, so the
// figures are the font engine's alone.

namespace {

using namespace Vantor;
using namespace Vantor::GLX;
using namespace Vantor::GLX::Detail;

const std::string kFont = std::string(KERF_RENDER_TEST_DATA) + "/DejaVuSans.ttf";
constexpr unsigned int kGlyphs = 500;
constexpr float kSize = 12;

/// What the GUI library holds for fonts, for one benchmark run.
struct Fonts {
  explicit Fonts(unsigned int density) {
    const File::FileSystem::Lock lock(pool->GetFileSystem());
    File::CreateStandardLocator()->Attach(lock, false);
    InitGeometry(*Vantor::Detail::NullInstance<System::Renderer>::instance, density);
    CreateFonts(*pool);
    for (const char c : kFont) path.Append(static_cast<wchar_t>(c));
  }
  ~Fonts() { ReleaseFonts(); }

  /// A new font each time: the table is emptied first.
  Font& Fresh(unsigned int density) {
    ReleaseFonts();
    InitGeometry(*Vantor::Detail::NullInstance<System::Renderer>::instance, density);
    CreateFonts(*pool);
    Font::FaceDesc face;
    face.data = RetrieveBlob(*pool, path.GetView());
    face.size = {kSize, kSize};
    return *Font::Retrieve({&face, 1});
  }

  Reference<Vantor::Object, false> core{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> files{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<Vantor::Object, false> nulls{&Vantor::Detail::The<Vantor::Detail::AutoLibrary<kLibraryKey>>::Aquire()};
  Reference<File::ResourcePool> pool{File::ResourcePool::Create("Font benchmarks", *File::FileSystem::Create(true))};
  WString path;
};

/// 500 characters DejaVu Sans has, each once.
WString DistinctGlyphs() {
  WString text;
  for (wchar_t c = 0x21; text.GetSize() < kGlyphs; ++c)
    if ((c < 0x7F || c > 0xA0) && c != 0xAD) text.Append(c);
  return text;
}

/// FreeType alone on the same glyphs: each loaded, copied and rendered as
/// the font asks for it.
class Peer {
 public:
  explicit Peer(unsigned int density) {
    FT_Init_FreeType(&mLibrary);
    FT_New_Face(mLibrary, kFont.c_str(), 0, &mFace);
    FT_Set_Char_Size(mFace, 768, 768, 72 * density, 72 * density);
  }
  ~Peer() {
    FT_Done_Face(mFace);
    FT_Done_FreeType(mLibrary);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  void LoadAndRender(const WString& text) const {
    for (const wchar_t c : text) {
      FT_Load_Glyph(mFace, FT_Get_Char_Index(mFace, static_cast<FT_ULong>(c)), FT_LOAD_NO_AUTOHINT);
      FT_Glyph glyph = nullptr;
      FT_Get_Glyph(mFace->glyph, &glyph);
      FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1);
      benchmark::DoNotOptimize(glyph);
      FT_Done_Glyph(glyph);
    }
  }

 private:
  FT_Library mLibrary = nullptr;
  FT_Face mFace = nullptr;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// The first build of a text of 500 distinct glyphs in a fresh font (every
/// glyph loaded, rendered and placed, the atlas grown and repacked twice),
/// at density range(0). The iteration time is ours; "peer_ratio" is
/// FreeType's time for the same glyphs over ours.
void FirstBuildOfDistinctGlyphs(benchmark::State& state) {
  const unsigned int density = static_cast<unsigned int>(state.range(0));
  Fonts fonts(density);
  const Peer peer(density);
  const WString text = DistinctGlyphs();
  double ours = 0;
  double theirs = 0;
  for (auto _ : state) {
    Font& font = fonts.Fresh(density);
    const auto start = std::chrono::steady_clock::now();
    const Reference<Font::Text> built(&font.CreateText(text.GetView(), kOrigin, kNormal));
    const double seconds = Seconds(start);
    benchmark::DoNotOptimize(built.Get());
    const auto peerStart = std::chrono::steady_clock::now();
    peer.LoadAndRender(text);
    theirs += Seconds(peerStart);
    ours += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["peer_ratio"] = ours > 0 ? theirs / ours : 0;
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(FirstBuildOfDistinctGlyphs)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

/// About 2 kB of prose wrapped to a 300-unit column.
void WrapTwoKilobytes(benchmark::State& state) {
  Fonts fonts(1);
  const Font& font = fonts.Fresh(1);
  WString text;
  const WStringView words(L"slice the loop at each transient and play it from the keys ");
  while (text.GetSize() < 2048) text.Append(words);
  font.GetTextWidth(text.GetView());
  for (auto _ : state) {
    float width = 300;
    const Array<WString> lines = WrapText(font, width, text.GetView());
    benchmark::DoNotOptimize(lines.GetData());
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(WrapTwoKilobytes)->Unit(benchmark::kMicrosecond);

/// A path of 200 characters shortened to 150 units.
void TruncatePathOf200(benchmark::State& state) {
  Fonts fonts(1);
  const Font& font = fonts.Fresh(1);
  WString path;
  while (path.GetSize() < 190) path.Append(WStringView(L"Samples/Drums/"));
  path.SetSize(190);
  path.Append(WStringView(L"/kick.wav"));
  path.Append(L'x');
  font.GetTextWidth(path.GetView());
  for (auto _ : state) {
    WString shortened = path;
    TruncatePath(font, 150, shortened);
    benchmark::DoNotOptimize(shortened.GetData());
  }
  Vantor::Testing::SetTickShare(state);
}
BENCHMARK(TruncatePathOf200)->Unit(benchmark::kMicrosecond);

}  // namespace
