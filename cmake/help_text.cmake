# Writes the help texts of both programs, taken from README.md, as a C++
# source: the README's tour of the program, its files and its keys, with the
# pictures left out. Run at build time (cmake -P) so that the help shown in the
# window is always the README's own text.
#   README  the README to read
#   OUT     the C++ file to write

file(READ "${README}" readme)
string(REPLACE "\r\n" "\n" readme "${readme}")
set(readme "\n${readme}")

# section(OUT TITLE): the section "## TITLE" up to the next "## " heading.
function(section out title)
  string(FIND "${readme}" "\n## ${title}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README.md has no section \"## ${title}\"")
  endif()
  math(EXPR start "${start} + 1")
  string(SUBSTRING "${readme}" ${start} -1 rest)
  string(LENGTH "## ${title}\n" heading)
  string(SUBSTRING "${rest}" ${heading} -1 body)
  string(FIND "${body}" "\n## " end)
  if(NOT end EQUAL -1)
    math(EXPR end "${end} + ${heading} + 1")
    string(SUBSTRING "${rest}" 0 ${end} rest)
  endif()
  # Pictures are not shown in the help.
  string(REGEX REPLACE "(^|\n)!\\[[^\n]*\\]\\([^\n]*\\)\n\n?" "\\1" rest "${rest}")
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

section(files "Files")
section(keys "Keys")
set(source "// Made from README.md by cmake/help_text.cmake: edit the README, not this.\n")
string(APPEND source "#include \"platform/qt/help_window.h\"\n\nnamespace platform::qt {\n\n")
string(APPEND source "std::string help_markdown(const std::string& program) {\n")
foreach(program Tealwave Zephran)
  section(tour "A tour of ${program}")
  string(FIND "${tour}${files}${keys}" ")help\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "README.md holds the text )help\" that the help source cannot")
  endif()
  string(APPEND source "  if (program == \"${program}\")\n    return R\"help(${tour}\n${files}\n${keys})help\";\n")
endforeach()
string(APPEND source "  return std::string();\n}\n\n} // namespace platform::qt\n")
file(WRITE "${OUT}.new" "${source}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
