# What a Windows build needs beside its programs to run: the DLLs and Qt plugins, listed here
# and nowhere else (there is no windeployqt for a cross-build). The build copies them beside the
# executables, so the programs and tests run from the build folder (under Wine here); the install
# rules put the same files into the installed folder, from which the installer and the portable
# .zip are made (scripts/package-windows).
#
# The prefix is the one the Windows Qt was found in; with this project's cross-build that is
# /opt/tarvel-win64, which also holds QCustomPlot, Assimp and the compiler's runtime DLLs.
get_filename_component(TARVEL_WINDOWS_PREFIX "${Qt6_DIR}/../../.." ABSOLUTE)

# DLLs the installed programs load (bin/ of the prefix).
set(TARVEL_WINDOWS_DLLS
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6OpenGL.dll Qt6PrintSupport.dll Qt6SerialPort.dll
  libQCustomPlotQt6.dll libassimp-5.dll
  # the GCC runtime of mingw-w64 (POSIX threads, SEH)
  libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
# Qt plugins the installed station loads (plugins/ of the prefix): the Windows display, the
# native look of the controls, and the image readers Qt Base brings on Debian too (ICO, JPEG,
# GIF), so a 3D model put in place of liti8.x finds its textures as it does on Linux.
set(TARVEL_WINDOWS_PLUGINS
  platforms/qwindows.dll styles/qwindowsvistastyle.dll
  imageformats/qico.dll imageformats/qjpeg.dll imageformats/qgif.dll)
# Only the tests need these: Qt Test, and the display without a screen (QT_QPA_PLATFORM).
set(TARVEL_WINDOWS_TEST_DLLS Qt6Test.dll)
set(TARVEL_WINDOWS_TEST_PLUGINS platforms/qoffscreen.dll platforms/qminimal.dll)
# Qt's own texts in Simplified Chinese (the message boxes' buttons): the same file on every
# system, taken from Debian's qt6-translations-l10n of the same Qt version.
set(TARVEL_WINDOWS_QT_TRANSLATION /usr/share/qt6/translations/qtbase_zh_CN.qm)

set(dlls ${TARVEL_WINDOWS_DLLS})
set(plugins ${TARVEL_WINDOWS_PLUGINS})
if(TARVEL_BUILD_TESTS)
  list(APPEND dlls ${TARVEL_WINDOWS_TEST_DLLS})
  list(APPEND plugins ${TARVEL_WINDOWS_TEST_PLUGINS})
endif()

# Copied at configure time: they change only with the prefix.
foreach(dll IN LISTS dlls)
  file(COPY "${TARVEL_WINDOWS_PREFIX}/bin/${dll}" DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endforeach()
foreach(plugin IN LISTS plugins)
  get_filename_component(folder "${plugin}" DIRECTORY)
  file(COPY "${TARVEL_WINDOWS_PREFIX}/plugins/${plugin}"
       DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}")
endforeach()
if(EXISTS "${TARVEL_WINDOWS_QT_TRANSLATION}")
  file(COPY "${TARVEL_WINDOWS_QT_TRANSLATION}"
       DESTINATION "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/translations")
else()
  message(WARNING "${TARVEL_WINDOWS_QT_TRANSLATION} not found (Debian: qt6-translations-l10n): "
                  "Qt's own texts stay English in the Windows build")
endif()
