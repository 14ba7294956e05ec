# cmake -DOUTPUT=file.cpp -DFILES="name=path;..." -P EmbedFiles.cmake
# Writes a C++ file that holds each file's bytes, found by name through pravik::EmbeddedFile().
set(table "")
set(data "")
set(index 0)
foreach(entry IN LISTS FILES)
  string(FIND "${entry}" "=" split)
  string(SUBSTRING "${entry}" 0 ${split} name)
  math(EXPR from "${split} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # 32 bytes a line keep the file readable for a compiler's diagnostics. Whole-string passes, so
  # that a module of megabytes takes seconds, not the hours of a substring a line.
  string(REGEX REPLACE "(................................................................)" "\\1\n" lines "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" lines "${lines}")
  string(REGEX REPLACE "([^\n]+)\n?" "    \"\\1\"\n" lines "${lines}")
  string(APPEND data "constexpr std::string_view kFile${index}{\n${lines}    , ${size}};\n\n")
  string(APPEND table "    {\"${name}\", kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Made by cmake/EmbedFiles.cmake; do not edit.
#include \"serve/EmbeddedFiles.h\"

#include <array>
#include <utility>

namespace pravik {

namespace {

${data}constexpr std::array<std::pair<std::string_view, std::string_view>, ${index}> kFiles = {{
${table}}};

} // namespace

std::optional<std::string_view> EmbeddedFile(std::string_view name)
{
    for (const auto& [known, bytes] : kFiles)
        if (known == name)
            return bytes;
    return std::nullopt;
}

} // namespace pravik
")
# Unchanged bytes leave the file's time alone, so that nothing is compiled again for nothing.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
