/*
 * Checks that a file written through a temporary neighbour changes only at commit. Each case first
 * puts an old file in the test's temporary folder, then compares its contents and the folder's
 * listing as the writer is committed, dropped or unable to open.
 */
#include "platform/atomicfile.h"
#include "qx_test.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

using qxtest::QxTest;
using qx::platform::AtomicFileWriter;

namespace {

class AtomicFileTest : public QxTest {
protected:
    QByteArray contents(const QString &path)
    {
        QFile f(path);
        // The marker tells a file that cannot be opened from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Hidden files count too, so a leftover with a dot name would also be noticed.
    QStringList filesHere() { return QDir(tempDir()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(AtomicFileTest, PiecesReplaceTheFileOnlyAtCommit)
{
    const QString path = tempPath("list.lst");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    AtomicFileWriter writer(path, 0600);
    ASSERT_TRUE(writer.isOpen());
    EXPECT_TRUE(writer.write("new ", 4));
    EXPECT_TRUE(writer.write("contents", 8));
    // Until the commit the old file is what readers see.
    EXPECT_EQ(contents(path), "old");
    // The old file and the writer's uncommitted one, side by side in the same folder.
    EXPECT_EQ(filesHere().size(), 2);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(contents(path), "new contents");
    EXPECT_EQ(filesHere(), QStringList{"list.lst"});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits, leaving the permissions given to the writer.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, AnAbandonedWriteLeavesNothingBehind)
{
    const QString path = tempPath("kept.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    {
        AtomicFileWriter writer(path, 0644);
        // The scope ends without a commit, so the destructor must discard these nine bytes.
        ASSERT_TRUE(writer.write("half a fi", 9));
    }
    EXPECT_EQ(contents(path), "kept");
    EXPECT_EQ(filesHere(), QStringList{"kept.txt"});

    // A folder that does not exist: a clear reason, nothing written.
    AtomicFileWriter missing(tempPath("no/such/folder/x.txt"), 0644);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.write("x", 1));
    EXPECT_FALSE(missing.commit());
    EXPECT_TRUE(missing.errorText().startsWith("cannot create \"")) << missing.errorText().toStdString();
    EXPECT_NE(missing.errorNumber(), 0);
    QString error;
    int number = 0;
    EXPECT_FALSE(qx::platform::writeFileAtomically(tempPath("no/such/x.txt"), "x", 0644, &error, &number));
    EXPECT_TRUE(error.startsWith("cannot create \""));
    EXPECT_EQ(number, ENOENT);
}

} // namespace
