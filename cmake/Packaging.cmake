# The Debian package, made by CPack from the install rules:
#   cpack -G DEB  (in a build folder; scripts/package.sh does it all)
# gives journex_<version>_<architecture>.deb. Its dependencies are computed
# from the installed programs by dpkg-shlibdeps, plus what they load at run
# time without linking to it.
set(JOURNEX_PACKAGE_MAINTAINER "The journex developers <maintainers@journex.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME journex)
set(CPACK_PACKAGE_VENDOR "The journex developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${JOURNEX_PACKAGE_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_NAME journex)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${JOURNEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "read and archive the event journal of an O-340 alarm panel
journex is for the owner or installer of an O-340 security and fire alarm
panel. It reads the panel's event journal over a serial cable, decodes every
stored event, saves the events as journal files with printable reports, opens
and filters them, and keeps a cumulative archive of the events of the chosen
number of days. The user interface is in Russian; every file is written in
Windows-1251.
.
The package holds the desktop program journex, the command-line tool
journex-cli and o340-sim, a simulated panel for trying the programs out.")

# Loaded at run time, so dpkg-shlibdeps cannot see them: the desktop program
# needs a Qt platform plugin to open its window at all, and Qt's Russian
# translation for the texts of its file dialogs and message boxes.
set(extra_depends)
if(TARGET journex)
  list(APPEND extra_depends qt6-qpa-plugins qt6-translations-l10n)
endif()
list(JOIN extra_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# libpq, loaded when a site book on a PostgreSQL server is used.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libpq5)

include(CPack)
