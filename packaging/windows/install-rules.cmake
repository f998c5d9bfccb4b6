# korvex for Windows as it ships. `cmake --install` puts korvex.exe, the Qt DLLs and plugins
# and the MinGW runtime in bin/ (deploy.cmake), stripped and then signed where a certificate is
# given (sign.sh), and the licences of all of it in licenses/. CPack packs that folder
# (../cpack.cmake); the target `msi` makes the Windows Installer package of it (make-msi.cmake).

# The Windows Installer package's UpgradeCode: korvex's for good, the same in every version,
# and what the NSIS installer looks for to find korvex installed by the package.
set(KORVEX_MSI_UPGRADE_CODE "AB2B1884-182A-4BE2-A4A0-E906F23F6AA5")
set(KORVEX_SIGN "${CMAKE_CURRENT_LIST_DIR}/sign.sh")
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Widgets)  # its targets are app/'s alone

if(MSVC)
  # With an installed Qt: its windeployqt puts the DLLs and plugins beside korvex.exe.
  qt_generate_deploy_app_script(TARGET korvex FILENAME_VARIABLE deploy_script
                                NO_UNSUPPORTED_PLATFORM_ERROR)
  install(SCRIPT ${deploy_script})
  return()
endif()

# Where the DLLs come from: the Qt kit and the MinGW runtime (libstdc++ and winpthreads, which
# Debian keeps in two folders). Written down for the tests under wine too
# (scripts/with-wine.sh), which find the same DLLs there.
set(dll_dirs "$<TARGET_FILE_DIR:Qt6::Core>")
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(folder "${found}" DIRECTORY)
  list(APPEND dll_dirs "${folder}")
endforeach()
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/dll-dirs.txt CONTENT "$<JOIN:${dll_dirs},\n>\n")

# Beside korvex.exe: the windows platform plugin, the native style, the ico image-format
# plugin for the window's icon, and the DLLs they all need.
set(plugins "")
foreach(plugin QWindowsIntegrationPlugin QWindowsVistaStylePlugin QICOPlugin)
  list(APPEND plugins "$<TARGET_FILE:Qt6::${plugin}>")
endforeach()
find_program(KORVEX_OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
set(KORVEX_WINDOWS_DLLS /usr/lib/x86_64-linux-gnu/wine/x86_64-windows
    CACHE PATH "The DLLs that Windows itself has (wine's), for the deploy's check")
install(CODE "
  set(KORVEX_PLUGINS \"${plugins}\")
  set(KORVEX_DLL_DIRS \"${dll_dirs}\")
  set(KORVEX_OBJDUMP \"${KORVEX_OBJDUMP}\")
  set(KORVEX_STRIP \"${CMAKE_STRIP}\")
  set(KORVEX_SIGN \"${KORVEX_SIGN}\")
  set(KORVEX_WINDOWS_DLLS \"${KORVEX_WINDOWS_DLLS}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/deploy.cmake)

# The licences of what ships beside korvex.exe, as Debian's packages of them state them: Qt
# (LGPL-3, which builds on the GPL-3) with where its source comes from, the GCC runtime
# (GPL-3 with the GCC Runtime Library Exception), MinGW-w64's winpthreads, and xxHash, whose
# header is compiled in (BSD-2-clause).
execute_process(COMMAND dpkg-query -W -f=\${Version} qt6-base-dev
                OUTPUT_VARIABLE qt_debian_version OUTPUT_STRIP_TRAILING_WHITESPACE)
set(qt_source ${CMAKE_CURRENT_BINARY_DIR}/Qt-source.txt)
file(WRITE ${qt_source}
  "The Qt DLLs and plugins beside korvex.exe (Qt Core, Gui and Widgets, the windows platform\r\n"
  "plugin, the windowsvista style and the ico image format) are Qt ${Qt6_VERSION}, licensed\r\n"
  "under the GNU LGPL version 3 (LGPL-3.txt, which adds to GPL-3.txt). They were built from\r\n"
  "Debian's source package of qtbase, qt6-base ${qt_debian_version}, which Debian's archive\r\n"
  "keeps (apt-get source qt6-base=${qt_debian_version}), by scripts/build-qt-windows.sh of\r\n"
  "korvex's source. Qt-copyright.txt lists the copyright holders of that source.\r\n")
install(FILES ${qt_source} DESTINATION licenses)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION licenses RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION licenses RENAME GPL-3.txt)
install(FILES /usr/share/doc/qt6-base-dev/copyright DESTINATION licenses RENAME Qt-copyright.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright
        DESTINATION licenses RENAME GCC-runtime.txt)
install(FILES /usr/share/doc/mingw-w64-x86-64-dev/copyright
        DESTINATION licenses RENAME MinGW-w64-winpthreads.txt)
install(FILES /usr/share/doc/libxxhash-dev/copyright DESTINATION licenses RENAME xxHash.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses RENAME korvex.txt)

# make windows: the Windows Installer package of the deployed folder, signed where a
# certificate is given.
set(deployed ${PROJECT_BINARY_DIR}/deploy)
set(msi ${PROJECT_BINARY_DIR}/packages/korvex-${PROJECT_VERSION}-win64.msi)
add_custom_target(msi
  COMMAND ${CMAKE_COMMAND} -DDEPLOY=${deployed} -DVERSION=${PROJECT_VERSION}
          -DUPGRADE_CODE=${KORVEX_MSI_UPGRADE_CODE} -DOUT=${msi}
          -DWXS=${PROJECT_BINARY_DIR}/korvex.wxs -P ${CMAKE_CURRENT_LIST_DIR}/make-msi.cmake
  COMMAND bash ${KORVEX_SIGN} ${msi}
  COMMENT "The Windows Installer package of ${deployed}" VERBATIM USES_TERMINAL)
