#include "framework/gui/opengl/ShaderMatrix.h"

#include "framework/core/StringHelpers.h"
#include "framework/gui/opengl/CheckGLError.h"
#include "framework/gui/opengl/GLConstants.h"
#include "framework/gui/opengl/GLFunctions.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Log.h"

namespace Vantor::System::Common {

namespace {

constexpr char kIfMarker[] = "#IF(";
constexpr char kIfNotMarker[] = "#IFN(";

bool IsDefined(OpenGL::ShaderMatrix::Defines defines, const unsigned char* name, unsigned int length) {
  for (const CStringView& define : defines)
    if (define.GetSize() == length &&
        Detail::MatchesAt<ExactMatch>(define.GetData(), {reinterpret_cast<const char*>(name), length}))
      return true;
  return false;
}

/// Where a marker's name, from nameStart on, ends: at the first ")" after it, or without one at the end of
/// the marker's line.
unsigned int FindNameEnd(const Array<unsigned char>& text, unsigned int nameStart) {
  for (unsigned int at = nameStart; at < text.GetSize(); ++at)
    if (text[at] == ')') return at;
  unsigned int end = nameStart;
  while (end < text.GetSize() && text[end] != '\n' && text[end] != '\r') ++end;
  return end;
}

/// Settles every marker of the kind: a marker is kept (blanked up to its ")") when its name is defined and
/// keepDefined is true, or when it is not and keepDefined is false; otherwise "//" and a space take the place
/// of its first three bytes and the rest of its line is a comment. Settled markers hold neither "#" nor any
/// byte of a marker, so the search goes on after each one.
void SettleMarkers(Array<unsigned char>& text, CStringView marker, OpenGL::ShaderMatrix::Defines defines,
                   bool keepDefined) {
  const unsigned int size = text.GetSize();
  for (unsigned int at = 0; at + marker.GetSize() <= size; ++at) {
    if (!Detail::MatchesAt<ExactMatch>(reinterpret_cast<const char*>(text.GetData() + at), marker)) continue;
    const unsigned int nameStart = at + marker.GetSize();
    const unsigned int nameEnd = FindNameEnd(text, nameStart);
    if (IsDefined(defines, text.GetData() + nameStart, nameEnd - nameStart) == keepDefined) {
      const unsigned int blankEnd = nameEnd < size && text[nameEnd] == ')' ? nameEnd + 1 : nameEnd;
      for (unsigned int i = at; i < blankEnd; ++i) text[i] = ' ';
    } else {
      text[at] = '/';
      text[at + 1] = '/';
      text[at + 2] = ' ';
    }
  }
}

/// Blank bytes of an info log line: every byte whose signed value is at most 32, the control characters, the
/// space and the bytes from 0x80 up.
bool IsLogBlank(char c) noexcept { return static_cast<signed char>(c) <= 32; }

/// The eight steps of one program: create, compile both shaders, attach, bind the attributes, link, look up
/// the uniforms, check the link, let the program hold the shaders alone.
bool BuildProgram(OpenGL::ProgramRecord& record, OpenGL::ShaderMatrix::Defines defines, const char* attribute1) {
  using ShaderMatrix = OpenGL::ShaderMatrix;
  record.program = gl.glCreateProgram();
  const unsigned int vertex =
      ShaderMatrix::CreateShader(GL::kVertexShader, ShaderMatrix::vertexSource->GetData(), defines);
  const unsigned int fragment =
      ShaderMatrix::CreateShader(GL::kFragmentShader, ShaderMatrix::fragmentSource->GetData(), defines);
  gl.glAttachShader(record.program, vertex);
  gl.glAttachShader(record.program, fragment);
  gl.glBindAttribLocation(record.program, 0, "position");
  gl.glBindAttribLocation(record.program, 1, attribute1);
  gl.glLinkProgram(record.program);
  // Looked up before the link status is known: a program that failed answers -1, and is never used.
  record.viewportOrigin = gl.glGetUniformLocation(record.program, "g_viewport_origin");
  record.viewportSize = gl.glGetUniformLocation(record.program, "g_viewport_size");
  record.offset = gl.glGetUniformLocation(record.program, "g_offset");
  record.scale = gl.glGetUniformLocation(record.program, "g_scale");
  record.colour = gl.glGetUniformLocation(record.program, "g_colour");
  const bool linked = ShaderMatrix::CheckShader(static_cast<int>(record.program), WStringView());
  gl.glDeleteShader(vertex);
  gl.glDeleteShader(fragment);
  return linked;
}

}  // namespace

Array<unsigned char> OpenGL::ShaderMatrix::Preprocess(ArrayViewOfType<const unsigned char> source, Defines defines) {
  Array<unsigned char> text(source);
  if (text.GetSize() < 4) return text;
  // Every "#IF(" marker before any "#IFN(" one; the first kind never matches the second, whose fourth byte is N.
  SettleMarkers(text, CStringView(kIfMarker), defines, true);
  if (text.GetSize() >= 5) SettleMarkers(text, CStringView(kIfNotMarker), defines, false);
  return text;
}

unsigned int OpenGL::ShaderMatrix::CreateShader(unsigned int type, ArrayViewOfType<const unsigned char> source,
                                                Defines defines) {
  const Array<unsigned char> text = Preprocess(source, defines);
  if (text.Empty()) return 0;
  const unsigned int shader = gl.glCreateShader(type);
  // The length goes along, so the text needs no terminating zero.
  const char* data = reinterpret_cast<const char*>(text.GetData());
  const int length = static_cast<int>(text.GetSize());
  gl.glShaderSource(shader, 1, &data, &length);
  gl.glCompileShader(shader);
  return shader;
}

bool OpenGL::ShaderMatrix::CheckShader(int name, WStringView label) {
  const bool program = label.Empty();
  const auto object = static_cast<unsigned int>(name);
  const auto getStatus = program ? gl.glGetProgramiv : gl.glGetShaderiv;
  int status = 0;
  getStatus(object, program ? GL::kLinkStatus : GL::kCompileStatus, &status);
  if (status) return true;

  int length = 0;
  getStatus(object, GL::kInfoLogLength, &length);
  if (length < 0) length = 0;
  Array<char> buffer(static_cast<unsigned int>(length) + 2);
  buffer[static_cast<unsigned int>(length) + 1] = 0;
  int written = 0;
  (program ? gl.glGetProgramInfoLog : gl.glGetShaderInfoLog)(object, length, &written, buffer.GetData());
  // A GL never writes more than it was given room for; a count beyond that is not believed.
  if (written < 0 || written > length) written = written < 0 ? 0 : length;
  for (const CStringView& line : Explode(CStringView(buffer.GetData(), static_cast<unsigned int>(written)), '\n'))
    Debug::Detail::Print(log, Debug::kLogDeprecated, Trim(line, IsLogBlank));
  return false;
}

bool OpenGL::ShaderMatrix::Init(OpenGL& renderer) {
  CheckGLError check("Init");
  static constexpr char kTextured[] = "TX";
  const CStringView textured[] = {CStringView(kTextured)};
  const bool untexturedLinked = BuildProgram(renderer.untexturedProgram, Defines(), "colour");
  const bool texturedLinked = BuildProgram(renderer.texturedProgram, Defines(textured, 1), "texcoord");
  renderer.currentProgram = &renderer.untexturedProgram;
  gl.glUseProgram(renderer.untexturedProgram.program);
  gl.glEnableVertexAttribArray(0);
  return untexturedLinked && texturedLinked;
}

void OpenGL::ShaderMatrix::Deinit(OpenGL& renderer) {
  gl.glDisableVertexAttribArray(0);
  gl.glDeleteProgram(renderer.untexturedProgram.program);
  gl.glDeleteProgram(renderer.texturedProgram.program);
}

template <bool Flip>
void OpenGL::ShaderMatrix::InitViewPort(OpenGL& renderer, const Size<int>& size, int density) {
  gl.glViewport(0, 0, size.width * density, size.height * density);
  const auto width = static_cast<float>(size.width);
  const auto height = static_cast<float>(size.height);
  const float origin[2] = {-width * 0.5f, -height * 0.5f};
  const float scale[2] = {width * 0.5f, Flip ? -height * 0.5f : height * 0.5f};
  for (ProgramRecord* record : {&renderer.untexturedProgram, &renderer.texturedProgram}) {
    gl.glUseProgram(record->program);
    gl.glUniform2fv(record->viewportOrigin, 1, origin);
    gl.glUniform2fv(record->viewportSize, 1, scale);
    renderer.currentProgram = record;
  }
}

template void OpenGL::ShaderMatrix::InitViewPort<false>(OpenGL&, const Size<int>&, int);
template void OpenGL::ShaderMatrix::InitViewPort<true>(OpenGL&, const Size<int>&, int);

void OpenGL::ShaderMatrix::Use(OpenGL& renderer, ProgramRecord& program) noexcept {
  if (renderer.currentProgram == &program) return;
  renderer.currentProgram = &program;
  gl.glUseProgram(program.program);
  gl.glEnableVertexAttribArray(0);
}

void OpenGL::ShaderMatrix::Place(OpenGL& renderer, ProgramRecord& program, const Transform& transform,
                                 const Colour& colour) {
  Use(renderer, program);
  const float offset[2] = {transform.offsetX, transform.offsetY};
  const float scale[2] = {transform.scaleX, transform.scaleY};
  const Colour tint = GetDrawColour(transform, colour);
  gl.glUniform2fv(program.offset, 1, offset);
  gl.glUniform2fv(program.scale, 1, scale);
  gl.glUniform4fv(program.colour, 1, &tint.red);
}

}  // namespace Vantor::System::Common
