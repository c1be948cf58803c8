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
