# zarnit-studio: the page files built into the library, and the HTTP library it serves with
# (Debian's cpp-httplib, a compiled library whose header declares what it holds).
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)
target_link_libraries(zarnit_lib PUBLIC Threads::Threads)
# Only the server's face sees the library's settings, so the rest builds as before.
add_library(zarnit_studio_server STATIC ${CMAKE_SOURCE_DIR}/src/studio/http/studio_server.cpp)
target_link_libraries(zarnit_studio_server PUBLIC zarnit_lib PRIVATE PkgConfig::HTTPLIB)
target_compile_options(zarnit_studio_server PRIVATE ${ZARNIT_COVERAGE_HOOKS})

set(studio_page_dir ${CMAKE_SOURCE_DIR}/src/studio/page)
set(studio_page_source ${CMAKE_BINARY_DIR}/generated/studio_page_files.cpp)
add_custom_command(
    OUTPUT ${studio_page_source}
    COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${studio_page_dir} -DOUTPUT=${studio_page_source}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
    DEPENDS ${studio_page_dir}/index.html ${studio_page_dir}/studio.css
            ${studio_page_dir}/studio.js ${CMAKE_SOURCE_DIR}/cmake/embed_page.cmake
    COMMENT "Building the studio page into the program")
target_sources(zarnit_lib PRIVATE ${studio_page_source})

add_executable(zarnit-studio ${CMAKE_SOURCE_DIR}/src/studio/http/main.cpp)
target_link_libraries(zarnit-studio PRIVATE zarnit_studio_server)
install(TARGETS zarnit-studio RUNTIME DESTINATION bin)
