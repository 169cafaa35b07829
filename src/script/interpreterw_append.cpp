// Appending to a variable in place. "$s = $s + $x" copies $s into the
// statement's value, appends, and copies the result back: a script that
// builds a text that way grows with the square of its length. Where the
// right side only reads, the append goes straight into the variable, and
// the statement's value (which a function hands to its caller and an
// operator after a block reads) is copied only when something may read it.
#include "script/interpreterw.h"

#include <iterator>

using JyxToken::JyxTokenClass;

namespace {

bool isKind(const JyxTokenClass *t, int32_t kind)
{
    return t && t->kind == kind && !t->isStringLiteral();
}

bool isOperator(const JyxTokenClass *t)
{
    return t && (t->flags & JyxToken::kFlagBinary) && !t->isStringLiteral();
}

// Whether the token after a primary would carry the expression on: an
// operator, a call or a member call.
bool continuesExpression(const JyxTokenClass *t)
{
    return isOperator(t) || isKind(t, TokenKind::kOpenParen) || isKind(t, TokenKind::kMemberDot);
}

// The longest right side looked at; a longer one takes the usual way.
constexpr uint32_t kMaxReadOnlyTokens = 64;

// Whether the expression at `at` only reads: literals, variables and their
// elements or keys, operators and parentheses. Anything that could call,
// assign or change a value in place (and so change the variable appended
// to) makes it false.
bool expressionOnlyReads(const JyxProgramStore &program, uint32_t at)
{
    // What each open "(" or "[" (an index of a variable) was.
    bool indexOpen[16];
    int open = 0;
    bool operandNext = true;
    bool afterVariable = false;
    for (uint32_t i = at; i < at + kMaxReadOnlyTokens;) {
        const JyxTokenClass *t = program.tokenAt(i);
        if (operandNext) {
            if (!t)
                return false;
            afterVariable = false;
            if (t->isStringLiteral() || t->kind == TokenKind::kIntegerLiteral || t->kind == TokenKind::kFloatLiteral) {
                operandNext = false;
                ++i;
            } else if (t->kind == TokenKind::kSigil || t->kind == TokenKind::kSigilWholeExpression) {
                const JyxTokenClass *name = program.tokenAt(i + 1);
                if (!name || name->isStringLiteral() || name->kind == TokenKind::kOpenParen)
                    return false;
                operandNext = false;
                afterVariable = true;
                i += 2;
            } else if (t->kind == TokenKind::kOpenParen) {
                if (open == int(std::size(indexOpen)))
                    return false;
                indexOpen[open++] = false;
                ++i;
            } else if (t->kind == TokenKind::kNot || t->kind == TokenKind::kMinus) {
                ++i;
            } else {
                return false;
            }
            continue;
        }
        // After an operand: the expression goes on, or ends where the token
        // walk ends it.
        if (!t || t->isStringLiteral())
            return open == 0;
        switch (t->kind) {
        case TokenKind::kOpenBracket:
            if (!afterVariable)
                return open == 0;
            if (open == int(std::size(indexOpen)))
                return false;
            indexOpen[open++] = true;
            operandNext = true;
            ++i;
            continue;
        case TokenKind::kDot:
            if (!afterVariable)
                return open == 0;
            i += 2;
            continue;
        case TokenKind::kCloseBracket:
        case TokenKind::kCloseParen:
            if (open == 0)
                return true;
            if (indexOpen[open - 1] != (t->kind == TokenKind::kCloseBracket))
                return false;
            afterVariable = indexOpen[--open];
            ++i;
            continue;
        case TokenKind::kOpenParen:
        case TokenKind::kMemberDot:
        case TokenKind::kIncrement:
        case TokenKind::kDecrement:
            return false;
        default:
            break;
        }
        if (t->kind >= TokenKind::kAssign && t->kind <= TokenKind::kPlusAssign)
            return false;
        if (!(t->flags & JyxToken::kFlagBinary))
            return open == 0;
        ++i;
        afterVariable = false;
        // A folded comparison holds its right operand.
        operandNext = !(t->flags & JyxToken::kFlagStringOperand);
    }
    return false;
}

} // namespace

bool InterpreterW::droppedUnread(const VariableStore *destination, const JyxProgramStore *cursor,
                                 uint32_t statementStart, uint32_t statementEnd) const
{
    const DiscardedValue *dropped = m_discarded;
    if (!dropped || dropped->value != destination || dropped->program != cursor || statementStart == kNotAStatement)
        return false;
    // The statement is all that runs into the value.
    if (statementStart == dropped->start)
        return true;
    if (dropped->close == 0 || statementStart <= dropped->start || statementStart >= dropped->close)
        return false;
    // Only statements that leave the value alone, or replace it before
    // anything reads it, may follow up to the block's end.
    uint32_t i = statementEnd;
    for (uint32_t steps = 0; steps < kMaxReadOnlyTokens; ++steps) {
        const JyxTokenClass *t = cursor->tokenAt(i);
        if (!t || t->isStringLiteral())
            return false;
        const JyxTokenClass *next = cursor->tokenAt(i + 1);
        switch (t->kind) {
        case TokenKind::kSemicolon:
            ++i;
            continue;
        case TokenKind::kCloseBrace:
            // A block ends; its value is read by an operator or call after it.
            if (continuesExpression(next))
                return false;
            if (i == dropped->close)
                return true;
            ++i;
            continue;
        case TokenKind::kSigil: {
            // "$n++;" and "$n--;" write no value.
            const JyxTokenClass *after = cursor->tokenAt(i + 3);
            if (!next || next->isStringLiteral() || next->kind == TokenKind::kOpenParen
                || !(isKind(cursor->tokenAt(i + 2), TokenKind::kIncrement)
                     || isKind(cursor->tokenAt(i + 2), TokenKind::kDecrement))
                || continuesExpression(after))
                return false;
            i += 3;
            continue;
        }
        case TokenKind::kSigilAssignTarget: {
            // "$n = " and a literal or a variable: the value is replaced first.
            const JyxTokenClass *first = cursor->tokenAt(i + 3);
            if (!first)
                return false;
            return first->isStringLiteral() || first->kind == TokenKind::kIntegerLiteral
                   || first->kind == TokenKind::kFloatLiteral
                   || ((first->kind == TokenKind::kSigil || first->kind == TokenKind::kSigilWholeExpression)
                       && !isKind(cursor->tokenAt(i + 4), TokenKind::kOpenParen));
        }
        case TokenKind::kReturn:
            // A return resets the value before anything else.
            return true;
        case TokenKind::kName:
            // A call of a user function resets it (an undefined one stops
            // the run).
            return t->called && isKind(next, TokenKind::kOpenParen);
        default:
            return false;
        }
    }
    return false;
}

bool InterpreterW::appendInPlace(VariableStore *destination, JyxProgramStore *cursor, const JyxTokenClass *name,
                                 uint32_t statementStart)
{
    // "$s + ..." right after "$s =", $s a string.
    const uint32_t at = cursor->cursor;
    const JyxTokenClass *read = cursor->tokenAt(at + 1);
    const JyxTokenClass *plus = cursor->tokenAt(at + 2);
    if (!isKind(cursor->tokenAt(at), TokenKind::kSigil) || !read || read->isStringLiteral()
        || read->kind == TokenKind::kOpenParen || !isKind(plus, TokenKind::kPlus) || !isOperator(plus)
        || (plus->flags & JyxToken::kFlagStringOperand))
        return false;
    VariableStoreWithName *target = lookupCached(name, true);
    if (lookupCached(read, false) != target || !target->isString() || !expressionOnlyReads(*cursor, at + 3))
        return false;
    // The right side's evaluation as the token walk does it: its level,
    // then the operand after "+".
    {
        const LevelGuard level(*this, cursor);
        if (!level.ok)
            return true;
        cursor->cursor = at + 3;
        VariableStore simple;
        if (readSimpleOperand(simple, cursor)) {
            if (!cursor->hasError())
                applyOperator(target, simple, TokenKind::kPlus, plus, cursor);
        } else {
            PooledValue right(*this);
            evaluateExpression(right.get(), cursor, true);
            if (!cursor->hasError())
                applyOperator(target, *right, TokenKind::kPlus, plus, cursor);
        }
    }
    // After an error the variable is as it was, and so is the value the
    // walk leaves: a copy of it.
    if (!droppedUnread(destination, cursor, statementStart, cursor->cursor))
        *destination = *target;
    return true;
}

uint32_t InterpreterW::blockCloseAt(const JyxProgramStore *program, uint32_t index)
{
    const JyxTokenClass *open = program->tokenAt(index);
    if (!isKind(open, TokenKind::kOpenBrace) || !(open->flags & JyxToken::kFlagRelatedIndex) || open->value <= 0)
        return 0;
    return uint32_t(open->value);
}
