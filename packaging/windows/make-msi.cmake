# Builds korvex's Windows Installer package from the deployed folder with Debian's wixl:
#   cmake -DDEPLOY=<folder> -DVERSION=<x.y.z> -DUPGRADE_CODE=<GUID> -DOUT=<korvex.msi>
#         [-DWXS=<its source, made here>] [-DWIXL=wixl] -P make-msi.cmake
# Per machine, into Program Files\korvex or the folder of INSTALLDIR, which later versions keep;
# one Start-menu shortcut; an Uninstall entry with the name, version, publisher and place, and
# no Modify or Repair. Refused where korvex's NSIS installer has installed korvex, for this
# user or for all: one korvex per machine.
#
# The UpgradeCode is korvex's for good. The ProductCode and the PackageCode are derived from
# the version and what the package holds (a hash of every file and of this script), each
# component's GUID from the file's path: name-based UUIDs, never drawn at random. So the same
# folder always gives the same package, and a different one is a different package, also under
# one version: it replaces the installed korvex of the same or a lower version in place, and a
# higher version is refused.
cmake_minimum_required(VERSION 3.25)
foreach(required DEPLOY VERSION UPGRADE_CODE OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "make-msi.cmake: ${required} is not given")
  endif()
endforeach()
if(NOT DEFINED WIXL)
  set(WIXL wixl)
endif()
if(NOT DEFINED WXS)
  set(WXS "${OUT}.wxs")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${DEPLOY}" "${DEPLOY}/*")
list(SORT files)
if(NOT "bin/korvex.exe" IN_LIST files)
  message(FATAL_ERROR "make-msi.cmake: no bin/korvex.exe in ${DEPLOY}")
endif()

file(SHA256 "${CMAKE_CURRENT_LIST_FILE}" contents)
foreach(file IN LISTS files)
  file(SHA256 "${DEPLOY}/${file}" sum)
  string(APPEND contents "\n${sum} ${file}")
endforeach()
string(SHA256 contents "${contents}")
set(namespace "5ecbb542-49b8-4428-8b04-402e137ef453")    # of the GUIDs derived here
string(UUID productCode NAMESPACE ${namespace} NAME "product ${VERSION} ${contents}" TYPE SHA1 UPPER)
string(UUID packageCode NAMESPACE ${namespace} NAME "package ${VERSION} ${contents}" TYPE SHA1 UPPER)
string(UUID startMenuGuid NAMESPACE ${namespace} NAME "component start menu" TYPE SHA1 UPPER)
string(UUID installDirGuid NAMESPACE ${namespace} NAME "component install folder" TYPE SHA1 UPPER)

# An Id for a path: letters, digits, _ and . only, as Windows Installer wants them.
function(idOf prefix path result)
  string(MAKE_C_IDENTIFIER "${path}" id)
  set(${result} "${prefix}_${id}" PARENT_SCOPE)
endfunction()

# Writes the <Directory> of folder `rel` (relative to the deployed folder, "" for its root) and
# everything below it to the variable `xml`, and the components' Ids to `refs`.
set(refs "")
function(emitFolder rel indent)
  set(out "")
  set(folders "")
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    if(folder STREQUAL rel)
      get_filename_component(name "${file}" NAME)
      idOf(c "${file}" component)
      idOf(f "${file}" fileId)
      string(UUID guid NAMESPACE ${namespace} NAME "component ${file}" TYPE SHA1 UPPER)
      string(APPEND out "${indent}<Component Id=\"${component}\" Guid=\"{${guid}}\" Win64=\"yes\">\n"
        "${indent}  <File Id=\"${fileId}\" Name=\"${name}\" Source=\"${file}\" KeyPath=\"yes\"/>\n"
        "${indent}</Component>\n")
      list(APPEND refs "${component}")
    else()
      # The child of `rel` that holds this file, if any.
      if(rel STREQUAL "")
        string(REGEX MATCH "^[^/]+" child "${file}")
        set(childPath "${child}")
      elseif(file MATCHES "^${rel}/([^/]+)/")
        set(child "${CMAKE_MATCH_1}")
        set(childPath "${rel}/${child}")
      else()
        continue()
      endif()
      if(NOT childPath IN_LIST folders AND NOT childPath STREQUAL file)
        list(APPEND folders "${childPath}")
      endif()
    endif()
  endforeach()
  foreach(childPath IN LISTS folders)
    get_filename_component(name "${childPath}" NAME)
    idOf(d "${childPath}" dirId)
    emitFolder("${childPath}" "${indent}  ")
    string(APPEND out "${indent}<Directory Id=\"${dirId}\" Name=\"${name}\">\n${xml}"
                      "${indent}</Directory>\n")
  endforeach()
  set(xml "${out}" PARENT_SCOPE)
  set(refs "${refs}" PARENT_SCOPE)
endfunction()
emitFolder("" "          ")
set(folderXml "${xml}")
set(componentRefs "")
foreach(ref IN LISTS refs)
  string(APPEND componentRefs "      <ComponentRef Id=\"${ref}\"/>\n")
endforeach()

set(nsisKey "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\korvex")
file(WRITE "${WXS}" "<?xml version=\"1.0\" encoding=\"utf-8\"?>
<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">
  <Product Id=\"${productCode}\" UpgradeCode=\"${UPGRADE_CODE}\" Name=\"korvex\"
           Version=\"${VERSION}\" Manufacturer=\"korvex developers\" Language=\"1033\">
    <Package Id=\"${packageCode}\" InstallerVersion=\"500\" Compressed=\"yes\"
             InstallScope=\"perMachine\"
             Description=\"korvex ${VERSION}\" Manufacturer=\"korvex developers\"/>
    <Media Id=\"1\" Cabinet=\"korvex.cab\" EmbedCab=\"yes\"/>
    <!-- Replaces korvex of this version or a lower one; refused over a higher one. -->
    <Upgrade Id=\"${UPGRADE_CODE}\">
      <UpgradeVersion Minimum=\"0.0.0\" IncludeMinimum=\"yes\" Maximum=\"${VERSION}\"
                      IncludeMaximum=\"yes\" Property=\"KORVEX_REPLACED\"/>
      <UpgradeVersion Minimum=\"${VERSION}\" IncludeMinimum=\"no\" OnlyDetect=\"yes\"
                      Property=\"KORVEX_NEWER\"/>
    </Upgrade>
    <Condition Message=\"A newer version of korvex is already installed.\">NOT KORVEX_NEWER</Condition>
    <!-- Where an earlier version went, whatever INSTALLDIR says now: an upgrade stays there. -->
    <Property Id=\"INSTALLDIR\">
      <RegistrySearch Id=\"rememberedFolder\" Root=\"HKLM\" Key=\"Software\\korvex\"
                      Name=\"InstallDir\" Type=\"raw\" Win64=\"yes\"/>
    </Property>
    <!-- korvex installed by its NSIS installer, for all users or for this one. -->
    <Property Id=\"KORVEX_BY_INSTALLER\">
      <RegistrySearch Id=\"installerForAll\" Root=\"HKLM\" Key=\"${nsisKey}\"
                      Name=\"InstallLocation\" Type=\"raw\" Win64=\"yes\"/>
    </Property>
    <Property Id=\"KORVEX_BY_INSTALLER_FOR_USER\">
      <RegistrySearch Id=\"installerForUser\" Root=\"HKCU\" Key=\"${nsisKey}\"
                      Name=\"InstallLocation\" Type=\"raw\" Win64=\"yes\"/>
    </Property>
    <Condition Message=\"korvex is already installed in [KORVEX_BY_INSTALLER][KORVEX_BY_INSTALLER_FOR_USER] by its installer. Uninstall it first.\">Installed OR NOT (KORVEX_BY_INSTALLER OR KORVEX_BY_INSTALLER_FOR_USER)</Condition>
    <Property Id=\"ARPNOMODIFY\" Value=\"1\"/>
    <Property Id=\"ARPNOREPAIR\" Value=\"1\"/>
    <Icon Id=\"korvex.exe\" SourceFile=\"bin/korvex.exe\"/>
    <Property Id=\"ARPPRODUCTICON\" Value=\"korvex.exe\"/>
    <CustomAction Id=\"SetInstallLocation\" Property=\"ARPINSTALLLOCATION\" Value=\"[INSTALLDIR]\"/>
    <InstallExecuteSequence>
      <Custom Action=\"SetInstallLocation\" Sequence=\"1001\"/>  <!-- after CostFinalize -->
      <RemoveExistingProducts After=\"InstallValidate\"/>  <!-- the old one whole, then this -->
    </InstallExecuteSequence>
    <Directory Id=\"TARGETDIR\" Name=\"SourceDir\">
      <Directory Id=\"ProgramFiles64Folder\">
        <Directory Id=\"INSTALLDIR\" Name=\"korvex\">
          <Component Id=\"installDir\" Guid=\"{${installDirGuid}}\" Win64=\"yes\">
            <RegistryValue Root=\"HKLM\" Key=\"Software\\korvex\" Name=\"InstallDir\"
                           Type=\"string\" Value=\"[INSTALLDIR]\" KeyPath=\"yes\"/>
            <RemoveFolder Id=\"removeInstallDir\" On=\"uninstall\"/>
          </Component>
${folderXml}        </Directory>
      </Directory>
      <Directory Id=\"ProgramMenuFolder\">
        <Component Id=\"startMenu\" Guid=\"{${startMenuGuid}}\" Win64=\"yes\">
          <Shortcut Id=\"startMenuShortcut\" Name=\"korvex\" Description=\"Patch the QEL export\"
                    Target=\"[INSTALLDIR]bin\\korvex.exe\" WorkingDirectory=\"INSTALLDIR\"/>
          <RegistryValue Root=\"HKLM\" Key=\"Software\\korvex\" Name=\"StartMenuShortcut\"
                         Type=\"integer\" Value=\"1\" KeyPath=\"yes\"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id=\"korvex\" Level=\"1\">
${componentRefs}      <ComponentRef Id=\"startMenu\"/>
      <ComponentRef Id=\"installDir\"/>
    </Feature>
  </Product>
</Wix>
")
# The cabinet records each file's time in local time: the files take the last commit's time
# (SOURCE_DATE_EPOCH), read in UTC, so that the package records no time of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND find "${DEPLOY}" -exec touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" {} +
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
# wixl takes the files from its working folder, by relative paths only. It records the time
# it runs ("Created", "Last saved") and a PackageCode of its own drawing in the package's
# summary: it runs with the clock stopped at the last commit's time (Debian's faketime, where
# SOURCE_DATE_EPOCH is set), and msibuild puts the derived PackageCode in its place. Stopped,
# not started there: a clock that runs on records a second later whenever a build crosses
# a second's boundary before the summary is written. string(TIMESTAMP) reads
# SOURCE_DATE_EPOCH itself.
set(clock "")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  find_program(FAKETIME faketime REQUIRED)
  string(TIMESTAMP stopped "%Y-%m-%d %H:%M:%S" UTC)
  set(clock ${FAKETIME} -f "${stopped}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${clock} ${WIXL} -a x64 -o "${OUT}" "${WXS}"
                WORKING_DIRECTORY "${DEPLOY}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make-msi.cmake: wixl failed on ${WXS}")
endif()
# wixl 0.101 drops IncludeMaximum (the Upgrade table's VersionMaxInclusive, 0x200): the table
# goes in again with it, so that another package of this very version replaces the installed one.
file(WRITE "${OUT}.Upgrade.idt" "UpgradeCode\tVersionMin\tVersionMax\tLanguage\tAttributes\tRemove\tActionProperty
s38\tS20\tS20\tS255\ti4\tS255\ts72
Upgrade\tUpgradeCode\tVersionMin\tVersionMax\tLanguage\tAttributes
{${UPGRADE_CODE}}\t0.0.0\t${VERSION}\t\t768\t\tKORVEX_REPLACED
{${UPGRADE_CODE}}\t${VERSION}\t\t\t2\t\tKORVEX_NEWER
")
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${clock} msibuild "${OUT}" -i "${OUT}.Upgrade.idt"
                RESULT_VARIABLE failed)
file(REMOVE "${OUT}.Upgrade.idt")
if(failed)
  message(FATAL_ERROR "make-msi.cmake: msibuild could not write the Upgrade table of ${OUT}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${clock} msibuild "${OUT}"
                        -s "korvex ${VERSION}" "korvex developers" "x64;1033" "{${packageCode}}"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make-msi.cmake: msibuild could not set the summary of ${OUT}")
endif()
message(STATUS "make-msi: ${OUT} (korvex ${VERSION}, ProductCode {${productCode}})")
