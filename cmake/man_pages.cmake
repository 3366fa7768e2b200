# Man pages for the programs, made at build time from man/PROGRAM.1.in and what the built
# program's --help prints (cmake/make_man_page.cmake), and the bash completion; both are
# installed with the programs.
include(GNUInstallDirs)
set(zarnit_man_pages "")
foreach(program zarnit zarnit-fit zarnit-view zarnit-studio zarnit-show)
    set(template ${CMAKE_SOURCE_DIR}/man/${program}.1.in)
    if(NOT TARGET ${program} OR NOT EXISTS ${template})
        continue()
    endif()
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DTEMPLATE=${template}
                -DOUTPUT=${page} -DVERSION=${PROJECT_VERSION}
                -P ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake
        DEPENDS ${program} ${template} ${CMAKE_SOURCE_DIR}/cmake/make_man_page.cmake
        COMMENT "Writing the man page of ${program}")
    list(APPEND zarnit_man_pages ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # bash-completion loads a command's completion from a file named after it.
    install(FILES ${CMAKE_SOURCE_DIR}/completion/zarnit.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${zarnit_man_pages})
