/*
 * Builds the whole table in memory as text. The constructor writes the header and each Add appends
 * one row, both by walking kColumns in order, which keeps cells under their headings. An entry of
 * kColumns serves twice: as a path into the JSON report and, with slashes turned into underscores,
 * as the column's heading.
 */
#include "cli/CsvTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pravik {

namespace {

// New columns go at the end, so that a script that reads them by position keeps working.
constexpr std::array<std::string_view, 37> kColumns = {
    "file",
    "verdict",
    "message",
    "bytes",
    "width",
    "height",
    "channels",
    "background_share",
    "face/x",
    "face/y",
    "face/width",
    "face/height",
    "crop/x",
    "crop/y",
    "crop/width",
    "crop/height",
    "normalised_bytes",
    "export",
    "explanation",
    "framed/x",
    "framed/y",
    "framed/width",
    "framed/height",
    "whitened/changed_share",
    "whiten_refused/reason",
    "whitened_file",
    "details",
    "marked",
    "prepared/original_bytes",
    "prepared/original_width",
    "prepared/original_height",
    "prepared/bytes",
    "prepared/width",
    "prepared/height",
    "prepared/quality",
    "prepared_file",
    "mark",
};

// Quotes only fields that need it and doubles the quotes inside: 5" wide becomes "5"" wide".
std::string Quoted(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string Cell(const nlohmann::ordered_json& report, std::string_view column)
{
    // "face/x" becomes the pointer "/face/x", which reaches x inside the nested face object.
    const nlohmann::ordered_json::json_pointer pointer("/" + std::string(column));
    // Tested first because at() throws when the path is missing.
    if (!report.contains(pointer))
        return {};
    const auto& value = report.at(pointer);
    if (value.is_null())
        return {};
    // Strings are taken raw, since dump() would add JSON quotes and escapes of its own.
    return Quoted(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace

CsvTable::CsvTable()
{
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        std::string name(kColumns[i]);
        std::replace(name.begin(), name.end(), '/', '_');
        m_text += (i ? "," : "") + name;
    }
    m_text += "\r\n";
}

void CsvTable::Add(const nlohmann::ordered_json& report)
{
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        m_text += (i ? "," : "") + Cell(report, kColumns[i]);
    m_text += "\r\n";
}

} // namespace pravik
