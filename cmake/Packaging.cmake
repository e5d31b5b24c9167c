# The Debian package: `cmake --build <dir> --target package` makes
# vellumix-pro_<version>_<arch>.deb from the same install rules as `cmake --install`, under /usr.
# Library dependencies are read off the binaries by dpkg-shlibdeps; only what is loaded at run
# time without being linked (fonts, ImageMagick's coder modules) is named here.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellumix-pro)
set(CPACK_PACKAGE_VENDOR "Vellumix Pro developers")
set(CPACK_PACKAGE_CONTACT "Vellumix Pro developers <developers@vellumix.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian ships stripped binaries; a package is never built with the test or debug layout.
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellumix.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The stamps draw with Liberation Sans where Arial is asked for and DejaVu otherwise; libvips'
# ImageMagick loader opens WMF, SVG and a few more through the coders of the -extra package.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-liberation2, fonts-dejavu-core, fontconfig, libmagickcore-6.q16-6-extra")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "batch photo processor
Vellumix Pro collects photos (files, whole folders, dropped files) into a job,
applies an ordered chain of filters (colour adjustments, effects, crop, rotate
and flip, text and date stamps, image watermarks) with live previews, names,
resizes and encodes the results (JPEG, PNG, TIFF, PDF, multi-page documents
and more), and runs the batch.
.
Jobs are saved as .vlmx project files. vellumix-batch runs a saved job without
windows, and can split it into slices for several machines or a cluster.")

# The copyright file and the changelog belong to the package only (a prefix install has no
# /usr/share/doc), and Debian wants manual pages and changelogs compressed.
set(CPACK_VELLUMIX_COPYRIGHT "${PROJECT_SOURCE_DIR}/dist/linux/copyright")
string(TIMESTAMP CPACK_VELLUMIX_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/PackageDocs.cmake")

include(CPack)
