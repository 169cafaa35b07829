/*
 * Checks how a caught exception reaches the user: exceptionText turns an exception pointer into a
 * message, and reportException shows that message in an error box.
 */
#include "mainwindow/quilloxapplication.h"
#include "recording_responder.h"
#include "support/jyxexception.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(LoopExceptions, TextOfEachKind)
{
    // The int 42 is neither a JyxException nor a std::exception, so it carries no message and gets
    // the fixed text.
    struct Row {
        const char *name;
        std::exception_ptr error;
        QString text;
    } rows[] = {
        {"Program", std::make_exception_ptr(JyxException(u"20120817124: store full"_qs)), u"20120817124: store full"_qs},
        {"Standard", std::make_exception_ptr(std::runtime_error("bad thing")), u"bad thing"_qs},
        {"Other", std::make_exception_ptr(42), u"Unknown exception."_qs},
    };
    for (const Row &r : rows)
        EXPECT_EQ(QuilloxApplication::exceptionText(r.error), r.text) << r.name;
}

TEST(LoopExceptions, ShownInTheErrorBox)
{
    // Must exist before the report, so that the box is recorded here.
    qxtest::RecordingResponder boxes;
    QuilloxApplication::reportException(std::make_exception_ptr(JyxException(u"broken"_qs)));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, BoxKind::PlainBox);
    EXPECT_EQ(boxes.last().content, u"broken"_qs);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox Professional"_qs);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Error);
}

} // namespace
