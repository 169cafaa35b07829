// The python3-doc pages against what the Nu HTML Checker (vnu) found on
// them (data/vnu_python3_doc.tsv and vnu_python3_doc_errors.tsv, made once
// with vnu): the HTML standard's checks give no message on a line where vnu
// has none, and errors stand where vnu's do. Every sixth page
// here, as the sanitizers slow the parsers down tenfold; the corpus tool of
// bench/engine_corpus runs them all in a release build.
#include "check_test_util.h"
#include "buildpaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace checktest;

namespace {

constexpr const char *kDocs = "/usr/share/doc/python3-doc/html/";

struct VnuPage {
    std::string path;
    std::set<int> lines; // lines of vnu's errors and warnings
};

std::vector<VnuPage> vnuPages(const char *file = "vnu_python3_doc.tsv")
{
    std::vector<VnuPage> pages;
    std::ifstream in(std::string(QX_TEST_DATA_DIR) + "/" + file);
    for (std::string row; std::getline(in, row);) {
        if (row.empty() || row[0] == '#')
            continue;
        const size_t tab = row.find('\t');
        VnuPage page{row.substr(0, tab), {}};
        std::istringstream lines(tab == std::string::npos ? "" : row.substr(tab + 1));
        for (std::string line; std::getline(lines, line, ',');)
            page.lines.insert(std::stoi(line));
        pages.push_back(std::move(page));
    }
    return pages;
}

bool fromTheStandardsChecks(const CheckMessage &m)
{
    return m.id > 8100 && m.id < 8400;
}

TEST(VnuCorpus, TheStandardsChecksAddNoMessageVnuDoesNotGive)
{
    if (!std::filesystem::exists(kDocs))
        GTEST_SKIP() << "python3-doc is not installed";
    const std::vector<VnuPage> pages = vnuPages();
    ASSERT_GT(pages.size(), 500u);
    size_t clean = 0, agreed = 0;
    for (size_t i = 0; i < pages.size(); i += 6) {
        const VnuPage &page = pages[i];
        std::ifstream in(kDocs + page.path, std::ios::binary);
        ASSERT_TRUE(in) << page.path;
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const CheckResult result = check(bytes);
        clean += page.lines.empty();
        for (const CheckMessage &m : result.messages) {
            if (!fromTheStandardsChecks(m))
                continue;
            EXPECT_TRUE(page.lines.count(m.line)) << page.path << ":" << m.line << " " << qxtest::u8(m.text);
            agreed += page.lines.count(m.line);
        }
    }
    EXPECT_GT(clean, 30u);
    EXPECT_GT(agreed, 10u) << "vnu's stray </p> errors are found too";
}

// Where the errors part, and why: faults other checks of the checker own.
struct Difference {
    const char *page;
    int line;
    const char *why;
};
constexpr Difference kDifferences[] = {
    {"whatsnew/2.6.html", 1479, "vnu reads a URL's stray \"%\": URL syntax is the URL checks'"},
    {"howto/sorting.html", 364, "libtidy's report of a URL it would escape: URL syntax is the URL checks'"},
};

bool isDifference(const std::string &page, int line)
{
    return std::any_of(std::begin(kDifferences), std::end(kDifferences),
        [&](const Difference &d) { return page == d.page && line == d.line; });
}

// vnu_python3_doc_errors.tsv: the lines of vnu's errors on each page. The
// check's errors stand on the same lines, no more and no fewer.
TEST(VnuCorpus, ErrorsStandOnTheLinesOfVnusErrors)
{
    if (!std::filesystem::exists(kDocs))
        GTEST_SKIP() << "python3-doc is not installed";
    const std::vector<VnuPage> pages = vnuPages("vnu_python3_doc_errors.tsv");
    ASSERT_GT(pages.size(), 500u);
    size_t lines = 0;
    for (size_t i = 3; i < pages.size(); i += 6) {
        const VnuPage &page = pages[i];
        std::ifstream in(kDocs + page.path, std::ios::binary);
        ASSERT_TRUE(in) << page.path;
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        std::set<int> ours;
        for (const CheckMessage &m : check(bytes).messages)
            if (m.kind == MessageKind::Error && !isDifference(page.path, m.line))
                ours.insert(m.line);
        std::set<int> theirs;
        for (const int line : page.lines)
            if (!isDifference(page.path, line))
                theirs.insert(line);
        EXPECT_EQ(ours, theirs) << page.path;
        lines += theirs.size();
    }
    EXPECT_GT(lines, 100u) << "the duplicate id of every page, and the headings that skip a level";
}

} // namespace
