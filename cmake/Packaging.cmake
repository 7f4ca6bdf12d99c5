# `cpack` in the build directory writes the Debian packages vantrel_<version>_amd64.deb, from
# every install rule without a component, and vantrel-plasma_<version>_amd64.deb, from those of
# the component `plasma` (the QML module and the Plasma wallpaper); a cross build has only the first.
set(CPACK_GENERATOR DEB)
# The Debian 12 packages carry the version alone. A build for another Debian release carries
# that release in the package version, as Debian names one upstream version built for several
# releases: -DVANTREL_DEBIAN_RELEASE=13 makes vantrel_1.0.0+deb13u1_amd64.deb, which sorts after
# Debian 12's vantrel_1.0.0_amd64.deb, so an upgrade of the system takes it.
if(VANTREL_DEBIAN_RELEASE)
    set(CPACK_DEBIAN_PACKAGE_VERSION ${VANTREL_PACKAGE_VERSION})
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <vantrel@example.org>")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A textured water surface, the sum of 25 circular waves recomputed for\n"
    "every frame, turns slowly in front of a drifting sunset sky, with an\n"
    "orange fog that fades the far water towards the horizon; drawn with\n"
    "OpenGL. It runs as an XScreenSaver module (add the line\n"
    "GL: vantrel --root to the programs in ~/.xscreensaver), full screen on\n"
    "its own, or as a settings dialog with a live preview from the menu.")
# Each package's description starts with a synopsis line of its own; cpack would put
# CPACK_PACKAGE_DESCRIPTION_SUMMARY before both, so that is left unset.
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "animated sea at sunset, a 3-D screen saver\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_ENHANCES xscreensaver)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# vantrel-plasma stands alone: the module holds the whole scene, and the wallpaper needs only
# Qt Quick's own modules beside it (the shared libraries come from shlibdeps).
set(CPACK_DEBIAN_PLASMA_PACKAGE_NAME vantrel-plasma)
set(CPACK_DEBIAN_PLASMA_PACKAGE_SECTION kde)
if(VANTREL_QT STREQUAL "6")
    set(CPACK_DEBIAN_PLASMA_PACKAGE_ENHANCES "plasma-workspace, libkscreenlocker6")
    set(CPACK_DEBIAN_PLASMA_PACKAGE_DEPENDS
        "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtquick-controls, qml6-module-qtquick-layouts")
else()
    set(CPACK_DEBIAN_PLASMA_PACKAGE_ENHANCES "plasma-workspace, libkscreenlocker5")
    set(CPACK_DEBIAN_PLASMA_PACKAGE_DEPENDS
        "qml-module-qtquick2, qml-module-qtquick-window2, qml-module-qtquick-controls2, qml-module-qtquick-layouts")
endif()
string(CONCAT CPACK_DEBIAN_PLASMA_DESCRIPTION
    "animated sea at sunset, a KDE Plasma wallpaper\n"
    "The sea of the Vantrel screen saver as a wallpaper for the Plasma desktop\n"
    "and lock screen: a textured water surface of circular waves turning in\n"
    "front of a drifting sunset sky, drawn with OpenGL. On the desktop it\n"
    "pauses while a maximised or full-screen window covers it. The QML module\n"
    "Vantrel, with its item Sea, can be used on its own too.")
include(CPack)
