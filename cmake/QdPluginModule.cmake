# A loadable plug-in module (a DLL on Windows, a shared object elsewhere) from entry files and the
# libraries they need, exporting exactly the names given.
#
#   qd_plugin_module(NAME <target> [OUTPUT_NAME <file name>] SOURCES <entry files...>
#                    LIBS <libraries...> EXPORTS <C names...> [VST3_BUNDLE]
#                    [BESIDE <files...> DEPENDS_TARGETS <targets that make them>])
#
# Windows: a module-definition file lists the exports (the DLL then exports nothing else).
# Elsewhere: a linker version script keeps the exports global and everything else local.
# VST3_BUNDLE also lays the module out as a VST3 bundle beside it after each build:
#   <name>.vst3/Contents/x86_64-win/<name>.vst3      (Windows)
#   <name>.vst3/Contents/x86_64-linux/<name>.so      (Linux)
# BESIDE files (made by DEPENDS_TARGETS) are kept copied next to the module (and next to it in the
# bundle): what the module finds beside its own file, such as its style library.

function(qd_plugin_module)
  cmake_parse_arguments(ARG "VST3_BUNDLE" "NAME;OUTPUT_NAME" "SOURCES;LIBS;EXPORTS;BESIDE;DEPENDS_TARGETS" ${ARGN})
  if(NOT ARG_OUTPUT_NAME)
    set(ARG_OUTPUT_NAME ${ARG_NAME})
  endif()
  add_library(${ARG_NAME} MODULE ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS})
  set_target_properties(${ARG_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${ARG_OUTPUT_NAME})

  # Exports defined in one of the libraries must be pulled out of it even when nothing refers to them.
  set(exported_names)
  foreach(export ${ARG_EXPORTS})
    if(export MATCHES "^([^=]+)=(.+)$")
      list(APPEND exported_names ${CMAKE_MATCH_1})
      target_link_options(${ARG_NAME} PRIVATE -Wl,--undefined=${CMAKE_MATCH_2})
      if(NOT WIN32)
        target_link_options(${ARG_NAME} PRIVATE -Wl,--defsym=${CMAKE_MATCH_1}=${CMAKE_MATCH_2})
      endif()
    else()
      list(APPEND exported_names ${export})
      target_link_options(${ARG_NAME} PRIVATE -Wl,--undefined=${export})
    endif()
  endforeach()

  if(WIN32)
    set(exports_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.def)
    list(JOIN ARG_EXPORTS "\n  " lines)
    file(WRITE ${exports_file} "EXPORTS\n  ${lines}\n")
    target_sources(${ARG_NAME} PRIVATE ${exports_file})
  else()
    set(exports_file ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.exports)
    list(JOIN exported_names "; " lines)
    file(WRITE ${exports_file} "{\n  global: ${lines};\n  local: *;\n};\n")
    target_link_options(${ARG_NAME} PRIVATE -Wl,--version-script=${exports_file})
    set_property(TARGET ${ARG_NAME} APPEND PROPERTY LINK_DEPENDS ${exports_file})
  endif()

  if(ARG_VST3_BUNDLE)
    if(WIN32)
      set(bundle_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT_NAME}.vst3/Contents/x86_64-win)
      set(bundle_file ${ARG_OUTPUT_NAME}.vst3)
    else()
      set(bundle_dir ${CMAKE_CURRENT_BINARY_DIR}/${ARG_OUTPUT_NAME}.vst3/Contents/x86_64-linux)
      set(bundle_file ${ARG_OUTPUT_NAME}.so)
    endif()
    add_custom_command(TARGET ${ARG_NAME} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle_dir}
                       COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${ARG_NAME}> ${bundle_dir}/${bundle_file}
                       VERBATIM)
  endif()

  # Copied by file-level rules, so that a changed file reaches the module's folder without a relink.
  set(beside_copies)
  foreach(file ${ARG_BESIDE})
    get_filename_component(file_name ${file} NAME)
    set(targets ${CMAKE_CURRENT_BINARY_DIR}/${file_name})
    if(ARG_VST3_BUNDLE)
      list(APPEND targets ${bundle_dir}/${file_name})
    endif()
    foreach(target_file ${targets})
      get_filename_component(target_dir ${target_file} DIRECTORY)
      add_custom_command(OUTPUT ${target_file}
                         COMMAND ${CMAKE_COMMAND} -E make_directory ${target_dir}
                         COMMAND ${CMAKE_COMMAND} -E copy ${file} ${target_file}
                         DEPENDS ${file} ${ARG_DEPENDS_TARGETS}
                         VERBATIM)
      list(APPEND beside_copies ${target_file})
    endforeach()
  endforeach()
  if(beside_copies)
    add_custom_target(${ARG_NAME}_beside DEPENDS ${beside_copies})
    add_dependencies(${ARG_NAME} ${ARG_NAME}_beside)
  endif()
endfunction()
