// eval, the version test, getSourceLine and the argument readers of the
// check, conversion and dissection engines.
#include "script/interpreterw.h"

#include "script/valuechecks.h"
#include "support/stringarraystorew.h"

namespace {

// The version that checkVersion compares with; kept as a floating-point number because scripts
// pass one.
constexpr double kProgramVersion = 17.04;
// The two codes let a caller tell code that could not be read from code that failed while running;
// builtinEval chooses between them.
constexpr int32_t kErrorEvalSyntax = 2014052101;
constexpr int32_t kErrorEvalRun = 2014052102;

// The code ran out of tokens where more was needed: it is incomplete, a
// fault of its syntax however far it ran.
bool endedEarly(const JyxProgramStore &program)
{
    // Looks only at the code in the program's error store. That store has to be the program's own,
    // or an error of the calling script could be mistaken for one of the evaluated code.
    return program.errorStore->getCode() == JyxProgramStore::kErrorNoMoreTokens;
}

} // namespace

// Runs a text as a program of its own and leaves its result in result. Errors of the inner program
// are gathered apart and then recorded once on the caller's cursor, behind a prefix that tells
// syntax from execution.
void InterpreterW::builtinEval(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for eval()";
    jyxWrapExceptions(u"2014052100: ", [&] {
        // Cleared first, so that a failure before the run leaves no stale value in the
        // destination.
        result->reset();
        PooledText code(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(code.get(), cursor);
        // The call must be complete before any of its code runs; a missing ")" therefore stops the
        // eval without side effects from the evaluated text.
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return;
        // An eval counts as many levels: each nested one keeps a program of
        // its own and wraps the error text of the one inside.
        const HeldLevels extra(*this, kEvalLevels - 1);
        // Takes the last of the kEvalLevels levels, after the others are held, so its check sees
        // the full cost of this eval. Both objects must live until runStatements is done; they are
        // declared in this scope for that reason.
        const LevelGuard level(*this, cursor);
        if (!level.ok)
            return;
        JyxProgramStore program;
        // Needs to happen before tokenize: from here on errors land in the program's store, where
        // endedEarly can read them and the wrapping below can add its prefix.
        program.makeOwnErrorStore();
        StrStoreExW source(code->view());
        program.tokenize(source, 0);
        // Nothing runs when the text cannot be split into tokens, so a fault found at this stage
        // has no side effects.
        if (program.hasError()) {
            std::u16string message(u"eval() tokenize/syntax error: ");
            message.append(program.errorStore->getErrorString().view());
            cursor->errorStore->setError(kErrorEvalSyntax, message.c_str());
            return;
        }
        try {
            // result is handed straight to the run, so statements that finished before a failure
            // may already have set it.
            runStatements(result, &program);
        } catch (const JyxException &) {
            // Code cut short mid-statement ends its run this way; its error
            // says what is missing. Any other failure is the program's own.
            if (!endedEarly(program))
                throw;
        }
        // Reached after a normal return and also after a swallowed exception. A run can record an
        // error without throwing, so the store has to be asked in both cases.
        if (!program.hasError())
            return;
        // Code cut short gets the same code and prefix as a tokenizer error, 2014052101; any other
        // recorded error gives 2014052102. A script thus sees incomplete code as one kind of
        // fault, wherever it was noticed.
        const bool syntax = endedEarly(program);
        std::u16string message(syntax ? u"eval() tokenize/syntax error: " : u"eval() execute error: ");
        message.append(program.errorStore->getErrorString().view());
        cursor->errorStore->setError(syntax ? kErrorEvalSyntax : kErrorEvalRun, message.c_str());
    });
}

// Answers whether the program is at least as new as the version asked for: 17.0 gives 1 and 18
// gives 0.
int32_t InterpreterW::builtinCheckVersion(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for checkVersion()";
    return jyxWrapExceptions(u"2011041306: ", [&] {
        PooledValue value(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateExpression(value.get(), cursor, true);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        // Only numbers are compared. A text such as "17" gives 0 without an error, just like a
        // version that is too new.
        if (!value->isInteger() && !value->isFloat())
            return 0;
        return value->floatValue() <= kProgramVersion ? 1 : 0;
    });
}

void InterpreterW::builtinGetSourceLine(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for getSourceLine()";
    jyxWrapExceptions(u"2012101500: ", [&] {
        result->reset();
        int32_t ignored = 0;
        if (cursor->expectLeftParenthesis(kSuffix) && readIntegerArgument(cursor, ignored))
            cursor->expectRightParenthesis(kSuffix);
    });
}

// Reads flags, kind and the array in that order and leaves the judgement to checkArrayRP. That
// routine gets the cursor's error store, so whatever it records stops the calling script like any
// other error.
int32_t InterpreterW::builtinCheckArray(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for checkArray()";
    return jyxWrapExceptions(u"2013070501: ", [&] {
        int32_t flags = 0;
        int32_t kind = 0;
        PooledValue array(*this);
        // The order within the condition is the order of the arguments in the script: || stops at
        // the first failure, and nothing behind it is read.
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, flags)
            || !cursor->expectComma(kSuffix) || !readIntegerArgument(cursor, kind) || !cursor->expectComma(kSuffix))
            return 0;
        evaluateExpression(array.get(), cursor, true);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        return checkArrayRP(this, cursor->errorStore, flags, kind, array.get());
    });
}

// The argument list depends on its own first two values. Mode 1 may have extra integers before the
// array and takes key names after it; other modes take the array alone.
int32_t InterpreterW::builtinCheckArrayKeys(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for checkArrayKeys()";
    return jyxWrapExceptions(u"2016091208: ", [&] {
        int32_t flags = 0;
        int32_t mode = 0;
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, flags)
            || !cursor->expectComma(kSuffix) || !readIntegerArgument(cursor, mode) || !cursor->expectComma(kSuffix))
            return 0;
        if (mode == 1) {
            int32_t unused = 0;
            // Bits 0x2 and 0x4 each announce one more integer before the array. With flags 6 two
            // are read, with flags 4 one. They have to be consumed, or the array would be looked
            // for in the wrong place.
            if ((flags & 0x2) && (!readIntegerArgument(cursor, unused) || !cursor->expectComma(kSuffix)))
                return 0;
            if ((flags & 0x4) && (!readIntegerArgument(cursor, unused) || !cursor->expectComma(kSuffix)))
                return 0;
        }
        PooledValue array(*this);
        evaluateExpression(array.get(), cursor, true);
        if (cursor->hasError())
            return 0;
        StringArrayStoreW names;
        // One pooled text is reused for each name. In other modes names stays empty, and a comma
        // after the array fails at the check for the ")".
        if (mode == 1) {
            PooledText name(*this);
            while (cursor->takeComma()) {
                evaluateAsText(name.get(), cursor);
                if (cursor->hasError())
                    return 0;
                names.addStringEx2(name.get(), nullptr, 0x20);
            }
        }
        if (!cursor->expectRightParenthesis(kSuffix))
            return 0;
        return checkArrayKeysRP(this, cursor->errorStore, mode, array.get(), &names);
    });
}

// Reading starts with the flags, with no test for an opening parenthesis. The text is checked only
// after the closing one was found, so a malformed call never reaches checkStringRP.
int32_t InterpreterW::builtinCheckString(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for checkString()";
    return jyxWrapExceptions(u"2011041224: ", [&] {
        int32_t flags = 0;
        PooledText text(*this);
        if (!readIntegerArgument(cursor, flags) || !cursor->expectComma(kSuffix))
            return 0;
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        return checkStringRP(this, cursor->errorStore, flags, text.get());
    });
}

// Differs from builtinCheckString by a second integer, kind, between the flags and the text.
int32_t InterpreterW::builtinCheckStringEx(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for checkStringEx()";
    return jyxWrapExceptions(u"2011041225: ", [&] {
        int32_t flags = 0;
        int32_t kind = 0;
        PooledText text(*this);
        if (!readIntegerArgument(cursor, flags) || !cursor->expectComma(kSuffix) || !readIntegerArgument(cursor, kind)
            || !cursor->expectComma(kSuffix))
            return 0;
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        return checkStringExRP(this, cursor->errorStore, flags, kind, text.get(), 0);
    });
}

// Both forms take the same arguments; extended picks the engine, the error tag and the suffix. An
// early return leaves result as the caller prepared it, which from callBuiltin is an empty string.
void InterpreterW::builtinConvertString(StrStoreW *result, JyxProgramStore *cursor, bool extended)
{
    const char16_t *suffix = extended ? u" for process_convertStringEx()" : u" for process_convertString()";
    jyxWrapExceptions(extended ? u"2011041234: " : u"2011041233: ", [&] {
        int32_t selector = 0;
        PooledText text(*this);
        if (!cursor->expectLeftParenthesis(suffix) || !readIntegerArgument(cursor, selector)
            || !cursor->expectComma(suffix))
            return;
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(suffix))
            return;
        if (extended)
            convertStringExRP(this, cursor->errorStore, result, selector, text.get(), 0);
        else
            convertStringRP(this, cursor->errorStore, result, selector, text.get());
    });
}

void InterpreterW::builtinDissect(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for dissect()";
    jyxWrapExceptions(u"2013020100: ", [&] {
        result->reset();
        int32_t kind = 0;
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, kind))
            return;
        // Set once the kind is known: a failure from here on leaves an array behind, while a
        // failure before it leaves the reset value.
        result->setType(VariableStore::kArray);
        PooledText text(*this);
        if (!cursor->expectComma(kSuffix))
            return;
        evaluateAsText(text.get(), cursor);
        if (cursor->hasError())
            return;
        char16_t separator = 0;
        // Only kind 7 has a separator, and it comes before the style. So dissect(7, t, ";", 2)
        // gives separator ";" and style 2, while in dissect(3, t, 2) the third argument is already
        // the style.
        if (kind == 7 && cursor->takeComma()) {
            PooledValue value(*this);
            evaluateExpression(value.get(), cursor, true);
            if (cursor->hasError())
                return;
            // Just the first character counts, so ";x" separates at ";". A value that is not a
            // string leaves the separator at 0, the same as when none is given.
            if (value->isString())
                separator = value->stringText().getString()[0];
        }
        int32_t style = 0;
        if (cursor->takeComma() && !readIntegerArgument(cursor, style))
            return;
        if (!cursor->expectRightParenthesis(kSuffix))
            return;
        // The style is cut to its low eight bits on the way: 257 would arrive as 1.
        dissectRP(this, cursor->errorStore, result, kind, separator, text.get(), nullptr, uint8_t(style));
    });
}
