# zarnit-sample draws the bundled sample picture (sample/sample.png).
add_executable(zarnit-sample ${CMAKE_SOURCE_DIR}/tools/make_sample.cpp)
target_link_libraries(zarnit-sample PRIVATE zarnit_lib)
