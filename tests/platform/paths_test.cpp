/*
 * Checks that the program's folders follow the XDG variables, and that its temporary folder is
 * open to its owner alone and is refused when a link stands in its place.
 */
#include "platform/paths.h"
#include "qx_test.h"

#include <QFileInfo>
#include <sys/stat.h>

using qxtest::QxTest;

class PathsTest : public QxTest {};

TEST_F(PathsTest, FoldersFollowTheXdgVariables)
{
    EXPECT_EQ(qx::platform::configFolder(), configDir() + "/quillox");
    EXPECT_EQ(qx::platform::appDataFolder(), dataDir() + "/quillox");
    // Asking for the path also creates the folder.
    EXPECT_TRUE(QFileInfo(qx::platform::configFolder()).isDir());
}

TEST_F(PathsTest, TempFolderIsPrivateToTheUser)
{
    const QString t = qx::platform::tempFolder();
    ASSERT_FALSE(t.isEmpty());
    EXPECT_TRUE(t.startsWith(tempDir()));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(t).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PathsTest, TempFolderRefusesALinkPlantedByAnother)
{
    // A symlink in place of the folder must not be followed.
    const QString target = tempPath("elsewhere");
    // The target is a real folder, so only the link can be the reason for the refusal.
    QDir().mkpath(target);
    // Rebuilds the name tempFolder uses, user id included; a link elsewhere would test nothing.
    const QString expected = tempDir() + "/quillox-" + QString::number(::getuid());
    ASSERT_TRUE(QFile::link(target, expected));
    EXPECT_TRUE(qx::platform::tempFolder().isEmpty());
}
