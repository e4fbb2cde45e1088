# Checks the compiled objects of the vector library for code that could run on the wrong processor:
#
#   cmake -DOBJDUMP=<objdump> -DNM=<nm> -DOBJECTS=<a.o;b.o;...> -P VecIsaCheck.cmake
#
# - Only objects named after AVX (_avx, _avx2) may hold VEX-encoded instructions; every other object
#   must run on any x86-64 (or on its own, lower instruction set).
# - Objects named after an instruction set define no weak or COMDAT symbol: the linker keeps one copy
#   of such a symbol for the whole program, and it could be the copy compiled for a higher set.
# - The basic kernels of the Avx path are 128-bit code: no 256-bit register is used there.

foreach(object IN LISTS OBJECTS)
  get_filename_component(name "${object}" NAME)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}" OUTPUT_VARIABLE code RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  string(REPLACE ";" "," code "${code}")
  string(REPLACE "\n" ";" lines "${code}")

  set(isa "")
  if(name MATCHES "_(sse2|sse3|ssse3|sse41|sse42|avx|avx2)\\.cpp\\.")
    set(isa ${CMAKE_MATCH_1})
  endif()

  if(NOT isa MATCHES "^avx")
    foreach(line IN LISTS lines)
      # A VEX-encoded instruction is written with a v prefix (vmovups, vaddps, vzeroupper, ...).
      if(line MATCHES "^ +[0-9a-f]+:[ \t]+v[a-z0-9]+ " AND NOT line MATCHES "^ +[0-9a-f]+:[ \t]+ver[rw] ")
        message(SEND_ERROR "${name}: AVX instruction outside an AVX file: ${line}")
        break()
      endif()
    endforeach()
  endif()

  if(name MATCHES "^VecBasicKernels_avx\\.cpp\\.")
    foreach(line IN LISTS lines)
      if(line MATCHES "%ymm")
        message(SEND_ERROR "${name}: 256-bit register in the 128-bit kernels: ${line}")
        break()
      endif()
    endforeach()
  endif()

  if(isa)
    execute_process(COMMAND "${NM}" "${object}" OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${NM} failed on ${object}")
    endif()
    string(REPLACE ";" "," symbols "${symbols}")
    string(REPLACE "\n" ";" symbols "${symbols}")
    foreach(line IN LISTS symbols)
      # ELF weak and unique symbols; COFF COMDAT sections (.text$<symbol>). DW.ref.<personality> is
      # data (the unwinder's pointer to the personality routine, which ThreadSanitizer's cleanups
      # bring into every object): its shared copy holds no code of any instruction set.
      if(line MATCHES " DW\\.ref\\.")
        continue()
      endif()
      if(line MATCHES " [WVu] " OR line MATCHES " [a-zA-Z] \\.text\\$")
        message(SEND_ERROR "${name}: symbol the linker may share with another instruction set: ${line}")
      endif()
    endforeach()
  endif()
endforeach()
