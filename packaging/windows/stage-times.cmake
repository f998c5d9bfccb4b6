# Run by CPack before it packs (CPACK_PRE_BUILD_SCRIPTS): every staged file and folder takes the
# time of the last commit (SOURCE_DATE_EPOCH), so that the ZIP and the installer record no
# time of the build. Without SOURCE_DATE_EPOCH, the times stay as they are.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND find "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" -exec
                          touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
