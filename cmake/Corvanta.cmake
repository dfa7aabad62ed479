# Builds a target's sources in batches, each batch one compiler run, so that the standard library,
# GoogleTest and our own headers are read once a batch instead of once a file: the build takes
# about half the time. A source is built on its own where it cannot share a run: Xlib's macros
# (None, Status, Bool...) would rename what a later source in the batch declares, and a macro
# defined before an include would change what the headers say for the sources after it.
option(CORVANTA_UNITY_BUILD "Build each target's sources in batches" ON)

# Whether the file, or a header of ours that it includes, includes one of X's headers.
function(corvanta_brings_x file out)
  get_property(known GLOBAL PROPERTY "corvanta_brings_x:${file}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "corvanta_brings_x:${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Marked before the includes are followed, so that headers including each other end.
  set_property(GLOBAL PROPERTY "corvanta_brings_x:${file}" FALSE)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result FALSE)
  foreach(line IN LISTS includes)
    if(line MATCHES "<(X11|xcb)/|glfw3native\\.h")
      set(result TRUE)
      break()
    endif()
    if(line MATCHES "\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      get_filename_component(here ${file} DIRECTORY)
      foreach(base IN ITEMS ${here} ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
        if(EXISTS ${base}/${name})
          corvanta_brings_x(${base}/${name} inner)
          if(inner)
            set(result TRUE)
          endif()
          break()
        endif()
      endforeach()
      if(result)
        break()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "corvanta_brings_x:${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# GoogleTest's headers and the standard library's that most tests include are read once and kept
# compiled, for every test program: reading them took a third of each test batch's compiler run.
# The libraries gain nothing from it, their time going into code generation.
option(CORVANTA_PRECOMPILED_HEADERS "Read the tests' common headers once" ON)
set(CORVANTA_TEST_HEADERS <algorithm> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <set> <sstream> <string> <string_view> <thread> <utility> <vector>
  <gtest/gtest.h> <gmock/gmock.h>)

# Batches the target's sources. A source that defines a macro before its includes is left out of
# the batches and of the precompiled headers: the macro may change what the headers say.
function(corvanta_batch_sources target)
  if(CORVANTA_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|c)$" OR NOT EXISTS ${source})
      continue()
    endif()
    file(READ ${source} text)
    string(FIND "${text}" "#define" define)
    string(FIND "${text}" "#include" include REVERSE)
    set(defines_first FALSE)
    if(define GREATER_EQUAL 0 AND define LESS include)
      set(defines_first TRUE)
    endif()
    if(defines_first)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
        SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
    else()
      corvanta_brings_x(${source} brings_x)
      if(brings_x)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# One static library per subsystem folder; its sources are every .cpp below the folder,
# so adding a file needs no edit here.
function(corvanta_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE;INCLUDES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${ARG_INCLUDES})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    corvanta_batch_sources(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src ${ARG_INCLUDES})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Sanitized programs run several times slower, the more so on a busy machine: the tests' bounded
# waits and ctest's limit allow for it, and a wait still ends as soon as what it waits for holds.
if(CORVANTA_SANITIZE)
  set(CORVANTA_TEST_WAIT_SCALE 4)
else()
  set(CORVANTA_TEST_WAIT_SCALE 1)
endif()

# A tree that runs only some suites, such as the one under TSan, builds only the test files that
# hold them, and the files without tests of their own; their text decides, so editing any test
# file configures such a tree again.
set(CORVANTA_TEST_SUITES "" CACHE STRING
  "Build only the test files with tests in these suites (names separated by |); empty: every file")

# One test program per subsystem folder under tests/, every .cpp in it, run through ctest.
function(corvanta_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(CORVANTA_TEST_SUITES)
    set(kept)
    foreach(source IN LISTS sources)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
      file(STRINGS ${source} wanted REGEX "(^|[^A-Za-z0-9_])(${CORVANTA_TEST_SUITES}) *,")
      file(STRINGS ${source} tests REGEX "^ *(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P) *\\(")
      if(wanted OR NOT tests)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  corvanta_batch_sources(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  # The tests' time goes into the code they test, built as the tree says; their own code, mostly
  # GoogleTest's expanded macros, builds a quarter to a third faster without optimisation.
  target_compile_options(${name} PRIVATE -O0)
  # Every test program has the same macros, so that all of them can use the first one's compiled
  # headers; the core tests run the tree's compiler on lines that must not compile.
  target_compile_definitions(${name} PRIVATE
    CORVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CORVANTA_BINARY_DIR="${CMAKE_BINARY_DIR}"
    CORVANTA_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
    CORVANTA_TEST_WAIT_SCALE=${CORVANTA_TEST_WAIT_SCALE})
  if(CORVANTA_PRECOMPILED_HEADERS)
    get_property(first GLOBAL PROPERTY corvanta_first_tests)
    if(first)
      target_precompile_headers(${name} REUSE_FROM ${first})
    else()
      target_precompile_headers(${name} PRIVATE ${CORVANTA_TEST_HEADERS})
      set_property(GLOBAL PROPERTY corvanta_first_tests ${name})
    endif()
  endif()
  math(EXPR limit "300 * ${CORVANTA_TEST_WAIT_SCALE}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${limit})
endfunction()

# Links the Vulkan driver into every program of the folder and the folders below it, but those
# marked CORVANTA_WITHOUT_VULKAN, so that the driver stays loaded to the end (see
# CORVANTA_KEPT_DRIVER).
function(corvanta_keep_driver dir driver)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(without ${target} CORVANTA_WITHOUT_VULKAN)
    if(type STREQUAL "EXECUTABLE" AND NOT without)
      target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed,${driver},--pop-state")
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    corvanta_keep_driver(${folder} ${driver})
  endforeach()
endfunction()
