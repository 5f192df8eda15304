// The binding between the scripts and the engine when memory runs out while it builds
// an object for a script: after the object's constructor, for the binding's own record
// of it. The construction fails as Lua's memory error and the object goes.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <luabind/luabind.hpp>

#include "lauxlib.h"
#include "lualib.h"
#include "script_memory.h"
#include "support/process.h"
#include "support/sanitizers.h"

namespace {

// Its constructor takes every byte the address-space limit leaves, in ever smaller
// blocks chained through themselves, so the binding's record of it comes next when
// nothing is left; its destructor gives them back.
class Hoarder {
 public:
  Hoarder() {
    live_++;
    for (size_t size = 1 << 20; size >= sizeof(void*); size /= 2)
      while (void* block = malloc(size)) {
        *static_cast<void**>(block) = blocks_;
        blocks_ = block;
      }
  }
  ~Hoarder() {
    live_--;
    while (blocks_) {
      void* next = *static_cast<void**>(blocks_);
      free(blocks_);
      blocks_ = next;
    }
  }
  Hoarder(const Hoarder&) = delete;
  Hoarder& operator=(const Hoarder&) = delete;

  static int live_;

 private:
  void* blocks_ = nullptr;
};

int Hoarder::live_ = 0;

TEST(BindingWithoutMemory, ObjectWithoutRoomForItsRecordIsLuasMemoryError) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "no address-space limit under sanitizers";
#endif
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  luabind::open(L);
  watchScriptMemory(L);
  luabind::module(L)[luabind::class_<Hoarder>("Hoarder").def(luabind::constructor<>())];
  ASSERT_EQ(luaL_loadstring(L, "ok, message = pcall(Hoarder)"), 0);

  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = AddressSpaceInUse(getpid()) + (rlim_t(16) << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  int status = lua_pcall(L, 0, 0, 0);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);

  ASSERT_EQ(status, 0) << lua_tostring(L, -1);
  lua_getglobal(L, "ok");
  lua_getglobal(L, "message");
  EXPECT_FALSE(lua_toboolean(L, -2));
  EXPECT_STREQ(lua_tostring(L, -1), "not enough memory");
  EXPECT_EQ(Hoarder::live_, 0);
  lua_close(L);
}

}  // namespace
