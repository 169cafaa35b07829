// Shared fixture of every suite: each test gets its own empty config, data,
// runtime and temporary folders, pointed to by the XDG variables and TMPDIR,
// so no test touches the user's files or another test's. The environment is
// put back as it was after each test, and keyboard modifiers a test's key
// clicks left held are let go: many tests share one process.
#pragma once

#include "buildpaths.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qxtest {

class QxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Root of this test's private folders.
    QString root() const;
    // The folders the XDG variables point at for this test.
    QString configDir() const;
    QString dataDir() const;
    QString runtimeDir() const;
    QString tempDir() const;
    // A path below the test's temporary folder.
    QString tempPath(const QString &name) const;
    // Writes bytes to a file below the temporary folder; returns its path.
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // The bytes of a file, empty when missing.
    static QByteArray readFile(const QString &path);

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::vector<std::string> m_environment;
};

// Text helpers for tests: UTF-8 literal to UTF-16 and back.
std::u16string u16(const char *utf8);
std::string u8(const std::u16string &s);
std::string u8(const char16_t *s);

// Fixture files shipped beside a suite (tests/<subsystem>/data).
inline QString fixturePath(const QString &name)
{
    return QString::fromUtf8(QX_TEST_DATA_DIR) + u'/' + name;
}

} // namespace qxtest
