# Deploys korvex.exe for a Windows machine without Qt, run by `cmake --install` after
# korvex.exe is installed: the plugins that Qt loads at run time, then every DLL that the
# program and those plugins need, found in the Qt kit and the MinGW runtime. Qt 6.4's base has
# no windeployqt for a cross build, so this is the project's own.
#
# A DLL that is neither found there nor part of Windows (taken to be the DLLs that wine
# provides) fails the install: a missing DLL must fail the build, not the user.
#
# Set by app/CMakeLists.txt: KORVEX_PLUGINS (category/file pairs), KORVEX_DLL_DIRS, KORVEX_OBJDUMP,
# KORVEX_WINDOWS_DLLS.
set(bin "${CMAKE_INSTALL_PREFIX}/bin")

set(modules "")
foreach(plugin IN LISTS KORVEX_PLUGINS)
  string(REPLACE "|" ";" plugin "${plugin}")
  list(GET plugin 0 category)
  list(GET plugin 1 file)
  file(INSTALL "${file}" DESTINATION "${bin}/${category}")
  get_filename_component(name "${file}" NAME)
  list(APPEND modules "${bin}/${category}/${name}")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${KORVEX_OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${bin}/korvex.exe"
  MODULES ${modules}
  DIRECTORIES ${KORVEX_DLL_DIRS}
  RESOLVED_DEPENDENCIES_VAR found
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
file(INSTALL ${found} DESTINATION "${bin}")

set(missing "")
foreach(dll IN LISTS unresolved)
  string(TOLOWER "${dll}" lower)
  if(NOT lower MATCHES "^api-ms-win-" AND NOT EXISTS "${KORVEX_WINDOWS_DLLS}/${lower}")
    list(APPEND missing "${dll}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "korvex.exe would not start on Windows: ${missing} found neither in "
                      "${KORVEX_DLL_DIRS} nor among the DLLs of Windows")
endif()
