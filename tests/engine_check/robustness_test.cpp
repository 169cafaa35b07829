// Bad input never crashes the checks, and every place they report lies in
// the text; real pages (Debian's Python documentation) check the same way
// twice.
#include "check_test_util.h"

#include <QDirIterator>
#include <QFile>
#include <QString>

#include <algorithm>
#include <random>

using namespace checktest;

namespace {

constexpr int kAllKinds[] = {kKindHtml, kKindLinksOnly, kKindSpelling, kKindCss, kKindJavaScript, kKindText};

void expectPlacesInside(const std::u16string &text, const CheckResult &result)
{
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), u'\n') +
                                           std::count(text.begin(), text.end(), u'\r'));
    for (const auto &m : result.messages) {
        if (m.line == -1)
            continue;
        EXPECT_GE(m.line, 1);
        EXPECT_LE(m.line, lines);
        EXPECT_GE(m.character, 1);
        EXPECT_LE(m.character, static_cast<int>(text.size()) + 1);
    }
}

CheckOptions everythingOn()
{
    CheckOptions options;
    options.accessibility = true;
    options.accessibilityLevel = 3;
    options.spelling = [](const char16_t *, int) -> intptr_t { return 0; };
    return options;
}

TEST(Robustness, NastyInputsInEveryKind)
{
    std::vector<std::u16string> inputs{
        u"", u"<", u"</", u"<!", u"<!--", u"<![CDATA[", u"<?", u"<a href=", u"<a href=\"", u"&", u"&#", u"&#x;",
        u"&#99999999999;", std::u16string(3, u'\0'), std::u16string{u'<', u'p', 0xD800, u'>', 0xDC00, u'x'},
        u"<script>", u"<style>", u"<style>{{{{", u"<script>`${`${", u"<title>", u"<textarea>", u"<plaintext>x",
        u"<p style=\"", u"<p style=\"a:b;c\">", u"/*", u"'", u"`", u"/", u"{[(", u")]}", u"@import", u"url(",
        u"\r\r\n\n\t", std::u16string(5000, u'<') + u"p", u"<svg><title>x</title></svg>",
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\"><p>x</html>",
        u"<table><tr><td><table><tr><td>x</td></table></form></frameset><frameset><frame>"};
    std::u16string deep;
    for (int i = 0; i < 20000; ++i)
        deep += u"<div><span>";
    inputs.push_back(deep);
    std::mt19937 random(12345);
    const std::u16string alphabet = u"<>/=\"' \n\tabcdpiv!-&#;{}()[]:@`\\*\x00e9\xd83d\xde00\xd800";
    for (int n = 0; n < 40; ++n) {
        std::u16string noise;
        const size_t length = random() % 400;
        for (size_t i = 0; i < length; ++i)
            noise.push_back(alphabet[random() % alphabet.size()]);
        inputs.push_back(noise);
    }
    const CheckOptions options = everythingOn();
    for (const auto &text : inputs) {
        for (int kind : kAllKinds) {
            CheckOptions o = options;
            o.documentKind = kind;
            const CheckResult result = checkDocument(text, o);
            EXPECT_FALSE(result.failed) << kind << " " << qxtest::u8(text).substr(0, 80);
            expectPlacesInside(text, result);
        }
    }
}

struct PageCounts {
    size_t messages = 0, links = 0, structure = 0, elements = 0;
    bool operator==(const PageCounts &) const = default;
};

// Debian's python3-doc pages (installed by scripts/setup).
QStringList pythonDocPages()
{
    QStringList pages;
    QDirIterator it(QStringLiteral("/usr/share/doc/python3/html"), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        pages << it.next();
    pages.sort();
    return pages;
}

TEST(RealPages, PythonDocumentationChecksStably)
{
    const QStringList all = pythonDocPages();
    if (all.isEmpty())
        GTEST_SKIP() << "python3-doc is not installed";
    // A spread of 60 pages keeps the run short under the sanitizers.
    QStringList pages;
    const int step = std::max<int>(1, static_cast<int>(all.size()) / 60);
    for (int i = 0; i < all.size() && pages.size() < 60; i += step)
        pages << all[i];
    CheckOptions options;
    options.accessibility = true;
    size_t totalMessages = 0, totalLinks = 0;
    for (const QString &path : pages) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const std::u16string text = QString::fromUtf8(file.readAll()).toStdU16String();
        PageCounts runs[2];
        for (auto &counts : runs) {
            const CheckResult result = checkDocument(text, options);
            ASSERT_FALSE(result.failed) << path.toStdString();
            expectPlacesInside(text, result);
            counts = {result.messages.size(), result.links.size(), result.structure.size(), result.elements.size()};
        }
        EXPECT_TRUE(runs[0] == runs[1]) << path.toStdString();
        EXPECT_GT(runs[0].elements, 0u) << path.toStdString();
        totalMessages += runs[0].messages;
        totalLinks += runs[0].links;
    }
    EXPECT_GT(totalMessages, 0u);
    EXPECT_GT(totalLinks, pages.size());
}

} // namespace
