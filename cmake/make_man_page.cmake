# Writes OUTPUT, a man page: TEMPLATE (man/PROGRAM.1.in) with @VERSION@, @DATE@, @HELP@ and
# @USAGE@ filled in. @HELP@ becomes what `PROGRAM --help` prints and @USAGE@ what PROGRAM
# prints when run without arguments (only run when the template asks for it), kept line for
# line, so that the page shows exactly the options that the program knows. Run by the build
# with cmake -P.
cmake_minimum_required(VERSION 3.20)

# What PROGRAM with the given arguments prints, as a roff block shown literally: a backslash
# is \e, a minus sign \-, and a line that starts with a control character is protected by \&.
function(program_text_block result)
    execute_process(COMMAND ${PROGRAM} ${ARGN}
        OUTPUT_VARIABLE text ERROR_VARIABLE error_text RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR text STREQUAL "")
        message(FATAL_ERROR "${PROGRAM} ${ARGN} failed (${status}): ${error_text}")
    endif()
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    set(${result} ".PP\n.RS 4\n.nf\n${text}\n.fi\n.RE" PARENT_SCOPE)
endfunction()

file(READ ${TEMPLATE} page)
program_text_block(help --help)
string(REPLACE "@HELP@" "${help}" page "${page}")
if(page MATCHES "@USAGE@")
    program_text_block(usage)
    string(REPLACE "@USAGE@" "${usage}" page "${page}")
endif()
# The date of the build (SOURCE_DATE_EPOCH when set, for a reproducible page).
string(TIMESTAMP date "%Y-%m-%d" UTC)
string(REPLACE "@DATE@" "${date}" page "${page}")
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
