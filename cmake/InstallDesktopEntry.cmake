# Installs packaging/ferrovane.desktop with its Exec lines naming the program by its installed
# path, so a prefix whose bin folder is not on PATH still starts it. Runs at install time:
# the prefix given to "cmake --install --prefix" may differ from the configured one.
# In: FERROVANE_DESKTOP_SOURCE, FERROVANE_DESKTOP_STAGED (a file of the build tree),
# FERROVANE_BINDIR and FERROVANE_APPLICATIONS_DIR (each relative to the prefix, or absolute).

foreach(dir FERROVANE_BINDIR FERROVANE_APPLICATIONS_DIR)
  if(IS_ABSOLUTE "${${dir}}")
    set(${dir}_FULL "${${dir}}")
  else()
    set(${dir}_FULL "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
# A relative prefix is taken from the folder the install runs in, as the files' places are.
get_filename_component(program "${FERROVANE_BINDIR_FULL}/ferrovane" ABSOLUTE)
if(program MATCHES "\n")
  message(FATAL_ERROR "A desktop entry cannot name a program path that holds a line break: ${program}")
endif()

# The Exec value as the desktop entry format wants it: "%" doubled, a path with a blank or
# another reserved character in double quotes (with \, ", ` and $ escaped inside), and then
# every backslash doubled once more as in any value of the file.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")

file(READ "${FERROVANE_DESKTOP_SOURCE}" entry)
foreach(arguments "" " c")
  set(line "\nExec=ferrovane${arguments}\n")
  string(FIND "${entry}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${FERROVANE_DESKTOP_SOURCE} has no line \"Exec=ferrovane${arguments}\"")
  endif()
  string(REPLACE "${line}" "\nExec=${exec}${arguments}\n" entry "${entry}")
endforeach()
file(WRITE "${FERROVANE_DESKTOP_STAGED}" "${entry}")
file(INSTALL DESTINATION "${FERROVANE_APPLICATIONS_DIR_FULL}" TYPE FILE
     FILES "${FERROVANE_DESKTOP_STAGED}")
