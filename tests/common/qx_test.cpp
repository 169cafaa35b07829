/*
 * Gives each test a throw-away folder tree and a process environment that points into it, then
 * undoes both. SetUp copies the environment, creates the folders and redirects the variables.
 * TearDown deletes the tree, restores the copied environment and lets go of held modifiers. The
 * path getters all build on root(), which dereferences m_root, so they work only between those two
 * steps.
 */
#include "qx_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace qxtest {

namespace {
void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}

// Every "NAME=value" of the process environment.
std::vector<std::string> environmentNow()
{
    std::vector<std::string> all;
    for (char **e = environ; *e; ++e)
        all.emplace_back(*e);
    return all;
}

// Makes the environment exactly `saved` again: variables a test added are
// removed, the ones it changed or removed are set back.
void restoreEnvironment(const std::vector<std::string> &saved)
{
    // The loop walks a copy, so unsetenv can change environ meanwhile.
    for (const std::string &entry : environmentNow()) {
        const std::string name = entry.substr(0, entry.find('='));
        // The '=' must follow the name directly: for TMP, the saved entry "TMPDIR=/x" has 'D' at
        // index 3 and does not count.
        const bool kept = std::any_of(saved.begin(), saved.end(), [&](const std::string &s) {
            return s.size() > name.size() && s[name.size()] == '=' && s.compare(0, name.size(), name) == 0;
        });
        if (!kept)
            ::unsetenv(name.c_str());
    }
    for (const std::string &entry : saved) {
        const size_t eq = entry.find('=');
        ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
    }
}
// Qt Test's key clicks with modifiers leave them held in the application's
// state (its release of Shift still carries Shift), so the next test would
// run with Shift or Ctrl down: a spontaneous release without modifiers lets
// go of them, as a user's hands would.
void releaseHeldModifiers()
{
    // In suites with a plain QCoreApplication the cast gives null and nothing is released.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QGuiApplication::keyboardModifiers() == Qt::NoModifier)
        return;
    QWidget receiver;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&release);
    app->notify(&receiver, &release);
}
} // namespace

void QxTest::SetUp()
{
    // Must come before anything that can fail: gtest runs TearDown even after a failed ASSERT
    // here, and restoring from an empty copy would unset every variable.
    m_environment = environmentNow();
    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
    ASSERT_TRUE(m_root->isValid());
    for (const QString &sub : {QStringLiteral("config"), QStringLiteral("data"),
                               QStringLiteral("runtime"), QStringLiteral("tmp")})
        ASSERT_TRUE(QDir(m_root->path()).mkpath(sub));
    // The XDG rules want a runtime folder only its owner can access.
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("XDG_CONFIG_HOME", configDir());
    setEnv("XDG_DATA_HOME", dataDir());
    setEnv("XDG_RUNTIME_DIR", runtimeDir());
    setEnv("TMPDIR", tempDir());
    // In test mode QStandardPaths would ignore the XDG variables set above.
    QStandardPaths::setTestModeEnabled(false);
}

void QxTest::TearDown()
{
    m_root.reset();
    restoreEnvironment(m_environment);
    releaseHeldModifiers();
}

QString QxTest::root() const { return m_root->path(); }
QString QxTest::configDir() const { return root() + QStringLiteral("/config"); }
QString QxTest::dataDir() const { return root() + QStringLiteral("/data"); }
QString QxTest::runtimeDir() const { return root() + QStringLiteral("/runtime"); }
QString QxTest::tempDir() const { return root() + QStringLiteral("/tmp"); }
QString QxTest::tempPath(const QString &name) const { return tempDir() + QLatin1Char('/') + name; }

QString QxTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = tempPath(name);
    // The name may contain subfolders: "a/b.txt" creates "a" first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
    return path;
}

QByteArray QxTest::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An empty result can also mean an empty file.
    return f.readAll();
}

std::u16string u16(const char *utf8)
{
    const QString s = QString::fromUtf8(utf8);
    // The size counts UTF-16 units, so an emoji outside the basic plane counts as two.
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

std::string u8(const std::u16string &s)
{
    // Passing the size keeps embedded null characters; the pointer overload stops at the first
    // one.
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

std::string u8(const char16_t *s)
{
    return s ? QString::fromUtf16(s).toStdString() : std::string();
}

} // namespace qxtest
