// String value checks: white space, address forms, default-document links,
// units, quoting, list syntax, refresh and content-type values, image
// sizes, regular expressions and more.
#include "script/interpreterw.h"
#include "script/scriptregex.h"
#include "script/valuechecks.h"

#include "support/charclass.h"
#include "support/stringarraystorew.h"
#include "support/textcompare.h"
#include "support/texttests.h"
#include "support/textwords.h"

#include <string>
#include <vector>

using qx::support::isAsciiWhiteSpace;
using qx::support::isCWhiteSpace;
using qx::support::isDecimalDigit;
using qx::support::isLetter;

namespace {

// Tests one text value for a script and answers with a number: 0 or 1 for a yes/no test, or a
// count. There are two entry points: checkStringRP combines tests chosen by bits of its flags, and
// checkStringExRP runs the one test chosen by its kind. Both work on a view into the caller's text
// and pass it to the small helpers here. Several helpers also leave details, such as the unit
// found or a list of bad parts, in global script variables. Those globals are often written on one
// outcome only, so a script should read them after checking the result.
constexpr int32_t kErrorNoInput = 2006051203;
constexpr int32_t kEngineStringCheck = 25012;

constexpr const char16_t *kFileEndings[] = {u"html", u"htm", u"jpg", u"gif", u"pl", u"zip", nullptr};
constexpr const char16_t *kDomainEndings[] = {u"com", u"org", u"net", u"edu", nullptr};
constexpr const char16_t *kDefaultDocuments[] = {u"index.htm",  u"index.html", u"index.asp", u"index.php",
                                                 u"index.jsp",  u"index.wml",  u"default.htm", nullptr};
constexpr const char16_t *kUnits[] = {u"em", u"ex", u"px", u"in", u"cm", u"mm", u"pt", u"pc", nullptr};
constexpr const char16_t *kSchemes[] = {u"http:", u"https:", u"mailto:", u"ftp:", u"mms:", u"rtsp:",
                                        u"telnet:", u"gopher:", nullptr};
constexpr const char16_t *kRobots[] = {u"mediapartners-google", u"adsbot-google", u"mediapartners", nullptr};
constexpr const char16_t *kOtherRobots[] = {u"robots", u"slurp", u"msnbot", u"teoma", nullptr};
constexpr const char16_t *kCompatibilityValues[] = {
    u"IE=edge", u"IE=11", u"IE=EmulateIE11", u"IE=10", u"IE=EmulateIE10", u"IE=9", u"IE=EmulateIE9",
    u"IE=8",    u"IE=EmulateIE8", u"IE=7", u"IE=EmulateIE7", u"IE=5", nullptr};

using View = std::u16string_view;

bool equalNoCase(View a, View b)
{
    return a.size() == b.size() && qx::support::equalsNoCase(a, b);
}

// The walk ends at the null pointer, so each table passed here must finish with one. The whole
// text has to equal an entry, not just begin with it.
bool inList(View text, const char16_t *const *list)
{
    for (; *list; ++list) {
        if (equalNoCase(text, *list))
            return true;
    }
    return false;
}

bool startsNoCase(View text, View prefix)
{
    return qx::support::startsWith(text, prefix, true);
}

// Returns the text's size when nothing but white space is left. Callers must therefore test the
// index before reading a character, though substr at that index is still valid and gives an empty
// view.
size_t skipAscii(View t, size_t i)
{
    while (i < t.size() && isAsciiWhiteSpace(t[i]))
        ++i;
    return i;
}

View trimAsciiView(View t)
{
    size_t a = skipAscii(t, 0);
    size_t b = t.size();
    // Stopping at a keeps the length from going below zero when the text is all white space; the
    // result is then empty.
    while (b > a && isAsciiWhiteSpace(t[b - 1]))
        --b;
    return t.substr(a, b - a);
}

size_t countChar(View t, char16_t c)
{
    size_t n = 0;
    for (char16_t x : t)
        n += x == c;
    return n;
}

// True for an empty text as well; callers that need at least one character test for that
// themselves.
bool onlyWhiteSpace(View t)
{
    for (char16_t c : t) {
        if (!isCWhiteSpace(c))
            return false;
    }
    return true;
}

// The length is passed explicitly because a view may be a slice of a longer text with no
// terminator at its end.
void setGlobal(InterpreterW &interp, const char16_t *name, View text)
{
    interp.globalVariable(name)->setString(text.data(), uint32_t(text.size()));
}

// Domain form: -1 go on with the other bits, 0 or 1 the result.
int domainForm(InterpreterW &interp, const StrStoreW &text)
{
    // Decoding is done on a copy, since the caller goes on testing the original text when the
    // answer is -1.
    StrStoreW copy(text);
    copy.decodeCharacterReferences(0);
    copy.urlDecode(0);
    const View t = copy.view();
    size_t i = 0;
    size_t lastDot = View::npos;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (c == u'.')
            lastDot = i;
        else if (!(c <= 255 && (isLetter(c) || isDecimalDigit(c))) && c != u'-')
            break;
    }
    // Without a dot, or with the dot as the last character of the run, there is no label to look
    // up.
    if (lastDot == View::npos || lastDot + 1 == i)
        return 0;
    const View label = t.substr(lastDot + 1, i - lastDot - 1);
    if (inList(label, kFileEndings))
        return 0;
    if (inList(label, kDomainEndings)) {
        setGlobal(interp, u"checkstring4domain", label);
        return 1;
    }
    return -1;
}

// Accepts lower-case letters, digits and the allowed characters, within the limits on dots and
// colons. With the last argument set, an upper-case drive letter may stand first: "C:\tmp" passes,
// but "C:\Tmp" fails at the second capital. An empty text passes.
bool onlyCharsOf(View t, View allowed, size_t maxDots, size_t maxColons, bool upperFirstBeforeColon)
{
    if (countChar(t, u'.') > maxDots || countChar(t, u':') > maxColons)
        return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        if ((c >= u'a' && c <= u'z') || isDecimalDigit(c) || allowed.find(c) != View::npos)
            continue;
        if (upperFirstBeforeColon && i == 0 && c >= u'A' && c <= u'Z' && t.size() > 1 && t[1] == u':')
            continue;
        return false;
    }
    return true;
}

bool isPositiveWithoutLeadingZero(View t)
{
    // Refusing a leading "0" also rules out zero itself, and the empty test has to come first
    // because t[0] is read next.
    if (t.empty() || t[0] == u'0')
        return false;
    for (char16_t c : t) {
        if (!isDecimalDigit(c))
            return false;
    }
    return true;
}

bool isSizeToken(View t)
{
    const size_t x = t.find_first_of(u"xX");
    // Splits at the first x, so "16x16" gives "16" and "16", while "16x16x2" fails because its
    // second half, "16x2", is not all digits.
    return x != View::npos && isPositiveWithoutLeadingZero(t.substr(0, x)) && isPositiveWithoutLeadingZero(t.substr(x + 1));
}

// Returns how many different words occur more than once, ignoring case. "a, b, A, a" gives 1 and
// the list "A" (3x): the spelling shown is that of the second occurrence, where the repeat was
// first noticed.
int32_t commaListRepeats(InterpreterW &interp, const StrStoreW &text)
{
    std::vector<std::u16string> seen;
    std::vector<std::u16string> repeated;
    int32_t empty = 0;
    VariableStore parts;
    parts.setFromSplitText(text.getString(), StrStoreW(u","));
    const VariableStore::ArrayData *array = parts.getArray();
    for (uint32_t i = 0; i < array->count; ++i) {
        StrStoreW part(array->at(i)->stringText());
        part.collapseWhiteSpace(0);
        part.trim();
        if (part.isEmpty()) {
            ++empty;
            continue;
        }
        const View word = part.view();
        bool before = false;
        for (const std::u16string &s : seen)
            before = before || equalNoCase(s, word);
        bool listed = false;
        for (const std::u16string &s : repeated)
            listed = listed || equalNoCase(s, word);
        if (before && !listed)
            repeated.emplace_back(word);
        // Repeats are stored too, because the totals in the list are counted from this vector
        // afterwards.
        seen.emplace_back(word);
    }
    // Set on each call, whereas repeatedlist below is written only when a repeat was found and
    // otherwise keeps its earlier value.
    interp.globalVariable(u"numemptywords")->setInteger(empty);
    if (repeated.empty())
        return 0;
    std::u16string list;
    for (const std::u16string &word : repeated) {
        size_t times = 0;
        for (const std::u16string &s : seen)
            times += equalNoCase(s, word);
        if (!list.empty())
            list += u", ";
        list += u"\"" + word + u"\" (" + QString::number(qulonglong(times)).toStdU16String() + u"x)";
    }
    setGlobal(interp, u"repeatedlist", list);
    return int32_t(repeated.size());
}

// "/docs/index.html" becomes "/docs/" and gives 1, and a bare "index.html" becomes "./".
// "myindex.html" leaves "my", which does not end in a slash, so the answer is 0. A text that is
// empty or already ends in a slash also gives 1, with an empty document name.
int32_t defaultDocumentLink(InterpreterW &interp, int32_t flags, const StrStoreW &text)
{
    StrStoreW copy(text);
    const char16_t *document = u"";
    for (const char16_t *const *d = kDefaultDocuments; *d; ++d) {
        if (copy.endsWithNoCase(*d)) {
            copy.removeSuffixNoCase(*d);
            document = *d;
            break;
        }
    }
    std::u16string recommended;
    // The empty case must be handled before back() is called on the view.
    if (copy.isEmpty())
        recommended = u"./";
    else if (copy.view().back() == u'/')
        recommended = copy.view();
    else
        return 0;
    if (flags & 1) {
        setGlobal(interp, u"checkstringex12docname", document);
        setGlobal(interp, u"checkstringex12recommendedurl", recommended);
    }
    return 1;
}

int32_t semicolonBetweenAddresses(View t)
{
    if (t.find(u';') == View::npos)
        return 0;
    size_t at = t.find(u'@');
    while (at != View::npos) {
        const size_t next = t.find(u'@', at + 1);
        if (next == View::npos)
            break;
        const View between = t.substr(at + 1, next - at - 1);
        if (between.find(u';') != View::npos && between.find(u'.') != View::npos && between.find(u',') == View::npos
            && between.find(u'?') == View::npos)
            return 1;
        // The "@" that closes one stretch opens the next one.
        at = next;
    }
    return 0;
}

int32_t unitAfterNumber(InterpreterW &interp, View t)
{
    size_t i = 0;
    while (i < t.size() && isCWhiteSpace(t[i]))
        ++i;
    while (i < t.size() && isDecimalDigit(t[i]))
        ++i;
    while (i < t.size() && isCWhiteSpace(t[i]))
        ++i;
    // Two characters are needed from here on, so "10 p" gives 0; "1.5em" also gives 0 because the
    // digits stop at the dot.
    if (i + 1 >= t.size() || !isLetter(t[i]))
        return 0;
    // Only two characters are compared and stored, whatever follows them: "12px;" gives the unit
    // "px".
    const View unit = t.substr(i, 2);
    if (!inList(unit, kUnits))
        return 0;
    setGlobal(interp, u"checkstringex14unit", unit);
    return 1;
}

// Tracks the quote character that is currently open. The other kind of quote inside it is plain
// text, so "it's" in double quotes counts as closed, while an apostrophe outside quotes opens one.
// With flag bit 1, texts longer than 100 characters are not examined.
int32_t unclosedQuote(int32_t flags, View t)
{
    if ((flags & 1) && t.size() > 100)
        return 0;
    char16_t open = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        if (open) {
            // A backslash hides the next character only inside a quote; the skip may pass the end
            // of the text, which the loop condition catches.
            if (c == u'\\')
                ++i;
            else if (c == open)
                open = 0;
        } else if (c == u'"' || c == u'\'') {
            open = c;
        }
    }
    return open ? 1 : 0;
}

int32_t doubleSlashInPath(View t)
{
    if (startsNoCase(t, u"javascript:"))
        return 0;
    // Starting at 1 leaves out a "//" at the very beginning, as in "//host/a".
    size_t start = 1;
    if (startsNoCase(t, u"file:")) {
        start = 5;
        while (start < t.size() && t[start] == u'/')
            ++start;
    } else {
        const size_t scheme = t.find(u"://");
        if (scheme != View::npos && scheme < 20)
            start = scheme + 3;
    }
    // A missing "?" or "#" gives npos, the largest value, so the minimum is the first one present,
    // or no limit at all. Slashes after that point do not count.
    const size_t stop = std::min(t.find(u'?'), t.find(u'#'));
    size_t at = start <= t.size() ? t.find(u"//", start) : View::npos;
    while (at != View::npos && at < stop) {
        if (at > 0 && t[at - 1] == u':') {
            at = t.find(u"//", at + 2);
            continue;
        }
        return 1;
    }
    return 0;
}

// Works in two passes: first the form of the parts, then duplicates, which are looked for only
// when each part is well formed. Both failures report through the same global, as a phrase of bad
// parts or as a sentence about duplicates.
int32_t imageSizes(InterpreterW &interp, const StrStoreW &text)
{
    StringArrayStoreW parts;
    parts.splitAtWhiteSpace(text.getString());
    // "any" is accepted only on its own; next to other sizes it fails the size test below.
    if (parts.count() == 0 || (parts.count() == 1 && equalNoCase(parts.item(0)->view(), u"any")))
        return 1;
    StringArrayStoreW bad;
    for (int i = 0; i < parts.count(); ++i) {
        const View part = parts.item(i)->view();
        if (!isSizeToken(part) && bad.countTextNoCase(parts.item(i)->getString()) == 0)
            bad.addStringEx2(parts.item(i)->getString(), nullptr, StringArrayStoreW::kAtEnd);
    }
    if (bad.count() > 0) {
        StrStoreW phrase;
        bad.joinAsPhrase(phrase, 0x4);
        interp.globalVariable(u"checkstringex37badlist")->setString(phrase);
        return 0;
    }
    // Counts extra occurrences, not distinct sizes: "16x16 16X16 16x16" gives 2.
    int removed = 0;
    std::vector<std::u16string> kept;
    for (int i = 0; i < parts.count(); ++i) {
        const View part = parts.item(i)->view();
        bool seen = false;
        for (const std::u16string &k : kept)
            seen = seen || equalNoCase(k, part);
        if (seen)
            ++removed;
        else
            kept.emplace_back(part);
    }
    if (removed == 0)
        return 1;
    std::u16string message = QString::number(removed).toStdU16String() + u" duplicate size";
    if (removed != 1)
        message += u's';
    message += u"; each size should be unique";
    setGlobal(interp, u"checkstringex37badlist", message);
    return 0;
}

int32_t refreshContent(InterpreterW &interp, View t)
{
    ErrorStoreW details;
    // Ends a failed check: adds the message, if there is one, then copies what details has
    // gathered into the global. A null message adds nothing and just publishes earlier complaints.
    auto fail = [&](const char16_t *message) {
        if (message)
            details.addError(0, message);
        VariableStore *out = interp.globalVariable(u"checkstringex44details");
        if (details.getMessage())
            out->setString(*details.getMessage());
        else
            out->setEmptyString();
        return 0;
    };
    size_t i = skipAscii(t, 0);
    const size_t digits = i;
    int64_t seconds = 0;
    while (i < t.size() && isDecimalDigit(t[i])) {
        // Capping at each step in 64 bits keeps a long run of digits from overflowing; larger
        // values end up as INT32_MAX.
        seconds = std::min<int64_t>(seconds * 10 + (t[i] - u'0'), INT32_MAX);
        ++i;
    }
    if (i == digits)
        return fail(u"missing or invalid time interval");
    // Stored as soon as the digits are read, so the time is available even when a later part is
    // rejected.
    interp.globalVariable(u"checkstringex44time")->setInteger(int32_t(seconds));
    if (i == t.size())
        return 1;
    if (t[i] != u';')
        return fail(u"missing semicolon");
    ++i;
    bool spaceComplaint = false;
    if (i >= t.size() || !isAsciiWhiteSpace(t[i])) {
        // A missing space is noted without returning, so that the rest is still checked. "5;URL=x"
        // therefore fails only at the last line, while "5; URL=x" passes.
        details.addError(0, u"missing one or more space characters after the semicolon");
        spaceComplaint = true;
    }
    i = skipAscii(t, i);
    if (!startsNoCase(t.substr(i), u"URL="))
        return fail(u"missing \"URL=\" string");
    i = skipAscii(t, i + 4);
    if (i >= t.size())
        return fail(u"missing URL after \"URL=\" string");
    if (t[i] == u'"' || t[i] == u'\'')
        return fail(u"URL appears to be in quotes when it must not be");
    return spaceComplaint ? fail(nullptr) : 1;
}

// Flag bit 1 narrows the test to the first group of names; without it the names in kOtherRobots
// count as well.
int32_t robotName(int32_t flags, View t)
{
    if (equalNoCase(t, u"googlebot") || startsNoCase(t, u"googlebot-") || inList(t, kRobots))
        return 1;
    if (flags & 1)
        return 0;
    return inList(t, kOtherRobots) ? 1 : 0;
}

int32_t regularExpressionText(InterpreterW &interp, const StrStoreW &text)
{
    const ScriptRegex compiled(text.view(), 0);
    if (!compiled.isValid()) {
        setGlobal(interp, u"checkstringex74details", compiled.errorMessage());
        return 0;
    }
    // A pattern that compiles must also match the interpreter's own syntax expression, with the
    // pattern's text as the subject. If it does not, the details are emptied, so a message left by
    // an earlier check is not mistaken for this one's.
    if (interp.regexSyntaxMatcher().findsMatch(text.view()))
        return 1;
    setGlobal(interp, u"checkstringex74details", u"");
    return 0;
}

int32_t wordStartsWithLetter(View t)
{
    if (t.empty() || !isLetter(t[0]))
        return 0;
    for (char16_t c : t) {
        if (!isLetter(c) && !isDecimalDigit(c) && c != u'-' && c != u'_')
            return 0;
    }
    return 1;
}

int32_t handleName(View t)
{
    // The limits include the "@", which leaves 1 to 15 characters for the name.
    if (t.size() < 2 || t.size() > 16 || t[0] != u'@')
        return 0;
    for (char16_t c : t.substr(1)) {
        if (!qx::support::isAsciiLetter(c) && !isDecimalDigit(c) && c != u'_')
            return 0;
    }
    return 1;
}

bool isBlankOrEmpty(View t)
{
    for (char16_t c : t) {
        // The no-break space is listed separately so that it counts as blank whatever
        // isCWhiteSpace says of it.
        if (c != 0x00A0 && !isCWhiteSpace(c))
            return false;
    }
    return true;
}

} // namespace

// Bits are tested from low to high, and the order matters. Most of them can only raise the result
// to 1, so together they act as "or". 0x2000, 0x4000 and 0x40000 replace what earlier bits found,
// and 0x4 and 0x100000 can return directly. A null text gives 0.
int32_t checkStringRP(InterpreterW *interpreter, ErrorStoreW *, int32_t flags, StrStoreW *text)
{
    if (!text)
        return 0;
    const View t = text->view();
    int32_t result = 0;
    if ((flags & 0x1) && !t.empty() && isCWhiteSpace(t.front()))
        result = 1;
    if ((flags & 0x2) && !t.empty() && isCWhiteSpace(t.back()))
        result = 1;
    if (flags & 0x4) {
        const int domain = domainForm(*interpreter, *text);
        // Only -1 lets the remaining bits run; a definite domain answer ends the check here.
        if (domain >= 0)
            return domain;
    }
    if ((flags & 0x10) && !t.empty() && isLetter(t.front()))
        result = 1;
    // The three tests that use this apply only to a text with exactly one "#".
    const bool oneHash = countChar(t, u'#') == 1;
    if ((flags & 0x40) && oneHash) {
        View trimmed = t;
        while (!trimmed.empty() && isCWhiteSpace(trimmed.back()))
            trimmed.remove_suffix(1);
        if (!trimmed.empty() && trimmed.back() == u'#')
            result = 1;
    }
    if ((flags & 0x80) && oneHash) {
        // Looks at the neighbours of the "#", so "a #b" and "a# b" both count; the index tests
        // cover a "#" at either end.
        const size_t at = t.find(u'#');
        if ((at > 0 && isCWhiteSpace(t[at - 1])) || (at + 1 < t.size() && isCWhiteSpace(t[at + 1])))
            result = 1;
    }
    if ((flags & 0x100) && oneHash) {
        size_t i = 0;
        while (i < t.size() && isCWhiteSpace(t[i]))
            ++i;
        // Something must follow the "#": "#top" counts, a lone "#" does not.
        if (i + 1 < t.size() && t[i] == u'#')
            result = 1;
    }
    if ((flags & 0x800) && t.find(u' ') != View::npos)
        result = 1;
    if ((flags & 0x1000) && text->countBadPercentEscapes() > 0)
        result = 1;
    if (flags & 0x2000)
        result = onlyCharsOf(t, u".:\\_", 1, 1, true) ? 1 : 0;
    if (flags & 0x4000)
        result = onlyCharsOf(t, u"._", 1, 0, false) ? 1 : 0;
    if (flags & 0x20000) {
        const size_t i = skipAscii(t, 0);
        if (i < t.size() && t[i] != u'_')
            result = 1;
    }
    // The host's answer is taken as it is and need not be 0 or 1; the default host gives 0.
    if (flags & 0x40000)
        result = interpreter->host().getEngineAnswer(kEngineStringCheck, *text);
    if ((flags & 0x80000) && !onlyWhiteSpace(t))
        result = 1;
    if (flags & 0x100000) {
        size_t i = skipAscii(t, 0);
        while (i < t.size() && t[i] == u'0')
            ++i;
        i = skipAscii(t, i);
        // Accepts optional zeros and then a semicolon as the last character: "0;" and " 00 ;" give
        // 1, "0;x" gives 0. Comparing i + 1 with the size first also guards the read of t[i].
        return i + 1 == t.size() && t[i] == u';' ? 1 : 0;
    }
    return result;
}

// The meaning of flags depends on kind: kinds 10, 12, 15 and 64 use it, the others ignore it.
// Kinds 7, 8 and 18 return counts, and a kind without a case gives 0.
int32_t checkStringExRP(InterpreterW *interpreter, ErrorStoreW *errors, int32_t flags, int32_t kind, StrStoreW *text,
                        int32_t aux)
{
    // With neither a text nor aux the call is an error and returns 1, with the error recorded if
    // errors was given; a missing text with aux set quietly gives 0.
    if (!text && !aux) {
        if (errors)
            errors->setError(kErrorNoInput, u"checkStringExRP(): string and auxptr are both NULL");
        return 1;
    }
    if (!text)
        return 0;
    InterpreterW &interp = *interpreter;
    const View t = text->view();
    switch (kind) {
    case 2: {
        const View trimmed = trimAsciiView(t);
        return !trimmed.empty() && trimmed.back() == u',' ? 1 : 0;
    }
    case 4: {
        const size_t i = skipAscii(t, 0);
        return i < t.size() && t[i] == u'#' ? 1 : 0;
    }
    case 6: {
        // White space at the end is required here, so "a-- " gives 1 but "a--" gives 0.
        if (t.empty() || !isCWhiteSpace(t.back()))
            return 0;
        View trimmed = t;
        while (!trimmed.empty() && isCWhiteSpace(trimmed.back()))
            trimmed.remove_suffix(1);
        return trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == u"--" ? 1 : 0;
    }
    case 7:
        return countWords(text->getString());
    case 8:
        return commaListRepeats(interp, *text);
    case 9: {
        const View trimmed = trimAsciiView(t);
        // At least one digit must precede the sign: " 50% " gives 1, while "%" and "1.5%" give 0.
        if (trimmed.size() < 2 || trimmed.back() != u'%')
            return 0;
        for (char16_t c : trimmed.substr(0, trimmed.size() - 1)) {
            if (!isDecimalDigit(c))
                return 0;
        }
        return 1;
    }
    case 10:
        return checkNumberText(text->getString(), uint32_t(flags)) ? 1 : 0;
    case 11:
        // Unlike kind 33 below, this one refuses an empty text.
        return !t.empty() && onlyWhiteSpace(t) ? 1 : 0;
    case 12:
        return defaultDocumentLink(interp, flags, *text);
    case 13:
        return semicolonBetweenAddresses(t);
    case 14:
        return unitAfterNumber(interp, t);
    case 15:
        return unclosedQuote(flags, t);
    case 16: {
        if (t.find(u'\\') == View::npos || startsNoCase(t, u"javascript:"))
            return 0;
        // A path such as "C:\a" may contain backslashes; elsewhere a single one gives 1.
        const bool drivePath = t.size() >= 3 && qx::support::isAsciiLetter(t[0]) && t[1] == u':' && t[2] == u'\\';
        return drivePath ? 0 : 1;
    }
    case 17:
        return doubleSlashInPath(t);
    case 18:
        return int32_t(countChar(t, u','));
    case 23: {
        const View rest = t.substr(skipAscii(t, 0));
        for (const char16_t *const *s = kSchemes; *s; ++s) {
            if (startsNoCase(rest, *s))
                return 1;
        }
        return 0;
    }
    case 30:
        return t.find_first_of(u"\r\n") != View::npos ? 1 : 0;
    case 31:
        return text->checkWhiteSpace(5) ? 1 : 0;
    case 33:
        return onlyWhiteSpace(t) ? 1 : 0;
    case 35: {
        if (t.empty())
            return 0;
        for (char16_t c : t) {
            if (isCWhiteSpace(c))
                return 0;
        }
        return 1;
    }
    case 36:
        return wordStartsWithLetter(t);
    case 37:
        return imageSizes(interp, *text);
    case 38:
        return t.find(u"document.") != View::npos
                       && (t.find(u"document.write(") != View::npos || t.find(u"document.writeln(") != View::npos)
                   ? 1
                   : 0;
    case 42:
        return isBlankOrEmpty(t) ? 1 : 0;
    case 43: {
        if (!startsNoCase(t, u"text/html;"))
            return 0;
        // 10 is the length of "text/html;" and 8 that of "charset=", so the size test asks for at
        // least one character after the equals sign.
        const size_t i = skipAscii(t, 10);
        return startsNoCase(t.substr(i), u"charset=") && t.size() > i + 8 ? 1 : 0;
    }
    case 44:
        return refreshContent(interp, t);
    case 64:
        return robotName(flags, t);
    case 68:
        return 1;
    case 73:
        return inList(t, kCompatibilityValues) ? 1 : 0;
    case 74:
        return regularExpressionText(interp, *text);
    case 90:
        return handleName(t);
    case 91:
        return !t.empty() && isAllDigits(text->getString()) ? 1 : 0;
    default:
        return 0;
    }
}
