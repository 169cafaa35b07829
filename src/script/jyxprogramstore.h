/*
 * JyxProgramStore: one tokenised script program. The program tokenizer reads
 * every token of a source, gives each its kind, turns constants into integer
 * literals, matches brackets and rewrites the stream (negative literals,
 * joined string literals, folded arguments, removed call parentheses, linked
 * if/elseif/else chains) so that the interpreter walks a prepared token
 * list with a cursor. Here too are the cursor operations every statement
 * and built-in uses, and the error reports that end with an excerpt of the
 * source marking the token at fault.
 *
 * Parts are owned or borrowed as the ownership bits of `flags` say: a store
 * that shares another's tokens must not outlive it.
 */
#pragma once

#include "script/jyxtoken.h"
#include "script/tokenkinds.h"
#include "script/variablestore.h"
#include "support/errorstorew.h"
#include "support/jyxexception.h"
#include "support/pointerarraymanager.h"
#include "support/strstoreexw.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

using JyxTokenArray = PointerArrayManagerT<JyxToken::JyxTokenClass>;

// Raised when a routine that cannot go on runs out of tokens.
class JyxPrgStore_NoMoreTokens_Exception : public JyxException {
public:
    using JyxException::JyxException;
    const char16_t *className() const noexcept override { return u"JyxPrgStore_NoMoreTokens_Exception"; }
};

class JyxProgramStore {
public:
    // Ownership bits of flags.
    static constexpr uint32_t kOwnsTokens = 1;
    static constexpr uint32_t kOwnsErrorStore = 2;
    static constexpr uint32_t kOwnsFunctionList = 4;
    static constexpr uint32_t kOwnsSource = 8;
    static constexpr uint32_t kOwnershipBits = 15;
    // Option of tokenize: build the function list.
    static constexpr uint32_t kBuildFunctionList = 1;

    // Error codes.
    static constexpr int32_t kErrorNoMoreTokens = 2011062800;
    static constexpr int32_t kErrorStrayParenthesis = 2011070300;
    static constexpr int32_t kErrorUnclosedParenthesis = 2011070301;
    static constexpr int32_t kErrorStrayBrace = 2011062900;
    static constexpr int32_t kErrorUnclosedBrace = 2011062901;
    static constexpr int32_t kErrorElseChain = 2016092101;
    static constexpr int32_t kErrorSkipStatement = 2005032900;
    static constexpr int32_t kErrorSkipBlock = 98081707;
    static constexpr int32_t kErrorStatementBlock = 98081706;
    static constexpr int32_t kErrorLeftParenthesis = 98012902;
    static constexpr int32_t kErrorRightParenthesis = 98012903;
    static constexpr int32_t kErrorSemicolon = 98081401;
    static constexpr int32_t kErrorComma = 98081402;
    static constexpr int32_t kErrorEndBracket = 99072001;

    // Options of reportMisplacedToken.
    static constexpr int kMisplacedMessage = 1;  // "misplaced or missing TEXT where token '...' found" + suffix
    static constexpr int kSuffixMessage = 2;     // suffix with "%s" taking the text

    JyxProgramStore() = default;
    ~JyxProgramStore();
    JyxProgramStore(const JyxProgramStore &) = delete;
    JyxProgramStore &operator=(const JyxProgramStore &) = delete;

    ErrorStoreW *errorStore = nullptr;
    uint32_t cursor = 0;
    uint32_t tokenCount = 0;
    uint32_t flags = 0;
    JyxTokenArray *tokens = nullptr;
    PointerArrayManagerT<StrStoreExW> *functionList = nullptr;
    StrStoreW *source = nullptr;
    uint8_t stopFlag = 0;
    // The value of the return that set the stop flag, handed to the caller
    // of the function it ended.
    VariableStore returnValue;

    // ---- building ----
    // Tokenises the source; with kBuildFunctionList also lists the
    // functions. Errors go into the error store (one is made when there is
    // none).
    void tokenize(StrStoreExW &sourceText, uint32_t options);
    // Uses the other store's tokens, function list and source without owning
    // them (keeps its own error store); the cursor becomes 0.
    void shareTokensFrom(const JyxProgramStore &other);
    // Makes this store own a new empty error store (freeing an owned one).
    void makeOwnErrorStore();
    // Sets the error store to a borrowed one (freeing an owned one).
    void useErrorStore(ErrorStoreW *errors);

    // ---- reading ----
    [[gnu::always_inline]] bool hasError() const noexcept { return errorStore && errorStore->hasError(); }
    bool atEnd() const noexcept { return cursor >= tokenCount; }
    JyxToken::JyxTokenClass *tokenAt(uint32_t index) const noexcept
    {
        return index < tokenCount ? tokens->items[index] : nullptr;
    }
    // The token at the cursor without taking it, or null.
    JyxToken::JyxTokenClass *peekToken() const noexcept { return tokenAt(cursor); }
    // Takes the token at the cursor; at the end noMoreTokens().
    JyxToken::JyxTokenClass *nextToken()
    {
        if (cursor < tokenCount)
            return tokens->items[cursor++];
        return noMoreTokens(nullptr);
    }
    // Takes the next token, raising the no-more-tokens exception at the end;
    // missing names what the caller needed there (null: nothing said).
    JyxToken::JyxTokenClass *nextTokenOrThrow(const char16_t *missing = nullptr)
    {
        if (cursor < tokenCount)
            return tokens->items[cursor++];
        throwNoMoreTokens(nullptr, missing);
    }
    // Whether the token at the cursor has the kind.
    bool nextIs(int32_t kind) const noexcept
    {
        return cursor < tokenCount && tokens->items[cursor]->kind == kind;
    }
    void stepBack() noexcept
    {
        if (cursor > 0)
            --cursor;
    }
    // Sets error 2011062800 (when there is an error store), empties text and
    // returns null.
    JyxToken::JyxTokenClass *noMoreTokens(StrStoreW *text);
    // Error 2011062800 as noMoreTokens() sets it, going on to say what the
    // code lacks at its end (missing, e.g. u"a statement") and marking the
    // last token: code cut short (eval) reads as a syntax fault. Returns null.
    JyxToken::JyxTokenClass *reportCodeEnds(const char16_t *missing);
    // noMoreTokens(), or reportCodeEnds() when missing is given, then raises
    // JyxPrgStore_NoMoreTokens_Exception.
    [[noreturn]] void throwNoMoreTokens(StrStoreW *text, const char16_t *missing = nullptr);
    // Index of the first function-list entry at or after start with that
    // name; -1 when none.
    int findFunction(const StrStoreW &name, int start) const;
    // The next entry after entry with the same name (entry came from
    // findFunction with that name), or -1.
    int nextFunction(int entry, const StrStoreW &name) const;
    // Names this store's indexed function list: unique among all stores,
    // new whenever the list is rebuilt; 0 while there is no index. Lets a
    // call token keep the entry it found.
    uint32_t functionListSerial() const noexcept { return isFunctionListIndexed() ? m_functionListSerial : 0; }

    // ---- skipping ----
    void skipStatement(JyxToken::JyxTokenClass *current);
    void skipBlock(char16_t close, char16_t open);
    [[gnu::always_inline]] void skipOptionalSemicolon()
    {
        if (cursor < tokenCount && tokens->items[cursor]->kind == TokenKind::kSemicolon && !hasError())
            ++cursor;
    }
    void skipNextStatement();
    // Takes "(" and moves past its ")" (ignoring what is inside); otherwise
    // takes nothing.
    void skipArgumentList();
    // Takes a ")" that follows; otherwise takes nothing.
    void skipClosingParenthesis();
    // Takes a ")" that follows at once and returns true (the list was empty).
    bool skipOptionalRightParenthesis();
    // Takes a following "(" or member-call "." with its name; the token, or
    // null (nothing taken).
    JyxToken::JyxTokenClass *nextCallSuffix();
    // Takes the next token; whether it starts a variable reference (else the
    // cursor steps back).
    bool isVariableReferenceNext();

    // ---- expecting punctuation ----
    bool expectLeftParenthesis(const char16_t *suffix)
    {
        if (nextIs(TokenKind::kOpenParen) && !hasError()) {
            ++cursor;
            return true;
        }
        return expect(TokenKind::kOpenParen, kErrorLeftParenthesis, u"left parenthesis", suffix);
    }
    bool expectRightParenthesis(const char16_t *suffix)
    {
        if (nextIs(TokenKind::kCloseParen) && !hasError()) {
            ++cursor;
            return true;
        }
        return expect(TokenKind::kCloseParen, kErrorRightParenthesis, u"right parenthesis", suffix);
    }
    bool expectSemicolon(const char16_t *suffix) { return expect(TokenKind::kSemicolon, kErrorSemicolon, u"semicolon", suffix); }
    bool expectEndBracket(const char16_t *suffix) { return expect(TokenKind::kCloseBracket, kErrorEndBracket, u"end bracket", suffix); }
    bool expectComma(const char16_t *suffix) { return expect(TokenKind::kComma, kErrorComma, u"comma", suffix); }
    // Takes a "," that follows and returns true; else false.
    bool takeComma()
    {
        if (nextIs(TokenKind::kComma)) {
            ++cursor;
            return true;
        }
        return false;
    }

    // ---- error reports ----
    // The marked excerpt of the source around the token (null: the token
    // before the cursor); with wrap the location suffix " (source: ...)".
    StrStoreW &getTokenExcerpt(StrStoreW &out, const JyxToken::JyxTokenClass *token, bool wrap) const;
    // The message with the location suffix of the token before the cursor.
    void reportError(ErrorStoreW *errors, int32_t code, const char16_t *message);
    void reportError(int32_t code, std::u16string_view message);
    // The error with the location suffix of a given token.
    void reportErrorAt(int32_t code, std::u16string_view message, const JyxToken::JyxTokenClass *token);
    void reportMisplacedToken(int32_t code, const char16_t *suffix, const char16_t *text, int option);
    StrStoreW &getSourceTextOfTokens(StrStoreW &out, int first, int last) const;
    StrStoreW &getVariableTextBeforeCursor(StrStoreW &out) const;

private:
    bool expect(int32_t kind, int32_t code, const char16_t *what, const char16_t *suffix);
    void freeOwnedParts();

    // Program tokenizing passes (jyxprogramstore_tokenize.cpp).
    void tokenizeAndClassify(StrStoreExW &sourceText);
    bool readAllTokens(StrStoreExW &sourceText);
    void classifyTokens();
    void foldNegativeLiterals();
    void secondPass();
    void tokenize_GetIntParamList(int index);
    void tokenize_GetSingleStringArg(int index);
    void tokenize_GetSingleStringArg2(int index);
    void tokenize_DropCallParenthesis(int index);
    void tokenize_Compact();
    void tokenize_RefineTokens();
    void tokenize_LinkElseChain(int index);
    void buildFunctionList();
    // Functions are called by name on every call: the list's first entry of
    // each name and, per entry, the next one of the same name. Built with
    // an owned list; a store that borrows a list searches it.
    void indexFunctionList();
    bool isFunctionListIndexed() const noexcept
    {
        return m_functionListSerial != 0 && functionList && m_nextFunction.size() == functionList->inarray
               && (flags & kOwnsFunctionList);
    }
    std::unordered_map<std::u16string_view, int> m_firstFunction;
    std::vector<int> m_nextFunction;
    uint32_t m_functionListSerial = 0;
    // Nearest live token before / after index (skipping removed slots): its
    // index, or -1.
    int previousIndex(int index) const;
    int nextIndex(int index) const;
    void removeToken(int index);
    // Empties a slot without deleting its token (it lives on as a sub-token).
    void releaseToken(int index);
};
