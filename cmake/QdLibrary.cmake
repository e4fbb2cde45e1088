# One static library per subsystem folder, and one test executable per library.
#
#   qd_library(NAME <name> [DEPS <libs...>] [SYSTEM_LIBS <libs...>])
#
# Sources are every *.cpp below the calling folder except tests (*_test.cpp),
# platform folders of the other system (win32/ on POSIX, posix/ on Windows)
# and gui/ sub-folders (their own libraries). Files named after an
# instruction set (foo_sse3.cpp, foo_ssse3.cpp, foo_sse41.cpp, foo_avx.cpp,
# foo_avx2.cpp) get that set's compiler flags and no other file does.
# Tests are every *_test.cpp below the folder, gathered into <name>_tests.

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
  set(result)
  foreach(f ${found})
    if(WIN32 AND f MATCHES "(^|/)posix/")
      continue()
    endif()
    if(NOT WIN32 AND f MATCHES "(^|/)win32/")
      continue()
    endif()
    if(f MATCHES "(^|/)gui/")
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
        set_source_files_properties(${f} PROPERTIES COMPILE_OPTIONS "${QD_ISA_FLAGS_${isa}}")
      endif()
    endforeach()
  endforeach()
endfunction()

function(qd_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;SYSTEM_LIBS;TEST_LIBS" ${ARGN})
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
    target_link_libraries(${ARG_NAME}_tests PRIVATE ${ARG_NAME} ${ARG_TEST_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${ARG_NAME}_tests PRIVATE QD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # One test per executable: under Wine each executable starts once.
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME}_tests)
  endif()
endfunction()
