// Matching, regular-expression, URL and date built-ins.
#include "script/interpreterw.h"

#include "script/scriptregex.h"
#include "support/datetimetexts.h"

namespace {

// Parses the arguments of a script call from the program cursor, evaluates them into pooled
// temporaries, and then returns the answer or writes it into the caller's result. Script faults
// are recorded on the cursor, so every evaluation is followed by an error check before the next
// token is read. Replacing and URL encoding can outgrow their input and are held to a text limit.
// Both regular-expression methods run under the one exception tag declared here.
constexpr std::u16string_view kTagRegEx = u"2011071700: ";
constexpr int32_t kErrorInvalidPattern = 2011071700;
constexpr char16_t kDefaultDateFormat[] = u"ddd',' MMM dd yyyy";
constexpr char16_t kDefaultTimeFormat[] = u"hh':'mm':'ss tt";

} // namespace

// Returns the one-based position of the first text that matches, or 0 when none does. With three
// texts of which the second matches, count is 2 on return. Errors give 0 as well, so only the
// cursor tells them apart from no match.
int32_t InterpreterW::builtinMatchRegEx(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for matchRegEx()";
    return jyxWrapExceptions(kTagRegEx, [&] {
        PooledText pattern(*this);
        PooledText text(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateAsText(pattern.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return 0;
        int32_t flags = 0;
        if (!readIntegerArgument(cursor, flags))
            return 0;
        int32_t count = 0;
        while (cursor->takeComma()) {
            ++count;
            evaluateAsText(text.get(), cursor);
            if (cursor->hasError())
                return 0;
            // A fresh expression for each test, as the language has always
            // done; an invalid pattern simply matches nothing.
            const ScriptRegex regex(pattern->view(), uint32_t(flags));
            if (regex.findsMatch(text->view())) {
                // The remaining texts are skipped unevaluated, so a call inside them has no effect
                // once an earlier text has matched.
                cursor->skipBlock(u')', u'(');
                return cursor->hasError() ? 0 : count;
            }
        }
        cursor->expectRightParenthesis(kSuffix);
        return 0;
    });
}

// The subject is evaluated straight into result, which therefore still holds the subject text when
// a later step fails.
void InterpreterW::builtinReplaceRegEx(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for replaceRegEx()";
    jyxWrapExceptions(kTagRegEx, [&] {
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateExpression(result, cursor, true);
        if (cursor->hasError())
            return;
        result->convertToString();
        if (!cursor->expectComma(kSuffix))
            return;
        PooledValue pattern(*this);
        PooledValue replacement(*this);
        evaluateExpression(pattern.get(), cursor, true);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return;
        evaluateExpression(replacement.get(), cursor, true);
        if (cursor->hasError())
            return;
        int32_t flags = 0;
        // The flags are optional: without a further comma they stay 0.
        if (cursor->takeComma() && !readIntegerArgument(cursor, flags))
            return;
        const ScriptRegex regex(pattern->getAsText()->view(), uint32_t(flags));
        if (!regex.isValid()) {
            // Recorded, not thrown: the run stops with the pattern's fault.
            std::u16string message(u"invalid regular expression for replaceRegEx(): ");
            message += regex.errorMessage();
            cursor->reportError(kErrorInvalidPattern, message);
            return;
        }
        std::u16string replaced;
        // This view points into result's own text, so the replacement is built in a separate
        // string and result is overwritten only after the search has finished.
        const std::u16string_view subject = result->stringText().view();
        switch (regex.replaceAll(subject, replacement->getAsText()->view(), replaced, textLimitFor(subject.size()))) {
        case ScriptRegex::Replaced::Done:
            result->setString(replaced.data(), uint32_t(replaced.size()));
            break;
        case ScriptRegex::Replaced::TooLong:
            // Returns without looking for the right parenthesis, because an error has just been
            // reported.
            reportTextTooLong(cursor, kSuffix);
            return;
        case ScriptRegex::Replaced::Failed:
            // A failed replacement keeps the subject as the result and parsing goes on normally.
            break;
        }
        cursor->expectRightParenthesis(kSuffix);
    });
}

void InterpreterW::builtinUrlCoding(StrStoreW *result, JyxProgramStore *cursor, bool encode)
{
    const char16_t *suffix = encode ? u" for encodeUrl()" : u" for decodeUrl()";
    jyxWrapExceptions(encode ? u"2012053102: " : u"2012053103: ", [&] {
        PooledText text(*this);
        if (!cursor->expectLeftParenthesis(suffix))
            return;
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(suffix))
            return;
        if (encode) {
            // Up to nine characters for one: encoding a text again and again
            // would grow without end.
            result->setUrlEncoded(text->getString(), 0);
            // The length is tested after encoding, against the length of the source text; a result
            // that does not fit is emptied, not cut.
            if (!textLengthFits(cursor, result->getStringLength(), text->getStringLength(), suffix))
                result->clear();
            return;
        }
        // Decoding works in place: the argument's text is swapped into result, and the pooled
        // store takes over what result held before.
        result->swap(*text);
        result->urlDecode(0);
    });
}

void InterpreterW::builtinDateTime(VariableStore *result, JyxProgramStore *cursor, bool time)
{
    const char16_t *suffix = time ? u" for time()" : u" for date()";
    jyxWrapExceptions(time ? u"2012052303: " : u"2012052300: ", [&] {
        if (!cursor->expectLeftParenthesis(suffix))
            return;
        PooledValue format(*this);
        const bool empty = cursor->skipOptionalRightParenthesis();
        if (!empty) {
            evaluateExpression(format.get(), cursor, true);
            if (cursor->hasError() || !cursor->expectRightParenthesis(suffix))
                return;
        }
        // Only a call without an argument gets the default picture; an empty text is passed on as
        // it is. The pointer may refer to text owned by format, which must outlive the calls
        // below.
        const char16_t *picture =
            empty ? (time ? kDefaultTimeFormat : kDefaultDateFormat) : format->getAsText()->getString();
        StrStoreW *out = result->setEmptyString();
        if (time)
            getTimeText(out, picture, m_host->localTime());
        else
            getDateText(out, picture, m_host->localTime());
    });
}
