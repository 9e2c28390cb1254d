# Installs Prismule like any Linux desktop application: the program, its
# menu entry and its icon in the hicolor theme at every size drawn. The menu
# entry is written last, at install time (InstallDesktopEntry.cmake), when
# the prefix that names the program is known.
include(GNUInstallDirs)

set(prismule_resources ${PROJECT_SOURCE_DIR}/src/resources)

install(TARGETS prismule RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(size 16 32 48 64 128 256)
  install(FILES ${prismule_resources}/prismule-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME prismule.png)
endforeach()
install(FILES ${prismule_resources}/prismule.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(CODE "set(PRISMULE_DESKTOP_SOURCE \"${prismule_resources}/prismule.desktop\")
set(PRISMULE_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
set(PRISMULE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallDesktopEntry.cmake)
