// The program store: ownership, cursor operations and error reports.
#include "script/jyxprogramstore.h"

#include <atomic>
#include <string>

using JyxToken::JyxTokenClass;

namespace {

constexpr char16_t kTextNoMoreTokens[] = u"no more program tokens";
constexpr char16_t kNoErrorStore[] = u"2013101802";
constexpr std::u16string_view kTagSkipStatement = u"2011041184: ";
constexpr std::u16string_view kTagSkipBlock = u"2011041186: ";
constexpr std::u16string_view kTagIsVariableReferenceNext = u"2011052301: ";
constexpr char16_t kTextStatementBlock[] = u"found token '%s' where { expected to start a statement block";
constexpr char16_t kTextSkipStatement[] = u"can't find end of skipped single statement; looking for ';'; inpar is ";
constexpr char16_t kTextSkipBlock[] = u"ran out of tokens trying to skip a block looking for '";

void appendDecimal(std::u16string &out, uint64_t v)
{
    for (char c : std::to_string(v))
        out += char16_t(c);
}

bool isSigilKind(int32_t kind)
{
    return kind == TokenKind::kSigil || kind == TokenKind::kSigilWholeExpression
           || kind == TokenKind::kSigilAssignTarget;
}

} // namespace

JyxProgramStore::~JyxProgramStore()
{
    freeOwnedParts();
    if (flags & kOwnsErrorStore)
        delete errorStore;
}

void JyxProgramStore::freeOwnedParts()
{
    if (flags & kOwnsTokens)
        delete tokens;
    if (flags & kOwnsFunctionList)
        delete functionList;
    if (flags & kOwnsSource)
        delete source;
    tokens = nullptr;
    functionList = nullptr;
    source = nullptr;
    m_firstFunction.clear();
    m_nextFunction.clear();
    m_functionListSerial = 0;
    flags &= ~(kOwnsTokens | kOwnsFunctionList | kOwnsSource);
}

void JyxProgramStore::makeOwnErrorStore()
{
    if (flags & kOwnsErrorStore)
        delete errorStore;
    errorStore = new ErrorStoreW();
    flags |= kOwnsErrorStore;
}

void JyxProgramStore::useErrorStore(ErrorStoreW *errors)
{
    if (flags & kOwnsErrorStore)
        delete errorStore;
    flags &= ~kOwnsErrorStore;
    errorStore = errors;
}

void JyxProgramStore::shareTokensFrom(const JyxProgramStore &other)
{
    freeOwnedParts();
    tokens = other.tokens;
    tokenCount = other.tokenCount;
    functionList = other.functionList;
    source = other.source;
    flags = (flags & kOwnershipBits) | (other.flags & ~kOwnershipBits);
    cursor = 0;
}

JyxTokenClass *JyxProgramStore::noMoreTokens(StrStoreW *text)
{
    if (errorStore)
        errorStore->setError(kErrorNoMoreTokens, kTextNoMoreTokens);
    if (text)
        text->clear();
    return nullptr;
}

JyxTokenClass *JyxProgramStore::reportCodeEnds(const char16_t *missing)
{
    if (!errorStore || tokenCount == 0)
        return noMoreTokens(nullptr);
    std::u16string message(kTextNoMoreTokens);
    message += u"; ";
    message += missing;
    message += u" missing at the end of the code";
    reportErrorAt(kErrorNoMoreTokens, message, tokenAt(tokenCount - 1));
    return nullptr;
}

void JyxProgramStore::throwNoMoreTokens(StrStoreW *text, const char16_t *missing)
{
    noMoreTokens(text);
    if (missing)
        reportCodeEnds(missing);
    if (!errorStore)
        throw JyxPrgStore_NoMoreTokens_Exception(std::u16string_view(kNoErrorStore));
    throw JyxPrgStore_NoMoreTokens_Exception(errorStore->getErrorString().view());
}

int JyxProgramStore::findFunction(const StrStoreW &name, int start) const
{
    if (!functionList || start < 0)
        return -1;
    if (isFunctionListIndexed()) {
        const auto first = m_firstFunction.find(name.view());
        int entry = first == m_firstFunction.end() ? -1 : first->second;
        while (entry >= 0 && entry < start)
            entry = m_nextFunction[size_t(entry)];
        return entry;
    }
    for (uint32_t i = uint32_t(start); i < functionList->inarray; ++i) {
        if (functionList->items[i]->view() == name.view())
            return int(i);
    }
    return -1;
}

int JyxProgramStore::nextFunction(int entry, const StrStoreW &name) const
{
    if (!isFunctionListIndexed() || entry < 0 || size_t(entry) >= m_nextFunction.size())
        return findFunction(name, entry + 1);
    return m_nextFunction[size_t(entry)];
}

void JyxProgramStore::indexFunctionList()
{
    static std::atomic<uint32_t> lastSerial{0};
    m_functionListSerial = ++lastSerial;
    if (m_functionListSerial == 0)
        m_functionListSerial = ++lastSerial;
    m_firstFunction.clear();
    m_nextFunction.assign(functionList->inarray, -1);
    // Walked backwards, so each name's entry ends as its first and every
    // entry links to the one after it.
    for (int i = int(functionList->inarray) - 1; i >= 0; --i) {
        auto [it, inserted] = m_firstFunction.try_emplace(functionList->items[i]->view(), i);
        if (!inserted) {
            m_nextFunction[size_t(i)] = it->second;
            it->second = i;
        }
    }
}

// ---- skipping ----

void JyxProgramStore::skipStatement(JyxTokenClass *current)
{
    jyxWrapExceptions(kTagSkipStatement, [&] {
        if (current && current->isStringLiteral()) {
            reportMisplacedToken(kErrorStatementBlock, kTextStatementBlock, current->getString(), kSuffixMessage);
            return;
        }
        uint32_t depth = 0;
        for (JyxTokenClass *token = current; token; token = nextToken()) {
            if (token->kind == TokenKind::kOpenParen) {
                ++depth;
            } else if (token->kind == TokenKind::kCloseParen) {
                if (depth > 0)
                    --depth;
            } else if (token->kind == TokenKind::kSemicolon && depth == 0) {
                return;
            }
            if (cursor >= tokenCount)
                break;
        }
        std::u16string message(kTextSkipStatement);
        appendDecimal(message, depth);
        reportError(kErrorSkipStatement, message);
    });
}

void JyxProgramStore::skipBlock(char16_t close, char16_t open)
{
    jyxWrapExceptions(kTagSkipBlock, [&] {
        int depth = 1;
        while (cursor < tokenCount) {
            const JyxTokenClass *token = tokens->items[cursor++];
            if (token->getStringLength() != 1)
                continue;
            const char16_t c = token->getString()[0];
            if (c == close && --depth == 0)
                return;
            if (c == open)
                ++depth;
        }
        std::u16string message(kTextSkipBlock);
        message += close;
        message += u'\'';
        reportError(kErrorSkipBlock, message);
    });
}

void JyxProgramStore::skipNextStatement()
{
    if (atEnd()) {
        reportCodeEnds(u"a statement");
        return;
    }
    JyxTokenClass *token = nextToken();
    if (token->kind == TokenKind::kOpenBrace && (token->flags & JyxToken::kFlagRelatedIndex)) {
        cursor = uint32_t(token->value) + 1;
        return;
    }
    skipStatement(token);
}

void JyxProgramStore::skipArgumentList()
{
    if (!nextIs(TokenKind::kOpenParen))
        return;
    const JyxTokenClass *open = tokens->items[cursor];
    if (open->flags & JyxToken::kFlagRelatedIndex)
        cursor = uint32_t(open->value) + 1;
    else
        ++cursor;
}

void JyxProgramStore::skipClosingParenthesis()
{
    if (nextIs(TokenKind::kCloseParen))
        ++cursor;
}

bool JyxProgramStore::skipOptionalRightParenthesis()
{
    if (nextIs(TokenKind::kCloseParen)) {
        ++cursor;
        return true;
    }
    return false;
}

JyxTokenClass *JyxProgramStore::nextCallSuffix()
{
    JyxTokenClass *token = peekToken();
    if (!token)
        return nullptr;
    if (token->kind == TokenKind::kOpenParen) {
        ++cursor;
        return token;
    }
    if (token->kind == TokenKind::kMemberDot && cursor + 1 < tokenCount) {
        cursor += 2;
        return tokens->items[cursor - 1];
    }
    return nullptr;
}

bool JyxProgramStore::isVariableReferenceNext()
{
    return jyxWrapExceptions(kTagIsVariableReferenceNext, [&] {
        const JyxTokenClass *token = nextToken();
        if (!token)
            return false;
        if (isSigilKind(token->kind))
            return true;
        stepBack();
        return false;
    });
}

bool JyxProgramStore::expect(int32_t kind, int32_t code, const char16_t *what, const char16_t *suffix)
{
    if (hasError())
        return false;
    if (nextIs(kind)) {
        ++cursor;
        return true;
    }
    reportMisplacedToken(code, suffix, what, kMisplacedMessage);
    return false;
}

// ---- error reports ----

StrStoreW &JyxProgramStore::getTokenExcerpt(StrStoreW &out, const JyxTokenClass *token, bool wrap) const
{
    out.clear();
    if (!token) {
        if (cursor == 0)
            token = tokenAt(0);
        else
            token = tokenAt(cursor - 1 < tokenCount ? cursor - 1 : tokenCount - 1);
    }
    StrStoreW excerpt;
    if (source && token)
        source->getMarkedExcerpt(excerpt, int(token->sourcePosition), int(token->sourceLength));
    if (!wrap) {
        out.append(excerpt);
        return out;
    }
    out.append(u" (source: ...");
    out.append(excerpt);
    out.append(u"...)");
    return out;
}

void JyxProgramStore::reportErrorAt(int32_t code, std::u16string_view message, const JyxTokenClass *token)
{
    if (!errorStore)
        return;
    StrStoreW suffix;
    getTokenExcerpt(suffix, token, true);
    std::u16string text(message);
    text.append(suffix.view());
    // Composed first and stored as it stands: never used as a format.
    errorStore->setError(code, text.c_str());
}

void JyxProgramStore::reportError(int32_t code, std::u16string_view message)
{
    reportErrorAt(code, message, nullptr);
}

void JyxProgramStore::reportError(ErrorStoreW *errors, int32_t code, const char16_t *message)
{
    ErrorStoreW *own = errorStore;
    errorStore = errors ? errors : own;
    reportErrorAt(code, message ? message : u"", nullptr);
    errorStore = own;
}

void JyxProgramStore::reportMisplacedToken(int32_t code, const char16_t *suffix, const char16_t *text, int option)
{
    const JyxTokenClass *current = peekToken();
    std::u16string message;
    if (option == kMisplacedMessage) {
        message = u"misplaced or missing ";
        message += text ? text : u"";
        message += u" where token '";
        message += current ? std::u16string(current->view()) : std::u16string(u"(na)");
        message += u"' found";
        message += suffix ? suffix : u"";
    } else {
        message = suffix ? suffix : u"";
        const size_t at = message.find(u"%s");
        if (at != std::u16string::npos)
            message.replace(at, 2, text ? text : u"");
    }
    reportErrorAt(code, message, current);
}

StrStoreW &JyxProgramStore::getSourceTextOfTokens(StrStoreW &out, int first, int last) const
{
    out.clear();
    const JyxTokenClass *a = first >= 0 ? tokenAt(uint32_t(first)) : nullptr;
    const JyxTokenClass *b = last >= 0 ? tokenAt(uint32_t(last)) : nullptr;
    if (!a || !b || !source)
        return out;
    const int end = int(b->sourcePosition + (b->sourceLength ? b->sourceLength : 1)) - 1;
    source->getPrintableSubString(out, int(a->sourcePosition), end);
    return out;
}

StrStoreW &JyxProgramStore::getVariableTextBeforeCursor(StrStoreW &out) const
{
    out.clear();
    if (cursor == 0)
        return out;
    const int before = int(cursor) - 1;
    int first = 1;
    for (int i = before; i >= 1; --i) {
        if (tokenAt(uint32_t(i))->kind == TokenKind::kSigil) {
            first = i + 1;
            break;
        }
    }
    return getSourceTextOfTokens(out, first, before);
}
