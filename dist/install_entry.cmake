# Run by `cmake --install`: writes a desktop entry whose Path= is the data folder of this
# installation, under the prefix given now. In: QAV_ENTRY_TEMPLATE (@QAV_DATA_FULL_DIR@ and the
# like to fill in), QAV_ENTRY_NAME, QAV_ENTRY_DIR and QAV_DATA_INSTALL_DIR (each relative to
# the prefix, or absolute).
foreach(dir QAV_ENTRY_DIR QAV_DATA_INSTALL_DIR)
  if(NOT IS_ABSOLUTE "${${dir}}")
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${${dir}}")
  endif()
endforeach()
set(QAV_DATA_FULL_DIR "${QAV_DATA_INSTALL_DIR}")
file(READ "${QAV_ENTRY_TEMPLATE}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
# DESTDIR stages a package: the entry names the folder the package will install to.
set(out "$ENV{DESTDIR}${QAV_ENTRY_DIR}/${QAV_ENTRY_NAME}")
message(STATUS "Installing: ${out}")
# Whole or not at all.
file(WRITE "${out}.tmp" "${entry}")
file(RENAME "${out}.tmp" "${out}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${out}")
