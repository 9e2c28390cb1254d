# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
# Installs the build into an empty prefix and checks that a desktop finds
# the program there: the executable, its menu entry and its icon at every
# size of the hicolor theme.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result})")
endif()

if(NOT EXISTS "${PREFIX}/bin/prismule" OR IS_DIRECTORY "${PREFIX}/bin/prismule")
  message(FATAL_ERROR "the executable is not installed as bin/prismule")
endif()
execute_process(COMMAND test -x "${PREFIX}/bin/prismule" RESULT_VARIABLE not_executable)
if(not_executable)
  message(FATAL_ERROR "bin/prismule is not executable")
endif()

set(desktop "${PREFIX}/share/applications/prismule.desktop")
if(NOT EXISTS "${desktop}")
  message(FATAL_ERROR "no menu entry at share/applications/prismule.desktop")
endif()
file(STRINGS "${desktop}" lines)
foreach(wanted "Name=Prismule" "Exec=prismule %f" "Icon=prismule" "Categories=Graphics;"
               "MimeType=image/bmp;image/jpeg;image/x-icon;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks the line ${wanted}")
  endif()
endforeach()

# A PNG's width and height are the two big-endian words after its signature
# and the IHDR chunk's length and type.
foreach(size 16 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/prismule.png")
  if(NOT EXISTS "${icon}")
    message(FATAL_ERROR "no ${size}x${size} icon in the hicolor theme")
  endif()
  file(READ "${icon}" header OFFSET 16 LIMIT 8 HEX)
  math(EXPR want "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${want}" 2 -1 want)
  string(LENGTH "${want}" digits)
  math(EXPR pad "8 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT header STREQUAL "${zeros}${want}${zeros}${want}")
    message(FATAL_ERROR "the ${size}x${size} icon is not ${size} x ${size} pixels (${header})")
  endif()
endforeach()
if(NOT EXISTS "${PREFIX}/share/icons/hicolor/scalable/apps/prismule.svg")
  message(FATAL_ERROR "no scalable icon in the hicolor theme")
endif()
message(STATUS "installed layout complete under ${PREFIX}")
