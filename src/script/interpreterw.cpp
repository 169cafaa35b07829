// The interpreter object: loading functions files, calling user functions,
// function values and the limits of a run.
#include "script/interpreterplan.h"

#include "support/filestorew.h"
#include "script/scriptregex.h"
#include "script/scriptstack.h"

using JyxToken::JyxTokenClass;

namespace {

// The tag processFunctionValue hands to jyxWrapExceptions; the tags of the other wrapped calls
// here are class members, since prepared plans stand for those layers too.
constexpr std::u16string_view kTagProcessFunctionValue = u"2014052800: ";
constexpr char16_t kSuffixDefinition[] = u" for function definition";
constexpr char16_t kSuffixCall[] = u" for function call";
constexpr char16_t kSuffixFunctionValue[] = u" for function()";
constexpr char16_t kTextNonFunction[] = u"function call for non-function";
constexpr char16_t kTextTooDeep[] =
    u"script nesting too deep: more than 100000 levels of calls, eval or nested expressions";
// The limit is spelled out inside the text, so changing kMaxDepth alone stops the build here.
static_assert(InterpreterW::kMaxDepth == 100000, "the text names the limit");
constexpr char16_t kTextStopped[] = u"script stopped on request";
constexpr int32_t kEngineDestructiveFlags = 1039;

// Replaces the caller's errors rather than adding to them: a file without an error store clears
// them, so a later errors->hasError() speaks of this file alone.
void copyErrorOf(const FileStoreW &file, ErrorStoreW *errors)
{
    if (!errors)
        return;
    if (const ErrorStoreW *fileErrors = file.getErrors())
        *errors = *fileErrors;
    else
        errors->clear();
}

} // namespace

InterpreterW::InterpreterW(ScriptHost *host)
{
    setHost(host);
}

InterpreterW::~InterpreterW() = default;

void InterpreterW::loadDestructiveFunctionsFlag(int32_t configurationHandle)
{
    // The cast keeps the low eight bits of the flag word.
    destructiveFunctions =
        configurationHandle < 0 ? 0 : uint8_t(m_host->getEngineFlags(configurationHandle, kEngineDestructiveFlags));
}

VariableStore *InterpreterW::globalVariable(const char16_t *name)
{
    return symbols.findOrAddValue(name);
}

const ScriptRegex &InterpreterW::regexSyntaxMatcher()
{
    // Compiled on the first request and kept in regEx for later ones.
    if (!regEx) {
        // Group 1 describes a whole expression and calls itself with (?1) for what stands inside
        // parentheses. "a(b|c)*" matches; "a(b" does not, for want of its ")", nor does "*a",
        // whose quantifier has nothing before it.
        static constexpr char16_t kSyntaxPattern[] =
            u"^((?:(?:[^?+*{}()[\\]\\\\|]+|\\\\.|\\[(?:\\^?\\\\.|\\^[^\\\\]|[^\\\\^])(?:[^\\]\\\\]+|\\\\.)*\\]|\\((?:\\?[:=!]|\\?<[=!]|\\?>)?(?1)??\\)|\\(\\?(?:R|[+-]?\\d+)\\))(?:(?:[?+*]|\\{\\d+(?:,\\d*)?\\})[?+]?)?|\\|)*)$";
        regEx = std::make_unique<ScriptRegex>(kSyntaxPattern, 0);
    }
    return *regEx;
}

// ---- loading ----

void InterpreterW::setProgram(std::unique_ptr<JyxProgramStore> store)
{
    // Destroys the previous store with its tokens, so no run may still be walking them. The
    // variables in symbols are untouched and outlive the change.
    program = std::move(store);
}

bool InterpreterW::loadFunctionsFile(ErrorStoreW *errors, const char16_t *names, uint32_t flags)
{
    // The old program goes before anything is read: after a failed read there is none, and
    // callUserFunction answers kCallNoProgram.
    program.reset();
    FileStoreW lines;
    if (!(flags & kLoadList)) {
        // 65001 is the code page number of UTF-8.
        if (lines.loadFile(names, "rb", 65001, 0) < 0) {
            copyErrorOf(lines, errors);
            return errors && errors->hasError();
        }
    } else {
        VariableStore list;
        list.setFromSplitText(names, StrStoreW(u";"));
        const VariableStore::ArrayData *files = list.getArray();
        for (uint32_t i = 0; i < files->count; ++i) {
            const StrStoreW &name = files->at(i)->stringText();
            // Skips the empty names that a doubled or trailing ";" can leave.
            if (name.isEmpty())
                continue;
            FileStoreW one;
            if (one.loadFile(name.getString(), "rb", 65001, 0) < 0) {
                // One unreadable file fails the whole list; the lines gathered so far are dropped.
                copyErrorOf(one, errors);
                return errors && errors->hasError();
            }
            // The files become one text with one function list, so definitions of the same name
            // from several files all run when that name is called.
            lines.appendLinesFrom(one);
        }
    }
    StrStoreW all;
    lines.getAllText(all, 0);
    return loadFunctionsText(errors, all);
}

bool InterpreterW::loadFunctionsText(ErrorStoreW *errors, const StrStoreW &functionsText)
{
    auto store = std::make_unique<JyxProgramStore>();
    store->makeOwnErrorStore();
    StrStoreExW located(functionsText.view());
    store->tokenize(located, JyxProgramStore::kBuildFunctionList);
    if (errors) {
        // The tokenizer reports into the store's own error store; the caller gets a copy, or a
        // cleared store when there was nothing to report.
        if (store->hasError())
            *errors = *store->errorStore;
        else
            errors->clear();
    }
    // Installed even when tokenizing recorded an error; the return value tells the caller.
    setProgram(std::move(store));
    return errors && errors->hasError();
}

// ---- limits ----

uintptr_t InterpreterW::measureStackBudget(uintptr_t base)
{
    const qx::script::StackRange stack = qx::script::currentStackRange();
    // A low end of 0 stands for an unknown range, and a base outside the range means this frame is
    // not on the stack that was measured.
    if (stack.low == 0 || base <= stack.low || base > stack.high)
        return kUnknownStackBudget;
    const uintptr_t left = base - stack.low;
    // With 8 MiB left the budget is 7 MiB, with 1 MiB it is 512 KiB. Both rules give 1 MiB at 2
    // MiB left, so the budget does not jump there.
    return left > 2 * kStackReserve ? left - kStackReserve : left / 2;
}

// Reached from enterLevel at the first level, at every eighth and beyond the limit. m_depth
// already counts the new level, and LevelGuard takes it back even when this returns false.
bool InterpreterW::enterLevelChecked(JyxProgramStore *cursor)
{
    // Level 1 starts a new run, perhaps on another stack than the last, so base and budget are
    // measured afresh.
    if (m_depth == 1) {
        m_stackBase = uintptr_t(__builtin_frame_address(0));
        m_stackBudget = measureStackBudget(m_stackBase);
    }
    const uintptr_t here = uintptr_t(__builtin_frame_address(0));
    // The stack grows downwards; a frame above the base counts as nothing used.
    const uintptr_t used = m_stackBase > here ? m_stackBase - here : 0;
    if (m_depth <= kMaxDepth && used <= m_stackBudget)
        return true;
    // An error already recorded stays, so the first cause is the one reported.
    if (!cursor->hasError())
        cursor->reportError(kErrorTooDeep, kTextTooDeep);
    return false;
}

void InterpreterW::setStopCheckInterval(uint32_t statements)
{
    // Statements run under the old mask must be counted before the countdown is set anew from the
    // count.
    syncStopCount();
    // 256 gives mask 255; both 0 and 1 give mask 0, which asks the host at every statement.
    m_stopCheckMask = statements ? statements - 1 : 0;
    scheduleStopCheck();
}

void InterpreterW::syncStopCount()
{
    // With a stride of 256 and 200 left, 56 statements are added and the stride becomes 200, so
    // that none is counted twice.
    m_statementCount += m_stopStride - m_stopCountdown;
    m_stopStride = m_stopCountdown;
}

void InterpreterW::scheduleStopCheck()
{
    // A mask of low bits (a power of two) comes round at a known distance;
    // any other is looked at on every statement.
    const bool lowBits = (m_stopCheckMask & (m_stopCheckMask + 1)) == 0;
    // With mask 255 and a count of 300, 300 & 255 is 44 and the stride 212, which leads to 512,
    // the next multiple of 256.
    m_stopStride = lowBits ? m_stopCheckMask + 1 - (m_statementCount & m_stopCheckMask) : 1;
    m_stopCountdown = m_stopStride;
}

bool InterpreterW::stopCheckDue(JyxProgramStore *cursor)
{
    // The countdown reached 0, so the whole stride has run.
    m_statementCount += m_stopStride;
    scheduleStopCheck();
    // True means go on. After a stride of 1 the count may still have bits of the mask, and then
    // the host is not asked.
    return (m_statementCount & m_stopCheckMask) != 0 || askStop(cursor);
}

bool InterpreterW::askStop(JyxProgramStore *cursor)
{
    if (!m_host->isStopRequested())
        return true;
    if (!cursor->hasError())
        cursor->reportError(kErrorStopped, kTextStopped);
    return false;
}

// ---- user functions ----

int InterpreterW::callUserFunction(VariableStore *result, ErrorStoreW *errors, const StrStoreW &name, int index,
                                   uint32_t flags)
{
    if (!program)
        return kCallNoProgram;
    // A nested call stays on the stack its run already has.
    if (m_depth > 0)
        return callUserFunctionHere(result, errors, name, index, flags);
    // A run from outside goes on the script stack, as deep on every thread.
    struct Call {
        InterpreterW *self;
        VariableStore *result;
        ErrorStoreW *errors;
        const StrStoreW *name;
        int index;
        uint32_t flags;
        int status;
    } call{this, result, errors, &name, index, flags, kCallDone};
    // Captures nothing, so that it can be passed as a plain function with a context pointer; the
    // arguments and the status travel in call.
    const auto run = [](void *context) {
        Call &c = *static_cast<Call *>(context);
        c.status = c.self->callUserFunctionHere(c.result, c.errors, *c.name, c.index, c.flags);
    };
    // False must mean that run was not called, or the function would run twice. The call then uses
    // the current thread's stack, within the budget measured at level 1.
    if (qx::script::runOnScriptStack(run, &call))
        return call.status;
    return callUserFunctionHere(result, errors, name, index, flags);
}

// Needs a non-null errors. Problems in the script leave the status at kCallDone and are found in
// errors only.
int InterpreterW::callUserFunctionHere(VariableStore *result, ErrorStoreW *errors, const StrStoreW &name, int index,
                                       uint32_t flags)
{
    return jyxWrapExceptions(kTagCallUserFunction, [&] {
        JyxProgramStore &prg = *program;
        const int entry = index < 0 ? prg.findFunction(name, 0) : index;
        if (!(flags & kCallKeepErrors))
            errors->clear();
        // The caller's store collects the errors of the call; the program's
        // own store comes back afterwards.
        ErrorStoreW *savedStore = prg.errorStore;
        const uint32_t savedOwnership = prg.flags & JyxProgramStore::kOwnsErrorStore;
        prg.errorStore = errors;
        // While the store is borrowed the program must not count as its owner, or it could free
        // the caller's store.
        prg.flags &= ~JyxProgramStore::kOwnsErrorStore;
        const uint32_t savedCursor = prg.cursor;
        // Its destructor puts the state back on every way out, exceptions and early returns
        // included. A nested call in the same program thus finds its cursor where it left it.
        struct Restore {
            JyxProgramStore &prg;
            ErrorStoreW *store;
            uint32_t ownership;
            uint32_t cursor;
            ~Restore()
            {
                prg.cursor = cursor;
                prg.stopFlag = 0;
                prg.errorStore = store;
                prg.flags |= ownership;
            }
        } restore{prg, savedStore, savedOwnership, savedCursor};

        if ((flags & kCallAnnounce) && entry >= 0 && m_host->isMessageLevelEnabled(3)) {
            StrStoreW line(u"Executing user function ");
            line.append(name).append(u"()...");
            m_host->addMessage(3, line, 1);
        }
        bool ran = false;
        // Runs every definition of the name in turn. Each pass resets the result, so the value of
        // the last one run remains.
        for (int e = entry; e >= 0; e = prg.nextFunction(e, name)) {
            prg.cursor = prg.functionList->items[e]->ownerValue;
            if (!prg.expectLeftParenthesis(kSuffixDefinition) || !prg.expectRightParenthesis(kSuffixDefinition))
                return kCallDone;
            result->reset();
            // Set before the level is entered, so that a call refused for its depth is not
            // reported as an undefined function as well.
            ran = true;
            {
                const LevelGuard level(*this, &prg);
                if (!level.ok)
                    break;
                // A flag left set would be taken for a return by the check after the body.
                prg.stopFlag = 0;
                executeStatement(result, &prg, false);
            }
            if (prg.stopFlag) {
                // The value of a return anywhere in the body is the call's.
                result->moveFrom(prg.returnValue);
                prg.stopFlag = 0;
            }
            if (errors->hasError())
                break;
        }
        // Holds only when no entry was found. The error store is still swapped here, so
        // reportError writes into errors.
        if (!ran) {
            if (flags & kCallMissingIsNoError)
                return kCallNoSuchFunction;
            std::u16string message(u"call to undefined function '");
            message.append(name.view());
            message += u"()'";
            prg.reportError(kErrorUndefinedFunction, message);
        }
        return kCallDone;
    });
}

void InterpreterW::processFunctionCall(VariableStore *destination, JyxProgramStore *cursor, JyxTokenClass *token)
{
    if (cursor->hasError())
        return;
    jyxWrapExceptions(kTagProcessFunctionCall, [&] {
        const StrStoreW &name = *token;
        if (!program) {
            std::u16string message(u"call to undefined function '");
            message.append(name.view());
            message += u"()'";
            cursor->reportError(kErrorUndefinedFunction, message);
            return;
        }
        // The entry is kept in the token: looking the name up on every call
        // costs more than many a function's body.
        const uint32_t serial = program->functionListSerial();
        // A serial of 0 is never taken as a match, so the name is then looked up each time. A
        // changed serial drops an entry that may point elsewhere in the new list.
        if (serial == 0 || token->calledSerial != serial) {
            token->calledEntry = program->findFunction(name, 0);
            token->calledSerial = serial;
        }
        // A call in a program of its own (eval, a function value) reports
        // into that program's store.
        callUserFunction(destination, cursor->errorStore, name, token->calledEntry, kCallKeepErrors);
        if (cursor->hasError())
            return;
        // The "()" of the call is read only after the body ran, the cursor being back where the
        // call started; there is no room for arguments.
        if (cursor->expectLeftParenthesis(kSuffixCall))
            cursor->expectRightParenthesis(kSuffixCall);
    });
}

void InterpreterW::processFunctionValue(VariableStore *destination, JyxProgramStore *cursor)
{
    jyxWrapExceptions(kTagProcessFunctionValue, [&] {
        destination->reset();
        if (!cursor->expectLeftParenthesis(kSuffixFunctionValue) || !cursor->expectRightParenthesis(kSuffixFunctionValue))
            return;
        // The value becomes a program even if no body follows.
        JyxProgramStore *store = destination->setNewProgram();
        const JyxTokenClass *open = cursor->peekToken();
        if (!open || open->kind != TokenKind::kOpenBrace)
            return;
        ++cursor->cursor;
        // Without a recorded partner the end of the body is unknown.
        if (!(open->flags & JyxToken::kFlagRelatedIndex))
            return;
        // The cursor already stands behind the "{". With "{" at 40 and "}" at 55, 16 tokens are
        // copied to 0..15, and a related index of 55 becomes 15.
        const uint32_t first = cursor->cursor - 1;
        const uint32_t last = uint32_t(open->value);
        store->tokens = new JyxTokenArray();
        store->flags |= JyxProgramStore::kOwnsTokens;
        store->tokens->reserveSlots(last - first + 1);
        for (uint32_t i = first; i <= last; ++i) {
            auto copy = std::make_unique<JyxTokenClass>(*cursor->tokenAt(i));
            // The copy starts without a cached variable and finds its own on first use.
            copy->cachedVariable = nullptr;
            copy->cacheGeneration = 0; // no table has generation 0
            if (copy->flags & JyxToken::kFlagRelatedIndex)
                copy->value -= int32_t(first);
            store->tokens->appendPointer(copy.release());
        }
        store->tokenCount = store->tokens->inarray;
        // The source is copied as well, so the value does not depend on the life of the program
        // that defined it.
        if (cursor->source) {
            store->source = new StrStoreW(*cursor->source);
            store->flags |= JyxProgramStore::kOwnsSource;
        }
        cursor->cursor = last + 1;
    });
}

void InterpreterW::callFunctionValue(VariableStore *destination, JyxProgramStore *cursor, const VariableStore &function)
{
    // The "(" is already behind the cursor here.
    if (!cursor->expectRightParenthesis(kSuffixCall))
        return;
    const VariableStore::ProgramHolder *holder = function.getProgramHolder();
    if (!holder) {
        cursor->reportError(kErrorNonFunction, kTextNonFunction);
        destination->reset();
        return;
    }
    // The call keeps the program alive even when the value itself is
    // replaced while it runs.
    const std::shared_ptr<const JyxProgramStore> keep = holder->program;
    if (!keep || !keep->tokens) {
        destination->reset();
        return;
    }
    // Each call gets a store, and so a cursor, of its own over the shared tokens, which lets a
    // function value call itself. Errors go straight to the caller's store.
    JyxProgramStore temporary;
    temporary.shareTokensFrom(*keep);
    temporary.useErrorStore(cursor->errorStore);
    evaluateExpression(destination, &temporary, true);
}
