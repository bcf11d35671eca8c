# Run at install time: writes the desktop entry for the prefix of this
# install from ZOZODADI_ENTRY_TEMPLATE into ZOZODADI_ENTRY, and installs it
# into <prefix>/ZOZODADI_ENTRY_FOLDER (under DESTDIR when one is given).
get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(_program "${_prefix}/Zozodadi.app/bin/zozodadi")
# Exec holds the program as one quoted argument, in which a backslash, a
# double quote, a back quote and a dollar sign each take a backslash; the
# entry's own string escaping then doubles every backslash, and a percent
# sign is written twice.
string(REPLACE "\\" "\\\\" _program "${_program}")
string(REPLACE "\"" "\\\"" _program "${_program}")
string(REPLACE "`" "\\`" _program "${_program}")
string(REPLACE "$" "\\$" _program "${_program}")
string(REPLACE "\\" "\\\\" _program "${_program}")
string(REPLACE "%" "%%" _program "${_program}")
set(ZOZODADI_INSTALLED_PROGRAM "${_program}")
configure_file("${ZOZODADI_ENTRY_TEMPLATE}" "${ZOZODADI_ENTRY}" @ONLY)
file(INSTALL DESTINATION "${_prefix}/${ZOZODADI_ENTRY_FOLDER}" TYPE FILE FILES "${ZOZODADI_ENTRY}")
