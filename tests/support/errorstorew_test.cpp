/*
 * Checks how an error store builds its display text from a numeric code and a message, and how
 * both fare under repeated errors, copying and clearing. A table of rows, run on new stores,
 * compares the composed text and hasError(); the later tests cover results that depend on the
 * order of calls. Adding an error wraps the earlier text, with the newest code in front and the
 * newest message at the end.
 */
#include "support/errorstorew.h"
#include "support_test_util.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using supporttest::text;

namespace {
std::string composed(const ErrorStoreW &e)
{
    StrStoreW out;
    return text(e.getErrorString(out));
}
} // namespace

TEST(ErrorStoreWTest, ComposedText)
{
    struct Case {
        const char *name;
        std::function<void(ErrorStoreW &)> apply;
        std::string text;
        bool hasError;
    };
    // The two setters treat missing text differently: setError(0, u"") leaves the store without an
    // error, while addError(0, u"") records one with the placeholder text. In a message with
    // arguments, %s becomes empty when its text is null or none is left, %% becomes one percent
    // sign, and an unknown %x or a final % stays. A % inside an inserted text is not expanded
    // again.
    const Case cases[] = {
        {"new store", [](ErrorStoreW &) {}, "(no error text)", false},
        {"code only", [](ErrorStoreW &e) { e.setError(2006040600, nullptr); }, "2006040600: ", true},
        {"message only", [](ErrorStoreW &e) { e.setError(0, u"broken"); }, "broken", true},
        {"code and message", [](ErrorStoreW &e) { e.setError(7, u"broken"); }, "7: broken", true},
        {"zero and empty", [](ErrorStoreW &e) { e.setError(0, u""); }, "", false},
        {"two errors", [](ErrorStoreW &e) {
             e.addError(1, u"a");
             e.addError(2, u"b");
         }, "2: 1: a; b", true},
        {"null text", [](ErrorStoreW &e) { e.addError(3, nullptr); }, "3: (no error text)", true},
        {"empty text", [](ErrorStoreW &e) { e.addError(0, u""); }, "(no error text)", true},
        {"percent kept", [](ErrorStoreW &e) { e.addError(4, u"100%d %s %n %%"); }, "4: 100%d %s %n %%", true},
        {"percent without arguments", [](ErrorStoreW &e) { e.setError(5, u"50% %s"); }, "5: 50% %s", true},
        {"formatted", [](ErrorStoreW &e) { e.setError(6, u"can't open \"%s\"; error %d", u"a%d.txt", 13); },
         "6: can't open \"a%d.txt\"; error 13", true},
        {"second text and number", [](ErrorStoreW &e) { e.setError(1, u"%s/%d %s/%d %s", u"x", 1, u"y", 2); },
         "1: x/1 y/2 ", true},
        {"absent text", [](ErrorStoreW &e) { e.setError(1, u"[%s] %d%%", nullptr, 9); }, "1: [] 9%", true},
        {"unknown conversion", [](ErrorStoreW &e) { e.setError(1, u"%x %d %", nullptr, 3); }, "1: %x 3 %", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorStoreW e;
        c.apply(e);
        EXPECT_EQ(composed(e), c.text);
        EXPECT_EQ(e.hasError(), c.hasError);
    }
}

TEST(ErrorStoreWTest, NoMessageComposesFromTheCode)
{
    ErrorStoreW withCode;
    ErrorStoreW other;
    other.setError(2006040600, u"x");
    withCode = other;
    // The code came in by assignment, and clear() must drop it too, or it would appear as a
    // prefix.
    withCode.clear();
    EXPECT_EQ(composed(withCode), "(no error text)");
    ErrorStoreW copy;
    copy.addError(2006040600, u"y");
    ErrorStoreW target;
    target = copy;
    EXPECT_EQ(composed(target), "2006040600: y");
}

TEST(ErrorStoreWTest, KeepFirstErrorIgnoresLaterOnes)
{
    ErrorStoreW e(ErrorStoreW::kKeepFirstError);
    e.setError(0, u"no code yet");
    // A message with code 0 does not yet count as the first error, so this call still replaces it.
    // From here on setError() and addError() are both ignored.
    e.setError(1, u"first");
    e.setError(2, u"second");
    e.addError(3, u"third");
    EXPECT_EQ(composed(e), "1: first");
    EXPECT_EQ(e.getCode(), 1);
}

TEST(ErrorStoreWTest, AddErrorFromAnotherStore)
{
    ErrorStoreW source;
    ErrorStoreW target;
    target.addErrorFrom(source);
    EXPECT_FALSE(target.hasError());
    source.setError(2017022700, nullptr);
    target.addError(1, u"mine");
    target.addErrorFrom(source);
    EXPECT_EQ(composed(target), "2017022700: 1: mine; (no error text)");
    EXPECT_EQ(target.getCode(), 2017022700);
    // The store is source and target at once. The expected text is the code, the former composed
    // text, then the former message without its code, so that message must still be intact when it
    // is appended.
    target.addErrorFrom(target);
    EXPECT_EQ(composed(target),
              "2017022700: 2017022700: 1: mine; (no error text); 1: mine; (no error text)");
}

TEST(ErrorStoreWTest, ClearForgetsEverythingButTheOptions)
{
    ErrorStoreW e(ErrorStoreW::kKeepFirstError);
    e.setError(9, u"x");
    e.getErrorString();
    e.clear();
    EXPECT_FALSE(e.hasError());
    EXPECT_EQ(e.getCode(), 0);
    EXPECT_EQ(e.getMessage(), nullptr);
    EXPECT_EQ(e.getOptions(), ErrorStoreW::kKeepFirstError);
    EXPECT_EQ(composed(e), "(no error text)");
    // The option survived clear(), but the store counts as empty again and accepts a new error.
    e.setError(4, u"again");
    EXPECT_EQ(composed(e), "4: again");
}

TEST(ErrorStoreWTest, AssignmentIsADeepCopy)
{
    ErrorStoreW source;
    source.setError(5, u"text");
    ErrorStoreW copy(ErrorStoreW::kKeepFirstError);
    copy = source;
    // Assignment brings over code and message but leaves the target's own options alone.
    EXPECT_EQ(copy.getOptions(), ErrorStoreW::kKeepFirstError);
    EXPECT_NE(copy.getMessage(), source.getMessage());
    source.addError(6, u"more");
    EXPECT_EQ(composed(copy), "5: text");
    ErrorStoreW empty;
    copy = empty;
    EXPECT_EQ(copy.getMessage(), nullptr);
    EXPECT_FALSE(copy.hasError());
    const ErrorStoreW constructed(source);
    EXPECT_EQ(composed(constructed), "6: 5: text; more");
}

TEST(ErrorStoreWTest, ErrorStringForms)
{
    ErrorStoreW e;
    e.setError(1, u"a");
    StrStoreW line(u"ERROR: ");
    EXPECT_EQ(&e.appendErrorString(line), &line);
    EXPECT_EQ(text(line), "ERROR: 1: a");
    // The pointer form replaces what the string held, so the "ERROR: " prefix kept by
    // appendErrorString() is gone.
    EXPECT_EQ(e.getErrorString(&line), &line);
    EXPECT_EQ(text(line), "1: a");
    EXPECT_EQ(e.getErrorString(static_cast<StrStoreW *>(nullptr)), nullptr);
    const StrStoreW &cached = e.getErrorString();
    EXPECT_EQ(text(cached), "1: a");
    e.addError(2, u"b");
    // Composing again reuses the same object, so a reference taken earlier shows the later error.
    EXPECT_EQ(&e.getErrorString(), &cached);
    EXPECT_EQ(text(cached), "2: 1: a; b");
}
