/*
 * Runs the shared fixture's set-up and tear-down by hand, twice over, and compares the process
 * environment before and after each round, as a variable left changed would carry over into the
 * next test of the process.
 */
#include "qx_test.h"

#include <QDir>

namespace {

// The shared fixture driven by hand, as GoogleTest drives it.
class FixtureProbe : public qxtest::QxTest {
public:
    // TestBody is pure virtual in testing::Test; without this empty one the probe could not be
    // created.
    void TestBody() override {}
    using QxTest::root;
    using QxTest::SetUp;
    using QxTest::TearDown;
};

TEST(SharedFixtureTest, EachTestStartsFromTheEnvironmentItFound)
{
    const char *const names[] = {"TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"};
    std::vector<QByteArray> before;
    for (const char *name : names)
        before.push_back(qgetenv(name));
    // qgetenv gives an equal empty result for a variable that is unset and one set to nothing, so
    // this flag tells them apart.
    const bool tmpdirWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QString systemTemp = QDir::tempPath();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        FixtureProbe probe;
        probe.SetUp();
        // Every test's folders lie below the system's temporary folder.
        EXPECT_TRUE(probe.root().startsWith(systemTemp + QLatin1Char('/'))) << probe.root().toStdString();
        qputenv("QX_FIXTURE_PROBE", "set by a test");
        // One variable added and one removed: tear-down has to delete as well as restore.
        qunsetenv("XDG_DATA_HOME");
        probe.TearDown();
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(qgetenv(names[i]), before[i]) << names[i];
        EXPECT_EQ(qEnvironmentVariableIsSet("TMPDIR"), tmpdirWasSet);
        EXPECT_FALSE(qEnvironmentVariableIsSet("QX_FIXTURE_PROBE"));
    }
}

} // namespace
