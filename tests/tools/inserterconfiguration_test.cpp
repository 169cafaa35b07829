// Reading inserter configuration files into items: the defaults an item
// gets, escapes, integers, and files that cannot be used.
#include "tools/inserterconfiguration.h"
#include "buildpaths.h"
#include "tools/inserterfilescanner.h"

#include "qx_test.h"
#include "support/errorstorew.h"

namespace {

using Items = std::unique_ptr<PointerArrayManagerT<ticlass>>;

// Each test writes small files through read() and then looks at items and errors. Both outlive a
// single read, so a test can load a good file first and then check what a failed read does to the
// list already there.
class InserterConfigurationTest : public qxtest::QxTest {
protected:
    // Reads a configuration whose root holds body; the result code.
    int read(const QByteArray &body, const QByteArray &root = "pyxtaginserterconfiguration")
    {
        // The body goes in exactly as given, so a test that passes an unclosed tag makes the whole
        // file malformed. The root name is a parameter so that a test can also write a well-formed
        // file with the wrong root.
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n" + body + "\n</" +
                                root + ">\n";
        return inserters::readConfiguration(StrStoreW(writeFile(u"cfg.txt"_qs, file)), items, errors);
    }
    // There is no check for a null list or a range here. A test has to assert the result of
    // read(), or the item count, before it calls this, and should not keep the reference across
    // another read.
    ticlass &item(int i) { return *items->items[i]; }
    static QString text(const std::unique_ptr<StrStoreW> &s) { return s ? s->toQString() : u"<none>"_qs; }

    Items items;
    ErrorStoreW errors;
};

TEST_F(InserterConfigurationTest, AnInsertTextAloneGivesCaptionAndHint)
{
    // The XML references decode first, giving <b>|</b>. The caption takes that text whole, while
    // the hint is the same text without the caret marker.
    ASSERT_EQ(read("<tag inserttext=\"&lt;b&gt;|&lt;/b&gt;\"/>"), 0);
    ASSERT_EQ(items->inarray, 1u);
    EXPECT_EQ(text(item(0).insertText), u"<b>|</b>"_qs);
    EXPECT_EQ(item(0).caption.toQString(), u"<b>|</b>"_qs);
    EXPECT_EQ(text(item(0).hint), u"<b></b>"_qs);
    EXPECT_EQ(item(0).flags, 0);
    EXPECT_EQ(item(0).image, 0);
    EXPECT_FALSE(item(0).menu);
    EXPECT_FALSE(item(0).extra);
}

TEST_F(InserterConfigurationTest, EscapesBecomeControlCharactersTheCaptionLeavesOut)
{
    // In a raw string \r, \t and \b are a backslash and a letter, so it is the reader that has to
    // turn them into control characters. The caption then drops those characters but keeps the
    // "|".
    ASSERT_EQ(read(R"(<tag inserttext="&lt;ul&gt;\r\t&lt;li&gt;|\b&lt;/ul&gt;"/>
<tag inserttext="a\\rb\n" prependeachline="x\" appendeachline="\t"/>)"),
              0);
    EXPECT_EQ(text(item(0).insertText), u"<ul>\r\t<li>|\b</ul>"_qs);
    EXPECT_EQ(item(0).caption.toQString(), u"<ul><li>|</ul>"_qs);
    EXPECT_EQ(text(item(1).insertText), u"a\\rb\\n"_qs) << "a doubled backslash, then r; \\n stays";
    ASSERT_TRUE(item(1).extra);
    EXPECT_EQ(item(1).extra->prependEachLine.toQString(), u"x\\"_qs) << "a final backslash stays";
    EXPECT_EQ(item(1).extra->appendEachLine.toQString(), u"\t"_qs);
    EXPECT_TRUE(item(1).hasPerLineTexts());
}

TEST_F(InserterConfigurationTest, IntegerAttributesReadAsDecimalAndSaturate)
{
    struct Row {
        const char *value;
        int32_t flags;
    };
    // Digits are read until the first other character, so "0x40" stops at the x and gives 0.
    // Setting 0x10 also sets 0x2, so 16 becomes 0x12, and -3 (0xFFFFFFFD) becomes 0xFFFFFFFF,
    // which is -1. Too large values stop at the int32_t limits; INT32_MIN has 0x10 clear and so
    // gains nothing.
    const Row rows[] = {
        {"16", 0x12},       {"0x40", 0},       {"  +5xyz", 5},          {"-3", -1 /* 0x10 is set, so 0x2 too */},
        {"abc", 0},         {"", 0},           {"99999999999", 2147483647}, {"-99999999999", INT32_MIN},
    };
    for (const Row &row : rows) {
        ASSERT_EQ(read("<tag caption=\"c\" flags=\"" + QByteArray(row.value) + "\"/>"), 0) << row.value;
        EXPECT_EQ(item(0).flags, row.flags) << row.value;
    }
}

TEST_F(InserterConfigurationTest, ImagesCommandsSeparatorsAndRepeatedAttributes)
{
    // Nine elements stand directly under the root but eight items come out: <Tag> is skipped
    // because names compare with case. The child inside the last element adds no item either, so
    // "nested" ends up at index 7.
    ASSERT_EQ(read(R"(<tag caption="Reload" command="2"/>
<tag caption="Reload 2" command="2" image="2"/>
<tag caption="one" caption="two" hint="h &amp; i"/>
<tag caption="ignored" inserttext="x" flags="4"/>
<tag shellexecute="/usr/bin/true" shellparams="%1" shellflags="1"/>
<tag caption="s" shiftprependtext=""/>
<tag caption="s" shiftprependtext="&amp;"/>
<Tag caption="case"/>
<tag caption="nested"><tag caption="child"/></tag>)"),
              0);
    ASSERT_EQ(items->inarray, 8u) << "only direct children named exactly \"tag\"";
    // The image is borrowed only when the element gives none. The next item has the same command
    // but keeps its own image 2.
    EXPECT_EQ(item(0).image, 3) << "a reload command borrows the Reload image";
    EXPECT_EQ(item(1).image, 2);
    EXPECT_EQ(item(2).caption.toQString(), u"two"_qs) << "the later attribute wins";
    EXPECT_EQ(text(item(2).hint), u"h & i"_qs);
    // The stored hint keeps a single ampersand; displayHint() doubles it when the text is asked
    // for.
    EXPECT_EQ(item(2).displayHint(), u"h && i"_qs);
    // Flag 0x4 makes a separator, and that overrides the rest: the given caption is replaced by
    // "-", and the hint that the insert text would otherwise supply is dropped.
    EXPECT_EQ(item(3).caption.toQString(), u"-"_qs);
    EXPECT_FALSE(item(3).hint) << "a separator keeps no hint";
    EXPECT_EQ(item(4).caption.toQString(), u"/usr/bin/true"_qs) << "the shell program names it";
    ASSERT_TRUE(item(4).extra);
    EXPECT_EQ(item(4).extra->shellFlags, 1);
    EXPECT_EQ(text(item(4).extra->shellParams), u"%1"_qs);
    // An empty attribute leaves the pointer null instead of pointing to an empty string, so code
    // that uses the item can test the pointer alone.
    EXPECT_FALSE(item(5).shiftPrependText) << "an empty text removes it";
    EXPECT_EQ(text(item(6).shiftPrependText), u"&"_qs);
    EXPECT_EQ(item(7).caption.toQString(), u"nested"_qs);
}

TEST_F(InserterConfigurationTest, FilesThatCannotBeUsed)
{
    // A good item is loaded first so that the following read has something to lose.
    ASSERT_EQ(read("<tag caption=\"kept\"/>"), 0);
    // The root's name differs in case: no items, the error names the tag.
    EXPECT_EQ(read("<tag caption=\"x\"/>", "PyxTagInserterConfiguration"), inserters::kNoRoot);
    // A well-formed file with the wrong root replaces the list by an empty one. The unreadable
    // files further down leave the earlier list as it was.
    EXPECT_EQ(items->inarray, 0u);
    EXPECT_EQ(errors.getCode(), inserters::kNoRootCode);
    StrStoreW reason;
    EXPECT_EQ(errors.getErrorString(reason).toQString(),
              u"2004120701: can't find \"pyxtaginserterconfiguration\" tag"_qs);

    ASSERT_EQ(read("<tag caption=\"kept\"/>"), 0);
    // The tag is never closed, so the end tag that read() appends falls inside it and the file is
    // not well-formed XML.
    EXPECT_EQ(read("<tag caption=\"broken\"", "pyxtaginserterconfiguration"), inserters::kFileUnreadable);
    EXPECT_TRUE(errors.hasError());
    ASSERT_EQ(items->inarray, 1u) << "the items read before stay";
    EXPECT_EQ(item(0).caption.toQString(), u"kept"_qs);

    QByteArray deep;
    for (int i = 0; i < 400; ++i)
        deep += "<a>";
    EXPECT_EQ(read(deep), inserters::kFileUnreadable) << "too deeply nested";
    EXPECT_EQ(items->inarray, 1u);

    EXPECT_EQ(inserters::readConfiguration(StrStoreW(tempPath(u"missing.txt"_qs)), items, errors),
              inserters::kFileUnreadable);
    // One byte over the limit is enough to be refused. The result is the same kFileUnreadable as
    // for a missing file, and only the code in errors tells the two apart.
    const QString big = writeFile(u"big.txt"_qs, QByteArray(int(inserters::kMaxFileBytes) + 1, ' '));
    EXPECT_EQ(inserters::readConfiguration(StrStoreW(big), items, errors), inserters::kFileUnreadable);
    EXPECT_EQ(errors.getCode(), inserters::kTooLargeCode);
    EXPECT_EQ(items->inarray, 1u);

    // The pointer starts out null here. A successful read has to create the list even when it
    // finds no items, because callers dereference it after a result of 0.
    Items none;
    ASSERT_EQ(inserters::readConfiguration(StrStoreW(writeFile(u"empty.txt"_qs,
                                                               "<pyxtaginserterconfiguration/>")),
                                           none, errors),
              0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->inarray, 0u) << "a root without items reads as no items";
}

} // namespace

namespace {

// Every field of two item lists, row by row.
void expectSameItems(const PointerArrayManagerT<ticlass> &a, const PointerArrayManagerT<ticlass> &b,
                     const std::string &name)
{
    // The counts must match before the loop indexes both lists. A failed ASSERT leaves only this
    // helper, so the calling test goes on to its next file.
    ASSERT_EQ(a.inarray, b.inarray) << name;
    // The fixture has the same helper, but it is protected there and this free function cannot
    // reach it.
    const auto text = [](const std::unique_ptr<StrStoreW> &s) { return s ? s->toQString() : u"<none>"_qs; };
    for (uint32_t i = 0; i < a.inarray; ++i) {
        const ticlass &x = *a.items[i];
        const ticlass &y = *b.items[i];
        const std::string row = name + " item " + std::to_string(i);
        EXPECT_EQ(x.caption.toQString(), y.caption.toQString()) << row;
        EXPECT_EQ(text(x.insertText), text(y.insertText)) << row;
        EXPECT_EQ(text(x.hint), text(y.hint)) << row;
        EXPECT_EQ(text(x.menu), text(y.menu)) << row;
        EXPECT_EQ(text(x.submenu), text(y.submenu)) << row;
        EXPECT_EQ(text(x.shiftPrependText), text(y.shiftPrependText)) << row;
        EXPECT_EQ(x.flags, y.flags) << row;
        EXPECT_EQ(x.image, y.image) << row;
        EXPECT_EQ(x.command, y.command) << row;
        // This has to be an ASSERT, since the block below dereferences both pointers after testing
        // only the first.
        ASSERT_EQ(bool(x.extra), bool(y.extra)) << row;
        if (x.extra) {
            EXPECT_EQ(x.extra->prependEachLine.toQString(), y.extra->prependEachLine.toQString()) << row;
            EXPECT_EQ(x.extra->appendEachLine.toQString(), y.extra->appendEachLine.toQString()) << row;
            EXPECT_EQ(text(x.extra->shellProgram), text(y.extra->shellProgram)) << row;
            EXPECT_EQ(text(x.extra->shellParams), text(y.extra->shellParams)) << row;
            EXPECT_EQ(x.extra->shellFlags, y.extra->shellFlags) << row;
        }
    }
}

} // namespace

TEST_F(InserterConfigurationTest, BothRoadsOfReadingGiveTheSameItems)
{
    QStringList files;
    for (const char *name : {"taginsertercfg.txt", "cssinsertercfg.txt", "userinsertercfg.txt",
                             "javascriptinsertercfg.txt", "phpinsertercfg.txt"})
        files.append((QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/share/inserters/")) + QLatin1String(name));
    const QByteArray root = "<pyxtaginserterconfiguration>";
    const QByteArray end = "</pyxtaginserterconfiguration>";
    // The first variant gathers what the scanner must handle alone: a byte order mark, comments,
    // stray text, both quote styles, named and numeric references, an unknown attribute and an
    // unknown element. Each of the others has one feature that makes the scanner decline.
    const QByteArray variants[] = {
        // Plain files the scanner reads itself.
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n" + root +
            "\n  text <!-- x --> <tag caption='a&amp;lt;&copy;' hint=\"&#8482; &#x41;\" flags=\"16\"/>\n"
            "<tag inserttext=\"caf\xC3\xA9 &lt;b&gt;|\" unknown=\"&bogus;\"></tag>\n<other a=\"1\"/>\n" +
            end + "\n<!-- after -->\n",
        // Files it leaves to the node reader.
        root + "<tag caption=\"two\nlines\"/>" + end,
        root + "<tag caption=\"bare\" checked/>" + end,
        root + "<tag caption=\"child\"><tag caption=\"nested\"/></tag>" + end,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root + "<tag caption=\"caf\xE9\"/>" + end,
        "<first/>" + root + "<tag caption=\"x\"/>" + end,
        root + "<tag caption=unquoted/>" + end,
    };
    for (size_t i = 0; i < std::size(variants); ++i)
        files.append(writeFile(u"variant%1.txt"_qs.arg(i), variants[i]));
    // The shipped files and the first variant take the fast road, the others
    // do not.
    for (qsizetype i = 0; i < files.size(); ++i) {
        PointerArrayManagerT<ticlass> scanned;
        // The five shipped files have indexes 0 to 4 and the first variant has 5, hence the bound.
        // Adding a shipped file or another plain variant means moving it.
        EXPECT_EQ(inserters::scanPlainConfiguration(readFile(files[i]), scanned), i <= 5) << files[i].toStdString();
    }
    for (const QString &file : files) {
        Items fast;
        Items general;
        ErrorStoreW e1;
        ErrorStoreW e2;
        const int a = inserters::readConfiguration(StrStoreW(file), fast, e1);
        // The same file is read again with the scanner left out. The result codes must agree even
        // for a file that neither way can read.
        const int b = inserters::readWithNodeReader(StrStoreW(file), general, e2);
        ASSERT_EQ(a, b) << file.toStdString();
        // The lists are compared only after success, because a failed first read may leave both
        // pointers null.
        if (a == 0)
            expectSameItems(*fast, *general, file.toStdString());
    }
}
