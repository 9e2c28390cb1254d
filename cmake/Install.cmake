# Installs Prismule like any Linux desktop application: the program, its
# menu entry and its icon in the hicolor theme at every size drawn.
include(GNUInstallDirs)

set(prismule_resources ${PROJECT_SOURCE_DIR}/src/resources)

install(TARGETS prismule RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${prismule_resources}/prismule.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${prismule_resources}/prismule-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME prismule.png)
endforeach()
install(FILES ${prismule_resources}/prismule.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
