# The project's version for the programs' --version, from project(VERSION) alone.
configure_file(${CMAKE_SOURCE_DIR}/cmake/project_version.cpp.in
               ${CMAKE_BINARY_DIR}/generated/project_version.cpp @ONLY)
target_sources(zarnit_lib PRIVATE ${CMAKE_BINARY_DIR}/generated/project_version.cpp)
