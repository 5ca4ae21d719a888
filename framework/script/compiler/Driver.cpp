/*
 * Runs a compilation from the main path to the linked executable. The public Compile makes a fresh
 * state, compiles the main file into the global scope and links the result. An include directive
 * resolves its path and goes through the same per-file Compile, nested inside the parse of the
 * including file, so state.path has to be put back afterwards. Tokeniser, syntax and type errors
 * are all turned into Error, which the entry publishes under the path of the failing file.
 */
#include "framework/core/Conversions.h"
#include "framework/core/file/Path.h"
#include "framework/script/Log.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/compiler/Scope.h"
#include "framework/script/compiler/TextFile.h"
#include "framework/script/compiler/Tokens.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Profiler.h"

namespace Vantor::VM::Detail {

namespace {

constexpr char kCompileWord[] = "compile";
constexpr Key32 kIdProperty{"id"};
constexpr Key32 kValueProperty{"value"};

/// "compile" and the file name of path, with a space between for the
/// whole compilation's label, cut to the label size.
CString TimingLabel(WStringView path, bool spaced) {
  CString label(kCompileWord);
  if (spaced) label.Append(CStringView(Debug::kSpace));
  label.Append(ToCString(File::SplitFilename(path).Get<1>()).GetView());
  if (label.GetSize() > CompilerImpl::kLabelSize) label.SetSize(CompilerImpl::kLabelSize);
  return label;
}

double ReadClock() noexcept { return Debug::Detail::GetHighResTime(); }

/// The folder of the locator whose id is the key of name, or null.
const File::FileSystem::Locator* FindLocator(File::FileSystem& fileSystem, Key32 name, WStringView& folder) {
  for (File::FileSystem::Locator* locator = fileSystem.GetList().GetFirst(); locator; locator = locator->GetNext()) {
    Key32 id = kZeroKey;
    locator->OnGetProperty2(Address::Of<Key32>(kIdProperty), &id);
    if (id != name) continue;
    // folder is handed over only on a match, so without one the caller's value stays as it was.
    locator->OnGetProperty2(Address::Of<WStringView>(kValueProperty), &folder);
    return locator;
  }
  return nullptr;
}

}  // namespace

void CompilerImpl::Log(CStringView label, double start) const {
  // The clock counts milliseconds: a difference of 250 is logged as 0.25 seconds.
  const double seconds = (ReadClock() - start) / 1000.0;
  Debug::Detail::Print(log, Debug::kLogTrace, label, ToCString(static_cast<float>(seconds), 3));
}

Executable& CompilerImpl::Compile(WStringView path, TBindings& bindings, IDE::Client& client) {
  const CString label = TimingLabel(path, true);
  const double start = ReadClock();
  Bindings& registry = bindings;
  if (!registry.IsFinalised()) registry.Finalise();

  Vantor::Detail::Allocator& allocator = Vantor::Detail::CreateAllocator(Vantor::Detail::kBlockAllocatorKind);
  // Drops the previous state before the next is built; with it goes the compiler's hold on the
  // last executable.
  mState.reset();
  mState = std::make_unique<State>(client, allocator);
  mState->bindings = &bindings;
  mState->executable = Executable::Create(registry).Get();
  mKeptErrors.Clear();
  try {
    CompileAndLink(path);
  } catch (const Error& error) {
    Fail(error);
  } catch (...) {
    // Exceptions other than Error go on to the caller, but the bindings are let go first, as on
    // the normal way out.
    mState->bindings = Reference<TBindings>();
    Log(label.GetView(), start);
    throw;
  }
  mState->bindings = Reference<TBindings>();
  Log(label.GetView(), start);
  return *mState->executable;
}

void CompilerImpl::CompileAndLink(WStringView path) {
  try {
    // Declared outside the block below because Link reads the global layout after the global scope
    // has closed.
    LayoutTemplateImpl<false> globals;
    ExecutableImpl& executable = *mState->executable;
    {
      GlobalScope global(*this, globals, executable.GetMainCode());
      // Placed at the start of the file that is not there, as an editor names a place.
      if (!Compile(path, global, VM::Source{})) throw SyntaxError{VM::Source{0, 0, 0}, kErrorPathNotFound};
    }
    Array<FunctionLayout> functions;
    for (const auto& entry : mState->layouts)
      functions.Append({const_cast<ScriptFunction*>(entry.key), &entry.value->layout});
    executable.Link(globals.layout, functions.GetView());
  } catch (const SyntaxError& error) {
    mKeptErrors.Append(CString(error.message));
    // Error takes its own copy of the text, which the caught exception only views.
    throw Error(error.position, CString(kErrorStageCompile), CString(error.message));
  } catch (const TypeError& error) {
    mKeptErrors.Append(CString(error.message));
    throw Error(error.position, CString(kErrorStageCompile), CString(error.message));
  }
}

void CompilerImpl::Fail(const Error& error) {
  ExecutableImpl& executable = *mState->executable;
  executable.MakeHarmless();
  const Array<WString>& paths = executable.GetSourcePaths();
  const unsigned int file = error.GetSource().file;
  // An index with no path falls back to the main file: with two files, 1 gives paths[1] and 5
  // gives paths[0]. The main file's path is appended before its parsing starts, so a parsing error
  // finds an entry.
  const WStringView path = (file < paths.GetSize() ? paths[file] : paths[0]).GetView();
  PublishError(GetResourcePool(), path, error.GetSource(), CString(error.GetStage()), CString(error.GetMessage()));
}

bool CompilerImpl::Compile(WStringView path, Scope& scope, VM::Source at) {
  State& state = *mState;
  ExecutableImpl& executable = *state.executable;
  // The count before this file is appended is its index: the third file gets 2.
  const unsigned int fileIndex = executable.GetSourcePaths().GetSize();
  File::ResourcePool& pool = GetResourcePool();
  // Held until the file is parsed. Includes lock again inside it, so the lock must allow nesting
  // on one thread.
  const File::FileSystem::Lock lock(pool.GetFileSystem());
  File::ResourcePool::Token& token = pool.RetrieveToken(lock, &Open::Call, SourceFileType(), path, {});
  // Keyed by the pool's token, so two spellings of a path that reach the same token compile once.
  bool& compiled = state.included.Retrieve(static_cast<const void*>(&token), false);
  if (compiled) return !token.missing;
  // Indexes 0 to 255 fit the byte in a source position; 256 would wrap to 0 and blame the main
  // file.
  if (fileIndex >= kMaxFiles) throw SyntaxError{at, kErrorInternalError};
  // Set before parsing, so a file that includes itself, directly or through another, finds the
  // mark and stops there.
  compiled = true;

  // Has to come before parsing: errors and instructions refer to the file by this index.
  executable.GetSourcePaths().Append(WString(token.path));
  state.path = token.path.GetView();
  state.client->AddFile(path, *token.object);

  using Bytes = ObjectOf<Array<unsigned char>>;
  // Stays empty when the object holds no bytes; the parse then has no text and the result still
  // tells whether the file was missing.
  CStringView text;
  if (token.object->IsA<Bytes>()) {
    const Array<unsigned char>& bytes = static_cast<Bytes&>(*token.object).GetValue();
    text = CStringView(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  }
  try {
    Source source{{0, static_cast<unsigned char>(fileIndex)}, Reference<Token, false>()};
    source.root = mTokeniser.Parse(text, false).Get();
    const CString label = TimingLabel(path, false);
    const double start = ReadClock();
    Token* cursor = FirstChild(*source.root);
    ParseScope(source, cursor, scope);
    Log(label.GetView(), start);
  } catch (const File::Detail::Tokeniser::Error& error) {
    // A nested file converts its own tokeniser errors before they get here, so fileIndex names the
    // right file.
    const VM::Source where{ClampLine(error.Get<0>()), static_cast<unsigned char>(fileIndex),
                           ClampColumn(error.Get<2>())};
    throw Error(where, CString(kErrorStageParse), CString(error.Get<1>()));
  }
  return !token.missing;
}

void CompilerImpl::Include(const Source& source, Scope& scope, CStringView text) {
  State& state = *mState;
  // Kept because the nested Compile points state.path at the included file; the last line restores
  // it for the next include.
  const WStringView including = state.path;
  WStringView base = File::SplitFilename(including).Get<0>();
  CStringView relative = text;
  // "[lib]math/vec.txt" closes at 4: the name is "lib" and the relative part "math/vec.txt". With
  // no closing bracket the whole text is the path.
  if (text.GetSize() > 1 && text[0] == '[') {
    for (unsigned int close = 1; close < text.GetSize(); ++close) {
      if (text[close] != ']') continue;
      const Key32 name(CStringView(text.GetData() + 1, close - 1));
      const File::FileSystem::Lock lock(GetResourcePool().GetFileSystem());
      WStringView folder = base;
      // An unknown name leaves the including file's folder as the base, yet the bracketed part is
      // still cut off.
      if (FindLocator(GetResourcePool().GetFileSystem(), name, folder)) base = folder;
      relative = CStringView(text.GetData() + close + 1, text.GetSize() - close - 1);
      break;
    }
  }
  const WString full = File::ResolveRelativePath(base, ToWString(relative).GetView());
  // The pool tells whether its file system found the file: sources may come
  // from locators other than the disk.
  if (!Compile(full.GetView(), scope, source.position)) SyntaxError::Throw(source, kErrorPathNotFound);
  state.path = including;
}

}  // namespace Vantor::VM::Detail
