# Read by cpack before it makes the package: the date every file in it
# carries, where the build does not give one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_ABONIX_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ABONIX_SOURCE_DATE_EPOCH}")
endif()
