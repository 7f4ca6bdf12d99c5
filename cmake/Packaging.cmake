# `cpack` in the build directory writes the Debian package vantrel_<version>_amd64.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <vantrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated sea at sunset, a 3-D screen saver")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A textured water surface, the sum of 25 circular waves recomputed for\n"
    "every frame, turns slowly in front of a drifting sunset sky, with an\n"
    "orange fog that fades the far water towards the horizon; drawn with\n"
    "OpenGL. It runs as an XScreenSaver module (add the line\n"
    "GL: vantrel --root to the programs in ~/.xscreensaver), full screen on\n"
    "its own, or as a settings dialog with a live preview from the menu.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
