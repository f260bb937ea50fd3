# Installation as a desktop application.
#
# Besides bin/zevrin (installed by host/CMakeLists.txt) `cmake --install` puts, under
# the prefix, ID being ZEVRIN_APP_ID (the top CMakeLists.txt):
#   share/applications/ID.desktop
#   share/man/man1/zevrin.1
#   share/metainfo/ID.metainfo.xml
#   share/icons/hicolor/{16x16,32x32,64x64}/apps/ID.png
#   share/icons/hicolor/scalable/apps/ID.svg
# The 16 and 32 pixel icons are the page's WebP images turned into PNG at build time
# (hicolor themes hold PNG, SVG and XPM only); the 64 pixel one is ui/img/icons/icon.png.
#
# The Debian package is made from these rules by debian/rules (dpkg-buildpackage).

find_program(ZEVRIN_DWEBP dwebp)
if(NOT ZEVRIN_DWEBP)
  message(FATAL_ERROR "dwebp not found: it makes the PNG icons from ui/img/icons/*.webp "
                      "(Debian package webp)")
endif()

# The WebP sources, one per size; each becomes icons/<size>/<id>.png in the build folder.
set(zevrin_png_icons "")
foreach(size 16x16 32x32)
  set(source ${PROJECT_SOURCE_DIR}/ui/img/icons/${size}.webp)
  set(output ${PROJECT_BINARY_DIR}/icons/${size}/${ZEVRIN_APP_ID}.png)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}
    COMMAND ${ZEVRIN_DWEBP} -quiet ${source} -o ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp ${output}
    DEPENDS ${source} ${ZEVRIN_DWEBP}
    COMMENT "Making the ${size} PNG icon from ${size}.webp"
    VERBATIM)
  list(APPEND zevrin_png_icons ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps)
endforeach()
add_custom_target(zevrin_icons ALL DEPENDS ${zevrin_png_icons})

install(FILES ${PROJECT_SOURCE_DIR}/ui/img/icons/icon.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps
  RENAME ${ZEVRIN_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/zevrin.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${ZEVRIN_APP_ID}.svg)
# The desktop entry and the AppStream metadata carry the application id, the AppStream
# release and the manual page's heading the project's version and release day (the top
# CMakeLists.txt).
configure_file(${PROJECT_SOURCE_DIR}/data/zevrin.desktop.in ${PROJECT_BINARY_DIR}/data/${ZEVRIN_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/data/zevrin.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/data/${ZEVRIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${ZEVRIN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${PROJECT_SOURCE_DIR}/data/zevrin.1.in ${PROJECT_BINARY_DIR}/data/zevrin.1 @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/data/${ZEVRIN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_BINARY_DIR}/data/zevrin.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
