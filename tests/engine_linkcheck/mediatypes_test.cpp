/*
 * Checks two helpers of the link checker by plain calls, without a server or an event loop. A
 * table pairs media type names with a kind and says whether they belong together, and a few single
 * checks cover the texts shown for HTTP codes and for failures.
 */
#include "engine/linkcheck/mediatypes.h"
#include "engine/linkcheck/statustexts.h"

#include <gtest/gtest.h>

using namespace qx::linkcheck;

TEST(MediaTypes, KindsByTypeName)
{
    struct Case {
        MediaKind kind;
        const char *type;
        bool expected;
    };
    // Case, outer spaces and parameters after ";" must not matter, as " Text/CSS ; charset=utf-8"
    // shows. A type may belong to several kinds: image/png is Image, Png and Binary, while
    // image/svg+xml is an Image but not Binary. An empty type is not Binary.
    const Case cases[] = {
        {MediaKind::Css, "text/css", true},
        {MediaKind::Css, " Text/CSS ; charset=utf-8", true},
        {MediaKind::Css, "text/plain", false},
        {MediaKind::JavaScript, "application/javascript", true},
        {MediaKind::JavaScript, "text/javascript;charset=UTF-8", true},
        {MediaKind::JavaScript, "text/html", false},
        {MediaKind::JavaScript, "text/javascript1.5", true},
        {MediaKind::JavaScript, "text/x-ecmascript", true},
        {MediaKind::JavaScript, "application/json", false},
        {MediaKind::Image, "image/svg+xml", true},
        {MediaKind::Image, "text/html", false},
        {MediaKind::Audio, "audio/mpeg", true},
        {MediaKind::Audio, "application/ogg", true},
        {MediaKind::Video, "video/mp4", true},
        {MediaKind::Video, "audio/mp4", false},
        {MediaKind::Json, "application/json", true},
        {MediaKind::Json, "application/ld+json", true},
        {MediaKind::Json, "text/plain", false},
        {MediaKind::Xml, "text/xml", true},
        {MediaKind::Xml, "application/atom+xml", true},
        {MediaKind::Xml, "text/html", false},
        {MediaKind::Png, "image/png", true},
        {MediaKind::Png, "image/jpeg", false},
        {MediaKind::Binary, "image/png", true},
        {MediaKind::Binary, "image/svg+xml", false},
        {MediaKind::Binary, "application/pdf", true},
        {MediaKind::Binary, "text/html", false},
        {MediaKind::Binary, "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isMediaKind(c.kind, QString::fromLatin1(c.type)), c.expected) << c.type;
}

TEST(StatusTexts, CodeAndPhrase)
{
    // The server's own phrase wins, even an odd one. Without it the standard phrase is used, and a
    // code that has none, such as 599, is shown as the bare number.
    EXPECT_EQ(httpStatusText(200, QString()), QStringLiteral("200 OK"));
    EXPECT_EQ(httpStatusText(404, QStringLiteral("Nope")), QStringLiteral("404 Nope"));
    EXPECT_EQ(httpStatusText(599, QString()), QStringLiteral("599"));
    EXPECT_EQ(failureText(Failure::TimedOut), QStringLiteral("Timed Out"));
}
