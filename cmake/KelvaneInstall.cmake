# Install layout and the Debian package. Everything a user needs is in the
# component "kelvane": the two programs in bin, their helpers (the reader,
# the PDF text extractor, the page drawer) in libexec/kelvane (found there
# from bin, see helperExecutablePath()), the desktop files.
# The artwork is compiled into the programs.
include(GNUInstallDirs)

set(KELVANE_HELPER_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kelvane)
# The programs look for their helpers at this place relative to their own folder.
file(RELATIVE_PATH _helpers_from_bin /${CMAKE_INSTALL_BINDIR} /${KELVANE_HELPER_DIR})
if(NOT _helpers_from_bin STREQUAL "../libexec/kelvane")
    message(FATAL_ERROR "The helpers must be installed in ../libexec/kelvane from the programs' folder, "
                        "not ${_helpers_from_bin}: keep CMAKE_INSTALL_BINDIR and CMAKE_INSTALL_LIBEXECDIR side by side.")
endif()

install(TARGETS kelvane kelvane-query RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kelvane)
install(TARGETS kelvane-mdbreader kelvane-pdftext kelvane-pdfpage RUNTIME DESTINATION ${KELVANE_HELPER_DIR} COMPONENT kelvane)

set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VENDOR "Kelvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Navigateur du référentiel des documents de la construction")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kelvane browses a read-only reference database of construction documents (regulations, standards, "
    "technical guides, data sheets): catalogue trees, a criteria search engine and a graphic assistant "
    "lead to the PDF documents. It reads an Access 2000-2003 (Jet 4) file, Referentiel.mdb, through "
    "mdbtools in a separate reader process under time and memory limits.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://kelvane.fr")
set(CPACK_PACKAGE_CONTACT "Kelvane <contact@kelvane.fr>")
set(CPACK_VERBATIM_VARIABLES YES)
set(CPACK_STRIP_FILES YES)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the binaries link come from dpkg-shlibdeps; what they run or
# load without linking is named here: the reader's libmdb (also linked), the
# desktop opener, Qt's display plugins and its French texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libmdb3, libstemmer0d, xdg-utils, qt6-qpa-plugins, qt6-translations-l10n")

include(CPack)
