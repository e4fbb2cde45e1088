# The static Windows builds of the dependencies that scripts/build-win-deps.sh makes.
#
#   qd_win_deps_find_args()
#
# Sets, in the caller's scope, qd_win_triplet (the mingw triplet of a Windows build) and qd_find_args:
# the find_path/find_library arguments that look only in QD_WIN_DEPS_PREFIX on Windows, and nothing
# natively (where Debian's -dev packages are found the usual way).
macro(qd_win_deps_find_args)
  if(WIN32)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "86$")
      set(qd_win_triplet i686-w64-mingw32)
    else()
      set(qd_win_triplet x86_64-w64-mingw32)
    endif()
    # The script's cache folder: QD_DEPS_CACHE when set, as the script reads it.
    set(qd_win_deps_cache /var/cache/quindrel-deps)
    if(DEFINED ENV{QD_DEPS_CACHE})
      set(qd_win_deps_cache $ENV{QD_DEPS_CACHE})
    endif()
    set(QD_WIN_DEPS_PREFIX ${qd_win_deps_cache}/${qd_win_triplet} CACHE PATH
        "Where scripts/build-win-deps.sh installed the static Windows builds of the dependencies")
    set(qd_find_args PATHS ${QD_WIN_DEPS_PREFIX} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  else()
    set(qd_find_args)
  endif()
endmacro()
