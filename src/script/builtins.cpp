// Built-in functions: the dispatch from a token kind to its routine, and the
// candidate lists that the matching built-ins share. Every routine reads its
// own arguments from the cursor and stops at the first recorded error.
#include "script/interpreterw.h"

#include "support/textcompare.h"

using JyxToken::JyxTokenClass;

namespace {

// Modes of candidateList.
enum CandidateMode {
    // The names come in pairs, and the NoCase member of each pair ignores letter case. The first
    // six compare a fixed text with each candidate, kCandMatchNumber compares integers, and the
    // last two look for the candidate inside a container.
    kCandBeginsCase,
    kCandBeginsNoCase,
    kCandEndsCase,
    kCandEndsNoCase,
    kCandMatchCase,
    kCandMatchNoCase,
    kCandMatchNumber,
    kCandHasValue,
    kCandHasValueNoCase,
};

// Tests one candidate against the fixed text for the six text modes. The candidate is the shorter
// piece: "foobar" begins with the candidate "foo", not the other way round. The last argument of
// startsWith and endsWith is true to ignore case. The number and container modes fall to the
// default and give false.
bool textMatches(int mode, const StrStoreW &text, const StrStoreW &candidate)
{
    const std::u16string_view t = text.view();
    const std::u16string_view c = candidate.view();
    switch (mode) {
    case kCandBeginsCase:
        return qx::support::startsWith(t, c, false);
    case kCandBeginsNoCase:
        return qx::support::startsWith(t, c, true);
    case kCandEndsCase:
        return qx::support::endsWith(t, c, false);
    case kCandEndsNoCase:
        return qx::support::endsWith(t, c, true);
    case kCandMatchCase:
        return t == c;
    case kCandMatchNoCase:
        // Unequal lengths are turned down first, so "ab" cannot match "abc" here, whatever the
        // comparison does with a common prefix.
        return t.size() == c.size() && qx::support::equalsNoCase(t, c);
    default:
        return false;
    }
}

// Looks for the candidate in the container of the hasValue modes. A subject that is neither an
// array nor a string set holds nothing, so the answer is false and no error is recorded.
bool subjectHolds(const VariableStore &subject, const StrStoreW &candidate, bool noCase)
{
    // An index of 0 is a hit on the first element, hence the test for >= 0. The last argument asks
    // for case to be respected, so noCase goes in negated.
    if (subject.isArray())
        return subject.indexOfText(candidate, 0, !noCase) >= 0;
    if (subject.isStringSet())
        return subject.setContainsText(candidate.getString());
    return false;
}

} // namespace

// Returns the 1-based position of the first matching candidate, or 0 for no match or an error. For
// beginsWith("foobar", "x", "foo", "y") count is 1 at "x" and 2 at "foo", so the result is 2 and
// "y" is never evaluated. The mode decides which of text, number and subject is used; callers pass
// null or 0 for the others. The cursor must stand just behind the fixed argument, or behind the
// "(" in the hasValue modes.
int32_t InterpreterW::candidateList(JyxProgramStore *cursor, int mode, const StrStoreW *text, int32_t number,
                                    const VariableStore *subject, const char16_t *suffix)
{
    int32_t count = 0;
    // The members' lists have no fixed argument: their first candidate
    // follows the "(" directly.
    bool first = (mode == kCandHasValue || mode == kCandHasValueNoCase) && !cursor->nextIs(TokenKind::kCloseParen);
    // While first is true, takeComma is not called, so the first candidate of a hasValue list
    // needs no comma before it. An empty list skips the loop and goes straight to the check of the
    // ")".
    while (first || cursor->takeComma()) {
        first = false;
        ++count;
        bool matched = false;
        const JyxTokenClass *next = cursor->peekToken();
        // The literal has to be the whole argument, which the flag tells; a literal that only
        // starts a longer expression must go through evaluateExpression. Number matching always
        // evaluates, because it needs an integer value. peekToken may give null, so that is tested
        // before the token is used.
        if (mode != kCandMatchNumber && next && next->isStringLiteral() && (next->flags & JyxToken::kFlagEndsArgument)) {
            // A literal candidate is taken as it stands, unevaluated.
            ++cursor->cursor;
            // The token itself serves as the candidate text, so no pooled value is needed on this
            // path.
            matched = (mode == kCandHasValue || mode == kCandHasValueNoCase)
                          ? subjectHolds(*subject, *next, mode == kCandHasValueNoCase)
                          : textMatches(mode, *text, *next);
        } else {
            PooledValue candidate(*this);
            evaluateExpression(candidate.get(), cursor, true);
            // Leaving with 0 here keeps a half-evaluated candidate from being compared and count
            // from being taken for a match.
            if (cursor->hasError())
                return 0;
            // Each mode reads the candidate in its own way. In the hasValue modes a candidate that
            // is not a string never matches, so hasValue(5) gives 0 even for an array that holds
            // 5; the isString test must come before stringText. The text modes convert the
            // candidate to text first.
            if (mode == kCandMatchNumber)
                matched = candidate->integerValue() == number;
            else if (mode == kCandHasValue || mode == kCandHasValueNoCase)
                matched = candidate->isString() && subjectHolds(*subject, candidate->stringText(), mode == kCandHasValueNoCase);
            else
                matched = textMatches(mode, *text, *candidate->getAsText());
        }
        if (matched) {
            // The rest of the list is passed over unevaluated.
            cursor->skipBlock(u')', u'(');
            // Passing over the rest can itself fail, and then the error outweighs the match found.
            return cursor->hasError() ? 0 : count;
        }
    }
    // Reached only when no candidate matched. The result is 0 with or without the ")"; a missing
    // one shows only as an error on the cursor, with the suffix naming the function.
    cursor->expectRightParenthesis(suffix);
    return 0;
}

// The returned flag says whether the caller may go on; value is overwritten even when the
// evaluation failed. This form lets callers chain arguments and separators with || and stop at the
// first fault.
bool InterpreterW::readIntegerArgument(JyxProgramStore *cursor, int32_t &value)
{
    value = evaluateAsInteger(cursor);
    return !cursor->hasError();
}

// Mode 0 respects case, any other mode ignores it. The result is the position that candidateList
// finds, so a script can use it as a truth value or to tell which prefix matched.
int32_t InterpreterW::builtinBeginsWith(JyxProgramStore *cursor, int mode)
{
    return jyxWrapExceptions(u"2011041222: ", [&] {
        // The text must outlive the whole candidate loop, since candidateList keeps only a pointer
        // to it.
        PooledText text(*this);
        evaluateAsText(text.get(), cursor);
        // Without this return the candidates would be read from a cursor that already holds an
        // error.
        if (cursor->hasError())
            return 0;
        return candidateList(cursor, mode == 0 ? kCandBeginsCase : kCandBeginsNoCase, text.get(), 0, nullptr,
                             u" for beginsWith()");
    });
}

// Works as builtinBeginsWith does, but at the end of the text: endsWith("report.txt", ".doc",
// ".txt") gives 2.
int32_t InterpreterW::builtinEndsWith(JyxProgramStore *cursor, int mode)
{
    return jyxWrapExceptions(u"2012030602: ", [&] {
        PooledText text(*this);
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError())
            return 0;
        return candidateList(cursor, mode == 0 ? kCandEndsCase : kCandEndsNoCase, text.get(), 0, nullptr, u" for endsWith()");
    });
}

// Whole-text counterpart of the prefix and suffix tests. The mode picks the error tag, the suffix
// and the candidate mode, and these three must stay in step or errors would name the wrong
// function.
int32_t InterpreterW::builtinMatch(JyxProgramStore *cursor, int mode)
{
    const char16_t *tag = mode == 0 ? u"2011041251: " : u"2011052300: ";
    const char16_t *suffix = mode == 0 ? u" for matchCase()" : u" for matchNoCase()";
    return jyxWrapExceptions(tag, [&] {
        // Only mode 0 tests for the opening parenthesis here; in mode 1 reading starts with the
        // text argument.
        if (mode == 0 && !cursor->expectLeftParenthesis(suffix))
            return 0;
        PooledText text(*this);
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError())
            return 0;
        return candidateList(cursor, mode == 0 ? kCandMatchCase : kCandMatchNoCase, text.get(), 0, nullptr, suffix);
    });
}

// matchNumber(5, 3, 5) gives 2: the candidate 3 fails and 5 equals the number read first. The null
// text is allowed because kCandMatchNumber never reaches textMatches.
int32_t InterpreterW::builtinMatchNumber(JyxProgramStore *cursor)
{
    return jyxWrapExceptions(u"2011041252: ", [&] {
        int32_t n = 0;
        if (!readIntegerArgument(cursor, n))
            return 0;
        return candidateList(cursor, kCandMatchNumber, nullptr, n, nullptr, u" for matchNumber()");
    });
}

// The fixed side is the container the member is called on, not an argument, so this has no case in
// callBuiltin. subject must not be null, since it is dereferenced for the candidates compared.
int32_t InterpreterW::builtinHasValue(VariableStore *subject, JyxProgramStore *cursor, bool noCase)
{
    return jyxWrapExceptions(noCase ? u"2013070901: " : u"2013042100: ", [&] {
        if (!cursor->expectLeftParenthesis(noCase ? u" for hasValueNoCase()" : u" for hasValue()"))
            return 0;
        return candidateList(cursor, noCase ? kCandHasValueNoCase : kCandHasValue, nullptr, 0, subject,
                             noCase ? u" for hasValueNoCase" : u" for hasValue");
    });
}

// The return value tells whether the token names a built-in handled here, not whether the call
// worked; errors stay on the cursor and must be tested there. Number results are stored after the
// routine returns, string results are built in the destination's own buffer, value results are
// left to the routine, and the last group does not touch the destination.
bool InterpreterW::callBuiltin(VariableStore *destination, JyxProgramStore *cursor, JyxTokenClass *token)
{
    using namespace TokenKind;
    const int32_t kind = token->kind;
    switch (kind) {
    // ---- integer results ----
    case kBeginsWithCase:
    case kBeginsWithNoCase:
        // Case variants share one routine and are told apart by a number: 0 respects case, 1
        // ignores it.
        destination->setInteger(builtinBeginsWith(cursor, kind == kBeginsWithCase ? 0 : 1));
        return true;
    case kEndsWithCase:
    case kEndsWithNoCase:
        destination->setInteger(builtinEndsWith(cursor, kind == kEndsWithCase ? 0 : 1));
        return true;
    case kStrcmp:
        // One routine serves the four comparisons, numbered 0 to 3 in the order of these cases.
        destination->setInteger(builtinStrCmp(cursor, 0));
        return true;
    case kStricmp:
        destination->setInteger(builtinStrCmp(cursor, 1));
        return true;
    case kStrncmp:
        destination->setInteger(builtinStrCmp(cursor, 2));
        return true;
    case kStrnicmp:
        destination->setInteger(builtinStrCmp(cursor, 3));
        return true;
    case kStrpos:
        destination->setInteger(builtinStrpos(cursor));
        return true;
    case kStripos:
        destination->setInteger(builtinStripos(cursor));
        return true;
    case kStrlen:
        destination->setInteger(builtinStrlen(cursor));
        return true;
    case kIsDefined:
        destination->setInteger(builtinIsDefined(cursor));
        return true;
    case kIsSet:
    case kIsSetAny:
        destination->setInteger(builtinIsSet(cursor, kind == kIsSetAny));
        return true;
    case kSetInt:
        destination->setInteger(builtinSetInt(cursor));
        return true;
    case kGetValueInt:
        destination->setInteger(builtinGetValueInt(cursor, token));
        return true;
    case kGetValueFloat:
        destination->setFloat(builtinGetValueFloat(cursor));
        return true;
    case kWriteFile:
        destination->setInteger(builtinWriteFile(cursor));
        return true;
    case kShellExecute:
        destination->setInteger(builtinShellExecute(cursor));
        return true;
    case kPlaySound:
        destination->setInteger(builtinPlaySound(cursor));
        return true;
    case kRandom:
        destination->setInteger(builtinRandom(cursor));
        return true;
    case kMatchCase:
    case kMatchNoCase:
        destination->setInteger(builtinMatch(cursor, kind == kMatchCase ? 0 : 1));
        return true;
    case kMatchNumber:
        destination->setInteger(builtinMatchNumber(cursor));
        return true;
    case kMatchRegEx:
        destination->setInteger(builtinMatchRegEx(cursor));
        return true;
    case kCheckVersion:
        destination->setInteger(builtinCheckVersion(cursor));
        return true;
    case kCheckArray:
        destination->setInteger(builtinCheckArray(cursor));
        return true;
    case kCheckArrayKeys:
        destination->setInteger(builtinCheckArrayKeys(cursor));
        return true;
    case kCheckString:
        destination->setInteger(builtinCheckString(cursor));
        return true;
    case kCheckStringEx:
        destination->setInteger(builtinCheckStringEx(cursor));
        return true;
    // ---- string results ----
    case kGetMidString:
        // setEmptyString runs before the routine reads an argument, so a call that fails early
        // leaves an empty string and not the previous value. This holds for the whole group of
        // string results.
        builtinGetMidString(destination->setEmptyString(), cursor);
        return true;
    case kReplaceStringCase:
    case kReplaceStringNoCase:
        // The flag runs the other way from the matching functions: here 1 stands for the
        // case-sensitive form.
        builtinReplaceString(destination->setEmptyString(), cursor, kind == kReplaceStringCase ? 1 : 0);
        return true;
    case kPluralize:
        builtinPluralize(destination->setEmptyString(), cursor);
        return true;
    case kGetValueString:
        builtinGetValueString(destination->setEmptyString(), cursor, token);
        return true;
    case kEncodeUrl:
    case kDecodeUrl:
        builtinUrlCoding(destination->setEmptyString(), cursor, kind == kEncodeUrl);
        return true;
    case kConvertString:
    case kConvertStringEx:
        builtinConvertString(destination->setEmptyString(), cursor, kind == kConvertStringEx);
        return true;
    // ---- value results ----
    case kLtrim:
        // The number picks the side: 1 for ltrim, 2 for rtrim and 0 for trim.
        builtinTrimFamily(destination, cursor, 1);
        return true;
    case kRtrim:
        builtinTrimFamily(destination, cursor, 2);
        return true;
    case kTrim:
        builtinTrimFamily(destination, cursor, 0);
        return true;
    case kToLower:
    case kToUpper:
        builtinCaseMap(destination, cursor, kind == kToUpper);
        return true;
    case kToInt:
        builtinToInt(destination, cursor);
        return true;
    case kToString:
        builtinToString(destination, cursor);
        return true;
    case kToStringF:
        builtinToStringF(destination, cursor);
        return true;
    case kJsonDecode:
        builtinJsonDecode(destination, cursor);
        return true;
    case kJsonEncode:
        builtinJsonEncode(destination, cursor);
        return true;
    case kReadFile:
        builtinReadFile(destination, cursor);
        return true;
    case kDeleteFile:
        builtinDeleteFile(destination, cursor);
        return true;
    case kExistsFile:
    case kExistsFolder:
        builtinExists(destination, cursor, kind == kExistsFolder);
        return true;
    case kGetFileInfo:
        builtinGetFileInfo(destination, cursor);
        return true;
    case kReplaceRegEx:
        builtinReplaceRegEx(destination, cursor);
        return true;
    case kDate:
    case kTime:
        builtinDateTime(destination, cursor, kind == kTime);
        return true;
    case kEval:
        builtinEval(destination, cursor);
        return true;
    case kGetSourceLine:
        builtinGetSourceLine(destination, cursor);
        return true;
    case kDissect:
        builtinDissect(destination, cursor);
        return true;
    // ---- no result ----
    case kUnset:
        // The destination is not written for this group, so the caller finds it as it was before
        // the call.
        builtinUnset(cursor);
        return true;
    case kUnDefine:
        builtinUnDefine(cursor);
        return true;
    case kSetPriority:
        builtinSetPriority(cursor);
        return true;
    case kSleep:
        builtinSleep(cursor);
        return true;
    case kClearCookies:
        builtinClearCookies(cursor);
        return true;
    // False leaves both destination and cursor untouched, so the caller can still treat the token
    // as something else.
    default:
        // Member-only names, reserved names and ordinary names.
        return false;
    }
}
