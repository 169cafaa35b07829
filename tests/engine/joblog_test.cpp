// The engine log: one line per job run while logging is on, naming the
// document, what ran and how it ended.
#include "engineapi.h"

#include <QFile>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineJobLog : public EngineTest {};

TEST_F(EngineJobLog, EveryRunWritesOneLine)
{
    const QString log = tempPath("engine.log");
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgLogPath, u16(log.toUtf8().constData()).c_str()), 0);
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsLogging, id::kLoggingOn, 1), 0);
    const struct {
        int32_t kind, mode;
        const char *line; ///< expected in the run's line
    } cases[] = {
        {id::kDocHtml, 0, "test.html\tValidate HTML\t"},
        {id::kDocHtml, 0, " errors, "},
        {id::kDocHtml, 0, " warnings, "},
        {id::kDocCss, 0, "\tValidate CSS\t"},
        {id::kDocHtml, 99, "\tValidate HTML\tfailed: Unknown validation mode 99."},
        {id::kToolUpperCase, 0, "test.html\tUppercase Tags\t"},
        {4242, 0, "\tJob kind 4242\tfailed: "},
    };
    int lines = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        [&] { // a failed ASSERT ends this row only
            HandleGuard job(newTextJob(u"<p>x</p>", c.kind, c.mode));
            HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
            const QList<QByteArray> written = readFile(log).split('\n');
            ASSERT_EQ(written.size(), ++lines + 1) << c.line;
            EXPECT_TRUE(written[lines - 1].contains(c.line)) << written[lines - 1].toStdString();
        }();
    }
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsLogging, id::kLoggingOn, 0), 0);
    HandleGuard quiet(validate(u"<p>x</p>"));
    HandleGuard noConfiguration(api().PYXRunJob(0, -1, HandleGuard(newTextJob(u"<p>x</p>")), 0));
    EXPECT_EQ(readFile(log).count('\n'), lines) << "nothing logged with logging off or without a configuration";
}

} // namespace
} // namespace qxtest
