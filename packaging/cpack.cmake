# The Debian packages: `cpack -G DEB` in a build tree configured with
# -DCMAKE_INSTALL_PREFIX=/usr gives xtalplan_<version>_<arch>.deb (the window, component
# "gui") and xtalplan-cli_<version>_<arch>.deb (the command-line tool, component "cli"), so
# that a machine without a desktop can have the tool without Qt and fonts.

# The package's version is the project's; its changelog must say so.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/debian/changelog xtal_changelog_top LIMIT_COUNT 1)
if(NOT xtal_changelog_top MATCHES "^xtalplan \\(${PROJECT_VERSION}\\)")
  message(WARNING "packaging/debian/changelog does not start with version ${PROJECT_VERSION}")
endif()
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(STATUS "packaging: a Debian package wants -DCMAKE_INSTALL_PREFIX=/usr "
                 "(now ${CMAKE_INSTALL_PREFIX})")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME xtalplan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The xtalplan authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "transmitter and receiver frequencies of old radio crystals")
# Debian shows the description as it stands: lines under 80 columns, "." for an empty line.
set(CPACK_PACKAGE_DESCRIPTION [[
xtalplan helps radio amateurs re-use the quartz crystals of old
crystal-controlled two-way radios. For a crystal frequency and the radio's
crystal multiplier it shows the transmitter frequency and the four receiver
frequencies the same crystal gives with a 10.7 MHz or a 21.4 MHz
intermediate frequency, with the local oscillator injected low or high. Each
value is tested against a band of interest, and the useful crystals are
collected in a results table that can be filled from crystal list files and
printed.
.
The package holds the window program xtalplan with its help book; it
depends on xtalplan-cli, the command-line tool.]])
# A maintainer field is mandatory in a Debian package; this is a neutral placeholder.
set(CPACK_PACKAGE_CONTACT "xtalplan authors <xtalplan@xtalplan.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")

# Install with DESTDIR and the configured prefix, so that the rules written for /etc and the
# prefix baked into the desktop entry hold inside the package as well.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs link (Qt 6 widgets, print support, libmspack, the C++ runtime)
# come from dpkg-shlibdeps; the fonts the window and the printout name are added by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs on each package's own programs, so the command-line package depends
# on the C and C++ runtimes only; fonts and CUPS belong to the window's package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME xtalplan-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION hamradio)
# CPack puts the one summary above each package's own text.
set(CPACK_DEBIAN_CLI_DESCRIPTION [[
xtalplan-cli is the calculation of xtalplan without a window, for scripts
and machines without a desktop. For crystal frequencies, or a crystal list
file, and the radio's crystal multiplier it prints the transmitter frequency
and the four receiver frequencies (10.7 and 21.4 MHz IF, low and high
injection) as tab-separated text, CSV or JSON Lines. Its crystal finder
gives the crystal that puts a radio on a wanted channel, and picks the
crystals of a list that can be pulled onto it.]])
if(XTAL_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
  set(CPACK_DEBIAN_GUI_PACKAGE_NAME xtalplan)
  set(CPACK_DEBIAN_GUI_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  # libcups is loaded when printing first needs it, so dpkg-shlibdeps does not see it.
  set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "fonts-wine, fonts-liberation, libcups2")
  # Printing goes through CUPS; without it only printing to a PDF file works.
  set(CPACK_DEBIAN_GUI_PACKAGE_SUGGESTS "cups")
  # Qt's Wayland plugin, so a Wayland session needs no X server.
  set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "qt6-wayland")
  # The window's package brings the command-line tool along, of the same version.
  set(CPACK_COMPONENT_GUI_DEPENDS cli)
  set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
endif()

include(CPack)
