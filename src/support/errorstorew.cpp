/*
 * ErrorStoreW: storing, chaining and composing error texts.
 */
#include "support/errorstorew.h"

namespace {

// Builds, chains and composes error texts for a store that holds a code, a message and a flag.
// setError replaces all three; addError first composes the old state through appendErrorString and
// hands the joined text back to setError, so replacing and chaining end in the same place.
// getErrorString composes afresh from code and message on each call, and the cached string only
// gives that result a place to live.
constexpr char16_t kNoErrorText[] = u"(no error text)";
constexpr char16_t kCodeSeparator[] = u": ";
constexpr char16_t kErrorSeparator[] = u"; ";

// Expands the typed format of setError into out. Texts and numbers are taken
// in order by their own conversions, so a text never feeds a number or the
// other way round.
void expandFormat(StrStoreW &out, const char16_t *format, const char16_t *const texts[2],
                  const int32_t numbers[2])
{
    // Two counters keep the argument lists apart: "%d: %s" takes numbers[0] and texts[0]. Once a
    // list is used up, a further "%s" gives nothing and a further "%d" gives 0.
    int nextText = 0;
    int nextNumber = 0;
    const char16_t *p = format;
    while (*p) {
        if (*p != u'%') {
            const char16_t *run = p;
            while (*p && *p != u'%')
                ++p;
            out.append(run, int(p - run));
            continue;
        }
        const char16_t *spec = p++;
        if (*p == u'%') {
            out.append(u'%');
            ++p;
            continue;
        }
        // Length modifiers are skipped, so "%ld" expands like "%d". In "%5d" the '5' is no
        // conversion: "%" is copied here and "5d" follows as plain text.
        while (*p == u'l' || *p == u'h')
            ++p;
        switch (*p) {
        case u's':
        case u'S': {
            const char16_t *text = nextText < 2 ? texts[nextText++] : nullptr;
            out.append(text ? text : u"");
            ++p;
            break;
        }
        case u'd':
        case u'i':
            out.append(StrStoreW(nextNumber < 2 ? numbers[nextNumber++] : 0));
            ++p;
            break;
        case u'u':
            out.append(StrStoreW(uint32_t(nextNumber < 2 ? numbers[nextNumber++] : 0)));
            ++p;
            break;
        default:
            // Not a conversion we expand: keep it as written.
            out.append(spec, int(p - spec));
            break;
        }
    }
}

} // namespace

ErrorStoreW::ErrorStoreW(uint32_t options) : options(options) {}

// The options are taken over here because the assignment in the body leaves them alone.
ErrorStoreW::ErrorStoreW(const ErrorStoreW &other) : options(other.options)
{
    *this = other;
}

ErrorStoreW::~ErrorStoreW() = default;

ErrorStoreW &ErrorStoreW::operator=(const ErrorStoreW &other)
{
    if (&other == this)
        return *this;
    message = other.message ? std::make_unique<StrStoreW>(*other.message) : nullptr;
    textCache = other.textCache ? std::make_unique<StrStoreW>(*other.textCache) : nullptr;
    code = other.code;
    errorFlag = other.errorFlag;
    return *this;
}

void ErrorStoreW::setError(int32_t newCode, const char16_t *format, const char16_t *text1, int32_t number1,
                          const char16_t *text2, int32_t number2)
{
    // The test looks at the code alone, so a stored message with code 0 can still be replaced.
    // addError ends here too and obeys the same rule.
    if ((options & kKeepFirstError) && code != 0)
        return;
    // Build apart: format or a text may point into the current message.
    StrStoreW text;
    // addError relies on this branch: its joined text may contain "%s" from a file name or an
    // earlier message and must be stored unread.
    if (!text1 && !text2 && number1 == 0 && number2 == 0) {
        text.setString(format);
    } else if (format) {
        const char16_t *texts[2] = {text1, text2};
        const int32_t numbers[2] = {number1, number2};
        expandFormat(text, format, texts, numbers);
    }
    if (!message)
        message = std::make_unique<StrStoreW>();
    code = newCode;
    errorFlag = newCode != 0;
    message->swap(text);
    if (!message->isEmpty())
        errorFlag = true;
}

void ErrorStoreW::addError(int32_t newCode, const char16_t *text)
{
    if (!text || !*text)
        text = kNoErrorText;
    // With code 5 and "a" stored, adding code 7 and "b" stores "5: a; b" under code 7, which
    // composes as "7: 5: a; b".
    StrStoreW combined;
    if (errorFlag) {
        appendErrorString(combined);
        combined.append(kErrorSeparator);
    }
    combined.append(text);
    setError(newCode, combined.getString());
}

ErrorStoreW &ErrorStoreW::addErrorFrom(const ErrorStoreW &other)
{
    if (!other.errorFlag)
        return *this;
    // Copy first: other may be this store.
    const StrStoreW otherText(other.message ? other.message->getString() : kNoErrorText);
    // Passes the bare message, not the composed text: the other code becomes this store's code and
    // would otherwise show twice.
    addError(other.code, otherText.getString());
    return *this;
}

void ErrorStoreW::clear()
{
    message.reset();
    textCache.reset();
    code = 0;
    errorFlag = false;
}

StrStoreW &ErrorStoreW::appendErrorString(StrStoreW &out) const
{
    if (message) {
        if (code != 0)
            out.append(StrStoreW(code)).append(kCodeSeparator);
        return out.append(*message);
    }
    if (code != 0)
        return out.append(StrStoreW(code)).append(kCodeSeparator).append(kNoErrorText);
    return out.append(kNoErrorText);
}

StrStoreW &ErrorStoreW::getErrorString(StrStoreW &out) const
{
    StrStoreW composed;
    appendErrorString(composed);
    out = composed;
    return out;
}

StrStoreW *ErrorStoreW::getErrorString(StrStoreW *out) const
{
    if (out)
        getErrorString(*out);
    return out;
}

const StrStoreW &ErrorStoreW::getErrorString()
{
    // The string is made once and rewritten on each call, so it cannot go stale after a further
    // error.
    if (!textCache)
        textCache = std::make_unique<StrStoreW>();
    return getErrorString(*textCache);
}
