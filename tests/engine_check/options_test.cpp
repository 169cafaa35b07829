// How the options shape the messages: disabled ids, type overrides, the
// "Errors only" mode and the reported kinds.
#include "check_test_util.h"

using namespace checktest;

namespace {

// Two errors (stray </b>, id 1019; unknown element, id 1106) and one warning
// (nested emphasis, id 1066).
const char *kPage = "<!DOCTYPE html>\n<title>T</title>\n<p>x</b><blargh></blargh> <i><i>y</i></i></p>\n";

TEST(Options, DisabledIdIsNotReported)
{
    ASSERT_NE(findId(check(kPage), 1019), nullptr);
    CheckOptions options;
    options.idEnabled = [](int id) { return id != 1019; };
    const CheckResult result = check(kPage, kKindHtml, options);
    EXPECT_EQ(findId(result, 1019), nullptr) << dump(result);
    EXPECT_NE(findId(result, 1106), nullptr) << dump(result);
}

TEST(Options, TypeOverrideChangesTheKind)
{
    // Override codes: 1 error, 2 warning, 3 comment, 4 message, 5 default.
    const struct {
        int code;
        MessageKind kind;
    } cases[] = {
        {1, MessageKind::Error}, {3, MessageKind::Comment}, {4, MessageKind::Message}, {5, MessageKind::Warning}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        [&] { // a failed ASSERT ends this row only
            CheckOptions options;
            options.typeOverride = [&](int id) { return id == 1066 ? c.code : 5; };
            const CheckResult result = check(kPage, kKindHtml, options);
            const CheckMessage *m = findId(result, 1066);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->kind, c.kind) << c.code;
        }();
    }
}

TEST(Options, ErrorsOnlyModeKeepsErrors)
{
    CheckOptions options;
    options.mode = 1;
    CheckResult result = check(kPage, kKindHtml, options);
    ASSERT_FALSE(result.messages.empty());
    for (const auto &m : result.messages)
        EXPECT_EQ(m.kind, MessageKind::Error) << dump(result);
    // A warning raised to an error is reported in that mode.
    EXPECT_EQ(findId(result, 1066), nullptr);
    options.typeOverride = [](int id) { return id == 1066 ? 1 : 5; };
    result = check(kPage, kKindHtml, options);
    EXPECT_NE(findId(result, 1066), nullptr);
}

TEST(Options, ReportKindsSelectKinds)
{
    CheckOptions options;
    options.reportKinds = kReportWarning;
    const CheckResult result = check(kPage, kKindHtml, options);
    ASSERT_FALSE(result.messages.empty());
    for (const auto &m : result.messages)
        EXPECT_EQ(m.kind, MessageKind::Warning);
}

TEST(Options, OwnChecksFollowTheSameConfiguration)
{
    CheckOptions options;
    options.idEnabled = [](int id) { return id != static_cast<int>(OwnMessage::CssUnknownProperty); };
    EXPECT_TRUE(check("p { colr: red }", kKindCss, options).messages.empty());
    options.idEnabled = nullptr;
    options.typeOverride = [](int) { return 2; };
    const CheckResult result = check("p { colr: red }", kKindCss, options);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].kind, MessageKind::Warning);
}

TEST(Options, TextKindHasNoMarkupChecks)
{
    const CheckResult result = check("<p>x</b><blargh>", kKindText);
    EXPECT_FALSE(result.failed);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_TRUE(result.links.empty());
}

} // namespace
