// Set-up shared by the tests that run the built editor.
#pragma once

#include "core/updatenetwork.h"
#include "platform/registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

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

} // namespace qxtest
