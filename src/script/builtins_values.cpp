// Value and variable built-ins: isDefined, isSet, isSetAny, unset,
// unDefine, setInt, the members setToVar and insert, the selectors and the
// JSON pair.
#include "script/interpreterw.h"

using JyxToken::JyxTokenClass;

namespace {

// Lets a script test, change and remove its variables, read values by selector, and convert values
// to and from JSON. Two kinds of argument must be kept apart: some methods evaluate an expression
// to get a variable's name and go to the symbol table, while others need a reference in the source
// and resolve it to the stored value, which may be null. Changes take effect as the arguments are
// read, so an error later in a list does not undo earlier ones.
constexpr int32_t kErrorVariableReference = 2012053002;
constexpr int32_t kErrorIsSetAnyReference = 2016090906;
constexpr int32_t kErrorJsonReference = 2014040400;
constexpr char16_t kTextDecodeTooDeep[] = u"JSON nested too deep for json_decode(): more than 512 levels";
constexpr char16_t kTextEncodeTooDeep[] = u"value nested too deep for json_encode(): more than 512 levels";
// Both messages spell out the number 512, so changing the limit stops the build until they are
// changed too.
static_assert(VariableStore::kMaxNesting == 512, "the texts name the nesting limit");

// The single integer tokenizing folded into a selector built-in, if any.
bool foldedSelector(const JyxTokenClass *token, int32_t &selector)
{
    // The flag alone is not enough: the list must exist and hold exactly one integer. Otherwise
    // selector is untouched and the caller parses the argument from the cursor.
    if (!(token->flags & JyxToken::kFlagFoldedArgs) || !token->auxData || !token->auxData->intList
        || token->auxData->intList->getCount() != 1)
        return false;
    selector = (*token->auxData->intList)[0];
    return true;
}

} // namespace

// Takes the name as text and asks only whether the symbol table has an entry. A variable emptied
// by unset() still counts as defined, though isSet() gives 0 for it.
int32_t InterpreterW::builtinIsDefined(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for isDefined()";
    return jyxWrapExceptions(u"2011041261: ", [&] {
        PooledText name(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateAsText(name.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        return symbols.findIndex(name->getString(), name->getStringLength()).index >= 0 ? 1 : 0;
    });
}

int32_t InterpreterW::builtinIsSet(JyxProgramStore *cursor, bool any)
{
    const char16_t *suffix = any ? u" for isSetAny()" : u" for isSet()";
    return jyxWrapExceptions(any ? u"2016090905: " : u"2012053001: ", [&] {
        // isSet() starts at 1 and any unset reference clears it; isSetAny() starts at 0 and any
        // set one raises it. With one set and one unset variable, the results are 0 and 1.
        int32_t result = any ? 0 : 1;
        PooledText name(*this);
        for (;;) {
            if (!cursor->isVariableReferenceNext()) {
                // An error already recorded is kept, not replaced by the more general message.
                if (!cursor->hasError()) {
                    if (any)
                        cursor->reportError(kErrorIsSetAnyReference, u"variable reference required for isSetAny()");
                    else
                        cursor->reportError(kErrorVariableReference, u"variable reference required for isSet()");
                }
                return 0;
            }
            const VariableStore *value = resolveVariableReference(name.get(), cursor, false);
            if (cursor->hasError())
                return 0;
            // A null pointer, for a reference that leads to no value, counts as not set, just like
            // an undefined value.
            const bool set = value && !value->isUndefined();
            if (any && set)
                result = 1;
            if (!any && !set)
                result = 0;
            // The loop goes on even when the result is already settled, because the cursor has to
            // move past the remaining references.
            if (!cursor->takeComma())
                break;
        }
        // A list that is not closed properly gives 0, whatever was found.
        return cursor->expectRightParenthesis(suffix) ? result : 0;
    });
}

void InterpreterW::builtinUnset(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for unset()";
    if (!cursor->expectLeftParenthesis(kSuffix))
        return;
    PooledText name(*this);
    for (;;) {
        if (!cursor->isVariableReferenceNext()) {
            if (!cursor->hasError())
                cursor->reportError(kErrorVariableReference, u"variable reference required for unset()");
            return;
        }
        VariableStore *value = resolveVariableReference(name.get(), cursor, false);
        if (cursor->hasError())
            return;
        // The value becomes undefined but its entry stays in place. A reference that resolves to
        // nothing is passed over without an error.
        if (value)
            value->reset();
        if (!cursor->takeComma())
            break;
    }
    cursor->expectRightParenthesis(kSuffix);
}

// Removes whole entries by name, where builtinUnset() only empties the value. The names are
// evaluated as text, so they can be computed.
void InterpreterW::builtinUnDefine(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for unDefine()";
    jyxWrapExceptions(u"2011041270: ", [&] {
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        PooledText name(*this);
        for (;;) {
            evaluateAsText(name.get(), cursor);
            if (cursor->hasError())
                return;
            // The call's outcome is not examined, so this method raises no error of its own for an
            // unknown name.
            symbols.removeValue(name->getString(), name->getStringLength());
            if (!cursor->takeComma())
                break;
        }
        cursor->expectRightParenthesis(kSuffix);
    });
}

int32_t InterpreterW::builtinSetInt(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for setInt()";
    return jyxWrapExceptions(u"2011041290: ", [&] {
        PooledText name(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateAsText(name.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return 0;
        int32_t value = 0;
        if (!readIntegerArgument(cursor, value))
            return 0;
        // Creates the variable if needed and replaces whatever value it had. This happens before
        // the right parenthesis is checked, so the assignment stands even if that check fails.
        symbols.findOrAddValue(*name)->setInteger(value);
        cursor->expectRightParenthesis(kSuffix);
        return value;
    });
}

void InterpreterW::builtinSetToVar(VariableStore *subject, JyxProgramStore *cursor)
{
    jyxWrapExceptions(u"2013012802: ", [&] {
        if (!cursor->expectLeftParenthesis(u" for setToVar()"))
            return;
        PooledText name(*this);
        // Tokenizing removed a "$" here: the reference begins with its name.
        const VariableStore *source = resolveVariableReference(name.get(), cursor, true);
        if (cursor->hasError())
            return;
        // When the reference resolves to nothing, subject keeps its value and no error is raised
        // here.
        if (source)
            *subject = *source;
        cursor->expectRightParenthesis(u" for setToVar");
    });
}

void InterpreterW::builtinInsert(VariableStore *subject, JyxProgramStore *cursor)
{
    jyxWrapExceptions(u"2013041900: ", [&] {
        if (!cursor->expectLeftParenthesis(u" for insert()"))
            return;
        PooledValue value(*this);
        evaluateExpression(value.get(), cursor, true);
        if (cursor->hasError())
            return;
        // Insertion needs a string set as subject and a string as argument. Other combinations
        // change nothing and report nothing, though the argument has been evaluated by then.
        if (subject->isStringSet() && value->isString())
            subject->setInsert(value->stringText());
        cursor->expectRightParenthesis(u" for insert");
    });
}

int32_t InterpreterW::builtinGetValueInt(JyxProgramStore *cursor, JyxTokenClass *token)
{
    static constexpr char16_t kSuffix[] = u" for getValueInt()";
    return jyxWrapExceptions(u"2011041246: ", [&] {
        int32_t selector = 0;
        // A folded selector comes from the token, so the cursor is neither read nor moved here.
        // Otherwise the parenthesised argument is parsed, and a failure gives -1.
        if (!foldedSelector(token, selector)) {
            if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, selector)
                || !cursor->expectRightParenthesis(kSuffix))
                return -1;
        }
        return getValueIntBySelector(cursor->errorStore, selector);
    });
}

double InterpreterW::builtinGetValueFloat(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for getValueFloat()";
    return jyxWrapExceptions(u"2011041245: ", [&] {
        int32_t selector = 0;
        if (cursor->expectLeftParenthesis(kSuffix) && readIntegerArgument(cursor, selector))
            cursor->expectRightParenthesis(kSuffix);
        return -1.0;
    });
}

void InterpreterW::builtinGetValueString(StrStoreW *result, JyxProgramStore *cursor, JyxTokenClass *token)
{
    static constexpr char16_t kSuffix[] = u" for getValueString()";
    jyxWrapExceptions(u"2011041247: ", [&] {
        int32_t selector = 0;
        // The folded path must return at once: there is no argument left to parse at the cursor.
        if (foldedSelector(token, selector)) {
            getValueStringBySelector(cursor->errorStore, result, selector);
            return;
        }
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, selector))
            return;
        // Unlike in builtinGetValueInt(), the value is fetched before the right parenthesis is
        // checked, so result may be filled although an error follows.
        getValueStringBySelector(cursor->errorStore, result, selector);
        cursor->expectRightParenthesis(kSuffix);
    });
}

void InterpreterW::builtinJsonDecode(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for json_decode()";
    jyxWrapExceptions(u"2014040403: ", [&] {
        if (!cursor->expectLeftParenthesis(kSuffix)) {
            result->reset();
            return;
        }
        PooledValue text(*this);
        evaluateExpression(text.get(), cursor, true);
        if (cursor->hasError())
            return;
        const StrStoreW *json = text->getAsText();
        VariableStore::JsonReader reader;
        // The reader walks directly through the characters held by the pooled value, which
        // therefore has to stay alive and unchanged until readJson() returns.
        reader.pos = json->getString();
        result->readJson(reader, false);
        // This is the one reading fault tested here; it discards the partial value and records an
        // error before the parenthesis is looked at.
        if (reader.tooDeep) {
            // What was read is cut short: none of it is given.
            result->reset();
            cursor->reportError(kErrorJsonTooDeep, kTextDecodeTooDeep);
            return;
        }
        cursor->expectRightParenthesis(kSuffix);
    });
}

void InterpreterW::builtinJsonEncode(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for json_encode()";
    jyxWrapExceptions(u"2014040401: ", [&] {
        if (!cursor->expectLeftParenthesis(kSuffix)) {
            result->reset();
            return;
        }
        // Only a variable reference is accepted, not an expression: a literal or a computed value
        // ends in the error below.
        if (!cursor->isVariableReferenceNext()) {
            if (!cursor->hasError())
                cursor->reportError(kErrorJsonReference, u"variable reference required for json_encode()");
            result->reset();
            return;
        }
        PooledText name(*this);
        const VariableStore *value = resolveVariableReference(name.get(), cursor, false);
        if (cursor->hasError())
            return;
        // The text is built in a local store, so result receives it only after the depth and
        // length checks have passed.
        StrStoreW json;
        bool whole = true;
        if (value)
            value->writeJson(json, false, &whole);
        else
            json.setString(u"null");
        // The writer clears this flag when nesting exceeds the limit; the incomplete text is
        // dropped, since it would not represent the value.
        if (!whole) {
            result->reset();
            cursor->reportError(kErrorJsonTooDeep, kTextEncodeTooDeep);
            return;
        }
        // Escapes take up to six characters for one: encoding the text of an
        // encoding again and again would grow without end.
        if (!textLengthFits(cursor, json.getStringLength(), 0, kSuffix)) {
            result->reset();
            return;
        }
        result->setString(json);
        cursor->expectRightParenthesis(kSuffix);
    });
}
