# SPDX-License-Identifier: GPL-3.0-or-later
# Install layout and the Debian packages. Two components, two packages:
# "cli" (kelvane-cli) is kelvane-query with the helpers it runs, the reader
# and the PDF text extractor, and needs no display stack; "kelvane" is the
# window program, its page drawer and the desktop files, and depends on
# kelvane-cli. The helpers go to libexec/kelvane (found there from bin, see
# helperExecutablePath()). The artwork is compiled into the programs.
include(GNUInstallDirs)

set(KELVANE_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kelvane)
# The programs look for their helpers at this place relative to their own folder.
file(RELATIVE_PATH _helpers_from_bin /${CMAKE_INSTALL_BINDIR} /${KELVANE_HELPER_DIR})
if(NOT _helpers_from_bin STREQUAL "../libexec/kelvane")
    message(FATAL_ERROR "The helpers must be installed in ../libexec/kelvane from the programs' folder, "
                        "not ${_helpers_from_bin}: keep CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_LIBEXECDIR side by side.")
endif()

# Directories made by the install are 0755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS kelvane-query RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
install(TARGETS kelvane-mdbreader kelvane-pdftext RUNTIME DESTINATION ${KELVANE_HELPER_DIR} COMPONENT cli)
install(TARGETS kelvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kelvane)
install(TARGETS kelvane-pdfpage RUNTIME DESTINATION ${KELVANE_HELPER_DIR} COMPONENT kelvane)

# The Debian changelog, compressed as Debian wants it: gzip -9 without the
# file's name and date, so that the package is the same from build to build.
set(KELVANE_DEBIAN_REVISION 1)
set(KELVANE_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/dist/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${KELVANE_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist/debian
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${PROJECT_SOURCE_DIR}/dist/debian/changelog ${KELVANE_CHANGELOG_GZ}
    DEPENDS ${PROJECT_SOURCE_DIR}/dist/debian/changelog VERBATIM)
add_custom_target(kelvane_changelog ALL DEPENDS ${KELVANE_CHANGELOG_GZ})
foreach(_component cli kelvane)
    set(_package kelvane)
    if(_component STREQUAL "cli")
        set(_package kelvane-cli)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/copyright ${KELVANE_CHANGELOG_GZ}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component})
endforeach()

# The packages are not in the Debian archive: their first changelog entry
# closes no bug report. One override file per package, each line justified.
foreach(_component cli kelvane)
    set(_package kelvane)
    if(_component STREQUAL "cli")
        set(_package kelvane-cli)
    endif()
    install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides/${_package}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${_component})
endforeach()

add_subdirectory(man)

# cpack packs what the build made (its test reuses the built programs); it
# does not rebuild the whole tree, tests and tools included, first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "Kelvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelvane.fr")
set(CPACK_PACKAGE_CONTACT "Kelvane <contact@kelvane.fr>")
set(CPACK_VERBATIM_VARIABLES YES)
set(CPACK_STRIP_FILES YES)
set(CPACK_GENERATOR DEB)
set(CPACK_COMPONENTS_ALL cli kelvane)
set(CPACK_DEB_COMPONENT_INSTALL YES)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KELVANE_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME kelvane-cli)
set(CPACK_DEBIAN_KELVANE_PACKAGE_NAME kelvane)
# kelvane gets "kelvane-cli (= version)" from this.
set(CPACK_COMPONENT_KELVANE_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS YES)
# Libraries the binaries link come from dpkg-shlibdeps (libmdb among them,
# through the reader); what they run or load without linking is named here:
# Qt's French texts for both; the desktop opener and Qt's display plugins
# for the window program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_KELVANE_PACKAGE_DEPENDS "xdg-utils, qt6-qpa-plugins, qt6-translations-l10n")
# The documents open in the desktop's PDF viewer; the sample's and many
# references' PDFs name the Liberation fonts.
set(CPACK_DEBIAN_KELVANE_PACKAGE_RECOMMENDS "evince | okular | qpdfview | pdf-viewer, fonts-liberation2")

# One line of summary, then the description wrapped within 80 columns.
string(CONCAT _about
    "Kelvane browses a read-only reference database of construction documents\n"
    "(regulations, standards, technical guides, data sheets). It reads an\n"
    "Access 2000-2003 (Jet 4) file through mdbtools in a separate reader\n"
    "process under time and memory limits, and the PDFs' text with poppler the\n"
    "same way.\n")
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
    "construction reference browser - command-line tool\n"
    "${_about}"
    ".\n"
    "This package holds kelvane-query, which lists the tables and catalogues,\n"
    "runs the criteria search, the rubric search and the quick search over the\n"
    "titles and the PDFs' text without any display, and the helper programs it\n"
    "shares with the window program.")
string(CONCAT CPACK_DEBIAN_KELVANE_DESCRIPTION
    "construction reference browser\n"
    "${_about}"
    ".\n"
    "This package holds the window program: catalogue trees, a criteria search\n"
    "engine and a graphic assistant lead to the PDF documents, which open in\n"
    "the desktop's PDF viewer; every result list exports to a CSV file.")

include(CPack)
