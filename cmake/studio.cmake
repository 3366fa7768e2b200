# zarnit-studio: the page files built into the library, and the HTTP library it serves with
# (Boost.Beast, headers only, whose parser bounds the header and the decoded body and whose
# streams take deadlines). The tests talk to the server through Debian's cpp-httplib client.
find_package(Boost 1.74 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(Threads REQUIRED)
target_link_libraries(zarnit_lib PUBLIC Threads::Threads)
# Only the server's face sees the HTTP library, so the rest builds as before.
add_library(zarnit_studio_server STATIC
    ${CMAKE_SOURCE_DIR}/src/studio/http/studio_server.cpp
    ${CMAKE_SOURCE_DIR}/src/studio/http/request_intake.cpp
    ${CMAKE_SOURCE_DIR}/src/studio/http/query_string.cpp)
target_link_libraries(zarnit_studio_server PUBLIC zarnit_lib Boost::headers)
# GCC, with the sanitizers' instrumentation, takes the empty optional that Beast's parser
# returns for a missing Content-Length for an uninitialised one, inside Beast's own code.
target_compile_options(zarnit_studio_server PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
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
