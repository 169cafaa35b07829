// Array value checks: repeated texts, string elements, autofill detail
// tokens, "reversed" with a number, and decimal numbers.
#include "script/interpreterw.h"
#include "script/valuechecks.h"

#include "support/stringarraystorew.h"
#include "support/texttests.h"
#include "support/textcompare.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kErrorNotArray = 2006051203;
constexpr uint32_t kPhraseAnd = 0x4;

// Field names accepted without a contact type before them. The null entry ends the list for
// inList().
constexpr const char16_t *kFieldNames[] = {
    u"name", u"honorific-prefix", u"given-name", u"additional-name", u"family-name", u"honorific-suffix",
    u"nickname", u"username", u"new-password", u"current-password", u"organization-title", u"organization",
    u"street-address", u"address-line1", u"address-line2", u"address-line3", u"address-level4",
    u"address-level3", u"address-level2", u"address-level1", u"country", u"country-name", u"postal-code",
    u"cc-name", u"cc-given-name", u"cc-additional-name", u"cc-family-name", u"cc-number", u"cc-exp",
    u"cc-exp-month", u"cc-exp-year", u"cc-csc", u"cc-type", u"transaction-currency", u"transaction-amount",
    u"language", u"bday", u"bday-day", u"bday-month", u"bday-year", u"sex", u"url", u"photo", nullptr};
// After one of these the next token must come from kContactFieldNames: "home", "tel" passes,
// "home", "name" does not.
constexpr const char16_t *kContactTypes[] = {u"home", u"work", u"mobile", u"fax", u"pager", nullptr};
constexpr const char16_t *kContactFieldNames[] = {u"tel", u"tel-country-code", u"tel-national", u"tel-area-code",
                                                  u"tel-local", u"tel-local-prefix", u"tel-local-suffix",
                                                  u"tel-extension", u"email", u"impp", nullptr};
// A subset of kFieldNames; one of these in an accepted token array sets checkarray11narrowfield to
// 1.
constexpr const char16_t *kNarrowFieldNames[] = {
    u"honorific-prefix", u"given-name", u"additional-name", u"family-name", u"honorific-suffix", u"address-line1",
    u"address-line2", u"address-line3", u"cc-given-name", u"cc-additional-name", u"cc-family-name", nullptr};

// The list must end in a null pointer, the only thing that stops the walk when nothing matches.
bool inList(std::u16string_view text, const char16_t *const *list)
{
    for (; *list; ++list) {
        const std::u16string_view item(*list);
        if (item.size() == text.size() && qx::support::equalsNoCase(item, text))
            return true;
    }
    return false;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && qx::support::equalsNoCase(a, b);
}

// The string element at index, or null.
const VariableStore *stringAt(const VariableStore::ArrayData &array, uint32_t index)
{
    const VariableStore *v = array.at(index);
    return v && v->isString() ? v : nullptr;
}

// Compares without case, so the first spelling is kept: "Foo" followed by "foo" leaves just "Foo".
void addDistinct(StringArrayStoreW &list, const StrStoreW &text)
{
    if (list.countTextNoCase(text.getString()) == 0)
        list.addStringEx2(text.getString(), nullptr, StringArrayStoreW::kAtEnd | StringArrayStoreW::kAcceptEmpty);
}

// Returns 1 when no string element repeats, else 0 with the repeated texts in two global
// variables. Elements that are not strings are skipped. With flags 0, the array "a", "b", "A"
// gives the list "a" and the number 1.
int32_t checkDuplicates(InterpreterW &interp, int32_t flags, const VariableStore::ArrayData &array)
{
    if (array.count < 2)
        return 1;
    // Bit 0 of the flags asks for a comparison that respects case.
    const bool exact = flags & 1;
    StringArrayStoreW duplicates;
    for (uint32_t i = 0; i + 1 < array.count; ++i) {
        const VariableStore *a = stringAt(array, i);
        if (!a)
            continue;
        for (uint32_t j = i + 1; j < array.count; ++j) {
            const VariableStore *b = stringAt(array, j);
            if (!b)
                continue;
            const bool same = exact ? a->stringText().view() == b->stringText().view()
                                    : equalNoCase(a->stringText().view(), b->stringText().view());
            if (same) {
                addDistinct(duplicates, a->stringText());
                // One later match is enough to list element i; further copies are met again when i
                // reaches them, and addDistinct() drops the repeat.
                break;
            }
        }
    }
    // The globals are written only on failure, so after a result of 1 they still hold whatever an
    // earlier check left there.
    if (duplicates.count() == 0)
        return 1;
    interp.globalVariable(u"checkarray1duplistnum")->setInteger(duplicates.count());
    StrStoreW phrase;
    duplicates.joinAsPhrase(phrase, kPhraseAnd);
    interp.globalVariable(u"checkarray1duplist")->setString(phrase);
    return 0;
}

// Every distinct string element is bad (no list of allowed texts).
int32_t collectBadStrings(InterpreterW &interp, const VariableStore::ArrayData &array)
{
    StringArrayStoreW bad;
    for (uint32_t i = 0; i < array.count; ++i) {
        if (const VariableStore *s = stringAt(array, i))
            addDistinct(bad, s->stringText());
    }
    // An array without string elements passes, whatever else it holds.
    if (bad.count() == 0)
        return 1;
    interp.globalVariable(u"checkarray9badlistnum")->setInteger(bad.count());
    StrStoreW phrase;
    bad.joinAsPhrase(phrase, kPhraseAnd);
    interp.globalVariable(u"checkarray9badlist")->setString(phrase);
    return 0;
}

std::u16string quoted(std::u16string_view text)
{
    return u"\"" + std::u16string(text) + u"\"";
}

// `current` is the index of the last token the grammar used. Anything after it is an error, so
// "name", "tel" arrives with current 0 and is reported as too many tokens starting with "tel".
bool checkAutofillEnd(InterpreterW &interp, const VariableStore::ArrayData &array, uint32_t current,
                      ErrorStoreW &details)
{
    if (current + 1 < array.count) {
        const VariableStore *next = array.at(current + 1);
        std::u16string message(u"too many autofill tokens starting with token ");
        StrStoreW text;
        // A missing element leaves the text empty, and the message then shows an empty pair of
        // quotes.
        if (next)
            VariableStore::writeValueText(text, *next);
        message += quoted(text.view());
        details.addError(0, message.c_str());
        return false;
    }
    bool narrow = false;
    // Looks at the whole array rather than just the last token, which does no harm since the
    // earlier ones are section, address or contact words that are not in the narrow list.
    for (uint32_t i = 0; i < array.count; ++i) {
        const VariableStore *s = stringAt(array, i);
        if (s && inList(s->stringText().view(), kNarrowFieldNames))
            narrow = true;
    }
    interp.globalVariable(u"checkarray11narrowfield")->setInteger(narrow ? 1 : 0);
    return true;
}

// Walks the tokens left to right in a fixed order: an optional "section-" token, an optional
// "shipping" or "billing", then either a plain field name or an optional contact type with a
// contact field name. For "section-a", "shipping", "home", "tel", current goes from 0 to 3 and the
// end check finds nothing left over. `token` is a view into the array's own text, so the array
// must not change during the walk.
bool checkAutofillTokens(InterpreterW &interp, const VariableStore::ArrayData &array, ErrorStoreW &details)
{
    if (array.count == 0) {
        details.addError(0, u"no autofill detail tokens");
        return false;
    }
    const VariableStore *first = stringAt(array, 0);
    // Fails without adding a detail, so checkAutofill() reports an empty text in this case.
    if (!first)
        return false;
    uint32_t current = 0;
    auto missingAfter = [&](std::u16string_view token) {
        details.addError(0, (u"missing or bad token after " + quoted(token)).c_str());
        return false;
    };
    std::u16string_view token = first->stringText().view();
    if (qx::support::startsWith(token, u"section-", true)) {
        // 8 is the length of "section-", so a token of that size has no name after the prefix.
        if (token.size() == 8) {
            details.addError(0, (u"missing section name in token " + quoted(token)).c_str());
            return false;
        }
        const VariableStore *second = stringAt(array, 1);
        if (!second)
            return missingAfter(token);
        current = 1;
        token = second->stringText().view();
    }
    // Tested once and only at this position, so a second "billing" falls through to the field
    // lists and is rejected as a bad token.
    if (equalNoCase(token, u"shipping") || equalNoCase(token, u"billing")) {
        const VariableStore *next = stringAt(array, current + 1);
        if (!next)
            return missingAfter(token);
        ++current;
        token = next->stringText().view();
    }
    // Plain field names are tried first; only when that fails may a contact type come before the
    // field. A contact field such as "email" is also valid without a type.
    if (!inList(token, kFieldNames)) {
        if (inList(token, kContactTypes)) {
            const VariableStore *next = stringAt(array, current + 1);
            if (!next)
                return missingAfter(token);
            ++current;
            token = next->stringText().view();
        }
        if (!inList(token, kContactFieldNames)) {
            details.addError(0, (u"bad token " + quoted(token)).c_str());
            return false;
        }
    }
    return checkAutofillEnd(interp, array, current, details);
}

int32_t checkAutofill(InterpreterW &interp, const VariableStore::ArrayData &array)
{
    ErrorStoreW details;
    if (checkAutofillTokens(interp, array, details))
        return 1;
    // Written only on failure; an accepted array leaves the old details in place and sets
    // checkarray11narrowfield instead.
    VariableStore *out = interp.globalVariable(u"checkarray11details");
    if (details.getMessage())
        out->setString(*details.getMessage());
    else
        out->setEmptyString();
    return 0;
}

// Rejects empty or blank text, signs and trailing blanks: " 12" gives 12, while "+12" and "12 "
// fail. `value` is changed only on success.
bool parseUnsignedDecimalOnly(const char16_t *text, uint32_t &value)
{
    // Leading ASCII white space, then digits only, nothing after them.
    while (*text == u' ' || *text == u'\t' || *text == u'\n' || *text == u'\f' || *text == u'\r')
        ++text;
    if (!*text)
        return false;
    uint64_t v = 0;
    for (; *text; ++text) {
        if (*text < u'0' || *text > u'9')
            return false;
        v = v * 10 + uint32_t(*text - u'0');
        // Clamping at each step keeps the next multiplication within 64 bits however many digits
        // follow, so an overlong number counts as the largest value instead of wrapping to a small
        // one or to 0.
        if (v > UINT32_MAX)
            v = UINT32_MAX;
    }
    value = uint32_t(v);
    return true;
}

// "reversed" at most once and at most one positive whole number.
int32_t checkReversedNumber(const VariableStore::ArrayData &array)
{
    if (array.count == 0)
        return 1;
    // One "reversed" and one number are the most that can be valid, in either order.
    if (array.count > 2)
        return 0;
    bool reversed = false;
    bool number = false;
    for (uint32_t i = 0; i < array.count; ++i) {
        const VariableStore *v = array.at(i);
        if (!v)
            return 0;
        // A numeric element is judged by its text form, so the number 5 and the string "5" are
        // treated alike. The cast is needed because getNumberText() is not a const method.
        const StrStoreW *text = v->isString() ? &v->stringText() : const_cast<VariableStore *>(v)->getNumberText();
        if (!text)
            return 0;
        // A second "reversed" skips this branch, fails as a number and so rejects the array.
        if (!reversed && equalNoCase(text->view(), u"reversed")) {
            reversed = true;
            continue;
        }
        uint32_t value = 0;
        if (number || !parseUnsignedDecimalOnly(text->getString(), value) || value == 0)
            return 0;
        number = true;
    }
    return 1;
}

// Each element must be a string; a numeric element fails the check even if its value would fit. An
// empty array passes.
int32_t checkDecimalNumbers(int32_t flags, const VariableStore::ArrayData &array)
{
    // Just the two low flag bits come from the caller; a minus sign and a decimal point are
    // allowed in every case.
    const uint32_t options = uint32_t(flags & 3) | kNumAllowMinus | kNumAllowPoint;
    for (uint32_t i = 0; i < array.count; ++i) {
        const VariableStore *s = stringAt(array, i);
        if (!s || !checkNumberText(s->stringText().getString(), options))
            return 0;
    }
    return 1;
}

} // namespace

// Picks the check by `kind`; the result is 1 for an array that passes and 0 otherwise. Kinds 1, 9
// and 11 write their findings to global variables, so `interpreter` must not be null for them,
// while 12 and 13 do not use it.
int32_t checkArrayRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t flags, int32_t kind, VariableStore *array)
{
    const VariableStore::ArrayData *data = array ? array->getArray() : nullptr;
    if (!data) {
        if (errors)
            errors->setError(kErrorNotArray, u"checkArrayRP(): variable is not an array");
        return 0;
    }
    switch (kind) {
    case 1:
        return checkDuplicates(*interpreter, flags, *data);
    case 9:
        return collectBadStrings(*interpreter, *data);
    case 11:
        return checkAutofill(*interpreter, *data);
    case 12:
        return checkReversedNumber(*data);
    case 13:
        return checkDecimalNumbers(flags, *data);
    // An unknown kind fails like a bad array, but sets no error.
    default:
        return 0;
    }
}

// Passes when each key of the array is among the allowed names, compared without case. Values are
// not looked at, and a mode other than 1 or a variable that is not an array gives 0 without an
// error.
int32_t checkArrayKeysRP(InterpreterW *, ErrorStoreW *, int32_t mode, VariableStore *array,
                         StringArrayStoreW *allowedNames)
{
    const VariableStore::ArrayData *data = array ? array->getArray() : nullptr;
    if (mode != 1 || !data)
        return 0;
    // An array without a key list has nothing to reject, even when no allowed names are given.
    if (!data->keys)
        return 1;
    for (uint32_t i = 0; i < data->keys->size(); ++i) {
        // A null list allows no names, so the first key already fails.
        if (!allowedNames || allowedNames->countTextNoCase(data->keys->c_str(i)) == 0)
            return 0;
    }
    return 1;
}
