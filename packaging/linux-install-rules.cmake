# Beside the program on Linux: the desktop entry, icon, AppStream metainfo, manual page,
# copyright and changelog.
install(FILES korvex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES korvex.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES korvex.metainfo.xml RENAME org.example.korvex.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian wants the manual page and the changelog compressed at the highest level, with no
# name or time stamp inside.
find_program(GZIP gzip REQUIRED)
set(compressed "")
configure_file(korvex.1.in configured/korvex.1 @ONLY)  # the page names korvex's version
foreach(file ${CMAKE_CURRENT_BINARY_DIR}/configured/korvex.1
             ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
  get_filename_component(name ${file} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${file} ${name}
    COMMAND ${GZIP} -9nf ${name}
    DEPENDS ${file} VERBATIM)
  list(APPEND compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/korvex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
