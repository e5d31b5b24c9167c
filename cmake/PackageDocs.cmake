# Run by CPack on the staged package before it is archived: adds the copyright file and a
# changelog under /usr/share/doc/vellumix-pro and compresses the manual pages and the changelog,
# as Debian's policy asks of every package.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_VELLUMIX_COPYRIGHT}" "${doc}/copyright")
file(WRITE "${doc}/changelog"
     "${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${CPACK_PACKAGE_VERSION}.\n\n"
     " -- ${CPACK_PACKAGE_CONTACT}  ${CPACK_VELLUMIX_DATE}\n")

file(GLOB pages "${root}/share/man/man*/*.[1-9]")
# -n: no name or time stamp inside, so the same pages give the same bytes.
foreach(file ${pages} "${doc}/changelog")
  execute_process(COMMAND gzip -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
