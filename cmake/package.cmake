# The Debian package, made by scripts/package.sh: the three programs, their
# manual pages, the guide, the demo node and the licence.
set(CPACK_PACKAGE_NAME skyhollow)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The SKY HOLLOW developers")
# Whoever publishes the package names himself here.
set(SKY_PACKAGE_MAINTAINER "The SKY HOLLOW developers <skyhollow@example.org>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${SKY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "SKY HOLLOW in-game module for the LORD BBS door game")
set(CPACK_PACKAGE_DESCRIPTION
    "SKY HOLLOW is a BBS door that LORD lists among its other places: LORD starts\n"
    "it for one caller on one node, it plays its world with him over his line while\n"
    "the sysop watches on the node's terminal, and it hands him back to LORD with\n"
    "his winnings as a messenger mail. The package holds its three releases as\n"
    "skyhol57, skyhol54 and skyhol53, with a manual page each, the sysop's guide\n"
    "and a demo node.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
