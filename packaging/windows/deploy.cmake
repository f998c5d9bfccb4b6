# Deploys korvex.exe for a Windows machine without Qt, run by `cmake --install` after
# korvex.exe is installed: the plugins that Qt loads at run time, then every DLL that the
# program and those plugins need, found in the Qt kit and the MinGW runtime; then every one of
# them stripped and signed. Qt 6.4's base has no windeployqt for a cross build, so this is the
# project's own.
#
# A DLL that is neither found there nor part of Windows (taken to be the DLLs that wine
# provides) fails the install: a missing DLL must fail the build, not the user.
#
# Set by install-rules.cmake: KORVEX_PLUGINS (the plugins' files in the kit), KORVEX_DLL_DIRS,
# KORVEX_OBJDUMP, KORVEX_STRIP, KORVEX_SIGN, KORVEX_WINDOWS_DLLS.
cmake_policy(VERSION 3.25)  # an install script starts with the oldest policies (no IN_LIST)
set(bin "${CMAKE_INSTALL_PREFIX}/bin")

# Each plugin goes into the folder of its kind, as in the kit (platforms/qwindows.dll).
set(modules "")
foreach(plugin IN LISTS KORVEX_PLUGINS)
  get_filename_component(folder "${plugin}" DIRECTORY)
  get_filename_component(kind "${folder}" NAME)
  get_filename_component(name "${plugin}" NAME)
  file(INSTALL "${plugin}" DESTINATION "${bin}/${kind}")
  list(APPEND modules "${bin}/${kind}/${name}")
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "windows+pe")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${KORVEX_OBJDUMP}")

# Windows names DLLs in any case (Qt6Core.dll is imported as QT6CORE.dll or qt6core.dll), and
# this file system does not: every DLL at hand, by its name in lower case.
foreach(dir IN LISTS KORVEX_DLL_DIRS)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" name)
    if(NOT DEFINED "at_hand_${name}")
      set("at_hand_${name}" "${dll}")
    endif()
  endforeach()
endforeach()

# The DLLs that the program, its plugins and the DLLs found so far need, until no new one.
set(deployed "")
set(missing "")
set(more TRUE)
while(more)
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${bin}/korvex.exe"
    MODULES ${modules}
    LIBRARIES ${deployed}
    UNRESOLVED_DEPENDENCIES_VAR needed)
  set(more FALSE)
  foreach(dll IN LISTS needed)
    string(TOLOWER "${dll}" name)
    if(DEFINED "at_hand_${name}")
      if(NOT "${at_hand_${name}}" IN_LIST deployed)
        list(APPEND deployed "${at_hand_${name}}")
        set(more TRUE)
      endif()
    elseif(NOT name MATCHES "^api-ms-win-" AND NOT EXISTS "${KORVEX_WINDOWS_DLLS}/${name}")
      list(APPEND missing "${dll}")
    endif()
  endforeach()
endwhile()

list(REMOVE_DUPLICATES missing)
if(missing)
  message(FATAL_ERROR "korvex.exe would not start on Windows: ${missing} found neither in "
                      "${KORVEX_DLL_DIRS} nor among the DLLs of Windows")
endif()
set(installed ${modules})
foreach(dll IN LISTS deployed)
  file(INSTALL "${dll}" DESTINATION "${bin}")
  get_filename_component(name "${dll}" NAME)
  list(APPEND installed "${bin}/${name}")
endforeach()

# Without their symbols: the MinGW runtime as Debian ships it carries them (libstdc++ is 24 MB
# with them, 2 MB without), and korvex.exe its own (685 KB with them, 342 KB without). Then
# signed, korvex.exe and every DLL alike, where a certificate is given: what is signed is never
# changed afterwards, so the packages hold these very bytes.
execute_process(COMMAND "${KORVEX_STRIP}" --strip-all "${bin}/korvex.exe" COMMAND_ERROR_IS_FATAL ANY)
foreach(file IN LISTS installed)
  execute_process(COMMAND "${KORVEX_STRIP}" --strip-unneeded "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND bash "${KORVEX_SIGN}" "${bin}/korvex.exe" ${installed}
                COMMAND_ERROR_IS_FATAL ANY)
