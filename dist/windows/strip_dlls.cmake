# Run by cpack between the installation into its staging folder and the
# making of the zip or the installer: strips the programs and every DLL
# beside them. The compiler's runtime and Qt arrive with their debugging
# information, which would make up three quarters of the package. strip
# writes a new time stamp into each file's header: SOURCE_DATE_EPOCH, which
# cpack has from ../package_dates.cmake, makes it the same in both packages.
file(GLOB_RECURSE binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.exe" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND ${CPACK_ABONIX_STRIP} --strip-all ${binary} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed on ${binary}")
  endif()
endforeach()
