// The program tokenizer: reading, classifying and rewriting the token stream.
#include "script/jyxprogramstore.h"

#include "support/charclass.h"
#include "support/numbertext.h"

#include <limits>
#include <vector>

using JyxToken::JyxTokenClass;

namespace {

// Turns script text into an array of classified tokens, then rewrites that array in place. The
// source is read completely first; after that, passes give each token its kind, match brackets,
// fold minus signs and fold simple arguments into the token they belong to. During these passes a
// removed token leaves a null slot, so indexes stored in other tokens stay valid until
// tokenize_Compact closes the gaps and translates them. The refining steps and the function list
// run on the dense array and read neighbours directly. Script errors go to errorStore and stop the
// later stages, while broken internal expectations throw JyxException.
constexpr char16_t kTextStrayParenthesis[] =
    u"mismatched parenthesis; found right parenthesis with no matching left parenthesis(s)";
constexpr char16_t kTextUnclosedParenthesis[] =
    u"mismatched parenthesis; found left parenthesis with no matching right parenthesis";
constexpr char16_t kTextStrayBrace[] =
    u"mismatched curly brackets; found right bracket(s) with no matching left bracket(s)";
constexpr char16_t kTextUnclosedBrace[] =
    u"mismatched curly brackets; found left bracket(s) with no matching right bracket(s)";
constexpr char16_t kTextElseChain[] = u"missing token or statement block after 'else' or 'elseif'";
constexpr char16_t kErrorTokenBuffer[] = u"2015021300";
constexpr char16_t kErrorIntParamList[] = u"JyxProgramStore::tokenize_GetIntParamList(): functoken is NULL";
constexpr char16_t kErrorSingleStringArg[] = u"JyxProgramStore::tokenize_GetSingleStringArg: functoken is NULL";
constexpr char16_t kErrorSingleStringArg2[] = u"JyxProgramStore::tokenize_GetSingleStringArg2: functoken is NULL";
constexpr char16_t kErrorDeletedReference[] = u"JyxProgramStore::tokenize_Compact(): reference to deleted token";

using qx::support::isDecimalDigit;

// Reads a decimal or hexadecimal integer text, saturating at the 32-bit
// limits.
int32_t saturatingInteger(std::u16string_view digits, int base)
{
    int64_t v = 0;
    for (char16_t c : digits) {
        // Setting bit 0x20 folds upper case to lower case, so both F and f give 15.
        const int d = isDecimalDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10;
        v = v * base + d;
        // Testing after each digit keeps v small enough that the next multiplication cannot
        // overflow 64 bits. The text 4294967295 passes the limit at its tenth digit and gives
        // 2147483647; 0xFFFFFFFF gives the same, not -1.
        if (v > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return int32_t(v);
}

bool allDigits(std::u16string_view text)
{
    // An empty text passes, which lets classifyNumber accept a single digit such as 7, whose rest
    // is empty.
    for (char16_t c : text) {
        if (!isDecimalDigit(c))
            return false;
    }
    return true;
}

// Gives a number token its kind and value; false when the text is not a
// number of the language (it stays a name).
bool classifyNumber(JyxTokenClass &token)
{
    const std::u16string_view text = token.view();
    if (text.empty() || !isDecimalDigit(text[0]))
        return false;
    // The hexadecimal form is tested first because the x would fail the digit checks below. A bare
    // 0x leaves no digits and gets the value 0.
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        token.kind = TokenKind::kIntegerLiteral;
        token.hasValue = 1;
        token.value = saturatingInteger(text.substr(2), 16);
        return true;
    }
    const std::u16string_view rest = text.substr(1);
    if (allDigits(rest)) {
        token.kind = TokenKind::kIntegerLiteral;
        token.hasValue = 1;
        token.value = saturatingInteger(text, 10);
        return true;
    }
    // Only texts starting with 0 go through this check: 0.5 has one dot and passes, while 0.5e3
    // stops at the e and returns false. A text such as 2.5e3 goes straight on to the float case.
    if (text[0] == u'0') {
        // Digits with exactly one '.' and at least one digit after the 0.
        int dots = 0;
        for (char16_t c : rest) {
            if (c == u'.')
                ++dots;
            else if (!isDecimalDigit(c))
                return false;
        }
        if (dots != 1)
            return false;
    }
    // hasValue is not set for a float. foldNegativeLiterals and tokenize_GetIntParamList test that
    // field, so they work on integers alone.
    token.kind = TokenKind::kFloatLiteral;
    if (!token.auxData)
        token.auxData = std::make_unique<JyxTokenClass::AuxDataClass>();
    token.auxData->floatValue = qx::support::parseDouble(text.data(), text.size());
    return true;
}

bool beginsWithAsciiLetterOrUnderscore(const JyxTokenClass &token)
{
    // firstChar is also filled for string literals, with the first character of their content, so
    // callers must test isStringLiteral() themselves.
    const char16_t c = token.firstChar;
    return c == u'_' || qx::support::isAsciiLetter(c);
}

} // namespace

// Runs the stages in their required order. Compaction has to come before refinement, because
// tokenize_RefineTokens and buildFunctionList use the slots without testing for null.
void JyxProgramStore::tokenize(StrStoreExW &sourceText, uint32_t options)
{
    tokenizeAndClassify(sourceText);
    if (hasError())
        return;
    tokenize_Compact();
    tokenize_RefineTokens();
    if ((options & kBuildFunctionList) && !hasError())
        buildFunctionList();
}

void JyxProgramStore::tokenizeAndClassify(StrStoreExW &sourceText)
{
    if (!errorStore)
        makeOwnErrorStore();
    // The previous token array and source copy must go before new ones are stored and the
    // ownership flags are set again.
    freeOwnedParts();
    tokens = new JyxTokenArray();
    flags |= kOwnsTokens;
    cursor = 0;
    tokenCount = 0;
    errorStore->clear();
    if (!readAllTokens(sourceText))
        return;
    classifyTokens();
    if (hasError())
        return;
    // Signs are folded before the second pass so that tokenize_GetIntParamList meets -1 as one
    // literal with a value, not as a minus followed by 1.
    foldNegativeLiterals();
    secondPass();
}

// Fills the array with raw tokens, kinds still unset. Returns false as soon as the reader stores
// an error; the token being read is then freed by its unique_ptr and the ones already appended
// stay in the array.
bool JyxProgramStore::readAllTokens(StrStoreExW &sourceText)
{
    if (sourceText.hasBuffer()) {
        source = new StrStoreW(sourceText);
        flags |= kOwnsSource;
    }
    sourceText.readCursor = 0;
    for (;;) {
        auto token = std::make_unique<JyxTokenClass>();
        JyxToken::skipWhiteSpace(sourceText);
        // Only white space has been skipped at this point, so for a token that follows a comment
        // the position is where the comment starts.
        token->sourcePosition = uint32_t(sourceText.readCursor);
        uint32_t readerFlags = 0;
        JyxToken::getNextToken(*token, &readerFlags, sourceText, *errorStore, JyxToken::kProgramMode);
        if (errorStore->hasError())
            return false;
        // An empty token may have no buffer, and its first character is read just below, so one is
        // forced here.
        if (!token->hasBuffer()) {
            token->setStringLength(1);
            if (!token->hasBuffer())
                throw JyxException(std::u16string_view(kErrorTokenBuffer));
        }
        // kindChar is 0 for string literals, so quoted text cannot pass a test for a letter.
        // firstChar has no such protection.
        token->kindChar = token->isStringLiteral() ? 0 : token->getString()[0];
        token->firstChar = token->getString()[0];
        // The unique_ptr lets go only after the append, so the token is still freed if appending
        // throws.
        tokens->appendPointer(token.get());
        token.release();
        tokenCount = tokens->inarray;
        // The reader sets this flag together with the last token when only white space follows it.
        // If a comment follows, one more round produces an empty token that carries the flag.
        if (readerFlags & JyxToken::kReadEndOfSource)
            break;
    }
    return true;
}

// Gives each token its kind and pairs round and curly brackets. The order of the tests matters:
// string literals, dropped tokens, named constants and numbers are settled before the text is
// looked up as an operator or keyword. The loop ends at the first error.
void JyxProgramStore::classifyTokens()
{
    // Each stack holds the token indexes of brackets still open, so the top is the partner of the
    // next closing one. Square brackets are not paired.
    std::vector<int> parens;
    std::vector<int> braces;
    const int count = int(tokens->inarray);
    for (int i = 0; i < count && !hasError(); ++i) {
        JyxTokenClass *token = tokens->items[i];
        if (!token)
            continue;
        // This comes first so that a quoted "{" or "+" is never taken for a bracket or an
        // operator.
        if (token->isStringLiteral()) {
            token->kind = TokenKind::kStringLiteral;
            continue;
        }
        const std::u16string_view text = token->view();
        if (text.empty() || text == u"@") {
            removeToken(i);
            continue;
        }
        int32_t constant = 0;
        if (TokenKind::constantValue(text, &constant)) {
            token->kind = TokenKind::kIntegerLiteral;
            token->hasValue = 1;
            token->value = constant;
            // A constant may be written with a sigil in front. The sigil is dropped, since the
            // token is now a plain integer literal.
            const int before = previousIndex(i);
            if (before >= 0 && tokens->items[before]->kind == TokenKind::kSigil)
                removeToken(before);
            continue;
        }
        if (classifyNumber(*token))
            continue;
        const int32_t kind = TokenKind::kindOfText(text);
        // A text that kindOfText does not know is a name, unless it starts with a dot.
        token->kind = kind != 0 ? kind : (text[0] == u'.' ? TokenKind::kDot : TokenKind::kName);
        // Testing just the first character also covers <=, >=, <> and the shift operators.
        if (text[0] == u'<' || text[0] == u'>' || text == u"!=" || text == u"!==" || text == u"==")
            token->flags |= JyxToken::kFlagComparison | JyxToken::kFlagBinary;
        else if (text == u"!" || text == u"&&" || text == u"||")
            token->flags |= JyxToken::kFlagLogical | JyxToken::kFlagBinary;

        switch (token->kind) {
        case TokenKind::kOpenParen: {
            parens.push_back(i);
            const int before = previousIndex(i);
            // A token that starts with a letter and stands right before a parenthesis is marked as
            // called; this includes keywords. In a.b( the token b is marked and the dot before it
            // becomes kMemberDot.
            if (before >= 0 && qx::support::isAsciiLetter(tokens->items[before]->kindChar)) {
                tokens->items[before]->called = 1;
                const int dot = previousIndex(before);
                if (dot >= 0 && tokens->items[dot]->kind == TokenKind::kDot)
                    tokens->items[dot]->kind = TokenKind::kMemberDot;
            }
            break;
        }
        case TokenKind::kCloseParen:
            if (parens.empty()) {
                // cursor holds the token index plus one when an error is reported.
                cursor = uint32_t(i) + 1;
                tokenCount = tokens->inarray;
                reportError(kErrorStrayParenthesis, kTextStrayParenthesis);
                break;
            }
            // The opening token stores the index of its closing partner. In f(1) the parenthesis
            // at index 1 gets the value 3. The flag tells tokenize_Compact that this value is an
            // index and must be translated when slots move.
            tokens->items[parens.back()]->value = i;
            tokens->items[parens.back()]->flags |= JyxToken::kFlagRelatedIndex;
            parens.pop_back();
            break;
        case TokenKind::kOpenBrace:
            braces.push_back(i);
            break;
        case TokenKind::kCloseBrace:
            if (braces.empty()) {
                cursor = uint32_t(i) + 1;
                tokenCount = tokens->inarray;
                reportError(kErrorStrayBrace, kTextStrayBrace);
                break;
            }
            // Braces are linked in the same way; tokenize_LinkElseChain later uses the link to
            // jump from a block's start to its end.
            tokens->items[braces.back()]->value = i;
            tokens->items[braces.back()]->flags |= JyxToken::kFlagRelatedIndex;
            braces.pop_back();
            break;
        default:
            break;
        }
    }
    if (hasError())
        return;
    // front() is the earliest bracket still open. If both kinds are left open, only the brace is
    // reported.
    if (!braces.empty()) {
        cursor = uint32_t(braces.front()) + 1;
        reportError(kErrorUnclosedBrace, kTextUnclosedBrace);
    } else if (!parens.empty()) {
        cursor = uint32_t(parens.front()) + 1;
        reportError(kErrorUnclosedParenthesis, kTextUnclosedParenthesis);
    }
}

// Merges a minus into the integer behind it where it can only be a sign: after a comma, an opening
// parenthesis, a comparison or a logical operator. So f(-5) and x == -5 are folded, while a-5
// keeps its minus as a subtraction.
void JyxProgramStore::foldNegativeLiterals()
{
    const int count = int(tokens->inarray);
    for (int i = 0; i < count; ++i) {
        const JyxTokenClass *minus = tokens->items[i];
        if (!minus || minus->kind != TokenKind::kMinus || minus->isStringLiteral())
            continue;
        const int next = nextIndex(i);
        const int before = previousIndex(i);
        if (next < 0 || before < 0 || !tokens->items[next]->hasValue)
            continue;
        const JyxTokenClass *previous = tokens->items[before];
        const bool foldable = previous->kind == TokenKind::kComma || previous->kind == TokenKind::kOpenParen
                              || (previous->flags & (JyxToken::kFlagComparison | JyxToken::kFlagLogical));
        if (!foldable)
            continue;
        JyxTokenClass *literal = tokens->items[next];
        // Negating in unsigned arithmetic avoids signed overflow. Only value changes; the token's
        // text still reads without the sign.
        literal->value = int32_t(0u - uint32_t(literal->value));
        removeToken(i);
    }
}

// Marks binary operators and folds operands and arguments into their operator or name. Removed
// tokens become null slots, so count stays right and the loop skips tokens that an earlier one has
// absorbed.
void JyxProgramStore::secondPass()
{
    const int count = int(tokens->inarray);
    for (int i = 0; i < count; ++i) {
        JyxTokenClass *token = tokens->items[i];
        if (!token || token->isStringLiteral())
            continue;
        const int32_t kind = token->kind;
        if (TokenKind::isBinaryOperatorKind(kind)) {
            token->flags |= JyxToken::kFlagBinary;
            if (kind == TokenKind::kEquals || kind == TokenKind::kNotEquals)
                tokenize_GetSingleStringArg2(i);
            continue;
        }
        switch (kind) {
        case TokenKind::kPlus: {
            const int before = previousIndex(i);
            const int next = nextIndex(i);
            if (before >= 0 && next >= 0 && tokens->items[before]->isStringLiteral()
                && tokens->items[next]->isStringLiteral()) {
                // Joined text collects in the left literal. For "a" + "b" + "c" the first plus
                // leaves "ab" and empties its own slot and that of "b"; the second plus then finds
                // "ab" as its left neighbour and makes "abc".
                tokens->items[before]->append(*tokens->items[next]);
                removeToken(next);
                removeToken(i);
            } else {
                token->flags |= JyxToken::kFlagBinary;
            }
            break;
        }
        case TokenKind::kElseIf:
            // The value -1 means not linked yet. tokenize_RefineTokens starts a chain at this
            // mark, and linking overwrites it.
            token->value = -1;
            break;
        case TokenKind::kSingleStringArg:
            // The name is reached before any plus in its argument, so a call with "a" + "b" is not
            // yet joined here and stays an ordinary call.
            tokenize_GetSingleStringArg(i);
            break;
        case TokenKind::kGetValueInt:
        case TokenKind::kGetValueString:
            tokenize_GetIntParamList(i);
            break;
        case TokenKind::kSetToVar: {
            // Drops the sigil directly after the opening parenthesis, so that the variable's name
            // becomes the first token of the argument.
            const int open = nextIndex(i);
            const int sigil = open >= 0 ? nextIndex(open) : -1;
            if (open >= 0 && tokens->items[open]->kind == TokenKind::kOpenParen && sigil >= 0
                && tokens->items[sigil]->kind == TokenKind::kSigil)
                removeToken(sigil);
            break;
        }
        default:
            if (token->called && TokenKind::dropsCallParenthesis(kind))
                tokenize_DropCallParenthesis(i);
            break;
        }
    }
}

// Moves leading integer literals of a call into the name's intList. For name(3,-1) the list
// becomes 3 and -1, both parentheses vanish and kFlagFoldedArgs is set. For name(3,x) only 3 and
// its comma are taken, leaving name(x) without the flag, so the list alone does not mean that the
// call is fully folded.
void JyxProgramStore::tokenize_GetIntParamList(int index)
{
    JyxTokenClass *name = index >= 0 ? tokens->items[index] : nullptr;
    if (!name)
        throw JyxException(std::u16string_view(kErrorIntParamList));
    const int open = nextIndex(index);
    if (open < 0 || tokens->items[open]->kind != TokenKind::kOpenParen)
        return;
    if (!name->auxData)
        name->auxData = std::make_unique<JyxTokenClass::AuxDataClass>();
    name->auxData->intList = std::make_unique<IntStoreW>();
    IntStoreW &list = *name->auxData->intList;
    int position = open;
    for (;;) {
        const int literal = nextIndex(position);
        const int after = literal >= 0 ? nextIndex(literal) : -1;
        if (literal < 0 || after < 0 || !tokens->items[literal]->hasValue)
            break;
        // A literal counts only as a whole argument. In name(3+1) a plus follows the 3, so nothing
        // is taken.
        const int32_t afterKind = tokens->items[after]->kind;
        if (afterKind != TokenKind::kCloseParen && afterKind != TokenKind::kComma)
            break;
        list.setLength(int(list.getCount()) + 1, tokens->items[literal]->value);
        removeToken(literal);
        if (afterKind == TokenKind::kCloseParen) {
            removeToken(after);
            removeToken(open);
            name->flags |= JyxToken::kFlagFoldedArgs;
            break;
        }
        removeToken(after);
        // The search restarts at the parenthesis; the slots of the literal and comma just taken
        // are null and get skipped.
        position = open;
    }
    // An intList that exists therefore has at least one entry. The reference list must not be used
    // after this reset.
    if (list.getCount() == 0)
        name->auxData->intList.reset();
}

// Folds name("text") into the name token: the literal becomes its subToken and both parentheses
// are removed. With any other argument shape the tokens stay as they are.
void JyxProgramStore::tokenize_GetSingleStringArg(int index)
{
    JyxTokenClass *name = index >= 0 ? tokens->items[index] : nullptr;
    if (!name)
        throw JyxException(std::u16string_view(kErrorSingleStringArg));
    const int open = nextIndex(index);
    const int literal = open >= 0 ? nextIndex(open) : -1;
    const int close = literal >= 0 ? nextIndex(literal) : -1;
    if (close < 0 || tokens->items[open]->kind != TokenKind::kOpenParen
        || !tokens->items[literal]->isStringLiteral() || tokens->items[close]->kind != TokenKind::kCloseParen)
        return;
    // The name now owns the literal, so its slot has to be emptied with releaseToken; removeToken
    // would free a token that is still in use.
    name->subToken.reset(tokens->items[literal]);
    releaseToken(literal);
    removeToken(open);
    removeToken(close);
    name->flags |= JyxToken::kFlagStringOperand | JyxToken::kFlagFoldedArgs;
}

// Attaches a string literal on the right of an equality operator to that operator, provided the
// literal is the whole operand. In if (x == "a") the "a" moves into subToken and the closing
// parenthesis stays. If a plus follows, nothing is folded and the join happens later.
void JyxProgramStore::tokenize_GetSingleStringArg2(int index)
{
    JyxTokenClass *op = index >= 0 ? tokens->items[index] : nullptr;
    if (!op)
        throw JyxException(std::u16string_view(kErrorSingleStringArg2));
    const int literal = nextIndex(index);
    const int after = literal >= 0 ? nextIndex(literal) : -1;
    if (after < 0 || !tokens->items[literal]->isStringLiteral())
        return;
    const JyxTokenClass *follower = tokens->items[after];
    if (follower->kind != TokenKind::kCloseParen && follower->firstChar != u'{')
        return;
    // A string literal whose content starts with { passes the firstChar test above, so it is ruled
    // out here.
    if (follower->isStringLiteral())
        return;
    op->subToken.reset(tokens->items[literal]);
    releaseToken(literal);
    op->flags |= JyxToken::kFlagStringOperand;
}

void JyxProgramStore::tokenize_DropCallParenthesis(int index)
{
    // Only the opening parenthesis goes; the closing one remains as the end mark of the arguments.
    const int next = nextIndex(index);
    if (next >= 0 && tokens->items[next]->kind == TokenKind::kOpenParen)
        removeToken(next);
}

// Closes the null slots and translates stored bracket indexes. If slots 0, 2 and 3 of four are
// live, they become 0, 1 and 2, and a stored value of 3 turns into 2.
void JyxProgramStore::tokenize_Compact()
{
    const uint32_t count = tokens->inarray;
    std::vector<int> newIndex(count, -1);
    uint32_t live = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (tokens->items[i])
            newIndex[i] = int(live++);
    }
    if (live != count) {
        // Translation has to finish before compactArray, because the loop walks the old slots and
        // newIndex is addressed by old index.
        for (uint32_t i = 0; i < count; ++i) {
            JyxTokenClass *token = tokens->items[i];
            if (!token || !(token->flags & JyxToken::kFlagRelatedIndex))
                continue;
            // The passes remove a closing bracket only together with its opening one, so a link to
            // an empty slot means a broken pass and not a script error.
            if (token->value < 0 || uint32_t(token->value) >= count || newIndex[size_t(token->value)] < 0)
                throw JyxException(std::u16string_view(kErrorDeletedReference));
            token->value = newIndex[size_t(token->value)];
        }
        tokens->compactArray(qx::support::pointerarray::kCompactToDense);
    }
    tokenCount = tokens->inarray;
}

void JyxProgramStore::tokenize_RefineTokens()
{
    // Starts at 1 because each round looks at the token before.
    for (uint32_t i = 1; i < tokenCount && !hasError(); ++i) {
        JyxTokenClass *token = tokens->items[i];
        const JyxTokenClass *previous = tokens->items[i - 1];
        const int32_t kind = token->kind;
        if ((kind == TokenKind::kComma || kind == TokenKind::kOpenBrace || kind == TokenKind::kCloseParen)
            && !token->isStringLiteral() && previous->isStringLiteral())
            tokens->items[i - 1]->flags |= JyxToken::kFlagEndsArgument;
        // Looks at the sigil, the name and the token after it. With $ as the sigil, $x followed by
        // a comma or semicolon is a whole expression, $x followed by an assignment is a target,
        // and $x + 1 keeps the plain kind.
        if (kind == TokenKind::kSigil && !token->isStringLiteral() && i + 2 < tokenCount
            && beginsWithAsciiLetterOrUnderscore(*tokens->items[i + 1])
            && !tokens->items[i + 1]->isStringLiteral()) {
            const JyxTokenClass *after = tokens->items[i + 2];
            if (!after->isStringLiteral()) {
                if (after->kind == TokenKind::kComma || after->kind == TokenKind::kOpenBrace
                    || after->kind == TokenKind::kCloseParen || after->kind == TokenKind::kSemicolon)
                    token->kind = TokenKind::kSigilWholeExpression;
                else if (after->kind == TokenKind::kAssign)
                    token->kind = TokenKind::kSigilAssignTarget;
            }
        }
        // Members that were linked through an earlier elseif no longer hold -1, so a chain is
        // walked once.
        if (kind == TokenKind::kElseIf && !token->isStringLiteral() && token->value == -1)
            tokenize_LinkElseChain(int(i));
    }
}

// Gives every elseif and else of one chain the index of the chain's last closing brace. If the
// elseif block closes at 15, an else follows at 16 and its block closes at 28, both tokens get 28.
// Relies on the brace links and on the dense array.
void JyxProgramStore::tokenize_LinkElseChain(int index)
{
    std::vector<int> chain{index};
    uint32_t i = uint32_t(index) + 1;
    for (;;) {
        // Passes over the condition to the block's brace; a string literal that starts with { does
        // not count.
        while (i < tokenCount && !(tokens->items[i]->firstChar == u'{' && !tokens->items[i]->isStringLiteral()))
            ++i;
        if (i >= tokenCount) {
            cursor = tokenCount;
            reportError(kErrorElseChain, kTextElseChain);
            return;
        }
        const int close = tokens->items[i]->value;
        if (close < 0 || !(tokens->items[i]->flags & JyxToken::kFlagRelatedIndex))
            return;
        const uint32_t after = uint32_t(close) + 1;
        const JyxTokenClass *next = tokenAt(after);
        if (next && !next->isStringLiteral()
            && (next->kind == TokenKind::kElseIf || next->kind == TokenKind::kElse)) {
            chain.push_back(int(after));
            i = after + 1;
            continue;
        }
        // Values are written only once the end is known, since earlier members cannot tell where
        // the last block closes.
        for (int member : chain) {
            tokens->items[member]->value = close;
            tokens->items[member]->flags |= JyxToken::kFlagRelatedIndex;
        }
        return;
    }
}

// Lists the name that follows each function keyword. The loop stops one short of the end because
// the name is read from the next slot.
void JyxProgramStore::buildFunctionList()
{
    if (flags & kOwnsFunctionList)
        delete functionList;
    functionList = new PointerArrayManagerT<StrStoreExW>();
    flags |= kOwnsFunctionList;
    for (uint32_t i = 0; i + 1 < tokenCount; ++i) {
        const JyxTokenClass *token = tokens->items[i];
        if (token->isStringLiteral() || token->kind != TokenKind::kFunction)
            continue;
        auto entry = std::make_unique<StrStoreExW>(tokens->items[i + 1]->view());
        // Index of the token right after the name: for a keyword at 10 and the name at 11 this is
        // 12.
        entry->ownerValue = i + 2;
        functionList->appendPointer(entry.release());
    }
    indexFunctionList();
}

// Finds the nearest live token to the left, passing over null slots; -1 means there is none.
int JyxProgramStore::previousIndex(int index) const
{
    for (int i = index - 1; i >= 0; --i) {
        if (tokens->items[i])
            return i;
    }
    return -1;
}

// Counterpart to the right, with the same -1 result at the end of the array.
int JyxProgramStore::nextIndex(int index) const
{
    for (uint32_t i = uint32_t(index) + 1; i < tokens->inarray; ++i) {
        if (tokens->items[i])
            return int(i);
    }
    return -1;
}

// Frees the token and leaves a null slot, so no other token changes its index.
void JyxProgramStore::removeToken(int index)
{
    tokens->replacePointer(nullptr, index, false, qx::support::pointerarray::kKeepMode);
}

// Empties the slot without freeing the token; for use when another owner has already taken it.
void JyxProgramStore::releaseToken(int index)
{
    tokens->setPointer(nullptr, index, false, qx::support::pointerarray::kKeepMode);
}
