/*
 * InterpreterW: runs the user functions of a functions file. It executes the
 * token list of a program store directly (no syntax tree): a cursor walks
 * the tokens, expressions and statements are evaluated as they are met, and
 * branches that are not taken are stepped over with the bracket positions
 * the tokenizer recorded. All variables live in one namespace, kept for the
 * interpreter's life, so values set by one call are seen by the next.
 *
 * Script errors are recorded in the caller's ErrorStoreW (a code and a text
 * ending with an excerpt of the source) and stop the run; internal failures
 * are JyxExceptions whose text records the path through the layers ("tag: "
 * + class + message). Runs are bounded: a nesting depth limit covers user
 * calls, eval, function values and nested expressions, and the host is
 * asked every few hundred statements whether the run should stop.
 *
 * One thread at a time: the batch run calls it under its interpreter lock.
 * The members are defined by concern in interpreterw_*.cpp and
 * builtins_*.cpp.
 */
#pragma once

#include "script/jyxprogramstore.h"
#include "script/scripthost.h"
#include "script/symbolvaluestorew.h"
#include "script/variablestore.h"
#include "support/errorstorew.h"
#include "support/intstorew.h"
#include "support/jyxstackclass.h"
#include "support/strstoreexw.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

class ScriptRegex;
class StringArrayStoreW;

class InterpreterW {
public:
    // Flags of callUserFunction.
    static constexpr uint32_t kCallMissingIsNoError = 0x1;
    static constexpr uint32_t kCallKeepErrors = 0x2;
    static constexpr uint32_t kCallAnnounce = 0x10;
    // Flag of loadFunctionsFile: names is a ";"-separated list.
    static constexpr uint32_t kLoadList = 0x1;
    // Results of callUserFunction.
    static constexpr int kCallDone = 0;
    static constexpr int kCallNoSuchFunction = 1;
    static constexpr int kCallNoProgram = 2;

    // Error codes of the interpreter core.
    static constexpr int32_t kErrorUndefinedFunction = 99121301;
    static constexpr int32_t kErrorBadToken = 2012051801;
    static constexpr int32_t kErrorUndefinedVariableFast = 2013101801;
    static constexpr int32_t kErrorNonFunction = 2014052801;
    static constexpr int32_t kErrorDoWhile = 98081701;
    // Errors of this implementation's limits.
    static constexpr int32_t kErrorTooDeep = 2026121401;
    static constexpr int32_t kErrorStopped = 2026121402;
    static constexpr int32_t kErrorTextTooLong = 2026121403;
    static constexpr int32_t kErrorIndexTooHigh = 2026121404;
    static constexpr int32_t kErrorJsonTooDeep = 2026121405;
    // The longest text "+" builds and the highest array position: a script
    // that grows without end meets a script error, not the memory limit.
    static constexpr uint32_t kMaxTextLength = 16u * 1024 * 1024;
    static constexpr int32_t kMaxArrayPosition = 4 * 1024 * 1024;
    // The deepest nesting of calls, eval and expressions a run may reach: a
    // recursive function goes some ten thousand calls deep. The stack is
    // measured besides: a run takes a large stack of its own
    // (scriptstack.h), and where it cannot, it stops short of the end of
    // the thread's.
    static constexpr int kMaxDepth = 100000;
    // The levels one eval takes: a thousand evals nest.
    static constexpr int kEvalLevels = 100;
    // Statements between two questions to the host whether to stop (a
    // power of two).
    static constexpr uint32_t kStopCheckInterval = 256;

    explicit InterpreterW(ScriptHost *host = nullptr);
    ~InterpreterW();
    InterpreterW(const InterpreterW &) = delete;
    InterpreterW &operator=(const InterpreterW &) = delete;

    // ---- the object (interpreterw.cpp) ----
    void setHost(ScriptHost *host) { m_host = host ? host : &m_defaultHost; }
    // How many statements run between two questions to the host whether to
    // stop (a power of two; kStopCheckInterval by default).
    void setStopCheckInterval(uint32_t statements);
    ScriptHost &host() const { return *m_host; }
    // Whether prepared plans run (on by default); off, every statement is
    // read from its tokens, which tests compare against.
    void setPlansEnabled(bool enabled) { m_plansEnabled = enabled; }
    // The destructive-functions flag from an engine configuration (flag word
    // 1039); 0 for a negative handle.
    void loadDestructiveFunctionsFlag(int32_t configurationHandle);
    void setDestructiveFunctionsFlag(uint8_t flag) { destructiveFunctions = flag; }
    uint8_t destructiveFunctionsFlag() const { return destructiveFunctions; }
    // Loads one functions file (or a ";"-separated list with kLoadList) as
    // UTF-8 and tokenises it. Returns errors->hasError().
    bool loadFunctionsFile(ErrorStoreW *errors, const char16_t *names, uint32_t flags);
    // Tokenises a functions text directly (what loading does after reading).
    bool loadFunctionsText(ErrorStoreW *errors, const StrStoreW &text);
    // Runs the function(s) of that name (index: entry of the function list,
    // -1 to look it up). Returns kCallNoProgram, kCallNoSuchFunction (with
    // kCallMissingIsNoError) or kCallDone; failures are in errors.
    int callUserFunction(VariableStore *result, ErrorStoreW *errors, const StrStoreW &name, int index,
                         uint32_t flags);
    SymbolValueStoreW &variables() { return symbols; }
    JyxProgramStore *loadedProgram() const { return program.get(); }

    // ---- statements (interpreterw_statements.cpp) ----
    void executeStatement(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted);
    void executeStatementDiscard(JyxProgramStore *cursor);
    // Runs statements until a return, the end of the tokens or an error
    // (eval's program).
    void runStatements(VariableStore *result, JyxProgramStore *program);

    // ---- expressions (interpreterw_expressions.cpp) ----
    void evaluateExpression(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted);
    // Evaluates the next expression and moves its text into target.
    void evaluateAsText(StrStoreW *target, JyxProgramStore *cursor);
    // Evaluates the next expression as an integer / into a value.
    int32_t evaluateAsInteger(JyxProgramStore *cursor);

    // ---- variables (interpreterw_variables.cpp) ----
    VariableStore *resolveVariableReference(StrStoreW *nameText, JyxProgramStore *cursor, bool create);

    // ---- engines shared with the built-ins ----
    int32_t getValueIntBySelector(ErrorStoreW *errors, int32_t selector);
    StrStoreW *getValueStringBySelector(ErrorStoreW *errors, StrStoreW *out, int32_t selector);
    int32_t randomBelow(ErrorStoreW *errors, int32_t n);
    int32_t playSoundFile(ErrorStoreW *errors, const char16_t *fileName, int32_t flags);
    int32_t writeValueToFile(ErrorStoreW *errors, const char16_t *path, VariableStore *value, int32_t flags);

    // A scratch text or value from the pools, emptied, given back when it
    // goes out of scope (however the scope ends).
    template <class T>
    class ObjectFromPoolClass {
    public:
        [[gnu::always_inline]] explicit ObjectFromPoolClass(InterpreterW &interp) : m_scoped(interp.poolOf(static_cast<T *>(nullptr)))
        {
            empty(*m_scoped);
        }
        T *get() const { return m_scoped.get(); }
        T *operator->() const { return m_scoped.get(); }
        T &operator*() const { return *m_scoped.get(); }

    private:
        static void empty(StrStoreW &t) { t.clear(); }
        static void empty(VariableStore &v) { v.reset(); }
        typename JyxStackClassT<T>::Scoped m_scoped;
    };
    using PooledText = ObjectFromPoolClass<StrStoreW>;
    using PooledValue = ObjectFromPoolClass<VariableStore>;

    // A global variable found or created by name (result variables of the
    // checks).
    VariableStore *globalVariable(const char16_t *name);
    // The compiled syntax pattern of the regular-expression check.
    const ScriptRegex &regexSyntaxMatcher();

private:
    // Stack a run leaves unused below its budget, for the built-ins' own
    // frames and those between two measurements; a small stack keeps half.
    static constexpr uintptr_t kStackReserve = 1024u * 1024;
    // The budget where the stack's end is unknown.
    static constexpr uintptr_t kUnknownStackBudget = 2u * 1024 * 1024;
    // The tag of processVariable's failures (assignments to elements made
    // by a plan carry it too).
    static constexpr std::u16string_view kTagProcessVariable = u"2012051706 in InterpreterW::processVariable(): ";
    // The tags of the layers a planned statement or call stands for.
    static constexpr std::u16string_view kTagExecuteStatement = u"2012051810: ";
    static constexpr std::u16string_view kTagIf = u"2011041248: ";
    static constexpr std::u16string_view kTagCallUserFunction = u"2011041240: ";
    static constexpr std::u16string_view kTagProcessFunctionCall = u"2011041239: ";
    // The stack a plan leaves for the token walk's deeper frames when it
    // declines to run near the limit.
    static constexpr uintptr_t kPlanStackReserve = 512u * 1024;
    static constexpr uintptr_t kPlanStackPerLevel = 8u * 1024;
    // Room for the frames between levelsQuick and the measurements it
    // stands for.
    static constexpr uintptr_t kQuickStackMargin = 64u * 1024;

    JyxStackClassT<StrStoreW> &poolOf(StrStoreW *) { return textPool; }
    JyxStackClassT<VariableStore> &poolOf(VariableStore *) { return valuePool; }

    // ---- core ----
    // One level of nesting for as long as it lives; ok is false (with the
    // error recorded) beyond the limit.
    struct LevelGuard {
        [[gnu::always_inline]] LevelGuard(InterpreterW &i, JyxProgramStore *cursor) : interp(i), ok(i.enterLevel(cursor)) {}
        [[gnu::always_inline]] ~LevelGuard() { interp.leaveLevel(); }
        LevelGuard(const LevelGuard &) = delete;
        LevelGuard &operator=(const LevelGuard &) = delete;
        InterpreterW &interp;
        const bool ok;
    };
    void setProgram(std::unique_ptr<JyxProgramStore> store);
    // callUserFunction on the stack it is called on.
    int callUserFunctionHere(VariableStore *result, ErrorStoreW *errors, const StrStoreW &name, int index,
                             uint32_t flags);
    // The stack budget of a run that starts at this frame.
    static uintptr_t measureStackBudget(uintptr_t base);
    [[gnu::always_inline]] bool enterLevel(JyxProgramStore *cursor)
    {
        // The stack is measured every few levels (and at the first); the
        // budget leaves room for the levels between two measurements.
        if (++m_depth <= kMaxDepth && (m_depth & 7) != 0 && m_depth != 1)
            return true;
        return enterLevelChecked(cursor);
    }
    bool enterLevelChecked(JyxProgramStore *cursor);
    [[gnu::always_inline]] void leaveLevel() { --m_depth; }
    // Whether the next n levels would all pass enterLevel (the limit not
    // met, and no stack measurement due or one far from the budget, even a
    // few frames further down), so they can be taken at once.
    [[gnu::always_inline]] bool levelsQuick(int n) const
    {
        if (m_depth <= 0 || m_depth + n > kMaxDepth)
            return false;
        if ((m_depth & 7) + n <= 7)
            return true;
        const uintptr_t here = uintptr_t(__builtin_frame_address(0));
        return m_stackBase > here && m_stackBase - here + kQuickStackMargin <= m_stackBudget;
    }
    // n levels that passed levelsQuick, held for as long as it lives.
    struct HeldLevels {
        [[gnu::always_inline]] HeldLevels(InterpreterW &i, int n) : interp(i), count(n) { i.m_depth += n; }
        [[gnu::always_inline]] ~HeldLevels() { interp.m_depth -= count; }
        HeldLevels(const HeldLevels &) = delete;
        HeldLevels &operator=(const HeldLevels &) = delete;
        InterpreterW &interp;
        const int count;
    };
    // Every few hundred statements: ask the host whether to stop. Each
    // statement counts; the host is asked where the count has none of the
    // mask's bits. The countdown runs to the next count that may.
    [[gnu::always_inline]] bool checkStop(JyxProgramStore *cursor)
    {
        return --m_stopCountdown != 0 || stopCheckDue(cursor);
    }
    bool stopCheckDue(JyxProgramStore *cursor);
    // Brings m_statementCount up to date and sets the countdown from it.
    void syncStopCount();
    void scheduleStopCheck();
    bool askStop(JyxProgramStore *cursor);

    // ---- prepared plans (interpreterw_plans.cpp) ----
    // A plan's own copy of a name token's cache, one pointer nearer.
    struct VariableCache {
        VariableStoreWithName *variable = nullptr;
        uint64_t generation = 0;
    };
    struct Plan;
    struct PlanNode;
    class PlanBuilder;
    // The plan of the code at the cursor, prepared on first use; null at
    // the end of the tokens.
    Plan *planAt(JyxProgramStore *cursor);
    // Runs the prepared expression at the cursor (a wanted value) or the
    // statement at the cursor (after its stop check); false when there is
    // none or it gave up, with nothing changed.
    bool runExpressionPlan(VariableStore *destination, JyxProgramStore *cursor);
    bool runStatementPlan(VariableStore *destination, JyxProgramStore *cursor);
    // Runs a statement plan whose statement facet is prepared, as
    // runStatementPlan does (interpreterw_planrun.cpp).
    bool runPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // runPlan's statements one by one: false where a simple statement gives
    // up; blocks, ifs and calls always run.
    bool runSimplePlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // runSimplePlan of a statement known to be of that kind.
    bool runSimpleAs(uint8_t statement, Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // What became of a simple statement given levels: ran, ran a return, or
    // declined (nothing changed).
    enum class SimpleOutcome : uint8_t { Ran, Returned, Declined };
    SimpleOutcome runSimpleStatement(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels);
    bool runElementPlan(Plan &plan, JyxProgramStore *cursor);
    void runBlockPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // runBlockPlan after its level is entered (destination not null).
    // levels: levelsLeft() at the block's level when known.
    void runBlockHeld(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels);
    // simpleOnly: the block is simple (no statement needs its own wrap).
    // levels: levelsLeft() here when known, else kLevelsUnknown.
    // True when it ended at a quietReturn, where nothing is left to skip.
    template <bool simpleOnly>
    [[gnu::always_inline]] bool runBlockInside(Plan &plan, VariableStore *destination, JyxProgramStore *cursor,
                                               int levels = kLevelsUnknown);
    // runBlockPlan of a simple block into a scratch value (levels: at the
    // block's level); true as runBlockInside.
    bool runSimpleBlock(Plan &plan, JyxProgramStore *cursor, int levels);
    // runCheckedStatement of an if with quickIf, levels: levelsLeft() at
    // the statement; true as runBlockInside.
    bool runQuickIf(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels);
    void runBlockStatements(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, Plan *const *child);
    void runIfPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // levels: levelsLeft() at the statement when known.
    void runCallPlan(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, int levels = kLevelsUnknown);
    // runCallPlan entering its levels one by one (known: its callee is).
    void runCallLevelByLevel(Plan &plan, VariableStore *destination, JyxProgramStore *cursor, bool known);
    // executePlannedStatement for a prepared plan at the cursor, with no
    // error and no return pending.
    void runPlannedStatement(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // The same after its wrap.
    void runCheckedStatement(Plan &plan, VariableStore *destination, JyxProgramStore *cursor);
    // The prepared expression at the cursor as an integer (plan: the one
    // expected there, or null).
    bool runIntegerPlan(JyxProgramStore *cursor, int32_t &value, Plan *plan = nullptr);
    // executeStatement(destination, cursor, false) with the plan expected
    // at the cursor (or null).
    void executePlannedStatement(Plan *plan, VariableStore *destination, JyxProgramStore *cursor);
    // executeStatementDiscard(cursor) with the plan expected at the cursor.
    void executePlannedDiscard(Plan *plan, JyxProgramStore *cursor);
    // The token walk of the statement at the cursor, its stop check done.
    void walkStatement(VariableStore *destination, JyxProgramStore *cursor);
    bool readPlanVariable(const JyxToken::JyxTokenClass *name, VariableCache &cache, int32_t &out);
    // The body plan a planned call of a user function may run directly (one
    // definition, in the running program), or null.
    Plan *directCallee(Plan &call, JyxProgramStore *cursor);
    // processFunctionCall for such a call, the cursor at its "(".
    // held: the levels of the call and of the body block are already held.
    // levels: levelsLeft() for the body block when held, when known.
    void runDirectCall(Plan &body, VariableStore *result, JyxProgramStore *cursor, bool held, int levels);
    void runFunctionBody(Plan &body, VariableStore *result, JyxProgramStore *cursor, bool held, int levels);
    void finishCallPlan(const Plan &plan, JyxProgramStore *cursor);
    bool evaluatePlanNode(const Plan &plan, int32_t node, int32_t &out);
    bool evaluatePlanValue(const Plan &plan, int32_t node, int32_t &out);
    // evaluatePlanValue with the node given (a copy of the plan's node at
    // index).
    bool evaluatePlanRoot(const Plan &plan, const PlanNode &node, int32_t index, int32_t &out);
    static constexpr int kLevelsUnknown = -1000;
    // The levels a held call passes on to its body: three levels deeper and
    // at most one level's stack further down; measured again when few.
    static int levelsForCallee(int levels) { return levels >= 40 ? levels - 4 : kLevelsUnknown; }
    // The most levels levelsAvailable allows here; -1 for none.
    [[gnu::always_inline]] int levelsLeft() const
    {
        if (m_depth <= 0 || m_depth > kMaxDepth)
            return -1;
        const uintptr_t here = uintptr_t(__builtin_frame_address(0));
        const uintptr_t used = m_stackBase > here ? m_stackBase - here : 0;
        if (used + kPlanStackReserve > m_stackBudget)
            return -1;
        return int(std::min<uintptr_t>(uintptr_t(kMaxDepth - m_depth),
                                       (m_stackBudget - used - kPlanStackReserve) / kPlanStackPerLevel));
    }
    // Whether the token walk could nest that many levels deeper without
    // meeting a limit.
    [[gnu::always_inline]] bool levelsAvailable(uint32_t levels) const
    {
        if (m_depth <= 0 || m_depth + int(levels) > kMaxDepth)
            return false;
        const uintptr_t here = uintptr_t(__builtin_frame_address(0));
        const uintptr_t used = m_stackBase > here ? m_stackBase - here : 0;
        return used + kPlanStackReserve + uintptr_t(levels) * kPlanStackPerLevel <= m_stackBudget;
    }
    [[gnu::always_inline]] VariableStoreWithName *lookupCached(const JyxToken::JyxTokenClass *name, bool create)
    {
        if (name->cacheGeneration == symbols.generation())
            return static_cast<VariableStoreWithName *>(name->cachedVariable);
        return lookupAndCache(name, create);
    }
    VariableStoreWithName *lookupAndCache(const JyxToken::JyxTokenClass *name, bool create);
    [[gnu::always_inline]] VariableStoreWithName *lookupPlanned(const JyxToken::JyxTokenClass *name, bool create,
                                                               VariableCache &cache)
    {
        if (cache.generation == symbols.generation())
            return cache.variable;
        VariableStoreWithName *v = lookupCached(name, create);
        if (v) {
            cache.variable = v;
            cache.generation = symbols.generation();
        }
        return v;
    }

    // ---- statements ----
    // plan: the if's plan, whose parts are tried first.
    void processBlock(VariableStore *destination, JyxProgramStore *cursor, JyxToken::JyxTokenClass *open,
                      bool valueWanted);
    void processIf(JyxProgramStore *cursor, Plan *plan = nullptr);
    // processIf without its wrap (interpreterw_planrun.cpp).
    void runIfChain(JyxProgramStore *cursor, Plan *plan);
    // One round of it after the condition: the branch taken and the other
    // skipped; true when an elseif follows whose condition is read next.
    bool runIfBranches(JyxProgramStore *cursor, Plan *plan, bool condition);
    // A branch of an if, run into a scratch value.
    void runPlannedBranch(Plan *branch, JyxProgramStore *cursor);
    void processWhile(JyxProgramStore *cursor, Plan *plan = nullptr);
    void processDoWhile(JyxProgramStore *cursor);
    void processFor(JyxProgramStore *cursor, Plan *plan = nullptr);
    void processReturn(VariableStore *destination, JyxProgramStore *cursor);
    bool conditionIsTrue(JyxProgramStore *cursor, Plan *plan = nullptr);

    // ---- expressions ----
    void evaluatePrimary(VariableStore *destination, JyxProgramStore *cursor, JyxToken::JyxTokenClass *token,
                         bool valueWanted, bool &isVariable);
    // What follows a primary: a call suffix and one operator with the rest
    // of the expression as its right operand.
    void continueExpression(VariableStore *destination, JyxProgramStore *cursor, bool isVariable);
    // Applies a binary operator kind; op is the token reported when the
    // kind has no rule.
    void applyOperator(VariableStore *left, const VariableStore &right, int32_t kind,
                       const JyxToken::JyxTokenClass *op, JyxProgramStore *cursor);
    void applyFoldedComparison(VariableStore *left, const JyxToken::JyxTokenClass *op);
    void reportBadToken(JyxProgramStore *cursor, const JyxToken::JyxTokenClass *token);
    // The longest text that may be made from inputs whose longest is
    // inputLength: a text may not grow past kMaxTextLength, and a longer one
    // (read from a file) may still shrink.
    static uint64_t textLimitFor(uint64_t inputLength) { return std::max<uint64_t>(kMaxTextLength, inputLength); }
    // Whether a text of that length is within textLimitFor(inputLength);
    // otherwise reportTextTooLong().
    static bool textLengthFits(JyxProgramStore *cursor, uint64_t length, uint64_t inputLength,
                               std::u16string_view suffix);
    // Records 2026121403 "text too long" + suffix + ": more than 16777216
    // characters".
    static void reportTextTooLong(JyxProgramStore *cursor, std::u16string_view suffix);
    void processFastRead(VariableStore *destination, JyxProgramStore *cursor);
    // statement: the assignment is a whole statement (no value wanted).
    void processFastAssign(VariableStore *destination, JyxProgramStore *cursor, bool statement);
    // The right operand of the operator just taken, when it is one integer
    // or one whole-expression variable; false (nothing read) otherwise.
    bool readSimpleOperand(VariableStore &right, JyxProgramStore *cursor);

    // ---- appending in place (interpreterw_append.cpp) ----
    // "$s = $s + ..." with $s a string and a right side that only reads,
    // the cursor after the "=": appends to $s itself and copies the result
    // into the destination unless droppedUnread. False (nothing done) for
    // any other assignment.
    bool appendInPlace(VariableStore *destination, JyxProgramStore *cursor, const JyxToken::JyxTokenClass *name,
                       uint32_t statementStart);
    static constexpr uint32_t kNotAStatement = UINT32_MAX;
    // Whether the value the statement from statementStart to statementEnd
    // writes into destination is dropped unread: destination is the scratch
    // value of the innermost DiscardScope and nothing after the statement
    // reads it before it is replaced or dropped.
    bool droppedUnread(const VariableStore *destination, const JyxProgramStore *cursor, uint32_t statementStart,
                       uint32_t statementEnd) const;
    // Whether a call statement's value, its destination, is dropped unread,
    // so that the called body may run with it as its own DiscardScope.
    [[gnu::always_inline]] bool callValueDropped(const VariableStore *destination, const JyxProgramStore *cursor,
                                                 uint32_t statementStart, uint32_t statementEnd) const
    {
        return m_discarded && m_discarded->value == destination
               && droppedUnread(destination, cursor, statementStart, statementEnd);
    }
    // A scratch value that a statement (close 0) or a block (from start to
    // its "}" at close) runs into and that is dropped when it ends.
    struct DiscardedValue {
        const VariableStore *value;
        const JyxProgramStore *program;
        uint32_t start;
        uint32_t close;
        const DiscardedValue *outer;
    };
    // Names the scratch value for as long as it lives.
    struct DiscardScope {
        [[gnu::always_inline]] DiscardScope(InterpreterW &i, const VariableStore *value, const JyxProgramStore *program,
                                            uint32_t start, uint32_t close)
            : interp(i), record{value, program, start, close, i.m_discarded}
        {
            i.m_discarded = &record;
        }
        [[gnu::always_inline]] ~DiscardScope() { interp.m_discarded = record.outer; }
        DiscardScope(const DiscardScope &) = delete;
        DiscardScope &operator=(const DiscardScope &) = delete;
        InterpreterW &interp;
        const DiscardedValue record;
    };
    // The "}" of the block at index, or 0 when no block starts there.
    static uint32_t blockCloseAt(const JyxProgramStore *program, uint32_t index);

    // ---- user functions and function values ----
    void processFunctionCall(VariableStore *destination, JyxProgramStore *cursor, JyxToken::JyxTokenClass *token);
    void processFunctionValue(VariableStore *destination, JyxProgramStore *cursor);
    void callFunctionValue(VariableStore *destination, JyxProgramStore *cursor, const VariableStore &function);
    bool isDestructiveFunctionsEnabledBuiltin(JyxProgramStore *cursor);

    // ---- variables ----
    // A resolved reference: the steps after the name, kept so that an
    // assignment can find its target again after the right side ran.
    struct ReferencePath;
    void processVariable(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted);
    bool processPlainVariable(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted);
    VariableStore *resolveReference(StrStoreW *nameText, JyxProgramStore *cursor, bool create,
                                    ReferencePath *path);
    VariableStore *lookupVariableName(StrStoreW *nameText, JyxProgramStore *cursor, bool create);
    VariableStore *processVariable_ProcessIndex(VariableStore *container, int32_t stepKind, JyxProgramStore *cursor,
                                                bool create, ReferencePath *path);
    // The reference's target found again, creating what is missing; null
    // (with the error recorded) for a negative position.
    VariableStore *walkPath(const ReferencePath &path, JyxProgramStore *cursor);
    void reportUndefinedVariable(JyxProgramStore *cursor, int32_t code, const ReferencePath &path);

    // ---- member calls (interpreterw_members.cpp) ----
    bool processMemberCall(VariableStore *destination, JyxProgramStore *cursor, VariableStore *subject,
                           JyxToken::JyxTokenClass *suffix);
    bool applyMember(VariableStore *destination, JyxProgramStore *cursor, VariableStore *subject,
                     JyxToken::JyxTokenClass *suffix);

    // ---- core built-ins (interpreterw_core.cpp) ----
    void builtinAddTarget(JyxProgramStore *cursor);
    void builtinProgressMessage(JyxProgramStore *cursor);
    void builtinCurrentTarget(VariableStore *destination, bool withRedirect);

    // ---- built-in dispatch (builtins.cpp) ----
    // Runs the built-in of the token's kind; false when the kind has none.
    bool callBuiltin(VariableStore *destination, JyxProgramStore *cursor, JyxToken::JyxTokenClass *token);
    int32_t candidateList(JyxProgramStore *cursor, int mode, const StrStoreW *text, int32_t number,
                          const VariableStore *subject, const char16_t *suffix);
    bool readIntegerArgument(JyxProgramStore *cursor, int32_t &value);

public:
    // Built-in routines (builtins_*.cpp); each reads its own arguments.
    int32_t builtinBeginsWith(JyxProgramStore *cursor, int mode);
    int32_t builtinEndsWith(JyxProgramStore *cursor, int mode);
    int32_t builtinStrCmp(JyxProgramStore *cursor, int variant);
    int32_t builtinStrpos(JyxProgramStore *cursor);
    int32_t builtinStripos(JyxProgramStore *cursor);
    int32_t builtinStrlen(JyxProgramStore *cursor);
    void builtinGetMidString(StrStoreW *result, JyxProgramStore *cursor);
    void builtinReplaceString(StrStoreW *result, JyxProgramStore *cursor, int caseFlag);
    void builtinTrimFamily(VariableStore *result, JyxProgramStore *cursor, int which);
    void builtinCaseMap(VariableStore *result, JyxProgramStore *cursor, bool upper);
    void builtinToInt(VariableStore *result, JyxProgramStore *cursor);
    void builtinToString(VariableStore *result, JyxProgramStore *cursor);
    void builtinToStringF(VariableStore *result, JyxProgramStore *cursor);
    void builtinPluralize(StrStoreW *result, JyxProgramStore *cursor);

    int32_t builtinIsDefined(JyxProgramStore *cursor);
    int32_t builtinIsSet(JyxProgramStore *cursor, bool any);
    void builtinUnset(JyxProgramStore *cursor);
    void builtinUnDefine(JyxProgramStore *cursor);
    int32_t builtinSetInt(JyxProgramStore *cursor);
    void builtinSetToVar(VariableStore *subject, JyxProgramStore *cursor);
    int32_t builtinHasValue(VariableStore *subject, JyxProgramStore *cursor, bool noCase);
    void builtinInsert(VariableStore *subject, JyxProgramStore *cursor);
    int32_t builtinGetValueInt(JyxProgramStore *cursor, JyxToken::JyxTokenClass *token);
    double builtinGetValueFloat(JyxProgramStore *cursor);
    void builtinGetValueString(StrStoreW *result, JyxProgramStore *cursor, JyxToken::JyxTokenClass *token);
    void builtinJsonDecode(VariableStore *result, JyxProgramStore *cursor);
    void builtinJsonEncode(VariableStore *result, JyxProgramStore *cursor);

    void builtinReadFile(VariableStore *result, JyxProgramStore *cursor);
    int32_t builtinWriteFile(JyxProgramStore *cursor);
    void builtinDeleteFile(VariableStore *result, JyxProgramStore *cursor);
    void builtinExists(VariableStore *result, JyxProgramStore *cursor, bool folder);
    void builtinGetFileInfo(VariableStore *result, JyxProgramStore *cursor);
    int32_t builtinShellExecute(JyxProgramStore *cursor);
    void builtinSetPriority(JyxProgramStore *cursor);
    void builtinSleep(JyxProgramStore *cursor);
    int32_t builtinPlaySound(JyxProgramStore *cursor);
    int32_t builtinRandom(JyxProgramStore *cursor);
    void builtinClearCookies(JyxProgramStore *cursor);

    int32_t builtinMatch(JyxProgramStore *cursor, int mode);
    int32_t builtinMatchNumber(JyxProgramStore *cursor);
    int32_t builtinMatchRegEx(JyxProgramStore *cursor);
    void builtinReplaceRegEx(VariableStore *result, JyxProgramStore *cursor);
    void builtinUrlCoding(StrStoreW *result, JyxProgramStore *cursor, bool encode);
    void builtinDateTime(VariableStore *result, JyxProgramStore *cursor, bool time);

    void builtinEval(VariableStore *result, JyxProgramStore *cursor);
    int32_t builtinCheckVersion(JyxProgramStore *cursor);
    void builtinGetSourceLine(VariableStore *result, JyxProgramStore *cursor);
    int32_t builtinCheckArray(JyxProgramStore *cursor);
    int32_t builtinCheckArrayKeys(JyxProgramStore *cursor);
    int32_t builtinCheckString(JyxProgramStore *cursor);
    int32_t builtinCheckStringEx(JyxProgramStore *cursor);
    void builtinConvertString(StrStoreW *result, JyxProgramStore *cursor, bool extended);
    void builtinDissect(VariableStore *result, JyxProgramStore *cursor);

private:
    IntStoreW zeroArray{1, 0};
    ScriptHost m_defaultHost;
    ScriptHost *m_host = &m_defaultHost;
    ErrorStoreW errorStore;
    StrStoreW text;
    StrStoreExW locatedText;
    std::unique_ptr<JyxProgramStore> program;
    std::unique_ptr<ScriptRegex> regEx;
    JyxStackClassT<StrStoreW> textPool;
    JyxStackClassT<VariableStore> valuePool;
    uint8_t destructiveFunctions = 0;
    SymbolValueStoreW symbols;

    int m_depth = 0;
    uintptr_t m_stackBase = 0;
    // How far below m_stackBase the run may go (measured at its first level).
    uintptr_t m_stackBudget = kUnknownStackBudget;
    uint32_t m_statementCount = 0;
    uint32_t m_stopCheckMask = kStopCheckInterval - 1;
    // Statements left until the next count to look at, of m_stopStride
    // counted from m_statementCount.
    uint32_t m_stopCountdown = kStopCheckInterval;
    uint32_t m_stopStride = kStopCheckInterval;
    bool m_plansEnabled = true;
    const DiscardedValue *m_discarded = nullptr;
};
