# Installing the station like any desktop program, and its Debian package (scripts/package).
include(GNUInstallDirs)

install(TARGETS tarvel-station tarvel-sim tarvel-decode tarvel-magfit
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/liti8.x
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvel-station)
install(FILES ${PROJECT_SOURCE_DIR}/assets/tarvel-station.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/tarvel-station.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/tarvel-station-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tarvel-station.png)
endforeach()

# The Debian documents (packaging/debian): the licence in Debian's machine-readable copyright
# format, the changelog, and a manual page for each program, the version put in and
# compressed as Debian wants them (gzip -9n: no name or time stamp inside).
set(TARVEL_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/packaging/debian)
set(TARVEL_DOCS_DIR ${PROJECT_BINARY_DIR}/packaging)
set(tarvel_compressed_docs)
foreach(program tarvel-station tarvel-sim tarvel-decode tarvel-magfit)
  configure_file(${TARVEL_DEBIAN_DIR}/man/${program}.1 ${TARVEL_DOCS_DIR}/${program}.1 @ONLY)
  list(APPEND tarvel_compressed_docs ${TARVEL_DOCS_DIR}/${program}.1.gz)
endforeach()
configure_file(${TARVEL_DEBIAN_DIR}/changelog ${TARVEL_DOCS_DIR}/changelog COPYONLY)
list(APPEND tarvel_compressed_docs ${TARVEL_DOCS_DIR}/changelog.gz)
foreach(compressed ${tarvel_compressed_docs})
  string(REGEX REPLACE "\\.gz$" "" plain ${compressed})
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n --force --keep ${plain}
    DEPENDS ${plain}
    VERBATIM)
endforeach()
add_custom_target(tarvel_debian_docs ALL DEPENDS ${tarvel_compressed_docs})
list(FILTER tarvel_compressed_docs INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${tarvel_compressed_docs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVEL_DEBIAN_DIR}/copyright ${TARVEL_DOCS_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel-station)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tarvel")
set(CPACK_PACKAGE_CONTACT "Tarvel 开发组 <dev@tarvel.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Ground station for the Tarvel AHRS board and the Voranta flight controller")
# The extended description, lines of at most 80 characters: CPack puts the summary above it
# and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Watches the board live over a serial port (attitude, barometer, raw sensors,\nwaveforms, artificial horizon, 3D model), calibrates it, tunes the flight\ncontroller, records telemetry and raw captures and plays them back. Comes with\ntarvel-sim (a simulated board), tarvel-decode (captures to JSON lines or CSV)\nand tarvel-magfit (the magnetometer fit).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tarvel-station_<version>_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link are found by dpkg-shlibdeps; what is loaded at run
# time without being linked is named here: Qt's display plugins and fonts with Chinese glyphs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libgl1-mesa-dri")
# Stripped programs in the package (the build keeps its symbols).
set(CPACK_STRIP_FILES ON)
include(CPack)
