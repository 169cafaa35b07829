// The URL check the engine's parsers of lists of URLs (srcset) hand each URL
// to: the reason a URL is not valid, empty for a valid one.
#include "check_test_util.h"

#include "engine/check/values/urlcheck.h"

using namespace checktest;

namespace {

TEST(UrlFault, SaysWhatIsWrongOrNothing)
{
    const struct {
        const char *url;
        const char *says; // "" for a valid URL
    } cases[] = {
        {"img/a.png", ""},
        {"  https://example.com/a.png ", ""},
        {"", ""},
        {"data:image/png;base64,iVBORw0KGgo=", ""},
        {"//cdn.example/x%20y.png", ""},
        {"a b.png", "the path holds a space"},
        {"a%zz.png", "not followed by two hexadecimal digits"},
        {"http://exa mple.com/a.png", "the host holds U+0020"},
        {"https:\\\\cdn.example\\a.png", "must be followed by \u201C//\u201D"},
        {"http://h:99999/", "greater than 65535"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        const std::string why = qxtest::u8(urlFault(c.url));
        if (*c.says == '\0')
            EXPECT_EQ(why, "");
        else
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
    }
}

} // namespace
