// The CSS value grammar as read from its generated table, and the bounds on
// the work one value may take.
#include "check_test_util.h"

#include "engine/check/css/cssvaluegrammar.h"
#include "engine/check/css/cssvaluematcher.h"

using namespace checktest;

namespace {

// A syntax the reader cannot read would silently accept every value of its
// property: a regenerated table must be read to its last row.
TEST(CssValueGrammar, ReadsEveryRowOfTheTable)
{
    const CssGrammar &grammar = CssGrammar::instance();
    EXPECT_TRUE(grammar.unreadRows().empty()) << grammar.unreadRows().front();
    EXPECT_GE(grammar.property(u"display"), 0);
    EXPECT_GE(grammar.property(u"grid-template-columns"), 0);
    EXPECT_LT(grammar.property(u"-webkit-box-flex"), 0);
    EXPECT_LT(grammar.property(u"colr"), 0);
}

// Values that are too long, too deep or too costly to match get one note
// each that they were not checked (the many layers of mask, within the
// work allowed, one message on their last); the sheet's other values still
// are.
TEST(CssValueGrammar, HostileValuesEndAndLeaveTheRestChecked)
{
    std::string layers;
    for (int i = 0; i < 330; ++i)
        layers += "url(a.png) center / 10px 10px no-repeat border-box content-box add, ";
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "a ";
    const std::string sheet = "p { mask: " + layers + "x;\n  font-family: " + many + ";\n  width: " +
        std::string(100000, '(') + "1px" + std::string(100000, ')') + ";\n  height: calc(" + std::string(100000, '(') +
        "1px" + std::string(100000, ')') + ") }\na {\n  color: #ggg }";
    const CheckResult result = check(sheet, kKindCss);
    const CheckMessage *colour = findId(result, static_cast<int>(OwnMessage::CssValueBadColour));
    ASSERT_NE(colour, nullptr) << dump(result);
    EXPECT_EQ(colour->line, 6);
    int perLine[7] = {};
    for (const CheckMessage &m : result.messages) {
        if (m.line >= 2 && m.line <= 4)
            EXPECT_EQ(m.id, static_cast<int>(OwnMessage::CssValueNotChecked)) << dump(result);
        if (m.line >= 1 && m.line <= 6)
            ++perLine[m.line];
    }
    for (int line = 1; line <= 4; ++line)
        EXPECT_EQ(perLine[line], 1) << "line " << line << "\n" << dump(result);
}

} // namespace
