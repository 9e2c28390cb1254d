# Run at install time (see Install.cmake), when the prefix is known: writes
# the menu entry with the program named by its absolute path, so a prefix
# that is not on PATH still starts from the file manager and xdg-open, and
# then refreshes the desktop's caches, so "Open with" offers the program at
# once. Expects PRISMULE_DESKTOP_SOURCE, PRISMULE_BINDIR, PRISMULE_DATADIR.
foreach(dir BINDIR DATADIR)
  if(IS_ABSOLUTE "${PRISMULE_${dir}}")
    set(${dir} "${PRISMULE_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${PRISMULE_${dir}}")
  endif()
endforeach()

# Exec quotes a path that holds anything but plain characters, with the four
# signs a quoted argument reserves escaped; a key's value escapes its
# backslashes once more, and a literal percent sign is doubled.
set(program "${BINDIR}/prismule")
if(program MATCHES "[^A-Za-z0-9/._+-]")
  string(REPLACE "\\" "\\\\" program "${program}")
  foreach(sign "\"" "`" "$")
    string(REPLACE "${sign}" "\\${sign}" program "${program}")
  endforeach()
  string(REPLACE "\\" "\\\\" program "${program}")
  set(program "\"${program}\"")
endif()
string(REPLACE "%" "%%" program "${program}")

file(READ "${PRISMULE_DESKTOP_SOURCE}" entry)
string(REPLACE "\nExec=prismule " "\nExec=${program} " entry "${entry}")
set(applications "$ENV{DESTDIR}${DATADIR}/applications")
message(STATUS "Installing: ${applications}/prismule.desktop")
file(WRITE "${applications}/prismule.desktop" "${entry}")

# A staged install (DESTDIR, for a package) leaves the caches to the
# package's own scripts on the target machine.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
find_program(update_desktop_database update-desktop-database)
if(update_desktop_database)
  execute_process(COMMAND "${update_desktop_database}" -q "${applications}")
endif()
find_program(gtk_update_icon_cache gtk-update-icon-cache)
if(gtk_update_icon_cache)
  execute_process(COMMAND "${gtk_update_icon_cache}" -q -t -f "${DATADIR}/icons/hicolor")
endif()
