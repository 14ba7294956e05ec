// The README, the manual page and the package's texts state the rules' figures for readers; they
// must be the figures the checks apply.
#include "check/PhotoRules.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace pravik {
namespace {

// A phrase that states figures, and the figures it must state.
struct Figures {
    const char* phrase; // a regular expression, one group a figure
    std::vector<long long> values;
};

const std::vector<Figures>& Phrases()
{
    const long long limit = kPhotoFileSizeLimit;
    static const std::vector<Figures> phrases = {
        {"shorter than (\\d+) bytes", {limit}},
        {"at most (\\d+) bytes", {limit - 1}},
        {"at least (\\d+) × (\\d+) pixels", {kMinPhotoWidth, kMinPhotoHeight}},
        {"smaller than (\\d+) × (\\d+)", {kMinPhotoWidth, kMinPhotoHeight}},
        {"at least (\\d+) % of it is white", {kMinBackgroundPercent}},
        {"(\\d+) %–(\\d+) % of the photo's width and (\\d+) %–(\\d+) % of its height",
         {kFaceWidthPercent.min, kFaceWidthPercent.max, kFaceHeightPercent.min, kFaceHeightPercent.max}},
        {"(\\d+) × (\\d+) JPEG", {kRegistrationWidth, kRegistrationHeight}},
        {"resized to (\\d+) × (\\d+)", {kRegistrationWidth, kRegistrationHeight}},
    };
    return phrases;
}

// roff's and plain text's spellings of the signs, made one.
std::string Plain(std::string text)
{
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"\\(mu", "×"}, {"\\(en", "–"}, {"\\ ", " "}, {" x ", " × "}}) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

struct Document {
    const char* path;   // from the source folder
    int phrasesAtLeast; // so that a rewording that hides the figures from the test shows
};

TEST(RulesInDocsTest, EveryStatedFigureIsTheRulesOwn)
{
    for (const Document& doc :
         {Document{"README.md", 7}, Document{"docs/pravik.1", 5},
          Document{"packaging/pravik.metainfo.xml.in", 1}, Document{"cmake/Packaging.cmake", 1}}) {
        SCOPED_TRACE(doc.path);
        const test::Bytes bytes = test::ReadBytes(std::string(PRAVIK_SOURCE_DIR) + "/" + doc.path);
        const std::string text = Plain(std::string(bytes.begin(), bytes.end()));
        int phrasesFound = 0;
        for (const Figures& figures : Phrases()) {
            const std::regex phrase(figures.phrase);
            bool found = false;
            for (auto m = std::sregex_iterator(text.begin(), text.end(), phrase); m != std::sregex_iterator();
                 ++m) {
                found = true;
                std::vector<long long> stated;
                for (std::size_t group = 1; group < m->size(); ++group)
                    stated.push_back(std::stoll((*m)[group].str()));
                EXPECT_EQ(stated, figures.values) << m->str();
            }
            phrasesFound += found;
        }
        EXPECT_GE(phrasesFound, doc.phrasesAtLeast);
    }
}

} // namespace
} // namespace pravik
