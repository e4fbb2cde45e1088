# One static library per subsystem folder, and one test executable per library.
#
#   qd_library(NAME <name> [DEPS <libs...>] [SYSTEM_LIBS <libs...>] [TESTS_START_THREADS]
#              [THREAD_TESTS <test files...>] [TEST_COST <n>])
#
# Sources are every *.cpp below the calling folder except tests (*_test.cpp),
# sub-folders with a CMakeLists.txt of their own (their own libraries),
# platform folders of the other system (win32/ on POSIX, posix/ on Windows)
# gui/ sub-folders (their own libraries), testmodule/ sub-folders (the
# sources of plug-in modules that tests load) and entry/ sub-folders (the
# entry files of the product's plug-in module). Files named after an
# instruction set (foo_sse3.cpp, foo_ssse3.cpp, foo_sse41.cpp, foo_avx.cpp,
# foo_avx2.cpp) get that set's compiler flags and no other file does.
# Tests are every *_test.cpp below the folder, gathered into <name>_tests.
# TESTS_START_THREADS marks a library whose tests start threads (its own or
# through the code under test): the target qd_thread_tests builds those test
# executables, and they are the tests a ThreadSanitizer build (QD_TSAN) runs.
# THREAD_TESTS names the test files (relative to the folder) that start threads
# in a library where most tests do not: a ThreadSanitizer build compiles only
# those into the library's test executable.
# TEST_COST marks one of the longest tests: a parallel ctest starts the tests of highest cost first. Without
# a record of earlier runs (a fresh build folder, as in CI) it would start them in the libraries' order, and
# the long tests of the last libraries would run alone at the end.

set(QD_ISA_FLAGS_sse2 -msse2)
set(QD_ISA_FLAGS_sse3 -msse3)
set(QD_ISA_FLAGS_ssse3 -mssse3)
set(QD_ISA_FLAGS_sse41 -msse4.1)
set(QD_ISA_FLAGS_sse42 -msse4.2)
set(QD_ISA_FLAGS_avx -mavx)
set(QD_ISA_FLAGS_avx2 -mavx2 -mfma)
if(WIN32)
  # The Windows x86-64 ABI only guarantees 16-byte stack alignment and GCC cannot
  # realign it for 32-byte spills: let the assembler use unaligned moves.
  list(APPEND QD_ISA_FLAGS_avx -Wa,-muse-unaligned-vector-move)
  list(APPEND QD_ISA_FLAGS_avx2 -Wa,-muse-unaligned-vector-move)
endif()

function(qd_collect_sources out_var pattern)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${pattern})
  # A sub-folder with a CMakeLists.txt of its own is a library of its own (hosts/module).
  file(GLOB_RECURSE own_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} */CMakeLists.txt)
  set(own_dirs)
  foreach(l ${own_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(APPEND own_dirs ${d})
  endforeach()
  set(result)
  foreach(f ${found})
    set(skip FALSE)
    foreach(d ${own_dirs})
      string(FIND "${f}" "${d}/" at)
      if(at EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    if(WIN32 AND f MATCHES "(^|/)posix/")
      continue()
    endif()
    if(NOT WIN32 AND f MATCHES "(^|/)win32/")
      continue()
    endif()
    if(f MATCHES "(^|/)gui/" OR f MATCHES "(^|/)testmodule/" OR f MATCHES "(^|/)entry/")
      continue()
    endif()
    list(APPEND result ${f})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

function(qd_apply_isa_flags)
  foreach(f ${ARGN})
    foreach(isa sse2 sse3 ssse3 sse41 sse42 avx avx2)
      if(f MATCHES "_${isa}(_test)?\\.cpp$")
        # Other instruction-set flags than the shared test header was built with would make it unusable;
        # in a unity build the file is compiled alone, so that no other code gets its flags.
        set_source_files_properties(${f} PROPERTIES COMPILE_OPTIONS "${QD_ISA_FLAGS_${isa}}" SKIP_PRECOMPILE_HEADERS ON
                                    SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# Test code is compiled for a short build rather than for speed: the code under test keeps its own
# optimisation, and most of a test file is the test framework's macros, whose expansion the optimiser
# spends most of its time on. -Og compiles test files about a third faster than -O1 (two thirds of a
# sanitizer build's compile time is test files) and keeps the stack use of optimised code. The test
# framework itself is built the same way (qd_test_framework_options). Every target's floating point is
# SSE whatever the level (the 32-bit toolchain files ask for -msse2 -mfpmath=sse), so that test-side
# references round alike at every level.
function(qd_test_framework_options target)
  set_target_properties(${target} PROPERTIES QD_TEST_CODE ON)
  target_compile_options(${target} PRIVATE -Og)
endfunction()

# Every test file starts by reading the test framework's header, a large part of its compile time: the
# test executables share one precompiled copy of it, made once per build by qd_test_pch with the tests'
# own options. Test targets only: a library source must name every header it needs. (The compiler
# cache takes these files with the sloppiness the root CMakeLists.txt gives it.)
function(qd_test_compile_options target)
  qd_test_framework_options(${target})
  if(NOT TARGET qd_test_pch)
    # An executable, so that the header is made with the position-independence flags of the tests.
    file(WRITE ${CMAKE_BINARY_DIR}/qd_test_pch.cpp
         "// Owner of the test executables' precompiled header.\nint main() { return 0; }\n")
    add_executable(qd_test_pch ${CMAKE_BINARY_DIR}/qd_test_pch.cpp)
    target_link_libraries(qd_test_pch PRIVATE GTest::gtest)
    target_compile_definitions(qd_test_pch PRIVATE QD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    qd_test_framework_options(qd_test_pch)
    target_precompile_headers(qd_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM qd_test_pch)
  if(QD_CCACHE)
    # In its preprocessor mode the compiler cache needs the header's marker in the preprocessed text.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# Every header of a library compiled alone (and twice in a row, which its guard must allow), so that a header
# names every header it needs: a unity build hides a missing include behind the files before it in the batch.
# Each header gets a translation unit of two include lines, compiled with the library's usage requirements;
# a header of the tests' own (its name holds "Test") with its library's test executable's definitions and
# the test framework. Built by the target qd_header_check when QD_HEADER_CHECK is on.
# A header's translation unit makes no code worth keeping: no optimisation and no debug information, which
# would describe every type the header declares.
function(qd_header_check_options target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
  target_compile_options(${target} PRIVATE -O0 -g0)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "")
endfunction()

# The usage requirements of the libraries a header check compiles against, taken from their properties: linking
# them would build them first.
function(qd_header_check_usage target)
  foreach(lib ${ARGN})
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_SYSTEM_INCLUDE_DIRECTORIES>)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()

function(qd_add_header_check lib)
  set(plain)
  set(test)
  foreach(h ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${h})
    set(tu ${CMAKE_BINARY_DIR}/header-check/${rel}.cpp)
    file(CONFIGURE OUTPUT ${tu} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
    get_filename_component(name ${h} NAME)
    if(name MATCHES "Test")
      list(APPEND test ${tu})
    else()
      list(APPEND plain ${tu})
    endif()
  endforeach()
  if(plain)
    add_library(${lib}_header_check OBJECT ${plain})
    qd_header_check_usage(${lib}_header_check ${lib})
    qd_header_check_options(${lib}_header_check)
    add_dependencies(qd_header_check ${lib}_header_check)
  endif()
  if(test AND TARGET ${lib}_tests)
    add_library(${lib}_test_header_check OBJECT ${test})
    qd_header_check_usage(${lib}_test_header_check ${lib} gtest)
    target_compile_definitions(${lib}_test_header_check PRIVATE $<TARGET_PROPERTY:${lib}_tests,COMPILE_DEFINITIONS>)
    target_include_directories(${lib}_test_header_check PRIVATE $<TARGET_PROPERTY:${lib}_tests,INCLUDE_DIRECTORIES>)
    # With the test framework's precompiled header, as every test file is compiled (a test header's own
    # translation unit would otherwise spend most of its time reading the framework).
    # Compiled for an executable, as the header was (never linked).
    qd_test_compile_options(${lib}_test_header_check)
    set_target_properties(${lib}_test_header_check PROPERTIES UNITY_BUILD OFF CXX_COMPILER_LAUNCHER "")
    target_compile_options(${lib}_test_header_check PRIVATE -g0 $<$<BOOL:${CMAKE_POSITION_INDEPENDENT_CODE}>:-fPIE>)
    add_dependencies(qd_header_check ${lib}_test_header_check)
  endif()
endfunction()

# The files of QD_ALONE_FILES that belong to a library or its test executable, each compiled as a translation unit
# of its own, as a build without unity batches compiles it: a batch lends a file the includes of the files before
# it, so that a missing include shows only there. Built by the target qd_alone_check, with the usage requirements
# and the definitions of the library (a source) or of its test executable (a test file), and the generated
# sources the library's files read. Only whether a file compiles matters: no optimisation and no debug
# information beyond the test executables' own options, which their precompiled header needs. Called at the
# end of the library's folder, when its CMakeLists.txt has added what it adds after qd_library.
function(qd_add_alone_check lib)
  get_property(files GLOBAL PROPERTY QD_ALONE_FILES_OF_${lib})
  get_property(test_libs GLOBAL PROPERTY QD_ALONE_TEST_LIBS_OF_${lib})
  set(plain)
  set(test)
  foreach(f ${files})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    if(NOT rel IN_LIST QD_ALONE_FILES)
      continue()
    endif()
    if(f MATCHES "_test\\.cpp$")
      list(APPEND test ${f})
    else()
      list(APPEND plain ${f})
    endif()
  endforeach()
  if(plain)
    set(generated)
    get_target_property(lib_sources ${lib} SOURCES)
    foreach(s ${lib_sources})
      get_source_file_property(made ${s} GENERATED)
      if(made)
        list(APPEND generated ${s})
      endif()
    endforeach()
    add_library(${lib}_alone_check OBJECT ${plain} ${generated})
    qd_header_check_usage(${lib}_alone_check ${lib})
    target_include_directories(${lib}_alone_check PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${lib}_alone_check PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
    target_compile_options(${lib}_alone_check PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_OPTIONS>)
    set_target_properties(${lib}_alone_check PROPERTIES UNITY_BUILD OFF)
    target_compile_options(${lib}_alone_check PRIVATE -O0 -g0)
    add_dependencies(qd_alone_check ${lib}_alone_check)
  endif()
  if(test AND TARGET ${lib}_tests)
    add_library(${lib}_test_alone_check OBJECT ${test})
    qd_header_check_usage(${lib}_test_alone_check ${lib} ${test_libs} gtest)
    target_include_directories(${lib}_test_alone_check PRIVATE $<TARGET_PROPERTY:${lib}_tests,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${lib}_test_alone_check PRIVATE $<TARGET_PROPERTY:${lib}_tests,COMPILE_DEFINITIONS>)
    target_compile_options(${lib}_test_alone_check PRIVATE $<TARGET_PROPERTY:${lib}_tests,COMPILE_OPTIONS>)
    qd_test_compile_options(${lib}_test_alone_check)
    set_target_properties(${lib}_test_alone_check PROPERTIES UNITY_BUILD OFF)
    target_compile_options(${lib}_test_alone_check PRIVATE -g0 $<$<BOOL:${CMAKE_POSITION_INDEPENDENT_CODE}>:-fPIE>)
    add_dependencies(qd_alone_check ${lib}_test_alone_check)
  endif()
endfunction()

function(qd_library)
  cmake_parse_arguments(ARG "TESTS_START_THREADS" "NAME;TEST_COST" "DEPS;SYSTEM_LIBS;TEST_LIBS;THREAD_TESTS" ${ARGN})
  if(ARG_THREAD_TESTS)
    set(ARG_TESTS_START_THREADS TRUE)
  endif()
  qd_collect_sources(all "*.cpp")
  set(sources)
  set(tests)
  foreach(f ${all})
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND sources ${f})
    endif()
  endforeach()
  qd_apply_isa_flags(${all})
  if(QD_TSAN AND ARG_THREAD_TESTS)
    set(tests ${ARG_THREAD_TESTS})
  endif()

  if(NOT sources)
    # A subsystem whose first sources have not landed yet.
    add_library(${ARG_NAME} INTERFACE)
    target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  endif()

  if(QD_TESTS AND tests)
    add_executable(${ARG_NAME}_tests ${tests})
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} ${ARG_TEST_LIBS} GTest::gtest GTest::gtest_main)
    if(QD_TSAN)
      target_sources(${ARG_NAME}_tests PRIVATE ${CMAKE_SOURCE_DIR}/cmake/ThreadSanitizerDefaults.cpp)
    endif()
    if(NOT WIN32)
      # The allocation counter of the tests sees malloc, calloc and realloc too (cmake/AllocationCounting.cpp).
      target_sources(${ARG_NAME}_tests PRIVATE ${CMAKE_SOURCE_DIR}/cmake/AllocationCounting.cpp)
      target_link_options(${ARG_NAME}_tests PRIVATE "LINKER:--wrap=malloc,--wrap=calloc,--wrap=realloc")
    endif()
    target_compile_definitions(${ARG_NAME}_tests PRIVATE QD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    qd_test_compile_options(${ARG_NAME}_tests)
    if(ARG_TESTS_START_THREADS)
      add_dependencies(qd_thread_tests ${ARG_NAME}_tests)
    endif()
    # One test per executable: under Wine each executable starts once.
    if(ARG_TESTS_START_THREADS OR NOT QD_TSAN)
      add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME}_tests)
      if(ARG_TEST_COST)
        set_tests_properties(${ARG_NAME} PROPERTIES COST ${ARG_TEST_COST})
      endif()
    endif()
  endif()
  if(QD_HEADER_CHECK)
    qd_collect_sources(headers "*.h")
    qd_add_header_check(${ARG_NAME} ${headers})
  endif()
  if(QD_ALONE_FILES)
    set_property(GLOBAL PROPERTY QD_ALONE_FILES_OF_${ARG_NAME} ${sources} ${tests})
    set_property(GLOBAL PROPERTY QD_ALONE_TEST_LIBS_OF_${ARG_NAME} ${ARG_TEST_LIBS})
    # A deferred call's arguments are read when it runs: the name goes in as it stands now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL qd_add_alone_check [[${ARG_NAME}]])")
  endif()
endfunction()

# Builds the target <name> and the test executables of every library <target> links, directly or
# not, with the regular expression of their test names in <regex_var>; every library's tests where
# <target> does not exist yet.
function(qd_tests_of_program name target regex_var)
  set(libs)
  if(TARGET ${target})
    set(queue ${target})
    while(queue)
      list(POP_FRONT queue t)
      if(NOT TARGET ${t} OR t IN_LIST libs)
        continue()
      endif()
      list(APPEND libs ${t})
      get_target_property(type ${t} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${t} LINK_LIBRARIES)
        if(direct)
          list(APPEND queue ${direct})
        endif()
      endif()
      get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND queue ${interface})
      endif()
    endwhile()
  else()
    # Until the program exists: every library whose own libraries are all built here (the 32-bit
    # build leaves the audio library out, and with it everything that links it). Passes repeat
    # until nothing is added, as a library may link one that stands later in the list.
    set(grown TRUE)
    while(grown)
      set(grown FALSE)
      foreach(lib ${QD_SUBSYSTEMS})
        if(NOT TARGET ${lib} OR lib IN_LIST libs)
          continue()
        endif()
        get_target_property(type ${lib} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
          get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
        else()
          get_target_property(deps ${lib} LINK_LIBRARIES)
        endif()
        set(complete TRUE)
        foreach(dep ${deps})
          if(dep IN_LIST QD_SUBSYSTEMS AND NOT dep IN_LIST libs)
            set(complete FALSE)
          endif()
        endforeach()
        if(complete)
          list(APPEND libs ${lib})
          set(grown TRUE)
        endif()
      endforeach()
    endwhile()
  endif()
  add_custom_target(${name})
  # The same libraries without their tests, for a build that cannot run them.
  add_custom_target(${name}_libs)
  set(names)
  foreach(lib ${libs})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        add_dependencies(${name}_libs ${lib})
      endif()
    endif()
    if(TARGET ${lib}_tests)
      add_dependencies(${name} ${lib}_tests)
      list(APPEND names ${lib})
    endif()
  endforeach()
  list(JOIN names "|" joined)
  set(${regex_var} "^(${joined})$" PARENT_SCOPE)
endfunction()
