#include "cli/CsvTable.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

TEST(CsvTableTest, FlattensNestedFieldsQuotesWhereNeededAndLeavesUnreachedFieldsEmpty)
{
    CsvTable table;
    table.Add({{"file", "a,\"b\".jpg"},
               {"verdict", "pass"},
               {"message", nullptr},
               {"bytes", 100},
               {"background_share", 41.5},
               {"face", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}});
    table.Add({{"file", "c.jpg"}, {"verdict", "size"}, {"message", "照片文件大小不符合要求，不能大于30K！"}});

    EXPECT_EQ(
        table.Text(),
        "file,verdict,message,bytes,width,height,channels,background_share,face_x,face_y,face_width,"
        "face_height,crop_x,crop_y,crop_width,crop_height,normalised_bytes,export,explanation,framed_x,"
        "framed_y,framed_width,framed_height,whitened_changed_share,whiten_refused_reason,whitened_file\r\n"
        "\"a,\"\"b\"\".jpg\",pass,,100,,,,41.5,1,2,3,4,,,,,,,,,,,,,,\r\n"
        "c.jpg,size,照片文件大小不符合要求，不能大于30K！,,,,,,,,,,,,,,,,,,,,,,,\r\n");
}

} // namespace
} // namespace pravik
