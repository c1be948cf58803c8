# Third-party libraries, as the same target names in both builds:
#   tindrel::sqlite3, tindrel::pugixml, tindrel::gtest, tindrel::gmock
# The native build takes Debian's development packages; the Windows build
# compiles the sources scripts/setup prepared from Debian's source packages.

if(WIN32)
  set(TINDREL_DEPS "$ENV{HOME}/.cache/tindrel-deps" CACHE PATH
      "Third-party sources prepared by scripts/setup")
  if(DEFINED ENV{TINDREL_DEPS})
    set(TINDREL_DEPS "$ENV{TINDREL_DEPS}" CACHE PATH "" FORCE)
  endif()
  foreach(ready sqlite/.ready pugixml/.ready)
    if(NOT EXISTS "${TINDREL_DEPS}/${ready}")
      message(FATAL_ERROR "${TINDREL_DEPS}/${ready} is missing: run scripts/setup first")
    endif()
  endforeach()

  add_library(tindrel_sqlite3 STATIC "${TINDREL_DEPS}/sqlite/sqlite3.c")
  target_include_directories(tindrel_sqlite3 SYSTEM PUBLIC "${TINDREL_DEPS}/sqlite")
  # SQLITE_WIN32_NO_OVERLAPPED: files are read and written at a position set
  # before, not at an offset given with the call; under Wine such a call goes
  # to the server once more (for an I/O completion), for every page.
  # SQLITE_DEFAULT_MEMSTATUS=0, SQLITE_USE_ALLOCA: no global count (and its
  # mutex) kept at every allocation, and the room for splitting a page taken
  # on the stack, not from the heap: a batch of 100,000 rows into a table of
  # a million spends a tenth to a fifth less processor time under Wine. Nothing
  # here reads SQLite's memory statistics or uses a shared cache.
  # SQLITE_WIN32_HEAP_INIT_SIZE: SQLite's own heap starts at 1 MB and grows
  # as it needs; by default it commits 12 MB at once (a 2,000-page cache and
  # 4 MB more), private bytes the process holds for good.
  target_compile_definitions(tindrel_sqlite3 PRIVATE
    SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
    SQLITE_DEFAULT_WAL_SYNCHRONOUS=1 SQLITE_WIN32_MALLOC SQLITE_WIN32_NO_OVERLAPPED
    SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_USE_ALLOCA SQLITE_OMIT_SHARED_CACHE SQLITE_WIN32_HEAP_INIT_SIZE=1048576)
  add_library(tindrel::sqlite3 ALIAS tindrel_sqlite3)

  add_library(tindrel_pugixml STATIC "${TINDREL_DEPS}/pugixml/src/pugixml.cpp")
  target_include_directories(tindrel_pugixml SYSTEM PUBLIC "${TINDREL_DEPS}/pugixml/src")
  add_library(tindrel::pugixml ALIAS tindrel_pugixml)

  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(TINDREL_GOOGLETEST_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
  add_subdirectory("${TINDREL_GOOGLETEST_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  add_library(tindrel::gtest ALIAS gtest)
  add_library(tindrel::gtest_main ALIAS gtest_main)
  add_library(tindrel::gmock ALIAS gmock)
else()
  find_package(SQLite3 REQUIRED)
  add_library(tindrel::sqlite3 ALIAS SQLite::SQLite3)
  find_package(pugixml REQUIRED)
  add_library(tindrel::pugixml ALIAS pugixml::pugixml)
  find_package(GTest REQUIRED)
  add_library(tindrel::gtest ALIAS GTest::gtest)
  add_library(tindrel::gtest_main ALIAS GTest::gtest_main)
  add_library(tindrel::gmock ALIAS GTest::gmock)
  find_package(benchmark QUIET)
endif()
