// Statements and control flow: statement runners, blocks, if/elseif/else,
// while, do/while, for and return. A statement is an expression; keywords
// are primaries whose routines consume the rest of their statement.
#include "script/interpreterplan.h"

using JyxToken::JyxTokenClass;

namespace {

constexpr std::u16string_view kTagExecuteStatementDiscard = u"2011041180: ";
constexpr std::u16string_view kTagRunStatements = u"2011041179: ";
constexpr std::u16string_view kTagWhile = u"2011041271: ";
constexpr std::u16string_view kTagDoWhile = u"2011041235: ";
constexpr std::u16string_view kTagFor = u"2011041237: ";
constexpr char16_t kSuffixFor[] = u" for for loop";

// A statement is wanted here (the body of if, else, while, do or for): code
// that stops before it is cut short.
void requireStatement(JyxProgramStore *cursor)
{
    if (cursor->atEnd())
        cursor->throwNoMoreTokens(nullptr, u"a statement");
}

} // namespace

// Runs one statement and leaves the cursor behind its optional semicolon. A plan is tried when the
// caller has no use for the value; with valueWanted, or when no plan takes the statement, the
// tokens are evaluated directly.
void InterpreterW::executeStatement(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted)
{
    if (cursor->hasError())
        return;
    jyxWrapExceptions(kTagExecuteStatement, [&] {
        if (!checkStop(cursor))
            return;
        requireStatement(cursor);
        // After true nothing here moves the cursor again, so the plan has to have consumed the
        // whole statement, its semicolon included.
        if (!valueWanted && runStatementPlan(destination, cursor))
            return;
        evaluateExpression(destination, cursor, valueWanted);
        cursor->skipOptionalSemicolon();
    });
}

// Variant for a caller that already holds the plan of the statement. The plan counts only if it
// starts exactly at the cursor, has been tried and plans are enabled; otherwise the normal route
// looks for one itself.
void InterpreterW::executePlannedStatement(Plan *plan, VariableStore *destination, JyxProgramStore *cursor)
{
    if (!plan || plan->start != cursor->cursor || !plan->statementTried || !m_plansEnabled) {
        executeStatement(destination, cursor, false);
        return;
    }
    if (cursor->hasError())
        return;
    jyxWrapExceptions(kTagExecuteStatement, [&] {
        if (!checkStop(cursor))
            return;
        requireStatement(cursor);
        if (!cursor->stopFlag && !cursor->hasError() && runPlan(*plan, destination, cursor))
            return;
        evaluateExpression(destination, cursor, false);
        cursor->skipOptionalSemicolon();
    });
}

// Evaluates a statement without the stop check, the early error test or a plan lookup, so callers
// have to do those checks themselves when they need them.
void InterpreterW::walkStatement(VariableStore *destination, JyxProgramStore *cursor)
{
    jyxWrapExceptions(kTagExecuteStatement, [&] {
        requireStatement(cursor);
        evaluateExpression(destination, cursor, false);
        cursor->skipOptionalSemicolon();
    });
}

// Like executePlannedStatement, but the value has no receiver: the plan gets a null destination,
// and direct evaluation writes into a pooled scratch value.
void InterpreterW::executePlannedDiscard(Plan *plan, JyxProgramStore *cursor)
{
    if (!plan || plan->start != cursor->cursor || !plan->statementTried || !m_plansEnabled) {
        executeStatementDiscard(cursor);
        return;
    }
    if (cursor->hasError())
        return;
    jyxWrapExceptions(kTagExecuteStatementDiscard, [&] {
        if (!checkStop(cursor))
            return;
        requireStatement(cursor);
        if (!cursor->stopFlag && !cursor->hasError() && runPlan(*plan, nullptr, cursor))
            return;
        PooledValue scratch(*this);
        // Declared after scratch on purpose: locals are destroyed in reverse order, so the scope
        // ends while the scratch value it refers to still exists.
        const DiscardScope discard(*this, scratch.get(), cursor, cursor->cursor, blockCloseAt(cursor, cursor->cursor));
        evaluateExpression(scratch.get(), cursor, false);
        cursor->skipOptionalSemicolon();
    });
}

void InterpreterW::executeStatementDiscard(JyxProgramStore *cursor)
{
    if (cursor->hasError())
        return;
    jyxWrapExceptions(kTagExecuteStatementDiscard, [&] {
        if (!checkStop(cursor))
            return;
        requireStatement(cursor);
        if (runStatementPlan(nullptr, cursor))
            return;
        PooledValue scratch(*this);
        const DiscardScope discard(*this, scratch.get(), cursor, cursor->cursor, blockCloseAt(cursor, cursor->cursor));
        evaluateExpression(scratch.get(), cursor, false);
        cursor->skipOptionalSemicolon();
    });
}

// Runs statements until the code ends, an error is set or a return raises stopFlag. Without a
// return, result keeps what the statements wrote into it. With one, returnValue is moved into
// result and stopFlag is cleared, so the flag does not stop whatever uses this store next.
void InterpreterW::runStatements(VariableStore *result, JyxProgramStore *prg)
{
    jyxWrapExceptions(kTagRunStatements, [&] {
        while (!prg->stopFlag && !prg->atEnd() && !prg->hasError())
            executeStatement(result, prg, true);
        if (prg->stopFlag) {
            result->moveFrom(prg->returnValue);
            prg->stopFlag = 0;
        }
    });
}

// Nonzero is true. The integer plan is tried first because it needs no pooled value; if it
// declines, the expression is evaluated and converted with integerValue(). On an error the result
// means nothing, so the loops test hasError() before acting on it.
bool InterpreterW::conditionIsTrue(JyxProgramStore *cursor, Plan *plan)
{
    int32_t value = 0;
    if (!cursor->stopFlag && runIntegerPlan(cursor, value, plan))
        return value != 0;
    PooledValue condition(*this);
    evaluateExpression(condition.get(), cursor, true);
    return condition->integerValue() != 0;
}

void InterpreterW::processBlock(VariableStore *destination, JyxProgramStore *cursor, JyxTokenClass *open,
                                bool valueWanted)
{
    if (!(open->flags & JyxToken::kFlagRelatedIndex))
        return;
    // The opening token carries the index of its closing token. With the close at 9, statements
    // run while the cursor is below 9, and a normal end leaves it at 10.
    const uint32_t close = uint32_t(open->value);
    while (cursor->cursor < close && !cursor->hasError() && !cursor->stopFlag)
        executeStatement(destination, cursor, false);
    // A block has no value of its own, so what its last statement left in destination is cleared
    // when a value is expected.
    if (valueWanted && !destination->isUndefined())
        destination->reset();
    // A return leaves the cursor where it stopped; the caller unwinds.
    if (!cursor->stopFlag && !cursor->hasError())
        cursor->cursor = close + 1;
}

void InterpreterW::processIf(JyxProgramStore *cursor, Plan *plan)
{
    jyxWrapExceptions(kTagIf, [&] { runIfChain(cursor, plan); });
}

// Works by moving the cursor: it returns to conditionAt after a pass of the body, and evaluating
// the condition brings it to the body again. The same plan parts are reused for each pass.
void InterpreterW::processWhile(JyxProgramStore *cursor, Plan *plan)
{
    jyxWrapExceptions(kTagWhile, [&] {
        const uint32_t conditionAt = cursor->cursor;
        bool condition = conditionIsTrue(cursor, plan ? plan->condition : nullptr);
        if (cursor->hasError())
            return;
        while (condition && !cursor->stopFlag) {
            executePlannedDiscard(plan ? plan->body : nullptr, cursor);
            if (cursor->stopFlag)
                return;
            cursor->cursor = conditionAt;
            condition = conditionIsTrue(cursor, plan ? plan->condition : nullptr);
            if (cursor->hasError())
                return;
        }
        // The last condition was false, so the cursor stands before a body that must not run;
        // skipping it lets execution continue behind the loop.
        if (!cursor->stopFlag)
            cursor->skipNextStatement();
    });
}

// The body runs before the first test. A false condition leaves the cursor right behind it, so
// nothing has to be skipped, and a following semicolon is left to the statement runner.
void InterpreterW::processDoWhile(JyxProgramStore *cursor)
{
    jyxWrapExceptions(kTagDoWhile, [&] {
        const uint32_t bodyAt = cursor->cursor;
        for (;;) {
            executeStatementDiscard(cursor);
            if (cursor->hasError() || cursor->stopFlag)
                return;
            JyxTokenClass *token = cursor->atEnd() ? cursor->reportCodeEnds(u"'while'") : cursor->nextToken();
            if (!token)
                return;
            if (token->kind != TokenKind::kWhile) {
                std::u16string message(u"found token '");
                message.append(token->view());
                message += u"' where while expected in do/while loop";
                cursor->reportError(kErrorDoWhile, message);
                return;
            }
            const bool condition = conditionIsTrue(cursor);
            if (cursor->hasError() || !condition || cursor->stopFlag)
                return;
            cursor->cursor = bodyAt;
        }
    });
}

// The header is read once to find three positions: condition, increment and body. The passes then
// jump between them. For "$i = 0; $i < 2; ++$i" the body runs twice and the condition is tested
// three times.
void InterpreterW::processFor(JyxProgramStore *cursor, Plan *plan)
{
    jyxWrapExceptions(kTagFor, [&] {
        if (!cursor->expectLeftParenthesis(kSuffixFor))
            return;
        // An empty init is just its semicolon. Otherwise init runs as a statement, which consumes
        // the semicolon itself, so none is expected afterwards.
        if (cursor->nextIs(TokenKind::kSemicolon))
            ++cursor->cursor;
        else
            executePlannedDiscard(plan ? plan->init : nullptr, cursor);
        if (cursor->hasError())
            return;
        const uint32_t conditionAt = cursor->cursor;
        bool condition = conditionIsTrue(cursor, plan ? plan->condition : nullptr);
        if (cursor->hasError() || !cursor->expectSemicolon(kSuffixFor))
            return;
        bool hasIncrement = false;
        uint32_t incrementAt = 0;
        if (cursor->nextIs(TokenKind::kCloseParen)) {
            ++cursor->cursor;
        } else {
            hasIncrement = true;
            incrementAt = cursor->cursor;
            // The increment is stepped over unexecuted, because it must first run after the body.
            // The skip ends behind the header's closing parenthesis, where the body begins.
            cursor->skipBlock(u')', u'(');
            if (cursor->hasError())
                return;
        }
        const uint32_t bodyAt = cursor->cursor;
        while (condition) {
            executePlannedDiscard(plan ? plan->body : nullptr, cursor);
            if (cursor->hasError() || cursor->stopFlag)
                return;
            if (hasIncrement) {
                cursor->cursor = incrementAt;
                executePlannedDiscard(plan ? plan->increment : nullptr, cursor);
                if (cursor->hasError())
                    return;
            }
            cursor->cursor = conditionAt;
            condition = conditionIsTrue(cursor, plan ? plan->condition : nullptr);
            if (cursor->hasError())
                return;
            // Testing the condition left the cursor at the header's second semicolon, so it has to
            // be put back to the body.
            cursor->cursor = bodyAt;
        }
        // Reached when the condition is false, whether at once or after some passes; the body is
        // skipped from its start.
        cursor->cursor = bodyAt;
        cursor->skipNextStatement();
    });
}

void InterpreterW::processReturn(VariableStore *destination, JyxProgramStore *cursor)
{
    destination->reset();
    evaluateExpression(destination, cursor, true);
    if (cursor->hasError())
        return;
    // The value travels to the caller of the function; the statements that
    // enclose the return only unwind.
    cursor->returnValue = *destination;
    // Raised last, and not at all if the value failed to evaluate. Blocks and loops leave as soon
    // as they see it, without moving the cursor on, until runStatements takes the value and clears
    // it.
    cursor->stopFlag = 1;
}
