# Run by `cmake --install`: writes a desktop entry or a manual page that names the folders of
# this installation, under the prefix given now (fill_prefix.cmake). In: QAV_TEMPLATE (the file
# with everything but those folders filled in by the build), QAV_KIND (desktop or man),
# QAV_PROGRAM (an entry's program), QAV_NAME, and QAV_DESTINATION, QAV_BINDIR, QAV_DATADIR (each
# relative to the prefix, or absolute).
include("${CMAKE_CURRENT_LIST_DIR}/fill_prefix.cmake")
file(READ "${QAV_TEMPLATE}" qav_text)
qav_fill_prefix(qav_text "${qav_text}" "${QAV_KIND}" "${CMAKE_INSTALL_PREFIX}" "${QAV_BINDIR}"
  "${QAV_DATADIR}" "${QAV_PROGRAM}")
qav_under_prefix(qav_out "${CMAKE_INSTALL_PREFIX}" "${QAV_DESTINATION}/${QAV_NAME}")
# DESTDIR stages a package: the file names the folders the package will install to.
set(qav_out "$ENV{DESTDIR}${qav_out}")
message(STATUS "Installing: ${qav_out}")
# Whole or not at all.
file(WRITE "${qav_out}.tmp" "${qav_text}")
file(RENAME "${qav_out}.tmp" "${qav_out}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${qav_out}")
