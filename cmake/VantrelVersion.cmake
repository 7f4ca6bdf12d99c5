# The one version of Vantrel: the program's version block, the Debian package and the Windows
# installers all take it from here. Both the main project and platform/windows include it.
set(VANTREL_VERSION 1.0.0)
set(VANTREL_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

# `output`: the Windows resource script (icon, name, version block) for the project's version.
function(vantrel_windows_resources output)
    get_filename_component(VANTREL_ICON_FILE ${VANTREL_SOURCE_ROOT}/resources/vantrel.ico ABSOLUTE)
    configure_file(${VANTREL_SOURCE_ROOT}/resources/vantrel.rc.in ${output} @ONLY)
endfunction()
