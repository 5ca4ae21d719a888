/*
 * Swaps the global table of GL function pointers for functions that append each call as text to
 * the live recording and answer from its fields. The constructor first points every entry at a
 * generic recorder built from the entry's own type, then overrides the entries that must return a
 * value, fill an output or write down the numbers behind a pointer. Table entries are plain
 * function pointers without captures, so they reach the recording through the static current
 * pointer. The destructor puts the saved table back.
 */
#include "framework/gui/opengl/tests/RecordingGL.h"

#include <algorithm>
#include <cstring>

namespace Vantor::System::Common::Testing {

RecordingGL* RecordingGL::current = nullptr;

namespace {

// Without a live recording the call is dropped; the functions that answer through Current() need
// one.
void Record(std::string call) {
  if (RecordingGL::current) RecordingGL::current->calls.push_back(std::move(call));
}

/// The recording function of every member that only needs writing down.
template <class Signature>
struct Recorder;

// Takes the result and the parameters apart from the entry's pointer type, so Call has exactly the
// signature the table wants.
template <class Result, class... Arguments>
struct Recorder<Result (*)(Arguments...)> {
  template <const char* kName>
  static Result Call(Arguments... arguments) {
    // Qualified, because the member named Call hides the formatting function here.
    Record(Testing::Call(kName, arguments...));
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
};

// A string literal cannot be a template argument, so each GL name gets an array of its own whose
// address can.
#define VANTOR_GL_NAME(name, ...) constexpr char k_##name[] = #name;
VANTOR_GL_FUNCTIONS(VANTOR_GL_NAME)
#undef VANTOR_GL_NAME

RecordingGL& Current() { return *RecordingGL::current; }

unsigned int MakeName() { return RecordingGL::current ? Current().nextName++ : 0; }

// Records the count alone and hands out consecutive names: from nextName 5, a count of 2 gives 5
// and 6 and leaves 7.
template <const char* kName>
void Generate(int count, unsigned int* names) {
  Record(Call(kName, count));
  for (int i = 0; i < count; ++i) names[i] = MakeName();
}

// Copies the names, as a bare pointer would be recorded only as "*": deleting 3 and 4 reads "(2,
// [0x3, 0x4])".
template <const char* kName>
void Delete(int count, const unsigned int* names) {
  Record(Call(kName, count, NameList{std::vector<unsigned int>(names, names + count)}));
}

/// Vector calls, which write down the kSize floats they were given (kSize per element for uniforms).
template <const char* kName, unsigned int kSize>
void Vector(const float* values) {
  Record(Call(kName, Floats{std::vector<float>(values, values + kSize)}));
}

template <const char* kName, unsigned int kSize, class Target>
void VectorAt(Target target, const float* values) {
  Record(Call(kName, target, Floats{std::vector<float>(values, values + kSize)}));
}

template <const char* kName, unsigned int kSize>
void Uniform(int location, int count, const float* values) {
  Record(Call(kName, location, count, Floats{std::vector<float>(values, values + kSize * count)}));
}

int StatusOf(unsigned int object) {
  const auto found = Current().statuses.find(object);
  return found == Current().statuses.end() ? 1 : found->second;
}

// kStatus is the one query answered with the object's status. A name that is neither it nor the
// log length leaves value untouched.
template <const char* kName, unsigned int kStatus>
void GetObjectValue(unsigned int object, unsigned int name, int* value) {
  Record(Call(kName, object, name, value));
  if (name == kStatus) *value = StatusOf(object);
  // GL counts the terminating zero in the length.
  if (name == 0x8B84) *value = static_cast<int>(Current().infoLog.size()) + 1;
}

template <const char* kName>
void GetInfoLog(unsigned int object, int room, int* written, char* log) {
  Record(Call(kName, object, room, written, log));
  const std::string& text = Current().infoLog;
  // room includes the terminating zero: a text of 5 bytes in a room of 4 gives 3 bytes and a
  // written length of 3. A room of 0 makes the length -1, and nothing is written.
  const int length = std::min(static_cast<int>(text.size()), room - 1);
  if (length < 0) return;
  std::memcpy(log, text.data(), static_cast<std::size_t>(length));
  log[length] = 0;
  *written = length;
}

}  // namespace

// mSaved is copied before the body changes gl, so it holds the table as it was.
RecordingGL::RecordingGL() : mSaved(gl) {
  current = this;
#define VANTOR_GL_RECORD(name, ...) gl.name = &Recorder<decltype(gl.name)>::Call<k_##name>;
  VANTOR_GL_FUNCTIONS(VANTOR_GL_RECORD)
#undef VANTOR_GL_RECORD

  gl.glGetError = []() -> unsigned int {
    Record(Call(k_glGetError));
    if (Current().errors.empty()) return 0;
    const unsigned int error = Current().errors.front();
    Current().errors.pop_front();
    return error;
  };
  gl.glGetString = [](unsigned int name) -> const unsigned char* {
    Record(Call(k_glGetString, name));
    const auto found = Current().texts.find(name);
    return reinterpret_cast<const unsigned char*>(found == Current().texts.end() ? nullptr : found->second);
  };
  gl.glGetIntegerv = [](unsigned int name, int* value) {
    Record(Call(k_glGetIntegerv, name, value));
    const auto found = Current().integers.find(name);
    if (found != Current().integers.end()) *value = found->second;
  };
  gl.glCreateProgram = []() -> unsigned int {
    Record(Call(k_glCreateProgram));
    return MakeName();
  };
  gl.glCreateShader = [](unsigned int type) -> unsigned int {
    Record(Call(k_glCreateShader, type));
    return MakeName();
  };
  gl.glShaderSource = [](unsigned int shader, int count, const char* const* texts, const int* lengths) {
    Record(Call(k_glShaderSource, shader, count, texts, lengths));
    // Takes exactly lengths[i] bytes, so a text needs no terminating zero, but lengths must not be
    // null.
    for (int i = 0; i < count; ++i) Current().sources.emplace_back(texts[i], static_cast<std::size_t>(lengths[i]));
  };
  gl.glGetUniformLocation = [](unsigned int program, const char* name) -> int {
    Record(Call(k_glGetUniformLocation, program, name));
    return Current().nextLocation++;
  };
  gl.glGetProgramiv = &GetObjectValue<k_glGetProgramiv, 0x8B82>;
  gl.glGetShaderiv = &GetObjectValue<k_glGetShaderiv, 0x8B81>;
  gl.glGetProgramInfoLog = &GetInfoLog<k_glGetProgramInfoLog>;
  gl.glGetShaderInfoLog = &GetInfoLog<k_glGetShaderInfoLog>;
  gl.glUniform2fv = &Uniform<k_glUniform2fv, 2>;
  gl.glUniform4fv = &Uniform<k_glUniform4fv, 4>;
  gl.glLoadMatrixf = &Vector<k_glLoadMatrixf, 16>;
  gl.glColor4fv = &Vector<k_glColor4fv, 4>;
  gl.glVertexAttrib4fv = &VectorAt<k_glVertexAttrib4fv, 4, unsigned int>;
  // Reads four floats whatever name is, so the caller must always pass four.
  gl.glTexEnvfv = [](unsigned int target, unsigned int name, const float* values) {
    Record(Call(k_glTexEnvfv, target, name, Floats{std::vector<float>(values, values + 4)}));
  };
  gl.glGenBuffers = &Generate<k_glGenBuffers>;
  gl.glGenTextures = &Generate<k_glGenTextures>;
  gl.glGenFramebuffers = &Generate<k_glGenFramebuffers>;
  gl.glGenRenderbuffers = &Generate<k_glGenRenderbuffers>;
  gl.glDeleteBuffers = &Delete<k_glDeleteBuffers>;
  gl.glDeleteTextures = &Delete<k_glDeleteTextures>;
  gl.glDeleteFramebuffers = &Delete<k_glDeleteFramebuffers>;
  gl.glDeleteRenderbuffers = &Delete<k_glDeleteRenderbuffers>;
}

// The whole table is copied back, which also undoes entries a test replaced by hand.
RecordingGL::~RecordingGL() {
  gl = mSaved;
  current = nullptr;
}

}  // namespace Vantor::System::Common::Testing
