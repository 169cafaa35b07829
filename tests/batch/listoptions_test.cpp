// The options of one target list and how the wizard's options read them.
#include "batchfixture.h"

#include "support/jyxexception.h"

namespace qxtest {
namespace {

class ListOptionsTest : public BatchTest {};

TEST_F(ListOptionsTest, SelectorsReachTheirFieldsAndMarkTheListChanged)
{
    batchwizclass2 &o = options();
    // In selector order, starting at 1: selector 3 takes values[2], "ex*", and must land in
    // excludeStrings; selector 8 takes values[7], "proc*", for processOnlyStrings.
    const char16_t *values[] = {u"r.html", u"r.css", u"ex*", u"foot.html", u"ci*", u"nolink*", u"only*", u"proc*"};
    list().isUnchanged = true;
    for (int selector = 1; selector <= 8; ++selector) {
        const StrStoreW value(values[selector - 1]);
        o.setString(selector, &value);
        EXPECT_EQ(o.getString(selector).toQString(), QString::fromUtf16(values[selector - 1])) << selector;
    }
    EXPECT_EQ(o.excludeStrings.toQString(), u"ex*"_qs);
    EXPECT_EQ(o.processOnlyStrings.toQString(), u"proc*"_qs);
    EXPECT_FALSE(list().isUnchanged);
    // Reading is strict where writing is lenient: getString throws just outside 1 to 8, while
    // setString with selector 12 below is ignored.
    EXPECT_THROW(o.getString(0), JyxException);
    EXPECT_THROW(o.getString(9), JyxException);

    list().isUnchanged = true;
    const StrStoreW same(u"r.html");
    // Four calls that must leave the mark alone: an equal value, a null pointer, an unknown
    // selector and the scripts text that new options already stand for.
    o.setString(1, &same);
    o.setString(1, nullptr);
    o.setString(12, &same);
    const StrStoreW defaultScripts(u"(default)");
    o.setString(batchwizclass2::kReportScripts, &defaultScripts);
    EXPECT_TRUE(list().isUnchanged) << "nothing changed";
    const StrStoreW scripts(u"<script src=\"x.js\"></script>");
    o.setString(batchwizclass2::kReportScripts, &scripts);
    EXPECT_EQ(o.reportScripts.toQString(), u"<script src=\"x.js\"></script>"_qs);
    EXPECT_FALSE(list().isUnchanged);

    // A copy that is not the current options changes no list.
    batchwizclass2 copy;
    list().isUnchanged = true;
    // The value does differ from the copy's empty report file. The list stays unmarked because
    // only the object that is the current list options reports its changes.
    copy.setString(1, &scripts);
    EXPECT_TRUE(list().isUnchanged);
}

TEST_F(ListOptionsTest, ListValuesOverrideTheWizardDefaultsWhenSet)
{
    BatchWizClass &wizard = *prg->batch;
    wizard.defaultReportFile.setString(u"/data/batchreport.html");
    // With both bits the list's value is asked for first and the wizard's default fills in while
    // the list has none. After the 0x2 write the same call gives the list's file, and 0x1 alone
    // still gives the default.
    EXPECT_EQ(wizard.getString(0x1 | 0x2).toQString(), u"/data/batchreport.html"_qs);
    wizard.setString(StrStoreW(u"/site/report.html"), 0x2);
    EXPECT_EQ(options().reportFile.toQString(), u"/site/report.html"_qs);
    EXPECT_EQ(wizard.getString(0x1 | 0x2).toQString(), u"/site/report.html"_qs);
    EXPECT_EQ(wizard.getString(0x1).toQString(), u"/data/batchreport.html"_qs);
    EXPECT_EQ(wizard.getString(0x2000).toQString(), u""_qs);
    setCurrentListOptions(nullptr);
    EXPECT_EQ(batchListOptions, nullptr);
    // A value that belongs to the list cannot be read once there are no list options: the call
    // throws instead of giving an empty string.
    EXPECT_THROW(wizard.getString(0x4), JyxException);
}

TEST_F(ListOptionsTest, AssignCopiesEverythingDeeply)
{
    batchwizclass2 source;
    source.reportFile.setString(u"a.html");
    source.functionsFile.setString(u"f.js");
    source.veoFile.setString(u"v.veo");
    source.reportScripts.setString(u"s");
    source.optionFlags = 0x10000;
    source.savedNode = std::make_unique<JyxNodeClassW>();
    source.savedNode->addAttribute(std::u16string_view(u"options"), nullptr);
    source.savedNode->addAttribute(u"future", u"1");
    batchwizclass2 copy;
    copy.assign(source);
    // Frees the source's node before the copy is read. Had assign shared the node instead of
    // cloning it, the checks below would fail or read freed memory.
    source.savedNode.reset();
    EXPECT_EQ(copy.reportFile.toQString(), u"a.html"_qs);
    EXPECT_EQ(copy.functionsFile.toQString(), u"f.js"_qs);
    EXPECT_EQ(copy.veoFile.toQString(), u"v.veo"_qs);
    EXPECT_EQ(copy.reportScripts.toQString(), u"s"_qs);
    EXPECT_EQ(copy.optionFlags, 0x10000u);
    ASSERT_TRUE(copy.savedNode);
    EXPECT_EQ(QString::fromUtf16(copy.savedNode->getAttributeValue(u"future")), u"1"_qs);
}

} // namespace
} // namespace qxtest
