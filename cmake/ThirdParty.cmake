# Lua 5.1.5 and luabind from Debian's source packages, fetched at configure time,
# checked against pinned hashes and cached in the build tree.

set(QUARN_DEPS_DIR ${CMAKE_BINARY_DIR}/_deps CACHE PATH "Where fetched source packages are kept")

set(LUA_DEB_VERSION 5.1.5-9)
set(LUA_ORIG lua5.1_5.1.5.orig.tar.gz)
set(LUA_ORIG_SHA256 2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333)
set(LUA_DEBIAN lua5.1_5.1.5-9.debian.tar.xz)
set(LUA_DEBIAN_SHA256 c39fc17b2ce09aa17771af49b9f40465a2458913ff2e25ff967fe32aada0737f)

set(LUABIND_DEB_VERSION 0.9.1+git20150823+dfsg-3)
set(LUABIND_ORIG luabind_0.9.1+git20150823+dfsg.orig.tar.xz)
set(LUABIND_ORIG_SHA256 4bdf84ad24774c638c3032a4b00a0fb76fe2decdc43238e61c9bb3e2b36bbde0)
set(LUABIND_DEBIAN luabind_0.9.1+git20150823+dfsg-3.debian.tar.xz)
set(LUABIND_DEBIAN_SHA256 d8af1ff274452a775b24b626815b5c544e2314e48976ad0f1af7c089d6153e34)

function(quarn_fetch_debian_source package version)
  set(files)
  foreach(pair IN LISTS ARGN)
    list(APPEND files ${pair})
  endforeach()
  execute_process(
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/fetch-debian-source.sh ${QUARN_DEPS_DIR}/download
            ${package}=${version} ${files}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not fetch the Debian source package ${package}=${version}")
  endif()
endfunction()

# Unpacks ORIG into DEST once, then applies the listed patches of the DEBIAN tarball.
function(quarn_unpack orig debian dest top)
  set(stamp ${dest}/.unpacked)
  if(EXISTS ${stamp})
    return()
  endif()
  file(REMOVE_RECURSE ${dest})
  file(MAKE_DIRECTORY ${dest})
  file(ARCHIVE_EXTRACT INPUT ${QUARN_DEPS_DIR}/download/${orig} DESTINATION ${dest})
  file(ARCHIVE_EXTRACT INPUT ${QUARN_DEPS_DIR}/download/${debian} DESTINATION ${dest}/${top})
  foreach(p IN LISTS ARGN)
    execute_process(COMMAND patch -p1 -s -i debian/patches/${p}
                    WORKING_DIRECTORY ${dest}/${top} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "patch ${p} does not apply")
    endif()
  endforeach()
  file(WRITE ${stamp} "")
endfunction()

quarn_fetch_debian_source(lua5.1 ${LUA_DEB_VERSION}
  ${LUA_ORIG}:${LUA_ORIG_SHA256} ${LUA_DEBIAN}:${LUA_DEBIAN_SHA256})
quarn_fetch_debian_source(luabind ${LUABIND_DEB_VERSION}
  ${LUABIND_ORIG}:${LUABIND_ORIG_SHA256} ${LUABIND_DEBIAN}:${LUABIND_DEBIAN_SHA256})

quarn_unpack(${LUA_ORIG} ${LUA_DEBIAN} ${QUARN_DEPS_DIR}/lua lua-5.1.5
  0004-Fix-stack-overflow-in-vararg-functions.patch)
quarn_unpack(${LUABIND_ORIG} ${LUABIND_DEBIAN} ${QUARN_DEPS_DIR}/luabind luabind-0.9.1+git20150823+dfsg
  02_fix_potential_null_ptr_dereference_in_adopt_policy.patch)

set(LUA_SOURCE_DIR ${QUARN_DEPS_DIR}/lua/lua-5.1.5 CACHE INTERNAL "")
set(LUABIND_SOURCE_DIR ${QUARN_DEPS_DIR}/luabind/luabind-0.9.1+git20150823+dfsg CACHE INTERNAL "")

# Replaces TEXT in the variable's content; a TEXT that is not there fails the configure,
# so a changed header can never lose one of our edits silently.
function(quarn_replace_text variable text replacement)
  string(FIND "${${variable}}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the fetched source holds no \"${text}\": the edit does not apply")
  endif()
  string(REPLACE "${text}" "${replacement}" replaced "${${variable}}")
  set(${variable} "${replaced}" PARENT_SCOPE)
endfunction()

# --- Lua core ---------------------------------------------------------------
set(LUA_CORE_NAMES lapi lauxlib lbaselib lcode ldblib ldebug ldo ldump lfunc lgc linit liolib
    lmathlib lmem loadlib lobject lopcodes loslib lstate lstring lstrlib ltable ltablib ltm
    lundump lvm lzio)

# Copies Lua's sources and headers into DEST, but those whose names match SKIP and
# luaconf.h, which is written with TEXT replaced.
function(quarn_copy_lua_sources dest skip text replacement)
  file(MAKE_DIRECTORY ${dest})
  file(GLOB files ${LUA_SOURCE_DIR}/src/*.c ${LUA_SOURCE_DIR}/src/*.h)
  foreach(f IN LISTS files)
    get_filename_component(n ${f} NAME)
    if(NOT n MATCHES "${skip}|^luaconf\\.h$")
      file(COPY_FILE ${f} ${dest}/${n} ONLY_IF_DIFFERENT)
    endif()
  endforeach()
  file(READ ${LUA_SOURCE_DIR}/src/luaconf.h conf)
  quarn_replace_text(conf "${text}" "${replacement}")
  file(WRITE ${dest}/luaconf.h.new "${conf}")
  file(COPY_FILE ${dest}/luaconf.h.new ${dest}/luaconf.h ONLY_IF_DIFFERENT)
endfunction()

# The engine's core is compiled from a copy of the sources without the stock lexer and
# parser, headers included, so the only llex.h and lparser.h it can see are ours.
# Userdata are aligned for the strictest type of x86-64 (16 bytes): luabind keeps C++
# objects that need it inside them.
set(LUA_CORE_DIR ${QUARN_DEPS_DIR}/lua51_core)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated/luabind/luabind)
quarn_copy_lua_sources(${LUA_CORE_DIR} "^(llex|lparser)\\."
  "union { double u; void *s; long l; }" "union { double u; void *s; long l; long double ld; }")

set(LUA_CORE_SOURCES)
foreach(n IN LISTS LUA_CORE_NAMES)
  list(APPEND LUA_CORE_SOURCES ${LUA_CORE_DIR}/${n}.c)
endforeach()
# Stock Lua turns numbers into ints with a plain cast (lua_number2int), which is
# undefined for values out of range (t[1e40], string.rep("x", 1e300)): by design, so
# the fetched core is kept out of that one check.
set(LUA_FETCHED_OPTIONS -w)
if(QUARN_SANITIZE OR QUARN_FUZZ)
  list(APPEND LUA_FETCHED_OPTIONS -fno-sanitize=float-cast-overflow)
endif()
set_source_files_properties(${LUA_CORE_SOURCES} PROPERTIES LANGUAGE CXX
                            COMPILE_OPTIONS "${LUA_FETCHED_OPTIONS}")

# The engine's Lua: stock core and libraries, our own lexer and parser.
file(GLOB FRONTEND_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/script_frontend/*.cpp)
# Our own lexer and parser get the warnings of our code.
set_source_files_properties(${FRONTEND_SOURCES} PROPERTIES COMPILE_OPTIONS "${QUARN_WARNINGS}")
add_library(lua51 STATIC ${LUA_CORE_SOURCES} ${FRONTEND_SOURCES})
target_include_directories(lua51 PUBLIC ${CMAKE_SOURCE_DIR}/script_frontend ${LUA_CORE_DIR})
target_compile_definitions(lua51 PUBLIC LUA_USE_LINUX)
target_link_libraries(lua51 PUBLIC m ${CMAKE_DL_LIBS})

# The stock front end with the vararg `arg` compatibility off: the reference for
# tests, compiled from a copy of the sources whose luaconf.h has that option undone.
set(LUA_REF_DIR ${QUARN_DEPS_DIR}/lua51_ref)
quarn_copy_lua_sources(${LUA_REF_DIR} "^$" "#define LUA_COMPAT_VARARG" "#undef LUA_COMPAT_VARARG")
set(LUA_REF_SOURCES)
foreach(n IN LISTS LUA_CORE_NAMES ITEMS llex lparser)
  list(APPEND LUA_REF_SOURCES ${LUA_REF_DIR}/${n}.c)
endforeach()
set_source_files_properties(${LUA_REF_SOURCES} ${LUA_REF_DIR}/luac.c ${LUA_REF_DIR}/print.c
  PROPERTIES LANGUAGE CXX COMPILE_OPTIONS "${LUA_FETCHED_OPTIONS}")
# Stock Lua looks an int key up in the array part as key-1 (luaH_getnum), which
# overflows for the key -2^31 (t[-2^31], or the constant -2147483648 as the compiler
# files it): harmless by design, so the fetched table code alone is kept out of that
# one check, as stock Lua must run every valid script.
if(QUARN_SANITIZE OR QUARN_FUZZ)
  set_property(SOURCE ${LUA_CORE_DIR}/ltable.c ${LUA_REF_DIR}/ltable.c APPEND
               PROPERTY COMPILE_OPTIONS -fno-sanitize=signed-integer-overflow)
endif()
add_library(lua51_ref STATIC ${LUA_REF_SOURCES})
target_include_directories(lua51_ref PUBLIC ${LUA_REF_DIR})
target_compile_definitions(lua51_ref PUBLIC LUA_USE_LINUX)
target_link_libraries(lua51_ref PUBLIC m ${CMAKE_DL_LIBS})

add_executable(luac_ref ${LUA_REF_DIR}/luac.c ${LUA_REF_DIR}/print.c)
target_link_libraries(luac_ref PRIVATE lua51_ref)

# --- luabind ----------------------------------------------------------------
find_package(Boost 1.74 REQUIRED)
set(LUABIND_GENERATED ${CMAKE_BINARY_DIR}/generated/luabind)
file(WRITE ${LUABIND_GENERATED}/luabind/build_information.hpp.new
"// Generated: the switches luabind was built with; every user sees the same.
#ifndef QUARN_LUABIND_BUILD_INFORMATION_HPP
#define QUARN_LUABIND_BUILD_INFORMATION_HPP
#define LUABIND_CPLUSPLUS_LUA 1
#define LUABIND_USE_CXX11 1
#endif
")
file(COPY_FILE ${LUABIND_GENERATED}/luabind/build_information.hpp.new
     ${LUABIND_GENERATED}/luabind/build_information.hpp ONLY_IF_DIFFERENT)

# A bound object's holder too large for the object's own buffer goes to malloc, whose
# result luabind does not check: out of memory there wrote through a null pointer. Its
# users and its own sources see, before the fetched header, a copy in which that is
# std::bad_alloc, as for new.
file(READ ${LUABIND_SOURCE_DIR}/luabind/detail/object_rep.hpp object_rep)
quarn_replace_text(object_rep "#include <boost/aligned_storage.hpp>"
  "#include <boost/aligned_storage.hpp>\n#include <new>")
quarn_replace_text(object_rep "return std::malloc(size);"
  "if (void* storage = std::malloc(size)) return storage;\n            throw std::bad_alloc();")
file(WRITE ${LUABIND_GENERATED}/luabind/detail/object_rep.hpp.new "${object_rep}")
file(COPY_FILE ${LUABIND_GENERATED}/luabind/detail/object_rep.hpp.new
     ${LUABIND_GENERATED}/luabind/detail/object_rep.hpp ONLY_IF_DIFFERENT)

file(GLOB LUABIND_SOURCES ${LUABIND_SOURCE_DIR}/src/*.cpp)
add_library(luabind STATIC ${LUABIND_SOURCES})
target_include_directories(luabind SYSTEM PUBLIC ${LUABIND_GENERATED} ${LUABIND_SOURCE_DIR})
target_compile_definitions(luabind PUBLIC BOOST_BIND_NO_PLACEHOLDERS)
target_compile_options(luabind PRIVATE -w)
target_link_libraries(luabind PUBLIC lua51 Boost::headers)
