#pragma once

#include <lua.hpp>

#include <stdexcept>

namespace Vantor::VM::Detail {

/// A Lua 5.4 state holding one function, made by a chunk that returns it;
/// the benchmarks' peer interpreter. With libraries, the chunk sees Lua's
/// standard libraries (tostring, string, table...).
class LuaPeer {
 public:
  explicit LuaPeer(const char* chunk, bool libraries = false) : mState(luaL_newstate()) {
    if (mState == nullptr) throw std::runtime_error("no Lua state");
    if (libraries) luaL_openlibs(mState);
    if (luaL_loadstring(mState, chunk) != LUA_OK || lua_pcall(mState, 0, 1, 0) != LUA_OK || !lua_isfunction(mState, -1))
      throw std::runtime_error("Lua chunk failed");
  }
  ~LuaPeer() { lua_close(mState); }
  LuaPeer(const LuaPeer&) = delete;
  LuaPeer& operator=(const LuaPeer&) = delete;

  /// Pushes the function, ready for arguments and lua_call.
  lua_State* PushFunction() {
    lua_pushvalue(mState, 1);
    return mState;
  }

  /// Calls the function without arguments; the integer it returns.
  lua_Integer CallForInteger() {
    lua_call(PushFunction(), 0, 1);
    const lua_Integer result = lua_tointeger(mState, -1);
    lua_pop(mState, 1);
    return result;
  }

 private:
  lua_State* mState;
};

}  // namespace Vantor::VM::Detail
