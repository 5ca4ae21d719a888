#pragma once

// The toolkit's start-up: what must be in place before a program's first GUI
// library. Class records and type indices need no step (each class's record
// is constant data, and a type is numbered the first time the program reaches
// it); the constants are below and beside the code that reads them.
//
//   constant                      where                       value (bits)
//   ----------------------------  --------------------------  -----------------------
//   kAlignOrigin, kAlignInvert    render/AlignText.h          shares and signs per alignment
//   kAlignmentKeys                render/LayerProperties.h    the nine alignment words
//   kLegacyAlignmentKeys          layers/VectorCompiler.h     the same, "centre" (0xF62FB426)
//   kVectorFileHeader             layers/VectorSet.h          47 4C 58 00 04 F7 57 25
//   kLogFloor                     style/LogarithmicTransition log2(0.003) (0xC10617D9)
//   kTransistionFloor             style/LogarithmicTransition 1/512
//   kReciprocal_128               render/Builder.h            1/128
//   st_log2_rcp                   here                        1/ln 2 (0x3FB8AA3B)
//   kOnePercentLogFloor           here                        log2(0.01) (0xC0D49A78)

namespace Vantor::GLX {

namespace Detail {

/// 1 / ln 2: log2 by one multiplication.
inline constexpr float st_log2_rcp = 1.44269502f;

}  // namespace Detail

/// log2(0.01): the floor of the approaches of list reordering and of the
/// view port's scroll-to, which end with 1 % of the distance left.
inline constexpr float kOnePercentLogFloor = -6.6438562f;

/// The toolkit's registrations: the twenty layer kinds of the catalogue,
/// after the kinds other parts of the program appended before (an
/// instrument's XY pad). The application, the plug-ins and the test programs
/// call it as they start, before their first GUI library; calling it again
/// changes nothing. Main thread, before other threads use the toolkit.
void SetUpToolkit() noexcept;

}  // namespace Vantor::GLX
