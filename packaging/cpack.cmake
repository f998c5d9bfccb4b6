# The packages CPack makes of what the install rules install. On Linux (make package): a .deb,
# whose Qt dependencies dpkg-shlibdeps finds (their package brings the platform plugins too).
# On Windows (make windows): a ZIP of the deployed folder, and an installer with a Start entry
# and an uninstaller (NSIS, korvex's own template). Both are made of the files the install
# rules stripped and signed, and CPack strips nothing on Windows: korvex.exe is the same bytes
# in the deployed folder, the ZIP, the installer and the Windows Installer package.
set(CPACK_PACKAGE_NAME korvex)
set(CPACK_PACKAGE_VENDOR "korvex developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Patches the covidscherm columns of the QEL export")
# The extended description, in lines of at most 80 characters as Debian wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "korvex shows one window with one round Run button. Each press reads the QEL"
  "export, a tab-separated UTF-8 file at a fixed path, drops the rows that need"
  "no patching, and fills the customer-screen and employee-screen columns of the"
  "remaining rows from a fixed table of screen types."
  ""
  "The converted export is saved beside the input, replacing an earlier one only"
  "once it is written whole, and the converted rows are printed to standard"
  "output as an aligned text table. The window never changes: every failure is"
  "one line on standard error, and the button stays usable.")
set(windows ${CMAKE_CURRENT_LIST_DIR}/windows)
if(WIN32)
  set(CPACK_GENERATOR ZIP NSIS)
  # Both are packed from the deployed folder itself, which make windows installs first, as the
  # Windows Installer package is: one install, stripped and signed once, in all three.
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  set(CPACK_INSTALLED_DIRECTORIES "${PROJECT_BINARY_DIR}/deploy;.")
  # The staged files take the last commit's time before they are packed (reproducible builds).
  set(CPACK_PRE_BUILD_SCRIPTS "${windows}/stage-times.cmake")
  set(CPACK_PACKAGE_INSTALL_DIRECTORY korvex)
  # The installer is korvex's own template (windows/NSIS.template.in), which CPack finds on the
  # module path: per machine or per user, one Start shortcut, a full Uninstall entry. CPack
  # fills in its files, name, icons and terms; the defines below, the rest.
  list(APPEND CMAKE_MODULE_PATH "${windows}")
  set(CPACK_NSIS_PACKAGE_NAME korvex)
  set(CPACK_NSIS_MUI_ICON "${windows}/korvex.ico")
  set(CPACK_NSIS_MUI_UNIICON "${windows}/korvex.ico")
  # A 64-bit installer for a 64-bit program: it needs no 32-bit layer (WoW64) to run.
  set(CPACK_NSIS_DEFINES "Target amd64-unicode")
  # What the template asks besides CPack's own: the Windows Installer package's UpgradeCode,
  # which the installer looks for, and the script that signs what makensis writes.
  set(CPACK_KORVEX_MSI_UPGRADE_CODE "${KORVEX_MSI_UPGRADE_CODE}")
  set(CPACK_KORVEX_SIGN "${KORVEX_SIGN}")
  # The installer shows korvex's own terms, not CMake's licence, which is CPack's default.
  configure_file(${windows}/terms.txt.in ${PROJECT_BINARY_DIR}/terms.txt @ONLY)
  set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_BINARY_DIR}/terms.txt")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "korvex developers <korvex@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
