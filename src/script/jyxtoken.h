/*
 * The lexical level of the script language: one token (JyxTokenClass) and
 * the routine that reads the next token of a source text at its read
 * cursor. Identifiers, numbers, quoted strings and every operator are
 * recognised here; comments are skipped. Token kinds are given afterwards
 * by the program tokenizer (jyxprogramstore.h), which owns the tokens.
 */
#pragma once

#include "support/errorstorew.h"
#include "support/intstorew.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

namespace JyxToken {

// Classification flags (set by the program tokenizer).
inline constexpr uint32_t kFlagRelatedIndex = 0x01;   // value holds the index of a related token
inline constexpr uint32_t kFlagFoldedArgs = 0x02;     // integer arguments folded into the aux data
inline constexpr uint32_t kFlagComparison = 0x04;
inline constexpr uint32_t kFlagLogical = 0x08;
inline constexpr uint32_t kFlagStringOperand = 0x10;  // sub-token holds a folded string operand
inline constexpr uint32_t kFlagBinary = 0x20;
inline constexpr uint32_t kFlagEndsArgument = 0x40;   // string literal directly followed by ",", "{" or ")"

// Reader flags (set by getNextToken).
inline constexpr uint32_t kReadStringLiteral = 0x1;
inline constexpr uint32_t kReadEndOfSource = 0x2;
inline constexpr uint32_t kReadDoubleQuoted = 0x4;

// Option of getNextToken: '+' and '-' are always operators.
inline constexpr uint32_t kProgramMode = 1;

// Error codes of getNextToken.
inline constexpr int32_t kErrorUnclosedComment = 98081601;
inline constexpr int32_t kErrorUnclosedString = 98012904;
inline constexpr int32_t kErrorUnknownCharacter = 98012905;

// What the interpreter prepared for the code starting at a token; owned by
// the token, so it lives exactly as long as the token list it refers to.
class JyxTokenPlan {
public:
    virtual ~JyxTokenPlan() = default;
};

class JyxTokenClass : public StrStoreW_NoPreAlloc {
public:
    struct AuxDataClass {
        AuxDataClass() = default;
        AuxDataClass(const AuxDataClass &other);
        std::unique_ptr<IntStoreW> intList;  // folded integer arguments
        double floatValue = 0.0;             // value of a float literal
    };

    JyxTokenClass() = default;
    JyxTokenClass(const JyxTokenClass &other);
    JyxTokenClass &operator=(const JyxTokenClass &) = delete;
    ~JyxTokenClass();

    bool isStringLiteral() const noexcept { return readerFlags & kReadStringLiteral; }

    uint32_t flags = 0;
    uint32_t readerFlags = 0;
    uint8_t hasValue = 0;
    uint8_t called = 0;
    char16_t kindChar = 0;
    char16_t firstChar = 0;
    std::unique_ptr<JyxTokenClass> subToken;
    uint32_t sourcePosition = 0;
    int32_t kind = 1;
    int32_t value = 0;
    std::unique_ptr<AuxDataClass> auxData;
    // Characters the token covers in the source (a string literal with its
    // quotes); marks the token in error excerpts.
    uint32_t sourceLength = 0;
    // The variable a name token found last time, valid while the symbol
    // table that found it has not removed any variable since (the
    // interpreter compares the table's generation, unique to each table,
    // before using it).
    mutable void *cachedVariable = nullptr;
    mutable uint64_t cacheGeneration = 0;
    // The function-list entry a call token found last time, valid while
    // the program's list has that serial (JyxProgramStore::functionListSerial).
    mutable uint32_t calledSerial = 0;
    mutable int32_t calledEntry = -1;
    // The interpreter's prepared form of the statement and expression that
    // start here (never copied: a copy sits in another token list).
    mutable std::unique_ptr<JyxTokenPlan> plan;
};

// Reads the token at the source's cursor into token. False on an error, or
// at once when errors already holds one. readerFlags (when given) receives
// the token's reader flags; the source records the cursor at the start of
// the call (ownerValue2) and those flags (ownerValue3).
bool getNextToken(JyxTokenClass &token, uint32_t *readerFlags, StrStoreExW &source, ErrorStoreW &errors,
                  uint32_t options);
// Moves the source's cursor over tab, LF, CR and space.
void skipWhiteSpace(StrStoreExW &source);

} // namespace JyxToken
