// /v1/check?with=export,explanation: one upload answers with the verdict, the exported photo and
// the explanation, each the same bytes that its own route gives.
#include "report/Base64.h"
#include "tests/check/LargePhotos.h"
#include "tests/serve/SharedServerTest.h"

#include <nlohmann/json.hpp>

namespace pravik {
namespace {

class ServeOneRequestTest : public test::SharedServerTest {
protected:
    static void SetUpTestSuite() { StartServer({"--workers", "2"}); }

    // The query is appended as it stands, so it is either empty or brings its own question mark. A
    // status other than 200 is only recorded as a failure: the body is still parsed, and one that
    // is not JSON throws and ends the test there.
    static nlohmann::json Check(const std::string& query, const std::string& photo)
    {
        const test::Reply reply = test::Post(Port(), "/v1/check" + query, photo, "image/jpeg");
        EXPECT_EQ(reply.result_int(), 200) << query << ": " << reply.body();
        return nlohmann::json::parse(reply.body());
    }

    static std::string Route(const std::string& target, const std::string& photo)
    {
        return test::Post(Port(), target, photo, "image/jpeg").body();
    }
};

TEST_F(ServeOneRequestTest, APassBringsTheExportAndTheExplanationOfTheirOwnRoutes)
{
    // The list holds in either order and with its comma percent-encoded, in upper or lower case:
    // %2C and %2c both decode to a comma.
    for (const char* query :
         {"?with=export,explanation", "?with=explanation%2Cexport", "?with=export%2cexplanation"}) {
        const auto report = Check(query, s_photo);
        EXPECT_EQ(report["verdict"], "pass") << query;
        // JSON cannot carry raw image bytes, hence Base64. The expected side comes from a second
        // request, so two exports of one photo have to be byte for byte the same.
        EXPECT_EQ(report["export"], Base64(Route("/v1/export", s_photo))) << query;
        EXPECT_EQ(report["explanation"], Base64(Route("/v1/explain", s_photo))) << query;
    }
    const auto plain = Check("", s_photo);
    auto trimmed = Check("?with=export,explanation", s_photo);
    // With its two extra keys erased the report must equal the plain one, so asking for parts may
    // change no other field.
    trimmed.erase("export");
    trimmed.erase("explanation");
    EXPECT_EQ(trimmed, plain);
}

TEST_F(ServeOneRequestTest, EachPartComesOnlyWhenAskedAndTheExportOnlyForAPass)
{
    const std::string grey = test::ReadFile(test::TestPhotograph("id_lightgrey_bg_01.jpg").string());
    struct Case {
        const char* query;
        const std::string* photo;
        bool exported;
        bool explained;
    };
    // The grey photo asks for both parts and gets the explanation alone. The missing export is no
    // error, since Check still expects 200.
    for (const Case& c :
         {Case{"?with=export", &s_photo, true, false}, Case{"?with=explanation", &s_photo, false, true},
          Case{"?with=export,explanation", &grey, false, true}, Case{"", &s_photo, false, false}}) {
        const auto report = Check(c.query, *c.photo);
        EXPECT_EQ(report.contains("export"), c.exported) << c.query;
        EXPECT_EQ(report.contains("explanation"), c.explained) << c.query;
    }
}

TEST_F(ServeOneRequestTest, ALargePhotoIsExplainedFromItsLengthOrPreparedAndExported)
{
    const test::Bytes phone = test::PhoneJpeg();
    const std::string large(phone.begin(), phone.end());
    const auto refused = Check("?with=export,explanation", large);
    EXPECT_EQ(refused["verdict"], "size");
    EXPECT_FALSE(refused.contains("export"));
    EXPECT_FALSE(refused["explanation"].get<std::string>().empty());

    const auto prepared = Check("?prepare=1&with=export", large);
    EXPECT_EQ(prepared["verdict"], "pass");
    EXPECT_EQ(prepared["export"], Base64(Route("/v1/export?prepare=1", large)));
}

TEST_F(ServeOneRequestTest, APartThatDoesNotExistOrAnotherRouteIsRefused)
{
    // An empty value, a trailing comma that leaves an empty second part, and an unknown name are
    // refused. So is the parameter on the single routes, even where it names the very thing the
    // route gives.
    for (const char* target : {"/v1/check?with=", "/v1/check?with=export,", "/v1/check?with=thumbnail",
                               "/v1/export?with=export", "/v1/explain?with=explanation"}) {
        const test::Reply reply = test::Post(Port(), target, s_photo, "image/jpeg");
        EXPECT_EQ(reply.result_int(), 400) << target;
        EXPECT_TRUE(nlohmann::json::parse(reply.body()).contains("error")) << target;
    }
}

} // namespace
} // namespace pravik
