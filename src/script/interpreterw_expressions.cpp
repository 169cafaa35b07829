// Expressions and operators. Binary operators have no precedence among
// themselves and group from the right: each level reads one primary and at
// most one operator whose right operand is the whole rest of the expression.
#include "script/interpreterw.h"
#include "script/wrappingmath.h"

#include "support/textcompare.h"

#include <algorithm>
#include <cstring>

using JyxToken::JyxTokenClass;
using qx::script::wrapAdd;
using qx::script::wrapMul;
using qx::script::wrapSub;

namespace {

constexpr char16_t kSuffixExpression[] = u" for expression";
constexpr char16_t kSuffixDestructive[] = u" for isDestructiveFunctionsEnabled()";

// The text of an operand: a string as it is, a number's text form, any
// other type the empty text.
const StrStoreW &operandText(VariableStore &v)
{
    return *v.getAsText();
}

// -1, 0 or 1: the order of two texts, code unit by code unit (compare()
// itself may give the difference of the lengths when one is a prefix).
int compareTexts(std::u16string_view a, std::u16string_view b)
{
    const int order = a.compare(b);
    // Reduces any difference to its sign, because the relational operators test the order for
    // exactly -1, 0 or 1. A difference of -3 gives 0 - 1 = -1.
    return (order > 0) - (order < 0);
}

bool equalNoCase(const StrStoreW &a, const StrStoreW &b)
{
    // Lengths are compared first, so texts of different length are told apart without looking at
    // their characters.
    return a.getStringLength() == b.getStringLength() && qx::support::equalsNoCase(a.view(), b.view());
}

// Room for `more` units after a text that "+" appends to. From this length
// on a text grows by half at a time, so that building it by appends stays
// linear: the store's own slack stops growing past 100000 units.
constexpr uint32_t kGrowByHalfFrom = 64 * 1024;

void makeRoom(StrStoreW &text, uint32_t more)
{
    // Shorter texts are left to the store's own growth. This only reserves room and does not
    // change the text.
    if (text.getStringLength() >= kGrowByHalfFrom)
        text.reserveGrowingByHalf(more, uint64_t(InterpreterW::kMaxTextLength) + 1);
}

// The most units an integer's text form takes ("-2147483648").
constexpr uint32_t kMaxIntegerText = 11;

// The length of an operand's text form; an integer's is only bounded, so
// that its text is made once, where it is appended.
uint64_t textLengthBound(VariableStore &v)
{
    // An integer counts as 11 units even if it is 7, so a sum over the limit is only a hint and
    // the caller must then check the exact length.
    return v.isInteger() ? kMaxIntegerText : v.getAsText()->getStringLength();
}

// Whether a primary followed by this token is a whole expression: no call
// suffix and no further operator.
bool endsExpression(const JyxTokenClass *after)
{
    // Running out of tokens also ends the expression.
    if (!after)
        return true;
    if (after->kind == TokenKind::kOpenParen || after->kind == TokenKind::kMemberDot)
        return false;
    // The operator flag means nothing on a string literal, so a literal is not taken for an
    // operator even if its token has the flag set.
    return !(after->flags & JyxToken::kFlagBinary) || after->isStringLiteral();
}

} // namespace

void InterpreterW::evaluateAsText(StrStoreW *target, JyxProgramStore *cursor)
{
    PooledValue value(*this);
    evaluateExpression(value.get(), cursor, true);
    // Swapping hands over the text without copying it; the target's old text goes to the pooled
    // value. No error is checked here, so callers look at the cursor before they use the target.
    target->swap(*value->getAsText());
}

// Converts whatever the expression yields to an integer. As with evaluateAsText, the result means
// something only if the cursor has no error afterwards.
int32_t InterpreterW::evaluateAsInteger(JyxProgramStore *cursor)
{
    PooledValue value(*this);
    evaluateExpression(value.get(), cursor, true);
    return value->integerValue();
}

void InterpreterW::reportBadToken(JyxProgramStore *cursor, const JyxTokenClass *token)
{
    std::u16string message(u"bad token '");
    message.append(token->view());
    message += u"' where expression or function expected";
    cursor->reportErrorAt(kErrorBadToken, message, token);
}

// Evaluates one primary and then the rest of the line of operators. Because the rest is evaluated
// as a unit before the operator is applied, 10 - 3 - 2 is 10 - (3 - 2) = 9, and 2 * 3 + 4 is 2 * 7
// = 14.
void InterpreterW::evaluateExpression(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted)
{
    if (cursor->stopFlag)
        return;
    // A plan that handles the expression replaces everything below. It is tried only when the
    // value is wanted, and before the level guard, so it takes no guard at this level.
    if (valueWanted && runExpressionPlan(destination, cursor))
        return;
    // Must live until the function returns: operands, parentheses and blocks come back through
    // here, and each of them holds its own guard while it runs.
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return;
    JyxTokenClass *token = cursor->nextTokenOrThrow(u"an expression");
    if (token->kind == TokenKind::kCloseBracket) {
        // An empty index "[]" evaluates to nothing; the caller reads the "]".
        cursor->stepBack();
        return;
    }
    // Set by evaluatePrimary when the primary is a variable; continueExpression then leaves call
    // suffixes alone.
    bool isVariable = false;
    evaluatePrimary(destination, cursor, token, valueWanted, isVariable);
    continueExpression(destination, cursor, isVariable);
}

// Checks a text length before the text is built. A length equal to the limit still fits; a longer
// one is reported on the cursor, so a caller that gets false only has to return.
bool InterpreterW::textLengthFits(JyxProgramStore *cursor, uint64_t length, uint64_t inputLength,
                                  std::u16string_view suffix)
{
    if (length <= textLimitFor(inputLength))
        return true;
    reportTextTooLong(cursor, suffix);
    return false;
}

void InterpreterW::reportTextTooLong(JyxProgramStore *cursor, std::u16string_view suffix)
{
    // The number is written out in the message below, so the build stops if the constant changes
    // and the message does not.
    static_assert(kMaxTextLength == 16777216, "the text names the limit");
    std::u16string message(u"text too long");
    message += suffix;
    message += u": more than 16777216 characters";
    cursor->reportError(kErrorTextTooLong, message);
}

// Applies what follows a primary: first call suffixes, then at most one operator. The destination
// holds the left operand on entry and the result on return.
void InterpreterW::continueExpression(VariableStore *destination, JyxProgramStore *cursor, bool isVariable)
{
    // After an error or a stop no further token may be read, so the destination is left as the
    // primary made it.
    if (cursor->hasError() || cursor->stopFlag)
        return;

    JyxTokenClass *next = cursor->peekToken();
    if (!next)
        return;
    if (!isVariable && (next->kind == TokenKind::kOpenParen || next->kind == TokenKind::kMemberDot)) {
        // The value is both subject and destination, so a member that changes it in place and one
        // that produces a new value both leave their result where the operator below looks for it.
        // The suffixes move the cursor, hence the second peek.
        JyxTokenClass *suffix = cursor->nextCallSuffix();
        if (suffix)
            processMemberCall(destination, cursor, destination, suffix);
        if (cursor->hasError())
            return;
        next = cursor->peekToken();
        if (!next)
            return;
    }
    // Any other token, such as a closing parenthesis or a comma, stays unread for the caller.
    if (!(next->flags & JyxToken::kFlagBinary) || next->isStringLiteral())
        return;
    ++cursor->cursor;
    // Here the right operand is a literal held by the operator token itself. Nothing more is read
    // from the cursor, and the expression ends with this comparison.
    if (next->flags & JyxToken::kFlagStringOperand) {
        applyFoldedComparison(destination, next);
        return;
    }
    // A plain local is enough for a simple operand and spares taking a value from the pool.
    VariableStore simple;
    if (readSimpleOperand(simple, cursor)) {
        // A true result only says that the operand was read. Reading the variable may have failed,
        // and the operator must not run on a failed operand.
        if (!cursor->hasError())
            applyOperator(destination, simple, next->kind, next, cursor);
        return;
    }
    PooledValue right(*this);
    evaluateExpression(right.get(), cursor, true);
    if (cursor->hasError())
        return;
    applyOperator(destination, *right, next->kind, next, cursor);
}

// Returns true when it has consumed the whole right operand, and false with the cursor unmoved, so
// that the caller can evaluate from the same token.
bool InterpreterW::readSimpleOperand(VariableStore &right, JyxProgramStore *cursor)
{
    // One integer or one variable is read in place ("$i < 10", "$s + $n"):
    // most operators in loops end that way, and a nested evaluation costs
    // more than the operator itself.
    const JyxTokenClass *operand = cursor->peekToken();
    // The token after the literal decides. In "$i < 10)" the 10 is complete and read here; in "$a
    // + 2 * 3" the 2 is followed by an operator, so the nested evaluation has to compute 6 first.
    if (operand && operand->kind == TokenKind::kIntegerLiteral && endsExpression(cursor->tokenAt(cursor->cursor + 1))) {
        ++cursor->cursor;
        right.setInteger(operand->value);
        return true;
    }
    // This token kind already says that the variable is the whole expression, so no look-ahead is
    // needed.
    if (operand && operand->kind == TokenKind::kSigilWholeExpression) {
        ++cursor->cursor;
        processFastRead(&right, cursor);
        return true;
    }
    return false;
}

// Evaluates the operand or statement that starts with the given token, which the caller has
// already consumed. Statements such as loops come through here as well and need not write to the
// destination.
void InterpreterW::evaluatePrimary(VariableStore *destination, JyxProgramStore *cursor, JyxTokenClass *token,
                                   bool valueWanted, bool &isVariable)
{
    switch (token->kind) {
    case TokenKind::kIntegerLiteral:
        destination->setInteger(token->value);
        return;
    case TokenKind::kFloatLiteral:
        // A float literal without its extra data counts as 0.0.
        destination->setFloat(token->auxData ? token->auxData->floatValue : 0.0);
        return;
    case TokenKind::kStringLiteral:
        destination->setString(*token);
        return;
    case TokenKind::kSigil:
        isVariable = true;
        processVariable(destination, cursor, valueWanted);
        return;
    case TokenKind::kSigilWholeExpression:
        isVariable = true;
        processFastRead(destination, cursor);
        return;
    case TokenKind::kSigilAssignTarget:
        isVariable = true;
        processFastAssign(destination, cursor, !valueWanted);
        return;
    // The operand is the whole rest of the expression, not just the next primary. With $a = 2,
    // "!$a == 1" is !(2 == 1) and gives 1.
    case TokenKind::kNot:
        evaluateExpression(destination, cursor, true);
        destination->setInteger(destination->integerValue() == 0 ? 1 : 0);
        return;
    // Also negates the whole rest: with $a = 2, "-$a + 5" is -(2 + 5) = -7. Integers are negated
    // as unsigned values, so -2147483648 stays as it is instead of overflowing.
    case TokenKind::kMinus:
        evaluateExpression(destination, cursor, true);
        if (destination->isInteger())
            destination->setInteger(int32_t(0u - uint32_t(destination->getInteger())));
        else if (destination->isFloat())
            destination->setFloat(destination->getFloat() * -1.0);
        else
            destination->setInteger(int32_t(0u - uint32_t(destination->integerValue())));
        return;
    // Parentheses are how a script overrides the grouping from the right: "(10 - 3) - 2" gives 5,
    // because the operator after the closing parenthesis is applied to the finished 7.
    case TokenKind::kOpenParen:
        evaluateExpression(destination, cursor, true);
        if (!cursor->hasError())
            cursor->expectRightParenthesis(kSuffixExpression);
        return;
    case TokenKind::kOpenBrace:
        processBlock(destination, cursor, token, valueWanted);
        return;
    // An empty statement or the end of a block yields nothing, and the destination is not touched.
    case TokenKind::kCloseBrace:
    case TokenKind::kSemicolon:
        return;
    case TokenKind::kIf:
        processIf(cursor);
        return;
    case TokenKind::kWhile:
        processWhile(cursor);
        return;
    case TokenKind::kDo:
        processDoWhile(cursor);
        return;
    case TokenKind::kFor:
        processFor(cursor);
        return;
    case TokenKind::kReturn:
        processReturn(destination, cursor);
        return;
    case TokenKind::kFunction:
        processFunctionValue(destination, cursor);
        return;
    case TokenKind::kIsDestructiveFunctionsEnabled:
        destination->setInteger(destructiveFunctions & 1);
        // The parentheses are optional here, but once opened they must be closed and empty.
        if (cursor->nextIs(TokenKind::kOpenParen)) {
            ++cursor->cursor;
            cursor->expectRightParenthesis(kSuffixDestructive);
        }
        return;
    case TokenKind::kCurrentTarget:
    case TokenKind::kCurrentTargetWithRedirect:
        builtinCurrentTarget(destination, token->kind == TokenKind::kCurrentTargetWithRedirect);
        return;
    case TokenKind::kProgressMessage:
        builtinProgressMessage(cursor);
        return;
    case TokenKind::kAddTarget:
    case TokenKind::kAddTargetAsync:
        builtinAddTarget(cursor);
        return;
    default:
        break;
    }
    // Built-ins go first. If callBuiltin declines, the token can still be a call of a script
    // function, and only when it is not marked as called either is it a bad token.
    if (token->kind > TokenKind::kSigilAssignTarget && !token->isStringLiteral()
        && callBuiltin(destination, cursor, token))
        return;
    if (token->called && !token->isStringLiteral()) {
        processFunctionCall(destination, cursor, token);
        return;
    }
    reportBadToken(cursor, token);
}

// Handles == and != against a literal stored in the operator token. It has to follow the same
// rules as those two operators in applyOperator, or a comparison would depend on how its right
// side was written.
void InterpreterW::applyFoldedComparison(VariableStore *left, const JyxTokenClass *op)
{
    const JyxTokenClass &literal = *op->subToken;
    bool result;
    if (left->isString()) {
        // Text is compared without regard to case, as "==" does for two strings.
        result = equalNoCase(left->stringText(), literal);
    } else if (op->kind == TokenKind::kEquals && left->isFloat()) {
        // Only == compares a float as a float; != falls through to the integer comparison below.
        result = left->getFloat() == VariableStore::textToFloat(literal.getString());
    } else {
        result = left->integerValue() == VariableStore::textToInteger(literal.getString());
    }
    // The code above works out equality for both operators; != turns it round.
    if (op->kind == TokenKind::kNotEquals)
        result = !result;
    left->setInteger(result ? 1 : 0);
}

// The left operand is overwritten with the result. For arithmetic, == and the ordering operators
// its type picks the rule, so swapping the operands can change the outcome.
void InterpreterW::applyOperator(VariableStore *left, const VariableStore &rightConst, int32_t kind,
                                 const JyxTokenClass *op, JyxProgramStore *cursor)
{
    // The right operand is a scratch value: its text cache may be filled.
    VariableStore &right = const_cast<VariableStore &>(rightConst);
    switch (kind) {
    case TokenKind::kTimes:
        // A float on the right does not make the result a float: 1.5 * 2 is 3.0, but 2 * 1.5
        // multiplies 2 by the integer value of 1.5.
        if (left->isFloat())
            left->setFloat(left->getFloat() * right.floatValue());
        else
            left->setInteger(wrapMul(left->integerValue(), right.integerValue()));
        return;
    case TokenKind::kDivide: {
        // The division reports into a local store, and its code is passed on through the cursor,
        // which is where the callers look for errors.
        ErrorStoreW divisionError;
        left->divideBy(right, &divisionError);
        if (divisionError.hasError())
            cursor->reportError(divisionError.getCode(), VariableStore::kTextDivisionByZero);
        return;
    }
    case TokenKind::kModulo: {
        const int32_t divisor = right.integerValue();
        // Tested before remainderInt, since an integer remainder by zero is undefined.
        if (divisor == 0) {
            cursor->reportError(VariableStore::kErrorIntegerDivisionByZero, VariableStore::kTextDivisionByZero);
            return;
        }
        left->setInteger(VariableStore::remainderInt(left->integerValue(), divisor));
        return;
    }
    case TokenKind::kPlus:
        // The cheap bound is tried first and the exact length only if the bound is over the limit.
        // A left text of 16777210 units plus the integer 7 is bounded by 16777221, but its exact
        // length is 16777211. The sums are 64 bits wide so they cannot wrap.
        if ((left->isString() || right.isString())
            && uint64_t(left->getAsText()->getStringLength()) + textLengthBound(right) > kMaxTextLength
            && !textLengthFits(cursor, uint64_t(left->getAsText()->getStringLength()) + right.getAsText()->getStringLength(),
                               0, {}))
            return;
        // The left type decides between adding and appending, but a string on the right turns a
        // number on the left into text: 1 + 2 is 3, while "1" + 2 and 1 + "2" both give "12".
        switch (left->getType()) {
        case VariableStore::kString:
            if (right.isString()) {
                makeRoom(*left->getTextStore(), right.stringText().getStringLength());
                // Appends to the left operand's own text, so a chain of appends does not copy the
                // text for every step.
                left->getTextStore()->append(right.stringText());
            } else if (right.isInteger()) {
                makeRoom(*left->getTextStore(), kMaxIntegerText);
                VariableStore::formatInteger(*left->getTextStore(), right.getInteger(), true);
            } else {
                VariableStore::writeValueText(*left->getTextStore(), right);
            }
            return;
        case VariableStore::kInteger:
            if (right.isInteger()) {
                // Wraps on overflow: 2147483647 + 1 is -2147483648.
                left->setInteger(wrapAdd(left->getInteger(), right.getInteger()));
            } else if (right.isString()) {
                left->convertToString()->append(right.stringText());
            } else {
                left->setInteger(wrapAdd(left->getInteger(), right.integerValue()));
            }
            return;
        case VariableStore::kFloat:
            // With a right operand that is neither number nor string, a float stays unchanged.
            if (right.isFloat() || right.isInteger())
                left->setFloat(left->getFloat() + right.floatValue());
            else if (right.isString())
                left->convertToString()->append(right.stringText());
            return;
        // For the remaining left types "+" leaves the value as it is, whatever stands on the
        // right.
        default:
            return;
        }
    case TokenKind::kMinus:
        if (left->isFloat())
            left->setFloat(left->getFloat() - right.floatValue());
        else
            left->setInteger(wrapSub(left->integerValue(), right.integerValue()));
        return;
    case TokenKind::kBitAnd:
        left->setInteger(left->integerValue() & right.integerValue());
        return;
    case TokenKind::kBitOr:
        left->setInteger(left->integerValue() | right.integerValue());
        return;
    case TokenKind::kBitXor:
        left->setInteger(left->integerValue() ^ right.integerValue());
        return;
    case TokenKind::kShiftLeft:
        // Only the low five bits of the count are used, so 1 << 33 shifts by 1 and gives 2. The
        // shift is done unsigned, which keeps it defined for negative values.
        left->setInteger(int32_t(uint32_t(left->integerValue()) << (right.integerValue() & 31)));
        return;
    case TokenKind::kShiftRight:
        // Shifts the signed value, so the sign is kept: -8 >> 1 is -4.
        left->setInteger(left->integerValue() >> (right.integerValue() & 31));
        return;
    // Both operands were evaluated before this point. The right side of && and || therefore runs,
    // with its side effects, even when the left side settles the result.
    case TokenKind::kLogicalAnd:
        left->setInteger(left->integerValue() != 0 && right.integerValue() != 0 ? 1 : 0);
        return;
    case TokenKind::kLogicalOr:
        left->setInteger(left->integerValue() != 0 || right.integerValue() != 0 ? 1 : 0);
        return;
    case TokenKind::kEquals: {
        bool equal;
        // A string on the left makes this a text comparison that ignores case, with a number on
        // the right compared by its text form.
        if (left->isString())
            equal = equalNoCase(left->stringText(), operandText(right));
        else if (left->isFloat())
            equal = left->getFloat() == right.floatValue();
        else
            equal = left->integerValue() == right.integerValue();
        left->setInteger(equal ? 1 : 0);
        return;
    }
    case TokenKind::kNotEquals: {
        bool differ;
        // Unlike ==, this compares texts only if both sides are strings, and integer values
        // otherwise. So "07" == 7 compares "07" with "7" and gives 0, and "07" != 7 compares 7
        // with 7 and gives 0 too.
        if (left->isString() && right.isString())
            differ = !equalNoCase(left->stringText(), right.stringText());
        else
            differ = left->integerValue() != right.integerValue();
        left->setInteger(differ ? 1 : 0);
        return;
    }
    case TokenKind::kStrictEquals:
        left->setInteger(left->strictEquals(right) ? 1 : 0);
        return;
    case TokenKind::kStrictNotEquals:
        left->setInteger(left->strictEquals(right) ? 0 : 1);
        return;
    case TokenKind::kLess:
    case TokenKind::kLessEqual:
    case TokenKind::kGreater:
    case TokenKind::kGreaterEqual: {
        int order;
        if (left->isInteger()) {
            const int32_t r = right.integerValue();
            order = left->getInteger() < r ? -1 : (left->getInteger() > r ? 1 : 0);
        } else if (left->isString()) {
            // Ordering respects case, although == does not: "B" is less than "a" because 0x42 is
            // below 0x61.
            order = compareTexts(left->stringText().view(), operandText(right).view());
        } else if (left->isFloat()) {
            const double r = right.floatValue();
            // The value 2 stands for unordered, when one side is not a number. It matches none of
            // the tests below, so all four operators give 0.
            order = left->getFloat() < r ? -1 : (left->getFloat() > r ? 1 : (left->getFloat() == r ? 0 : 2));
        } else {
            // Values that are neither number nor string have no order, and each of the four
            // comparisons gives 0.
            left->setInteger(0);
            return;
        }
        bool result = false;
        switch (kind) {
        case TokenKind::kLess:
            result = order == -1;
            break;
        case TokenKind::kLessEqual:
            result = order == -1 || order == 0;
            break;
        case TokenKind::kGreater:
            result = order == 1;
            break;
        // Only kGreaterEqual can arrive here, as the outer cases let just four kinds through.
        default:
            result = order == 1 || order == 0;
            break;
        }
        left->setInteger(result ? 1 : 0);
        return;
    }
    default:
        // An operator without a rule ends the expression like any token
        // that cannot stand there.
        reportBadToken(cursor, op);
        return;
    }
}
