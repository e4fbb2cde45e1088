# 32-bit x86 Linux build with Debian's multilib compiler (g++-multilib) and the i386 builds of the
# libraries (multiarch). It exists for the setup program, a 32-bit program: its libraries' tests run as
# 32-bit code on kernels that cannot run 32-bit Windows programs under Wine, through qemu-user
# (qemu-i386-static), which ctest uses to start them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Floating point in the SSE registers, as on x86-64 and in the Windows i686 build (cmake/mingw-i686.cmake);
# 64-bit file offsets and times, as the Windows build has them.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64")
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# libpng, FreeType and bzip2: the i386 libraries of Debian's runtime packages, with the native headers (the
# same on every architecture); scripts/install-deps.sh installs them.
set(QD_PNG_LIBRARY /usr/lib/i386-linux-gnu/libpng16.so.16 CACHE FILEPATH "libpng, i386" FORCE)
set(QD_FREETYPE_LIBRARY /usr/lib/i386-linux-gnu/libfreetype.so.6 CACHE FILEPATH "FreeType, i386" FORCE)
set(BZIP2_LIBRARY_RELEASE /usr/lib/i386-linux-gnu/libbz2.so.1.0 CACHE FILEPATH "libbz2, i386" FORCE)
find_program(QD_QEMU_I386 qemu-i386-static)
if(QD_QEMU_I386)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QD_QEMU_I386})
endif()
