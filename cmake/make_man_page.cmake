# Writes OUTPUT, a man page: TEMPLATE (man/PROGRAM.1.in) with @VERSION@, @DATE@ and @HELP@
# filled in. @HELP@ becomes what `PROGRAM --help` prints, kept line for line, so that the
# page lists exactly the options that the program knows. Run by the build with cmake -P.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${PROGRAM} --help
    OUTPUT_VARIABLE help ERROR_VARIABLE help_error RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR help STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} --help failed (${status}): ${help_error}")
endif()

# The text as roff shows it literally: a backslash is \e, a minus sign \-, and a line that
# starts with a control character is protected by \&.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
string(REGEX REPLACE "\n$" "" help "${help}")

# The date of the source (SOURCE_DATE_EPOCH when set), so that a rebuild gives the same page.
string(TIMESTAMP date "%Y-%m-%d" UTC)

file(READ ${TEMPLATE} page)
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@DATE@" "${date}" page "${page}")
string(REPLACE "@HELP@" ".PP\n.RS 4\n.nf\n${help}\n.fi\n.RE" page "${page}")
file(WRITE ${OUTPUT} "${page}")
