# Writes OUTPUT, a C++ source that holds the studio's page files (PAGE_DIR) as string
# constants and the table that find_page_file searches. Run by the build with cmake -P.
set(entries "")
# URL path | file | media type (all are UTF-8 text)
foreach(page_file "/|index.html|text/html" "/studio.css|studio.css|text/css"
             "/studio.js|studio.js|text/javascript")
    string(REPLACE "|" ";" fields "${page_file}")
    list(GET fields 0 url)
    list(GET fields 1 file)
    list(GET fields 2 type)
    file(READ "${PAGE_DIR}/${file}" content)
    string(FIND "${content}" ")zarnit_page\"" clash)
    if(NOT clash EQUAL -1)
        message(FATAL_ERROR "${file} holds the raw string's end marker")
    endif()
    string(APPEND entries "    {\"${url}\", \"${type}; charset=utf-8\", R\"zarnit_page(${content})zarnit_page\"},\n")
endforeach()
file(WRITE "${OUTPUT}.new" "// Generated from src/studio/page by cmake/embed_page.cmake; do not edit.
#include <array>

#include \"studio/studio_page.h\"

namespace zarnit {
namespace {

const std::array<page_file, 3> page_files = {{
${entries}}};

}  // namespace

const page_file* find_page_file(const std::string& path) {
    for (const page_file& file : page_files) {
        if (file.path == path) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace zarnit
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
