# Installing the Windows programs into one flat folder, from which scripts/package-windows makes
# the installer and the portable .zip:
#   tarvel-station.exe, tarvel-decode.exe, tarvel-magfit.exe    (tarvel-sim is POSIX only)
#   the DLLs beside them, platforms/ styles/ imageformats/     (cmake/WindowsRuntime.cmake)
#   translations/qtbase_zh_CN.qm                                 (Qt's own texts)
#   liti8.x, tarvel-station.ico, LICENSE.txt (CRLF line ends, for Notepad and the installer)
# `cmake --install <build> --prefix <folder> --strip` strips the programs and the DLLs alike.
# The station keeps OSC.ini beside itself when it may write there (the portable folder), else in
# the user's settings folder (under C:\Program Files).

install(TARGETS tarvel-station tarvel-decode tarvel-magfit RUNTIME DESTINATION .)

set(runtime_files "")
foreach(dll IN LISTS TARVEL_WINDOWS_DLLS)
  install(FILES "${TARVEL_WINDOWS_PREFIX}/bin/${dll}" DESTINATION .)
  list(APPEND runtime_files "${dll}")
endforeach()
foreach(plugin IN LISTS TARVEL_WINDOWS_PLUGINS)
  get_filename_component(folder "${plugin}" DIRECTORY)
  install(FILES "${TARVEL_WINDOWS_PREFIX}/plugins/${plugin}" DESTINATION "${folder}")
  list(APPEND runtime_files "${plugin}")
endforeach()
if(EXISTS "${TARVEL_WINDOWS_QT_TRANSLATION}")
  install(FILES "${TARVEL_WINDOWS_QT_TRANSLATION}" DESTINATION translations)
endif()
# The DLLs come with their debugging sections (libstdc++ alone is 23 MB): stripped as CMake
# strips the programs, with the same tool.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file ${runtime_files})
      execute_process(COMMAND \"${CMAKE_STRIP}\" \"\${CMAKE_INSTALL_PREFIX}/\${file}\"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"could not strip \${file}\")
      endif()
    endforeach()
  endif()")

install(FILES ${PROJECT_SOURCE_DIR}/assets/liti8.x ${PROJECT_SOURCE_DIR}/assets/tarvel-station.ico
        DESTINATION .)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REPLACE "\r\n" "\n" licence "${licence}")
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt "${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
