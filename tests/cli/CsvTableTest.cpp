/*
 * Compares the complete text that CsvTable makes of four JSON reports, from the header to the last
 * line end. A nested object is spread over columns named from both keys, as face and x give
 * face_x. Each row has the full set of columns whichever fields its report holds, and rows end in
 * CRLF.
 */
#include "cli/CsvTable.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

TEST(CsvTableTest, FlattensNestedFieldsQuotesWhereNeededAndLeavesUnreachedFieldsEmpty)
{
    CsvTable table;
    // The comma and the quotes in this name force quoting, with each inner quote doubled. The null
    // message becomes an empty field, just as an absent one does.
    table.Add({{"file", "a,\"b\".jpg"},
               {"verdict", "pass"},
               {"message", nullptr},
               {"bytes", 100},
               {"background_share", 41.5},
               {"face", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}});
    table.Add({{"file", "c.jpg"},
               {"verdict", "size"},
               {"message", "照片文件大小不符合要求，不能大于30K！"},
               {"details", "文件大小：40000 字节"},
               {"marked", true}});
    // The outer and the nested bytes must not be mixed up: 31069 belongs under prepared_bytes, and
    // the plain bytes column stays empty. The key prepared_file is a field of its own, not part of
    // the nested object.
    table.Add({{"file", "d.jpg"},
               {"verdict", "pass"},
               {"prepared",
                {{"original_bytes", 2595476},
                 {"original_width", 3024},
                 {"original_height", 4032},
                 {"bytes", 31069},
                 {"width", 454},
                 {"height", 605},
                 {"quality", 91}}},
               {"prepared_file", "out/d.jpg"}});
    table.Add({{"file", "e.jpg"}, {"verdict", "pass-mark"}, {"mark", "verified"}});

    EXPECT_EQ(
        table.Text(),
        "file,verdict,message,bytes,width,height,channels,background_share,face_x,face_y,face_width,"
        "face_height,crop_x,crop_y,crop_width,crop_height,normalised_bytes,export,explanation,framed_x,"
        "framed_y,framed_width,framed_height,whitened_changed_share,whiten_refused_reason,whitened_file,"
        "details,"
        "marked,prepared_original_bytes,prepared_original_width,prepared_original_height,prepared_bytes,"
        "prepared_width,prepared_height,prepared_quality,prepared_file,mark\r\n"
        "\"a,\"\"b\"\".jpg\",pass,,100,,,,41.5,1,2,3,4,,,,,,,,,,,,,,,,,,,,,,,,,\r\n"
        "c.jpg,size,照片文件大小不符合要求，不能大于30K！,,,,,,,,,,,,,,,,,,,,,,,,文件大小：40000 "
        "字节,true,,,,,,,,,\r\n"
        "d.jpg,pass,,,,,,,,,,,,,,,,,,,,,,,,,,,2595476,3024,4032,31069,454,605,91,out/d.jpg,\r\n"
        "e.jpg,pass-mark,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,verified\r\n");
}

} // namespace
} // namespace pravik
