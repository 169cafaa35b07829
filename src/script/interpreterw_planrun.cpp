// Running prepared statement plans. Each runner does what the token walk
// does for its statement, in the same order: the same levels entered, the
// same statements counted for stop requests, the same values written and
// the same failure tags. Blocks, ifs and calls of user functions run here
// without the walk's layers, since they are most of a recursive script.
#include "script/interpreterplan.h"

using JyxToken::JyxTokenClass;

// False means nothing was run and the cursor still stands at the statement, so the caller has to
// walk its tokens. True means the statement was dealt with, which includes one that stopped on an
// error or found no level left.
bool InterpreterW::runPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor)
{
    switch (plan.statement) {
    case Plan::None:
        return false;
    case Plan::Block:
        runBlockPlan(plan, destination, cursor);
        return true;
    case Plan::If:
        runIfPlan(plan, destination, cursor);
        return true;
    case Plan::Call:
        runCallPlan(plan, destination, cursor);
        return true;
    // Element statements get no destination: what they store goes to the array element only.
    case Plan::ElementAssign:
    case Plan::Append:
        return runElementPlan(plan, cursor);
    // Both loops share the code after the switch, which takes their level and finds their end.
    case Plan::While:
    case Plan::For:
        break;
    default:
        // The simple kinds enter no levels one by one. The plan's upper bound is tested once
        // instead, and with too few left the token walk takes over from an unmoved cursor.
        return levelsAvailable(plan.statementLevels) && runSimplePlan(plan, destination, cursor);
    }
    // The loop's tail may go on reading an expression and needs somewhere to put it. This comes
    // before the level is taken and the cursor moved, so the second call starts afresh and nothing
    // is done twice.
    if (!destination) {
        PooledValue scratch(*this);
        return runPlan(plan, scratch.get(), cursor);
    }
    // The level is held until the loop has ended, its tail included. Without one the answer is
    // still true, or the caller would walk the statement a second time.
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return true;
    ++cursor->cursor;
    if (plan.statement == Plan::While)
        processWhile(cursor, &plan);
    else
        processFor(cursor, &plan);
    // quietEnd is the place after the body where the builder saw that nothing reads on. With the
    // body's "}" at 20 it is 21, and a semicolon at 21 makes nextStatement 22. A loop that was
    // stopped, failed or ended elsewhere takes the slower tail below.
    if (cursor->cursor == plan.quietEnd && !cursor->stopFlag && !cursor->hasError()) {
        cursor->cursor = plan.nextStatement;
        return true;
    }
    continueExpression(destination, cursor, false);
    cursor->skipOptionalSemicolon();
    return true;
}

[[gnu::always_inline]] inline bool InterpreterW::runSimplePlan(Plan &plan, VariableStore *destination,
                                                             JyxProgramStore *cursor)
{
    return runSimpleAs(plan.statement, plan, destination, cursor);
}

// Declined leaves the cursor in place for the caller to walk the statement. Ran and Returned are
// kept apart because only a return sets the stop flag, so a block loop can go on after Ran without
// looking at it.
[[gnu::always_inline]] inline InterpreterW::SimpleOutcome
InterpreterW::runSimpleStatement(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels)
{
    // levels was measured by the caller for the whole block. A statement that may need more is
    // declined before any of it is evaluated.
    if (int(plan.statementLevels) > levels)
        return SimpleOutcome::Declined;
    // Each kind through its own copy of runSimplePlan.
    switch (plan.statement) {
    // The kind is passed as a constant, so the switch inside the inlined runSimpleAs can shrink to
    // the one case.
    case Plan::Assign:
        return runSimpleAs(Plan::Assign, plan, destination, cursor) ? SimpleOutcome::Ran : SimpleOutcome::Declined;
    case Plan::Step:
        return runSimpleAs(Plan::Step, plan, destination, cursor) ? SimpleOutcome::Ran : SimpleOutcome::Declined;
    case Plan::ReturnNothing:
        return runSimpleAs(Plan::ReturnNothing, plan, destination, cursor) ? SimpleOutcome::Returned
                                                                            : SimpleOutcome::Declined;
    case Plan::ReturnValue:
        return runSimpleAs(Plan::ReturnValue, plan, destination, cursor) ? SimpleOutcome::Returned
                                                                          : SimpleOutcome::Declined;
    default:
        // A kind without its own case here is not run, even if it has a plan; the caller walks it.
        return SimpleOutcome::Declined;
    }
}

// Each case that can fail evaluates its value first and writes afterwards. A false answer
// therefore leaves destination, variables, return value and cursor as they were, and the token
// walk can start over.
[[gnu::always_inline]] inline bool InterpreterW::runSimpleAs(uint8_t statement, Plan &plan,
                                                           VariableStore *destination, JyxProgramStore *cursor)
{
    int32_t value = 0;
    switch (statement) {
    // The return value is cleared too, since runFunctionBody moves it into the call's result
    // whenever the stop flag is set; a value left from an earlier return would come out otherwise.
    case Plan::ReturnNothing:
        if (destination)
            destination->reset();
        cursor->returnValue.reset();
        cursor->stopFlag = 1;
        break;
    case Plan::ReturnValue:
        if (!evaluatePlanRoot(plan, plan.valueRoot, plan.value, value))
            return false;
        if (destination)
            destination->setInteger(value);
        cursor->returnValue.setInteger(value);
        // The flag ends each enclosing block and loop on the way out, until runDirectCall clears
        // it for the caller.
        cursor->stopFlag = 1;
        break;
    case Plan::Assign:
        if (!evaluatePlanRoot(plan, plan.valueRoot, plan.value, value))
            return false;
        // The target is looked up for writing only once the value is known. For $a = $a + 1 with
        // $a at 4, 5 is computed from the old value and then stored.
        lookupPlanned(plan.target, true, plan.targetCache)->setInteger(value);
        // An assignment is also an expression, so its value goes to the destination as well.
        if (destination)
            destination->setInteger(value);
        break;
    // A step does not decline: a variable that holds no integer goes to incrementBy instead of
    // back to the token walk. The destination is not written.
    case Plan::Step: {
        VariableStore *v = lookupPlanned(plan.target, true, plan.targetCache);
        if (v->isInteger())
            v->setInteger(qx::script::wrapAdd(v->getInteger(), plan.step));
        else
            v->incrementBy(plan.step);
        break;
    }
    default:
        return false;
    }
    // statementEnd already lies past the optional semicolon, so no token is looked at here.
    cursor->cursor = plan.statementEnd;
    return true;
}

// Index and value are both evaluated before the variable is touched, because after that point
// giving up would leave a half-made change. For $a[2] = 7, position becomes 2 and value 7, then
// element 2 is fetched and set.
bool InterpreterW::runElementPlan(Plan &plan, JyxProgramStore *cursor)
{
    int32_t position = 0;
    int32_t value = 0;
    if (!levelsAvailable(plan.statementLevels))
        return false;
    // Only positions from 0 to kMaxArrayPosition are taken, which also makes the later cast to
    // unsigned harmless. An append has no index node (plan.index is -1), so it must not reach this
    // evaluation.
    if (plan.statement == Plan::ElementAssign
        && (!evaluatePlanNode(plan, plan.index, position) || position < 0 || position > kMaxArrayPosition))
        return false;
    // This has to precede the change to an array below. In $a[0] = $a + 1 with $a at 4, the value
    // 5 can only be read while $a is still an integer.
    if (!evaluatePlanNode(plan, plan.value, value))
        return false;
    // Made as walkPath makes them, failures tagged as there.
    VariableStore *element = jyxWrapExceptions(kTagProcessVariable, [&] {
        VariableStore *v = lookupCached(plan.target, true);
        // setType runs only on a variable that is not an array yet, so an existing one keeps its
        // elements.
        if (!v->isArray())
            v->setType(VariableStore::kArray);
        VariableStore::ArrayData *array = v->getArray();
        // An append writes at the current count: an array with a count of 3 gets its new element
        // at position 3.
        return array->elementAt(plan.statement == Plan::Append ? array->count : uint32_t(position));
    });
    // The write stands outside the wrapper, so a failure in it does not get the variable tag.
    element->setInteger(value);
    cursor->cursor = plan.statementEnd;
    return true;
}

// Runs one branch of an if with a value of its own, as the if does not use what the branch yields.
// The plan passed in is a guess and may be null or belong to another place.
void InterpreterW::runPlannedBranch(Plan *branch, JyxProgramStore *cursor)
{
    PooledValue scratch(*this);
    const DiscardScope discard(*this, scratch.get(), cursor, cursor->cursor, blockCloseAt(cursor, cursor->cursor));
    // The direct way needs a prepared plan that starts exactly at the cursor, and a program that
    // is neither stopped nor in error. In all other cases executePlannedStatement decides what to
    // do.
    if (!branch || branch->start != cursor->cursor || !branch->statementTried || !m_plansEnabled || cursor->stopFlag
        || cursor->hasError()) {
        executePlannedStatement(branch, scratch.get(), cursor);
        return;
    }
    // runPlannedStatement in place.
    try {
        runCheckedStatement(*branch, scratch.get(), cursor);
    } catch (const JyxException &e) {
        throw JyxException::wrapping(kTagExecuteStatement, e);
    }
}

// The cursor stands at the first branch on entry. True comes back only when the condition was
// false and an elseif follows, with the cursor at that elseif's condition; false means the if is
// finished, stopped or failed.
[[gnu::always_inline]] inline bool InterpreterW::runIfBranches(JyxProgramStore *cursor, Plan *plan, bool condition)
{
    Plan *then = plan ? plan->thenBranch : nullptr;
    if (condition && then && then->statement == Plan::Block && then->start == cursor->cursor && then->statementTried
        && m_plansEnabled && !cursor->stopFlag && !cursor->hasError()) {
        // runPlannedBranch of a block, without its call.
        try {
            // The branch counts as a statement of its own here, besides the if around it. When
            // checkStop refuses, none of the branch runs.
            if (checkStop(cursor)) {
                // A simple block brings its own scratch value and discard scope, so they are set
                // up here only for other blocks. No level count is at hand, hence kLevelsUnknown.
                if (then->simple) {
                    runSimpleBlock(*then, cursor, kLevelsUnknown);
                } else {
                    PooledValue scratch(*this);
                    const DiscardScope discard(*this, scratch.get(), cursor, then->start, then->blockClose);
                    runBlockPlan(*then, scratch.get(), cursor);
                }
            }
        } catch (const JyxException &e) {
            throw JyxException::wrapping(kTagExecuteStatement, e);
        }
    } else if (condition)
        runPlannedBranch(then, cursor);
    else if (then && then->start == cursor->cursor && then->statement == Plan::Block)
        cursor->cursor = then->blockClose + 1;  // skipNextStatement over its "{"
    else
        cursor->skipNextStatement();
    // After a return or an error the cursor is not at the end of the branch, so what it points at
    // must not be taken for an else.
    if (cursor->hasError() || cursor->stopFlag)
        return false;
    JyxTokenClass *next = cursor->peekToken();
    if (!next)
        return false;
    if (next->kind == TokenKind::kElse) {
        ++cursor->cursor;
        // An else that ends the code has lost its statement.
        if (cursor->atEnd()) {
            // This is reported even when the first branch has run and the else would only have
            // been skipped.
            cursor->reportCodeEnds(u"a statement after 'else'");
            return false;
        }
        // With a true condition the first branch has already run, so the else statement is passed
        // over without being run.
        if (condition)
            cursor->skipNextStatement();
        else
            runPlannedBranch(plan ? plan->elseBranch : nullptr, cursor);
        return false;
    }
    if (next->kind != TokenKind::kElseIf)
        return false;
    ++cursor->cursor;
    // One branch has run, so the rest of the chain is jumped over without reading its conditions.
    // The elseif token holds the index to pass: a value of 40 puts the cursor at 41.
    if (condition) {
        if (next->flags & JyxToken::kFlagRelatedIndex)
            cursor->cursor = uint32_t(next->value) + 1;
        return false;
    }
    return true;
}

// The elseif parts are handled by going round this loop, not by nesting, so a long chain takes no
// further levels. An if whose second elseif is true goes round three times when it starts at its
// first condition.
void InterpreterW::runIfChain(JyxProgramStore *cursor, Plan *plan)
{
    for (;;) {
        const bool condition = conditionIsTrue(cursor, plan ? plan->condition : nullptr);
        // Reading the condition can itself fail; its result is then meaningless and no branch may
        // be chosen by it.
        if (cursor->hasError() || !runIfBranches(cursor, plan, condition))
            return;
        // A false condition: the rest is a new if.
        plan = nullptr;
    }
}

// The builder makes an If plan only when the condition could be planned, so plan.condition can be
// followed without a check. Destination may be null, since only the expression tail needs one.
[[gnu::always_inline]] inline void InterpreterW::runIfPlan(Plan &plan, VariableStore *destination,
                                                          JyxProgramStore *cursor)
{
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return;
    ++cursor->cursor;
    // The first condition as conditionIsTrue reads it through its plan.
    const Plan &test = *plan.condition;
    int32_t value = 0;
    // The tests run from cheap to dear and none moves the cursor. If one fails, processIf below
    // still finds the condition at the cursor and reads it from the tokens.
    if (test.start == cursor->cursor && test.expression >= 0 && levelsAvailable(test.expressionLevels)
        && evaluatePlanRoot(test, test.expressionRoot, test.expression, value)) {
        cursor->cursor = test.expressionEnd;
        try {
            // The plan describes the first condition and its branches only, so the rest of an
            // elseif chain runs without one.
            if (runIfBranches(cursor, &plan, value != 0))
                runIfChain(cursor, nullptr);
        } catch (const JyxException &e) {
            throw JyxException::wrapping(kTagIf, e);
        }
    } else {
        processIf(cursor, &plan);
    }
    // A return or an error ends the if here, and no expression tail is read.
    if (cursor->stopFlag || cursor->hasError()) {
        cursor->skipOptionalSemicolon();
        return;
    }
    // For a plain if whose block closes at 20 with no semicolon after it, quietEnd and
    // nextStatement are both 21 and the cursor stays put. With a semicolon behind an unbraced
    // branch it has already been passed by that branch.
    if (cursor->cursor == plan.quietEnd) {
        cursor->cursor = plan.nextStatement;
        return;
    }
    if (destination) {
        continueExpression(destination, cursor, false);
    } else {
        PooledValue scratch(*this);
        continueExpression(scratch.get(), cursor, false);
    }
    cursor->skipOptionalSemicolon();
}

// With held set the caller has already entered the block's level, and runBlockHeld must not enter
// it again. Without it runBlockPlan takes that level itself.
[[gnu::always_inline]] inline void InterpreterW::runFunctionBody(Plan &body, VariableStore *result,
                                                                JyxProgramStore *cursor, bool held, int levels)
{
    // The body needs a clear flag to start with; a set one would end its block at once.
    cursor->stopFlag = 0;
    // executePlannedStatement of the body, a block.
    try {
        if (checkStop(cursor))
            held ? runBlockHeld(body, result, cursor, levels) : runBlockPlan(body, result, cursor);
    } catch (const JyxException &e) {
        throw JyxException::wrapping(kTagExecuteStatement, e);
    }
    // Only a return moves returnValue into the result. A body that runs to its "}" leaves the
    // result as the block left it.
    if (cursor->stopFlag)
        result->moveFrom(cursor->returnValue);
}

// The cursor enters at the call's "(" and leaves two tokens further, past the ")". For a call
// whose name is at 10, callAt is 11 and the cursor comes back to 13, the place finishCallPlan
// tests for.
[[gnu::always_inline]] inline void InterpreterW::runDirectCall(Plan &body, VariableStore *result,
                                                              JyxProgramStore *cursor, bool held, int levels)
{
    // What processFunctionCall and callUserFunction do for a call within
    // their own program, failures tagged as there: the error store stays,
    // the cursor and the stop flag come back.
    try {
        // Two nested handlers are needed because a failure gets two tags, callUserFunction's first
        // and processFunctionCall's around it.
        try {
            const uint32_t callAt = cursor->cursor;
            cursor->cursor = body.start;
            // The result is cleared before the body runs, so a function that returns nothing does
            // not hand back an older value.
            result->reset();
            if (held) {
                runFunctionBody(body, result, cursor, true, levels);
            } else {
                const LevelGuard level(*this, cursor);
                if (level.ok)
                    runFunctionBody(body, result, cursor, false, kLevelsUnknown);
            }
            // The return has done its work. Left set, the flag would end the caller's block as
            // well.
            cursor->stopFlag = 0;
            // The call's "(" and ")" were checked when the plan was made.
            cursor->cursor = cursor->hasError() ? callAt : callAt + 2;
        } catch (const JyxException &e) {
            throw JyxException::wrapping(kTagCallUserFunction, e);
        }
    } catch (const JyxException &e) {
        throw JyxException::wrapping(kTagProcessFunctionCall, e);
    }
}

[[gnu::always_inline]] inline void InterpreterW::runCallPlan(Plan &plan, VariableStore *destination,
                                                            JyxProgramStore *cursor, int levels)
{
    // A callee found earlier holds only for the same function list, so a changed serial sends the
    // call through directCallee again. A serial of 0 marks a plan for which no callee was looked
    // up.
    const bool known = plan.calleeSerial != 0 && cursor == program.get()
                       && plan.calleeSerial == cursor->functionListSerial();
    // A known direct call enters three levels in a row (the call, the
    // function, its body block): taken at once when none needs a check.
    if (known && plan.callee && levelsQuick(3)) {
        // The three levels are given back together when this scope ends, after the cursor has been
        // put past the call.
        const HeldLevels held(*this, 3);
        ++cursor->cursor;
        if (destination && callValueDropped(destination, cursor, plan.start, plan.statementEnd)) {
            const DiscardScope discard(*this, destination, cursor, plan.callee->start, plan.callee->blockClose);
            runDirectCall(*plan.callee, destination, cursor, true, levelsForCallee(levels));
        } else if (destination) {
            runDirectCall(*plan.callee, destination, cursor, true, levelsForCallee(levels));
        } else {
            // The body needs a destination even when nobody wants the result, so a pooled value
            // stands in for it.
            PooledValue scratch(*this);
            const DiscardScope discard(*this, scratch.get(), cursor, plan.callee->start, plan.callee->blockClose);
            runDirectCall(*plan.callee, scratch.get(), cursor, true, levelsForCallee(levels));
        }
        finishCallPlan(plan, cursor);
        return;
    }
    runCallLevelByLevel(plan, destination, cursor, known);
}

// The way for calls that are not resolved yet, have no direct callee or run close to the nesting
// limit. Each level is entered and checked singly: the call's here, the function's in
// runDirectCall, the block's in runBlockPlan.
void InterpreterW::runCallLevelByLevel(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, bool known)
{
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return;
    ++cursor->cursor;
    // A known call can still have a null callee, because directCallee also remembers that it found
    // none. Such a call goes to processFunctionCall.
    Plan *body = known ? plan.callee : directCallee(plan, cursor);
    if (destination && body && callValueDropped(destination, cursor, plan.start, plan.statementEnd)) {
        const DiscardScope discard(*this, destination, cursor, body->start, body->blockClose);
        runDirectCall(*body, destination, cursor, false, kLevelsUnknown);
    } else if (destination) {
        body ? runDirectCall(*body, destination, cursor, false, kLevelsUnknown)
             : processFunctionCall(destination, cursor, const_cast<JyxTokenClass *>(plan.target));
    } else {
        PooledValue scratch(*this);
        const DiscardScope discard(*this, scratch.get(), cursor, body ? body->start : kNotAStatement,
                                   body ? body->blockClose : 0);
        body ? runDirectCall(*body, scratch.get(), cursor, false, kLevelsUnknown)
             : processFunctionCall(scratch.get(), cursor, const_cast<JyxTokenClass *>(plan.target));
    }
    finishCallPlan(plan, cursor);
}

// A call without arguments is three tokens long. With its name at 10 and a semicolon at 13, a
// cursor at 13 goes straight to statementEnd, 14. A failed call or another end is left to
// skipOptionalSemicolon.
[[gnu::always_inline]] inline void InterpreterW::finishCallPlan(const Plan &plan, JyxProgramStore *cursor)
{
    if (cursor->cursor == plan.start + 3 && !cursor->hasError())
        cursor->cursor = plan.statementEnd;
    else
        cursor->skipOptionalSemicolon();
}

// runPlannedStatement's work inside its wrap.
[[gnu::always_inline]] inline void InterpreterW::runCheckedStatement(Plan &plan, VariableStore *destination,
                                                                    JyxProgramStore *cursor)
{
    if (!checkStop(cursor))
        return;
    // The statements of recursive code go straight to their runners.
    switch (plan.statement) {
    case Plan::Block:
        runBlockPlan(plan, destination, cursor);
        return;
    case Plan::If:
        runIfPlan(plan, destination, cursor);
        return;
    case Plan::Call:
        runCallPlan(plan, destination, cursor);
        return;
    default:
        break;
    }
    // When runPlan declines, the cursor is still at the statement's first token, so the token walk
    // below reads it from the beginning.
    if (runPlan(plan, destination, cursor))
        return;
    evaluateExpression(destination, cursor, false);
    cursor->skipOptionalSemicolon();
}

// The wrapped form of runCheckedStatement: each failure that leaves a statement gets one execute
// tag here. Callers that inline the work have to add the same tag themselves.
void InterpreterW::runPlannedStatement(Plan &plan, VariableStore *destination, JyxProgramStore *cursor)
{
    try {
        runCheckedStatement(plan, destination, cursor);
    } catch (const JyxException &e) {
        throw JyxException::wrapping(kTagExecuteStatement, e);
    }
}

// The statements of a block from the child plan expected at the cursor
// on, as processBlock runs them.
void InterpreterW::runBlockStatements(Plan &plan, VariableStore *destination, JyxProgramStore *cursor,
                                      Plan *const *child)
{
    // This loop trusts the cursor and not the plan, so it copes with statements that end elsewhere
    // than expected. child may point into the middle of the list when runBlockInside hands over a
    // block that is partly run.
    const uint32_t close = plan.blockClose;
    // levelsAvailable for each statement: between them neither the level
    // nor this frame's stack changes.
    const int levels = levelsLeft();
    // The statement plans are in program order; the cursor only moves on.
    Plan *const *const end = plan.children.data() + plan.children.size();
    while (cursor->cursor < close && !cursor->hasError() && !cursor->stopFlag) {
        const uint32_t at = cursor->cursor;
        // Plans the cursor has already passed are dropped. With children at 5, 9 and 14 and a
        // first statement that ended at 14, the plan at 9 is skipped and the one at 14 runs.
        while (child != end && (*child)->start < at)
            ++child;
        Plan *next = child != end && (*child)->start == at ? *child : nullptr;
        // A plan is missing where the builder stopped early, and untried where the code was nested
        // too deep to prepare.
        if (!next || !next->statementTried) {
            executePlannedStatement(next, destination, cursor);
        } else if (next->runsUnwrapped()) {
            // Simple statements need no wrap of their own.
            if (checkStop(cursor)
                && !(int(next->statementLevels) <= levels && runSimplePlan(*next, destination, cursor)))
                walkStatement(destination, cursor);
        } else {
            try {
                runCheckedStatement(*next, destination, cursor);
            } catch (const JyxException &e) {
                throw JyxException::wrapping(kTagExecuteStatement, e);
            }
        }
    }
}

void InterpreterW::runBlockPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor)
{
    // The second call takes the level, so none is entered before it.
    if (!destination) {
        PooledValue scratch(*this);
        const DiscardScope discard(*this, scratch.get(), cursor, plan.start, plan.blockClose);
        runBlockPlan(plan, scratch.get(), cursor);
        return;
    }
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return;
    runBlockInside<false>(plan, destination, cursor);
}

// True means a return ended the block and left nothing to tidy up. False covers all other ends, a
// missing level among them. A known levels count must already leave out the block's own level.
[[gnu::always_inline]] inline bool InterpreterW::runSimpleBlock(Plan &plan, JyxProgramStore *cursor, int levels)
{
    PooledValue scratch(*this);
    const DiscardScope discard(*this, scratch.get(), cursor, plan.start, plan.blockClose);
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return false;
    return runBlockInside<true>(plan, scratch.get(), cursor, levels);
}

// Handles an if without else whose block is simple. True passes on a quiet return from that block,
// so the enclosing block can leave at once as well.
[[gnu::always_inline]] inline bool InterpreterW::runQuickIf(Plan &plan, VariableStore *destination,
                                                           JyxProgramStore *cursor, int levels)
{
    if (!checkStop(cursor))
        return false;
    // runIfPlan where the plan fixes what follows each branch: no else or
    // elseif to look for, and the if ends at quietEnd.
    const LevelGuard level(*this, cursor);
    if (!level.ok)
        return false;
    ++cursor->cursor;
    const Plan &test = *plan.condition;
    int32_t value = 0;
    // The block loop runs it with the cursor at its start, so the condition
    // is at the cursor; one level deeper than levels was taken: the if's own.
    if (int(test.expressionLevels) + 1 > levels || !evaluatePlanRoot(test, test.expressionRoot, test.expression, value)) {
        // The cursor is still at the condition, as a plan that gives up does not move it, so
        // processIf can read the whole if from there.
        processIf(cursor, &plan);
        if (cursor->stopFlag || cursor->hasError()) {
            cursor->skipOptionalSemicolon();
            return false;
        }
        if (cursor->cursor == plan.quietEnd) {
            cursor->cursor = plan.nextStatement;
            return false;
        }
        continueExpression(destination, cursor, false);
        cursor->skipOptionalSemicolon();
        return false;
    }
    cursor->cursor = test.expressionEnd;
    Plan &then = *plan.thenBranch;
    // Skipping the block lands just past its "}", which is the if's quietEnd as well.
    if (value == 0) {
        cursor->cursor = then.blockClose + 1;
    } else {
        try {
            if (cursor->stopFlag || cursor->hasError()) {
                runPlannedBranch(&then, cursor);
            } else {
                try {
                    // Two levels are off the caller's count: the if's and the block's. From 10,
                    // the statements in the block may use 8.
                    if (checkStop(cursor) && runSimpleBlock(then, cursor, levels - 2))
                        return true;
                } catch (const JyxException &e) {
                    throw JyxException::wrapping(kTagExecuteStatement, e);
                }
            }
        } catch (const JyxException &e) {
            throw JyxException::wrapping(kTagIf, e);
        }
    }
    if (cursor->stopFlag || cursor->hasError()) {
        cursor->skipOptionalSemicolon();
        return false;
    }
    // At quietEnd, which follows the branch in both cases.
    cursor->cursor = plan.nextStatement;
    return false;
}

// For callers that already hold the block's level, as runCallPlan does with its three. Entering
// another here would reach the nesting limit earlier than the token walk does.
void InterpreterW::runBlockHeld(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels)
{
    runBlockInside<false>(plan, destination, cursor, levels);
}

// simpleOnly is fixed at compile time, so a simple block gets a loop without the code for ifs and
// calls. True comes back only after a return that needs no tidying; a caller that gets it can skip
// its own tail.
template <bool simpleOnly>
[[gnu::always_inline]] inline bool InterpreterW::runBlockInside(Plan &plan, VariableStore *destination,
                                                               JyxProgramStore *cursor, int levels)
{
    ++cursor->cursor;
    // A block marked simple is straight too, so only the general form has to test for it.
    if (!simpleOnly && !plan.straight) {
        runBlockStatements(plan, destination, cursor, plan.children.data());
    } else {
        // The loop of runBlockStatements while each statement ends where
        // the next one starts: no plan to look for, no error or return
        // to check after a simple statement that ran.
        // levelsAvailable for each statement: between them neither the
        // level nor this frame's stack changes.
        if (levels == kLevelsUnknown)
            levels = levelsLeft();
        Plan *const *const end = plan.children.data() + plan.children.size();
        for (Plan *const *child = plan.children.data(); child != end; ++child) {
            Plan &next = **child;
            if (simpleOnly || next.runsUnwrapped()) {
                if (!checkStop(cursor))
                    break;
                const SimpleOutcome outcome = runSimpleStatement(next, destination, cursor, levels);
                // The cursor now stands at statementEnd, which in a straight block is the start of
                // the next child, so the checks at the foot of the loop can be left out.
                if (outcome == SimpleOutcome::Ran)
                    continue;
                // A quiet return has no further semicolon behind it, so the tail's
                // skipOptionalSemicolon would find nothing to skip.
                if (outcome == SimpleOutcome::Returned) {
                    // No error is possible after it.
                    if (next.quietReturn)
                        return true;
                    break;
                }
                // The declined statement is walked from its first token. The walk can fail, return
                // or end elsewhere, so the checks below apply to it.
                walkStatement(destination, cursor);
            } else if (!simpleOnly && next.quickIf && m_plansEnabled) {
                try {
                    if (runQuickIf(next, destination, cursor, levels))
                        return true;
                } catch (const JyxException &e) {
                    throw JyxException::wrapping(kTagExecuteStatement, e);
                }
            } else if (!simpleOnly && next.statement == Plan::Call) {
                // runCheckedStatement of a call, with the levels known here.
                try {
                    // Handing levels on lets the callee's block derive its own count from this
                    // one.
                    if (checkStop(cursor))
                        runCallPlan(next, destination, cursor, levels);
                } catch (const JyxException &e) {
                    throw JyxException::wrapping(kTagExecuteStatement, e);
                }
            } else if constexpr (!simpleOnly) {
                // Out of line: the loop's own code stays small.
                runPlannedStatement(next, destination, cursor);
            }
            if (cursor->hasError() || cursor->stopFlag)
                break;
            // The statement did not end where the plan foresaw, so the next child may be the wrong
            // one. runBlockStatements finishes the block by cursor position, and the loop must not
            // go on after it.
            if (cursor->cursor != next.nextStatement) {
                runBlockStatements(plan, destination, cursor, child);
                break;
            }
        }
    }
    // After a return or an error the expression tail does nothing.
    if (cursor->stopFlag || cursor->hasError()) {
        cursor->skipOptionalSemicolon();
        return false;
    }
    // The cursor goes past the "}". With that at 20 and a semicolon at 21, it is set to 21 and
    // then to nextStatement, 22.
    const uint32_t close = plan.blockClose;
    cursor->cursor = close + 1;
    if (plan.quietEnd == close + 1) {
        cursor->cursor = plan.nextStatement;
        return false;
    }
    continueExpression(destination, cursor, false);
    cursor->skipOptionalSemicolon();
    return false;
}

