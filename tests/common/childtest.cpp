/*
 * Starts this same program again with a filter for one test and waits for its end, so that the
 * caller can judge the whole process by one number.
 */
#include "childtest.h"

#include <QCoreApplication>
#include <QProcess>

namespace qxtest {

int runTestInChild(const QString &test, const QProcessEnvironment &extra, QString *output)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inserted last, so a variable in extra replaces the inherited one.
    env.insert(extra);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(180000);
    if (!ended) {
        child.kill();
        // Waits for the killed child to be gone, so that the output read below is complete.
        child.waitForFinished();
    }
    QString ignored;
    if (!output)
        output = &ignored;
    *output = QString::fromLocal8Bit(child.readAll());
    if (!ended || child.exitStatus() != QProcess::NormalExit)
        return -1;
    // A name that matches no test passes without running anything.
    if (child.exitCode() == 0 && !output->contains(QStringLiteral("[  PASSED  ] 1 test.")))
        return -2;
    return child.exitCode();
}

} // namespace qxtest
