#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace pravik {

// Rows of the JSON report as CSV: one column per field, nested objects flattened to face_x,
// crop_width, ...; a field the check did not reach stays empty.
class CsvTable {
public:
    CsvTable();
    void Add(const nlohmann::ordered_json& report);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace pravik
