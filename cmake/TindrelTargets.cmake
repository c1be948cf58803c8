# Helpers every folder uses to declare its targets the same way.
#
#   tindrel_library(<name> SOURCES ... [DEPENDS ...])
#       A static library of our own code: C++20, warnings as errors, includes
#       relative to src/ ("pinyin/spell_code.h").
#   tindrel_test(<name> SOURCES ... [DEPENDS ...] [LABELS ...])
#       A GoogleTest program registered with ctest. In the Windows build it
#       runs under Wine through the build's emulator script.

include_guard(GLOBAL)

option(TINDREL_SANITIZE "Build with AddressSanitizer and UBSan (native only)" ON)
if(WIN32)
  set(TINDREL_SANITIZE OFF)
endif()

set(TINDREL_SRC_DIR "${PROJECT_SOURCE_DIR}/src")

add_library(tindrel_options INTERFACE)
target_include_directories(tindrel_options INTERFACE "${TINDREL_SRC_DIR}")
target_compile_options(tindrel_options INTERFACE -Wall -Wextra -Wpedantic -Werror
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)
if(WIN32)
  target_compile_definitions(tindrel_options INTERFACE
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX STRICT
    _WIN32_WINNT=0x0A00 WINVER=0x0A00)
endif()

if(TINDREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(WIN32)
  # Every Windows test runs under Wine in a prefix of this build's own.
  set(TINDREL_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
  configure_file("${PROJECT_SOURCE_DIR}/tools/wine-run.in" "${CMAKE_BINARY_DIR}/wine-run"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
endif()

function(tindrel_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC tindrel_options ${arg_DEPENDS})
endfunction()

function(tindrel_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS;LABELS")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE tindrel_options ${arg_DEPENDS} tindrel::gmock tindrel::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set(labels ${arg_LABELS})
  if(WIN32)
    list(APPEND labels windows)
  else()
    list(APPEND labels native)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order, so a
# new subsystem needs no edit of its parent.
function(tindrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "*")
  list(SORT children)
  foreach(dir IN LISTS children)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tindrel_fuzz_target(<name> SOURCES ... [DEPENDS ...] [CORPUS <dir>])
#   A fuzz target defining LLVMFuzzerTestOneInput. With TINDREL_FUZZ=ON (clang)
#   it links libFuzzer (scripts/fuzz runs it). Otherwise, in the native build,
#   it links a small driver that replays every file of CORPUS and is registered
#   with ctest, so the harness stays compiled and its seeds run under the
#   sanitizers with every test run.
option(TINDREL_FUZZ "Build fuzz targets with libFuzzer (clang only)" OFF)
if(TINDREL_FUZZ)
  # Coverage for every library a target calls, not only the target itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(tindrel_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "CORPUS" "SOURCES;DEPENDS")
  if(WIN32)
    return()
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE tindrel_options ${arg_DEPENDS})
  if(TINDREL_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # Where scripts/fuzz finds the committed seeds a run starts from.
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz-seeds/${name}" "${arg_CORPUS}")
  else()
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp")
    if(arg_CORPUS)
      add_test(NAME ${name} COMMAND ${name} "${arg_CORPUS}")
      set_tests_properties(${name} PROPERTIES LABELS "native;fuzz-replay" TIMEOUT 300)
    endif()
  endif()
  set_property(GLOBAL APPEND PROPERTY TINDREL_FUZZ_TARGETS ${name})
endfunction()
