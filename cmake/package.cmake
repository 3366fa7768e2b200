# `cpack -G DEB` in the build folder packages what `cmake --install` installs, under /usr.
# The libraries' packages come from dpkg-shlibdeps (Debian's dpkg-dev); acme, which the
# programs run for display programs, is named here.
set(CPACK_PACKAGE_NAME zarnit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert pictures to Commodore 64 graphics data")
set(CPACK_PACKAGE_DESCRIPTION
    "zarnit converts PNG, JPEG, GIF and BMP pictures into the bitmap, screen RAM, colour RAM,
sprite and character data of the Commodore 64, in hires, multicolor, FLI, MCI, Asslace and
ESCOS modes, and makes a program that shows them (with the assembler acme). zarnit-fit
prepares any picture for a mode, zarnit-view renders what the machine shows from the data,
zarnit-studio chooses the conversion live in a browser, and zarnit-show makes slideshows
with music.")
set(CPACK_PACKAGE_CONTACT "zarnit developers <zarnit@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS acme)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_GENERATOR DEB)
include(CPack)
