#include "mainwindow/commands/icontheme.h"
#include "mainwindow/commands/iconthemecache.h"
#include "mainwindow/iconprefetch.h"
#include "qx_test.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QtEndian>

#include <vector>

namespace {

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

QByteArray png(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray svg(const char *fill)
{
    return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' "
                      "fill='") +
           fill + "'/></svg>";
}

// An icon cache as gtk-update-icon-cache writes one, with one hash bucket:
// each name with the (subfolder index, file type flags) it is found in.
struct CacheName {
    const char *name;
    std::vector<std::pair<uint16_t, uint16_t>> images;
};

QByteArray iconCache(const std::vector<const char *> &folders, const std::vector<CacheName> &names)
{
    QByteArray out(12, '\0');
    auto put16 = [&out](uint16_t v) { out.append(char(v >> 8)).append(char(v & 0xFF)); };
    auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((v >> shift) & 0xFF));
    };
    auto set32 = [&out](qsizetype at, uint32_t v) { qToBigEndian(v, out.data() + at); };
    auto string = [&out](const char *text) {
        const auto at = uint32_t(out.size());
        out.append(text).append('\0');
        return at;
    };
    out[1] = 1; // version 1.0
    const auto hash = uint32_t(out.size());
    put32(1);
    put32(0xFFFFFFFF);
    const auto folderList = uint32_t(out.size());
    put32(uint32_t(folders.size()));
    const qsizetype folderSlots = out.size();
    for (size_t i = 0; i < folders.size(); ++i)
        put32(0);
    for (size_t i = 0; i < folders.size(); ++i)
        set32(folderSlots + qsizetype(4 * i), string(folders[i]));
    uint32_t previous = 0xFFFFFFFF;
    for (const CacheName &entry : names) {
        const auto list = uint32_t(out.size());
        put32(uint32_t(entry.images.size()));
        for (const auto &[folder, flags] : entry.images) {
            put16(folder);
            put16(flags);
            put32(0);
        }
        const uint32_t name = string(entry.name);
        const auto icon = uint32_t(out.size());
        put32(previous);
        put32(name);
        put32(list);
        previous = icon;
    }
    set32(hash + 4, previous);
    set32(4, hash);
    set32(8, folderList);
    return out;
}

void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QRgb centre(const QPixmap &pixmap) { return pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2); }

class IconThemeTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        themes = tempPath(u"icons"_qs);
        writeFile(u"icons/child/index.theme"_qs, "[Icon Theme]\nName=Child\nName[de]=Kind\nInherits=parent\n"
                                                 "Directories=16,22\n\n[16]\nSize=16\nType=Fixed\n\n"
                                                 "# toolbar sizes\n[22]\nSize=22\n");
        writeFile(u"icons/child/16/a.png"_qs, png(16, kRed));
        writeFile(u"icons/child/22/a.png"_qs, png(22, kBlue));
        writeFile(u"icons/parent/index.theme"_qs,
                  "[Icon Theme]\nDirectories=scalable\n[scalable]\nSize=16\nType=Scalable\nMinSize=8\nMaxSize=256\n");
        writeFile(u"icons/parent/scalable/b.svg"_qs, svg("blue"));
        writeFile(u"icons/spare/index.theme"_qs, "[Icon Theme]\nDirectories=32\n[32]\nSize=32\nType=Fixed\n");
        writeFile(u"icons/spare/32/c.png"_qs, png(32, kRed));
    }

    IconTheme childTheme() const { return IconTheme({tempPath(u"nothing"_qs), themes}, u"child"_qs, u"spare"_qs); }

    QString themes;
};

// The file drawn is the one made for the size, else the nearest; a PNG is
// never blown up past its own size.
TEST_F(IconThemeTest, DrawsTheFileMadeForTheSizeElseTheNearest)
{
    IconTheme theme = childTheme();
    const QIcon a = theme.icon(u"a"_qs);
    ASSERT_FALSE(a.isNull());
    const struct {
        int asked;
        int side;
        QRgb colour;
    } rows[] = {{16, 16, kRed}, {17, 16, kRed}, {22, 22, kBlue}, {24, 22, kBlue}, {48, 22, kBlue}, {12, 12, kRed}};
    for (const auto &row : rows) {
        const QPixmap drawn = a.pixmap(QSize(row.asked, row.asked));
        EXPECT_EQ(drawn.size(), QSize(row.side, row.side)) << row.asked;
        EXPECT_EQ(centre(drawn), row.colour) << row.asked;
        EXPECT_EQ(a.actualSize(QSize(row.asked, row.asked)), QSize(row.side, row.side)) << row.asked;
    }
    const QPixmap disabled = a.pixmap(QSize(16, 16), QIcon::Disabled);
    ASSERT_FALSE(disabled.isNull());
    EXPECT_NE(centre(disabled), kRed) << "a disabled icon looks disabled";
}

// A name comes from the theme, the themes it inherits or the fallback
// theme; a name none has stands for its more general name.
TEST_F(IconThemeTest, FindsANameAlongTheThemesItInheritsAndLooksItUpOnce)
{
    IconTheme theme = childTheme();
    const QIcon b = theme.icon(u"b"_qs);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(b.pixmap(QSize(40, 40)).size(), QSize(40, 40)) << "an SVG draws at any size";
    EXPECT_EQ(centre(b.pixmap(QSize(40, 40))), kBlue);
    EXPECT_EQ(b.name(), u"b"_qs);
    EXPECT_EQ(centre(theme.icon(u"c"_qs).pixmap(QSize(32, 32))), kRed) << "from the fallback theme";
    EXPECT_EQ(theme.icon(u"b-more-special"_qs).pixmap(QSize(16, 16)).toImage(), b.pixmap(QSize(16, 16)).toImage());
    EXPECT_TRUE(theme.icon(u"nowhere"_qs).isNull());

    EXPECT_EQ(theme.icon(u"b"_qs).cacheKey(), b.cacheKey());
    EXPECT_TRUE(theme.icon(u"nowhere"_qs).isNull());
    EXPECT_EQ(theme.lookedUp(), (QStringList{u"b"_qs, u"c"_qs, u"b-more-special"_qs, u"nowhere"_qs}));
}

// An index written with Windows line ends, blanks around its keys and values
// and no line break after its last line reads as any other.
TEST_F(IconThemeTest, AnIndexReadsAlikeWhateverItsLineEnds)
{
    writeFile(u"icons/crlf/index.theme"_qs, "[22]\r\n  Size = 22  \r\nType=Fixed\r\n[scalable]\r\nSize=16\r\n"
                                            "Type=Scalable\r\nMaxSize=64\r\n\r\n"
                                            "[Icon Theme]\r\nName=Ends\r\nDirectories = 22 ,scalable");
    writeFile(u"icons/crlf/22/d.png"_qs, png(22, kBlue));
    writeFile(u"icons/crlf/scalable/e.svg"_qs, svg("red"));
    IconTheme theme({themes}, u"crlf"_qs, QString());
    EXPECT_EQ(theme.icon(u"d"_qs).actualSize(QSize(22, 22)), QSize(22, 22));
    EXPECT_EQ(centre(theme.icon(u"d"_qs).pixmap(QSize(22, 22))), kBlue);
    EXPECT_EQ(theme.icon(u"e"_qs).pixmap(QSize(64, 64)).size(), QSize(64, 64));
    EXPECT_EQ(centre(theme.icon(u"e"_qs).pixmap(QSize(48, 48))), kRed);
}

// A theme's cache, when it is as new as the theme's folder, says where a
// name is: a file it does not list is not looked for. An older cache is
// out of date and the folders are searched.
TEST_F(IconThemeTest, ACacheAsNewAsItsThemeSaysWhereNamesAre)
{
    const QString cache = writeFile(u"icons/child/icon-theme.cache"_qs, iconCache({"16", "22"}, {{"a", {{1, 0x4}}}}));
    setModified(cache, QDateTime::currentDateTime().addSecs(3600));
    {
        IconTheme theme = childTheme();
        EXPECT_EQ(centre(theme.icon(u"a"_qs).pixmap(QSize(16, 16))), kBlue) << "only the 22 file is listed";
    }
    setModified(cache, QDateTime::currentDateTime().addSecs(-3600));
    IconTheme theme = childTheme();
    EXPECT_EQ(centre(theme.icon(u"a"_qs).pixmap(QSize(16, 16))), kRed);
}

// Whatever a cache holds, a lookup reads only within it and ends.
TEST_F(IconThemeTest, ADamagedCacheAnswersNothingPastTheDamage)
{
    const QString folder = themes + u"/child"_qs;
    const QByteArray whole = iconCache({"16", "22"}, {{"x", {{0, 0x2}}}, {"a", {{0, 0x4}, {1, 0x4}}}});
    for (qsizetype size = 0; size <= whole.size(); ++size) {
        const QString path = writeFile(u"icons/child/icon-theme.cache"_qs, whole.left(size));
        setModified(path, QDateTime::currentDateTime().addSecs(3600));
        const IconThemeCache cache(folder);
        const QList<IconThemeCache::Image> images = cache.lookup(u"a"_qs);
        EXPECT_TRUE(images.isEmpty() || size == whole.size()) << size;
    }
    EXPECT_EQ(IconThemeCache(folder).lookup(u"a"_qs).size(), 2);

    // A chain that leads back to itself.
    QByteArray looped = whole;
    const uint32_t first = qFromBigEndian<uint32_t>(looped.constData() + 16);
    qToBigEndian(first, looped.data() + first);
    const QString path = writeFile(u"icons/child/icon-theme.cache"_qs, looped);
    setModified(path, QDateTime::currentDateTime().addSecs(3600));
    EXPECT_TRUE(IconThemeCache(folder).lookup(u"x"_qs).isEmpty());
}

// The icons the start-up's worker drew are painted from its images: once
// delivered, an icon needs its file no more at that size.
TEST_F(IconThemeTest, PrefetchedIconsArePaintedFromTheWorkersImages)
{
    const QString cache =
        writeFile(u"icons/child/icon-theme.cache"_qs, iconCache({"16", "22"}, {{"a", {{0, 0x4}, {1, 0x4}}}}));
    setModified(cache, QDateTime::currentDateTime().addSecs(3600));
    IconTheme theme({themes}, u"child"_qs, QString());
    const QList<ThemeIconEngine::File> files = theme.files(u"a"_qs);
    const ThemeIconEngine::File *file = ThemeIconEngine::fileFor(files, QSize(22, 22));
    ASSERT_TRUE(file);
    IconPrefetch prefetch({*file, *file}, QSize(22, 22));
    prefetch.deliver();
    prefetch.deliver();
    ASSERT_TRUE(QFile::remove(themes + u"/child/16/a.png"_qs));
    ASSERT_TRUE(QFile::remove(themes + u"/child/22/a.png"_qs));
    const QIcon a = theme.icon(u"a"_qs);
    EXPECT_EQ(centre(a.pixmap(QSize(22, 22))), kBlue);
    EXPECT_TRUE(a.pixmap(QSize(16, 16)).isNull()) << "a size the worker did not draw needs the file";
    EXPECT_EQ(theme.lookedUp(), QStringList{u"a"_qs}) << "the files and the icon come from one lookup";
}

// The caches the desktop's themes ship find their names: the name hash
// is the one gtk-update-icon-cache uses.
TEST_F(IconThemeTest, FindsBreezeIconsThroughItsCache)
{
    const QString breeze = QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"icons/breeze"_qs,
                                                  QStandardPaths::LocateDirectory);
    if (breeze.isEmpty())
        GTEST_SKIP() << "the Breeze icon theme is not installed (scripts/setup installs it)";
    const IconThemeCache cache(breeze);
    if (!cache.isValid())
        GTEST_SKIP() << "Breeze has no icon cache here";
    for (const char16_t *name : {u"document-new", u"edit-cut", u"application-exit", u"go-down-search"}) {
        bool found = false;
        for (const IconThemeCache::Image &image : cache.lookup(QString::fromUtf16(name)))
            found = found || (image.folder == u"actions/22" && image.svg);
        EXPECT_TRUE(found) << qxtest::u8(name);
    }
    EXPECT_TRUE(cache.lookup(u"no-such-icon-anywhere"_qs).isEmpty());
    IconTheme theme({QFileInfo(breeze).path()}, u"breeze"_qs, QString());
    EXPECT_FALSE(theme.icon(u"document-new"_qs).pixmap(QSize(22, 22)).isNull());
}

} // namespace
