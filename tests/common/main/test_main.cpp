// Entry point of every suite. GUI suites (QX_TEST_GUI) get a QApplication on
// the offscreen platform, the others a QCoreApplication.
//
// CTest starts one process per test file rather than per test case (start-up
// under the sanitizers costs more than most tests):
//   --qx_source=<path>        runs the tests defined in the file whose path ends
//                             with <path>; fails when there is none
//   --qx_other=<p1>,<p2>,...  runs the tests defined in none of these files, so
//                             a test in a file CTest does not list still runs
//   --qx_alone=<Suite.Test>   runs that one test; fails when there is none
// The negative part of a --gtest_filter given beside them still applies: the
// file entries leave out the tests CTest runs alone.
#include <QCoreApplication>
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSourceFlag = "--qx_source=";
constexpr std::string_view kOtherFlag = "--qx_other=";
constexpr std::string_view kAloneFlag = "--qx_alone=";

// Removes "<flag><value>" from the arguments and returns the value.
std::string takeFlag(int &argc, char **argv, std::string_view flag, bool *found)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (!arg.starts_with(flag))
            continue;
        std::string value(arg.substr(flag.size()));
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        argv[--argc] = nullptr;
        *found = true;
        return value;
    }
    return {};
}

std::vector<std::string> splitList(const std::string &list)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(',', start), list.size());
        if (end > start)
            parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// __FILE__ may be absolute or relative (ccache rewrites it below its base
// folder): compare whole path components from the end.
bool isFile(std::string_view file, std::string_view suffix)
{
    if (!file.ends_with(suffix))
        return false;
    return file.size() == suffix.size() || file[file.size() - suffix.size() - 1] == '/';
}

bool inAny(std::string_view file, const std::vector<std::string> &suffixes)
{
    for (const std::string &s : suffixes)
        if (isFile(file, s))
            return true;
    return false;
}

// A gtest filter naming the registered tests whose file `keep` accepts (and
// whose full name is `only`, when given), and how many there are.
template<typename Keep>
std::pair<std::string, int> filterFor(Keep keep, const std::string &only = {})
{
    std::string filter;
    int count = 0;
    const ::testing::UnitTest *unit = ::testing::UnitTest::GetInstance();
    for (int i = 0; i < unit->total_test_suite_count(); ++i) {
        const ::testing::TestSuite *suite = unit->GetTestSuite(i);
        for (int j = 0; j < suite->total_test_count(); ++j) {
            const ::testing::TestInfo *info = suite->GetTestInfo(j);
            const std::string name = std::string(suite->name()) + '.' + info->name();
            if (!keep(std::string_view(info->file())) || (!only.empty() && name != only))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += name;
            ++count;
        }
    }
    return {filter, count};
}

// Sets the filter from the file flags; false when a named file has no test.
bool selectTests(int &argc, char **argv)
{
    bool bySource = false;
    bool byOther = false;
    bool alone = false;
    const std::string source = takeFlag(argc, argv, kSourceFlag, &bySource);
    const std::vector<std::string> listed = splitList(takeFlag(argc, argv, kOtherFlag, &byOther));
    const std::string single = takeFlag(argc, argv, kAloneFlag, &alone);
    // A death test's child is started with the parent's arguments plus a
    // filter naming that one test: widening it again would run the death
    // test inside its own child, and so on without end.
    if (!GTEST_FLAG_GET(internal_run_death_test).empty())
        return true;
    if (alone) {
        const auto [filter, count] = filterFor([](std::string_view) { return true; }, single);
        if (count == 0) {
            std::fprintf(stderr, "no test is named %s\n", single.c_str());
            return false;
        }
        GTEST_FLAG_SET(filter, filter);
        return true;
    }
    if (!bySource && !byOther)
        return true;
    const auto [filter, count] = bySource ? filterFor([&](std::string_view f) { return isFile(f, source); })
                                          : filterFor([&](std::string_view f) { return !inAny(f, listed); });
    if (bySource && count == 0) {
        std::fprintf(stderr, "no test is defined in %s\n", source.c_str());
        return false;
    }
    const std::string given = GTEST_FLAG_GET(filter);
    const size_t minus = given.find('-');
    const std::string excluded = minus == std::string::npos ? std::string() : given.substr(minus);
    // An empty filter would mean every test; "-*" means none.
    GTEST_FLAG_SET(filter, count ? filter + excluded : std::string("-*"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    if (!selectTests(argc, argv))
        return 1;
#ifdef QX_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
