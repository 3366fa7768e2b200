# zarnit started through a path runs the assembler from its own directory. So that the
# programs in the build tree (and the tests, which start them by path) find it, the build
# places a link to the system's acme beside zarnit. An installed zarnit, started through the
# search path, finds acme there.
find_program(ZARNIT_ACME acme)
if(ZARNIT_ACME)
    get_filename_component(zarnit_acme_real ${ZARNIT_ACME} REALPATH)
    add_custom_command(TARGET zarnit POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink ${zarnit_acme_real} $<TARGET_FILE_DIR:zarnit>/acme
        COMMENT "Linking acme beside zarnit")
else()
    message(WARNING "acme not found: zarnit -p in the build tree cannot assemble (run tools/setup.sh)")
endif()
