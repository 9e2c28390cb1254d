# cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
cmake_minimum_required(VERSION 3.25)
# Installs the build into an empty prefix and checks that a desktop finds
# the program there: the executable, its menu entry (which names the
# program by its absolute path and offers it for every picture it opens),
# its icon at every size of the hicolor theme, and the desktop's caches
# refreshed where their tools are installed. A second prefix, whose name
# holds blanks and signs a menu entry must quote, checks the quoting.

# The program named by the Exec line of `desktop`, unquoted and unescaped as
# a desktop reads it, in `out`.
function(exec_program desktop out)
  file(STRINGS "${desktop}" exec REGEX "^Exec=")
  string(REGEX REPLACE "^Exec=" "" exec "${exec}")
  string(REPLACE "\\\\" "\\" exec "${exec}")  # the value's own escape
  if(exec MATCHES "^\"((\\\\.|[^\"\\\\])*)\" ")
    string(REGEX REPLACE "\\\\(.)" "\\1" program "${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE " .*" "" program "${exec}")
  endif()
  string(REPLACE "%%" "%" program "${program}")
  set(${out} "${program}" PARENT_SCOPE)
endfunction()

function(install_into prefix)
  file(REMOVE_RECURSE "${prefix}")
  execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
  endif()
endfunction()

# The menu entry starts the installed program itself, from anywhere.
function(check_exec prefix)
  set(desktop "${prefix}/share/applications/prismule.desktop")
  exec_program("${desktop}" program)
  if(NOT program STREQUAL "${prefix}/bin/prismule")
    message(FATAL_ERROR "the menu entry starts \"${program}\", not ${prefix}/bin/prismule")
  endif()
  file(STRINGS "${desktop}" exec REGEX "^Exec=")
  if(NOT exec MATCHES " %f$")
    message(FATAL_ERROR "the menu entry does not hand the file over: ${exec}")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen PATH=/nonexistent
                          "${program}" --help
                  RESULT_VARIABLE started OUTPUT_QUIET ERROR_QUIET)
  if(NOT started EQUAL 0)
    message(FATAL_ERROR "the program the menu entry names does not start (${started})")
  endif()
  find_program(validate desktop-file-validate)
  if(validate)
    execute_process(COMMAND "${validate}" "${desktop}" OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(said MATCHES "error:|warning:")
      message(FATAL_ERROR "the installed menu entry is not valid:\n${said}")
    endif()
  endif()
endfunction()

install_into("${PREFIX}")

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
foreach(wanted "Name=Prismule" "Icon=prismule" "Categories=Graphics;")
  list(FIND lines "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the menu entry lacks the line ${wanted}")
  endif()
endforeach()
set(picture_types image/bmp image/jpeg image/png image/vnd.microsoft.icon image/x-icon
                  image/webp image/tiff)
file(STRINGS "${desktop}" offered REGEX "^MimeType=")
string(REGEX REPLACE "^MimeType=" "" offered "${offered}")
string(REPLACE "\\;" ";" offered "${offered}")
foreach(type ${picture_types})
  if(NOT ";${offered}" MATCHES ";${type};")
    message(FATAL_ERROR "the menu entry does not offer the program for ${type}: ${offered}")
  endif()
endforeach()
check_exec("${PREFIX}")

# "Open with" finds the program at once: the caches know it.
find_program(update_desktop_database update-desktop-database)
if(update_desktop_database)
  set(cache "${PREFIX}/share/applications/mimeinfo.cache")
  if(NOT EXISTS "${cache}")
    message(FATAL_ERROR "the install did not refresh the desktop database")
  endif()
  file(READ "${cache}" known)
  foreach(type ${picture_types})
    if(NOT known MATCHES "\n${type}=[^\n]*prismule\\.desktop;")
      message(FATAL_ERROR "the desktop database does not offer the program for ${type}")
    endif()
  endforeach()
endif()
find_program(gtk_update_icon_cache gtk-update-icon-cache)
if(gtk_update_icon_cache AND NOT EXISTS "${PREFIX}/share/icons/hicolor/icon-theme.cache")
  message(FATAL_ERROR "the install did not refresh the icon cache")
endif()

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

set(awkward "${PREFIX} with blanks, \"quotes\", $signs and 100%")
install_into("${awkward}")
check_exec("${awkward}")
file(REMOVE_RECURSE "${awkward}")
message(STATUS "installed layout complete under ${PREFIX}")
