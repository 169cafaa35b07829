// Set-up shared by the tests that run the built editor.
#pragma once

#include "core/updatenetwork.h"
#include "platform/registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace qxtest {

// Points the editor's update checks at a closed port on this machine, so a
// child that reaches its update check looks up no name and leaves no
// resolver thread running at exit.
inline void keepUpdateChecksLocal()
{
    qx::platform::Registry reg;
    ASSERT_TRUE(reg.openKey(QString::fromUtf16(qx::core::update::kSettingsKey), true));
    reg.writeString(QString::fromUtf16(qx::core::update::kServerValue), QStringLiteral("https://127.0.0.1:9"));
    ASSERT_TRUE(reg.closeKey());
}

// The debug log ("-debuglog") of an editor run with its temporary folder
// below `folder`; empty while there is none.
inline QString debugLogBelow(const QString &folder)
{
    QDirIterator it(folder, {QStringLiteral("PYXDebugLog.txt")}, QDir::Files, QDirIterator::Subdirectories);
    if (!it.hasNext())
        return {};
    QFile file(it.next());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The exit code of an editor run, waiting up to `ms` for its end; -1 when
// it did not end in time (it is killed then) or crashed. A run that ended
// while the caller waited for something else counts as ended: waiting for
// the end of a process already ended reports a failure.
inline int finishProcess(QProcess &p, int ms)
{
    if (p.state() != QProcess::NotRunning && !p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace qxtest
