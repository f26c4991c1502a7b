# The DLLs a Windows program of ours loads besides the system's: the
# compiler's C++ runtime and, for the window, Qt's. The package ships them
# beside the programs; Wine finds them through WINEPATH, which the emulator
# that runs the tests and the test discovery sets.
set(ABONIX_WINDOWS_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "The compiler's runtime ${dll} was not found (${CMAKE_CXX_COMPILER} -print-file-name)")
  endif()
  list(APPEND ABONIX_WINDOWS_RUNTIME_DLLS "${found}")
endforeach()

set(ABONIX_WINDOWS_DLL_DIRS)
foreach(dll IN LISTS ABONIX_WINDOWS_RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  get_filename_component(dir "${dir}" REALPATH)
  list(APPEND ABONIX_WINDOWS_DLL_DIRS "${dir}")
endforeach()
if(ABONIX_QT_WINDOWS)
  list(APPEND ABONIX_WINDOWS_DLL_DIRS "${ABONIX_QT_WINDOWS}/bin")
endif()
list(REMOVE_DUPLICATES ABONIX_WINDOWS_DLL_DIRS)

# Tests run through a small script that sets WINEPATH (Wine reads Unix
# folders as drive Z:) and starts Wine; in a prefix inside the build folder
# unless WINEPREFIX names one, so that a build by hand (whose test discovery
# runs the test programs) leaves the user's own ~/.wine alone.
if(ABONIX_WINE)
  set(winepath)
  foreach(dir IN LISTS ABONIX_WINDOWS_DLL_DIRS)
    list(APPEND winepath "Z:${dir}")
  endforeach()
  list(JOIN winepath ";" ABONIX_WINEPATH)
  set(ABONIX_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  file(WRITE ${ABONIX_WINE_RUN}
    "#!/bin/sh\n: \"\${WINEPREFIX:=${CMAKE_BINARY_DIR}/wine-prefix}\"\nexport WINEPREFIX\n"
    "WINEPATH='${ABONIX_WINEPATH}' exec '${ABONIX_WINE}' \"$@\"\n")
  file(CHMOD ${ABONIX_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ABONIX_WINE_RUN})
endif()
