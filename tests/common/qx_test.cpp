#include "qx_test.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cstdlib>

namespace qxtest {

namespace {
void setEnv(const char *name, const QString &value)
{
    qputenv(name, QFile::encodeName(value));
}
} // namespace

void QxTest::SetUp()
{
    m_root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qxtest-XXXXXX"));
    ASSERT_TRUE(m_root->isValid());
    for (const QString &sub : {QStringLiteral("config"), QStringLiteral("data"),
                               QStringLiteral("runtime"), QStringLiteral("tmp")})
        ASSERT_TRUE(QDir(m_root->path()).mkpath(sub));
    QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("XDG_CONFIG_HOME", configDir());
    setEnv("XDG_DATA_HOME", dataDir());
    setEnv("XDG_RUNTIME_DIR", runtimeDir());
    setEnv("TMPDIR", tempDir());
    QStandardPaths::setTestModeEnabled(false);
}

void QxTest::TearDown()
{
    m_root.reset();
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
    return f.readAll();
}

std::u16string u16(const char *utf8)
{
    const QString s = QString::fromUtf8(utf8);
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

std::string u8(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

std::string u8(const char16_t *s)
{
    return s ? QString::fromUtf16(s).toStdString() : std::string();
}

} // namespace qxtest
