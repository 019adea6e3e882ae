# The Debian package (`cpack -G DEB` in a build folder; tools/package.sh does it all): what
# `cmake --install` puts under /usr, with its dependencies computed from the executable by
# dpkg-shlibdeps (dpkg-dev). SDL loads EGL at run time to make the GLES2 context (the executable
# does not link it), so libegl1 is a stated dependency; Mesa's drivers (another driver may serve)
# and the link opener are recommended.
install(FILES desktop/com.vendel.lumora.metainfo.xml DESTINATION share/metainfo)

set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR Vendel)
set(CPACK_PACKAGE_CONTACT "Vendel <games@vendel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade puzzle game: launch the circling planets, clear groups")
set(CPACK_PACKAGE_DESCRIPTION
    "Planets, asteroids and three special items circle the rim of a 13 x 13 board: a touch
launches them inward, a second touch halts them, a swipe redirects them, and same-coloured
groups of five or more clear and score. Made for touch screens; on the desktop the mouse is a
finger.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
include(CPack)
