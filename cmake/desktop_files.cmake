# What `cmake --install` puts under the prefix: the application executable and
# the files a desktop needs to list and start it (entry, icons, AppStream
# metadata, the package's documentation files). The devhost, tests and
# benchmarks are not installed.
include(GNUInstallDirs)

set(QUILLORA_MAINTAINER_NAME "Quillora developers")
set(QUILLORA_MAINTAINER "${QUILLORA_MAINTAINER_NAME} <developers@quillora.example>")
# Dates of the release entry: the build's time, or SOURCE_DATE_EPOCH when set
# (the package script sets it to the last commit's time, for repeatable builds).
string(TIMESTAMP QUILLORA_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QUILLORA_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)

set(DESKTOP_DIR ${CMAKE_SOURCE_DIR}/desktop)
set(DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
set(APP_ICON_SVG ${CMAKE_SOURCE_DIR}/ui/public/app-icon.svg)

# The entry and the metadata name the executable through its target, so the
# two templates hold no copy of its name.
foreach(template app.desktop app.metainfo.xml)
  string(REPLACE "app." "${QUILLORA_APP_ID}." generated ${template})
  configure_file(${DESKTOP_DIR}/${template}.in ${DESKTOP_OUT}/${generated}.in @ONLY)
  file(GENERATE OUTPUT ${DESKTOP_OUT}/${generated} INPUT ${DESKTOP_OUT}/${generated}.in)
endforeach()
configure_file(${DESKTOP_DIR}/changelog.in ${DESKTOP_OUT}/changelog @ONLY)

# The window icon in the sizes desktops look for, drawn from the page's icon.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(GZIP gzip REQUIRED)
set(ICON_SIZES 48 128 256)
set(DESKTOP_FILES ${DESKTOP_OUT}/changelog.gz)
foreach(size ${ICON_SIZES})
  set(png ${DESKTOP_OUT}/icons/${size}x${size}/${QUILLORA_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DESKTOP_OUT}/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${APP_ICON_SVG}
    DEPENDS ${APP_ICON_SVG} VERBATIM)
  list(APPEND DESKTOP_FILES ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${DESKTOP_OUT}/changelog.gz
  COMMAND ${GZIP} -9 -n -c ${DESKTOP_OUT}/changelog > ${DESKTOP_OUT}/changelog.gz
  DEPENDS ${DESKTOP_OUT}/changelog VERBATIM)
add_custom_target(desktop_files ALL DEPENDS ${DESKTOP_FILES})

install(TARGETS app-quillora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Where the executable looks for it: ../lib/quillora from its own folder.
install(TARGETS quillora_media_codecs LIBRARY DESTINATION lib/quillora)
install(FILES ${DESKTOP_OUT}/${QUILLORA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DESKTOP_OUT}/${QUILLORA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${APP_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${QUILLORA_APP_ID}.svg)
install(FILES ${DESKTOP_DIR}/copyright ${DESKTOP_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
# The settings of a festival server for the speech service (see the README).
install(FILES ${DESKTOP_DIR}/festival-server.scm DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
