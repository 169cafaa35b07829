// Member calls on values: VALUE.name(), VALUE() and VALUE.key(). Some
// members produce a value in the expression's destination; the others change
// their subject in place and the expression goes on with it.
#include "script/interpreterw.h"

#include "support/charclass.h"

using JyxToken::JyxTokenClass;

namespace {

constexpr std::u16string_view kTagMemberCall = u"2013090906: ";
constexpr int32_t kErrorUnknownMember = 2012101000;

// Blank: empty, or only white space and no-break spaces.
bool isBlankText(const StrStoreW &text)
{
    for (char16_t c : text.view()) {
        if (c != 0x00A0 && !qx::support::isCWhiteSpace(c))
            return false;
    }
    return true;
}

} // namespace

// Applies a chain of suffixes to one subject. True means a suffix finished the chain, usually by
// writing to the destination; false means the value is still in the subject, or an error was
// reported. For a kTrim followed by kStringLength, the first returns false and the loop goes on,
// and the second returns true with the trimmed length.
bool InterpreterW::processMemberCall(VariableStore *destination, JyxProgramStore *cursor, VariableStore *subject,
                                     JyxTokenClass *suffix)
{
    return jyxWrapExceptions(kTagMemberCall, [&] {
        while (suffix) {
            if (applyMember(destination, cursor, subject, suffix))
                return true;
            // Checked before the next suffix is fetched, so that a failed member does not let the
            // rest of the chain run.
            if (cursor->hasError())
                return false;
            suffix = cursor->nextCallSuffix();
        }
        return false;
    });
}

// Works in two passes over the suffix kind: the first covers members that only read the subject
// and give an integer, the second those that change it or call a stored function.
bool InterpreterW::applyMember(VariableStore *destination, JyxProgramStore *cursor, VariableStore *subject,
                               JyxTokenClass *suffix)
{
    if (suffix->kind == TokenKind::kOpenParen) {
        // The subject may be the destination: call a copy.
        VariableStore function(*subject);
        callFunctionValue(destination, cursor, function);
        return true;
    }
    // Null for a subject that is not an array. The count is then 0 and the last index -1, the same
    // as for an empty array.
    const VariableStore::ArrayData *array = subject->getArray();
    int32_t produced = 0;
    bool producesInteger = true;
    // Set for the member whose opening parenthesis is no longer in the token stream, so that only
    // the closing one is skipped afterwards.
    bool droppedParenthesis = false;
    switch (suffix->kind) {
    case TokenKind::kArrayLength:
        produced = array ? int32_t(array->count) : 0;
        break;
    case TokenKind::kLastIndex:
        produced = array ? int32_t(array->count) - 1 : -1;
        break;
    case TokenKind::kStringLength:
        produced = subject->isString() ? int32_t(subject->stringText().getStringLength()) : 0;
        break;
    case TokenKind::kIsArray:
        produced = subject->isArray();
        break;
    case TokenKind::kIsString:
        produced = subject->isString();
        break;
    case TokenKind::kIsInt:
        produced = subject->isInteger();
        break;
    case TokenKind::kIsSet:
        produced = !subject->isUndefined();
        droppedParenthesis = true;
        break;
    case TokenKind::kIsNotSet:
        produced = subject->isUndefined();
        break;
    case TokenKind::kIsEmpty:
        produced = subject->isEmpty();
        break;
    case TokenKind::kIsNotEmpty:
        produced = !subject->isEmpty();
        break;
    case TokenKind::kIsEmpty2:
        // A text made up of blanks counts as empty here; other types follow the same test as
        // kIsEmpty.
        produced = subject->isString() ? isBlankText(subject->stringText()) : subject->isEmpty();
        break;
    case TokenKind::kIsZero:
        produced = subject->isZero();
        break;
    case TokenKind::kHasValue:
    case TokenKind::kHasValueNoCase: {
        // This member and the next two read their own arguments, so they return without reaching
        // the code that skips an argument list.
        const int32_t found = builtinHasValue(subject, cursor, suffix->kind == TokenKind::kHasValueNoCase);
        destination->setInteger(found);
        return true;
    }
    case TokenKind::kInsert:
        builtinInsert(subject, cursor);
        return true;
    case TokenKind::kSetToVar:
        builtinSetToVar(subject, cursor);
        // False keeps the chain going with the subject, unlike the insertion above, which ends it.
        return false;
    default:
        producesInteger = false;
        break;
    }
    if (producesInteger) {
        // The destination may be the subject itself. That is why the result was worked out in full
        // before this line overwrites it.
        destination->setInteger(produced);
        if (droppedParenthesis)
            cursor->skipClosingParenthesis();
        else
            cursor->skipArgumentList();
        return true;
    }

    // Members that leave this switch with break still have their argument list ahead of the
    // cursor, and it is skipped at the end. Those that return false early have skipped what was
    // left themselves.
    switch (suffix->kind) {
    case TokenKind::kTrim:
    case TokenKind::kLtrim:
    case TokenKind::kRtrim:
        if (subject->isString()) {
            StrStoreW *t = subject->getTextStore();
            if (t && suffix->kind == TokenKind::kTrim)
                t->trimAsciiWhiteSpace();
            else if (t && suffix->kind == TokenKind::kLtrim)
                t->trimAsciiWhiteSpace(StrStoreW::kTrimLeading);
            else if (t)
                t->trimRightAscii();
        } else if (suffix->kind == TokenKind::kTrim) {
            subject->trimStrings(2);
        }
        break;
    case TokenKind::kToLower:
    case TokenKind::kToUpper:
        if (subject->isString() && subject->getTextStore()) {
            if (suffix->kind == TokenKind::kToLower)
                subject->getTextStore()->toLowerCase();
            else
                subject->getTextStore()->toUpperCase();
        }
        // Just the closing parenthesis remains for the case changes and the integer conversion, so
        // skipping a whole argument list would be wrong here.
        cursor->skipClosingParenthesis();
        return false;
    case TokenKind::kToInt:
        subject->convertToInteger();
        cursor->skipClosingParenthesis();
        return false;
    case TokenKind::kToFloat:
        subject->convertToFloat();
        break;
    case TokenKind::kReset:
    case TokenKind::kUnset:
        subject->reset();
        break;
    case TokenKind::kResetArray:
        subject->setType(VariableStore::kArray);
        break;
    case TokenKind::kResetInt:
        subject->setInteger(0);
        break;
    case TokenKind::kResetString:
        subject->setEmptyString();
        break;
    case TokenKind::kResetStringSetCase:
        subject->setType(VariableStore::kStringSetCase);
        break;
    case TokenKind::kResetStringSetNoCase:
        subject->setType(VariableStore::kStringSetNoCase);
        break;
    default: {
        // A function value stored under that key.
        if (array) {
            // The suffix token itself serves as the key, and a negative index means that the array
            // has no such key.
            const int index = array->findKey(*suffix);
            const VariableStore *element = index < 0 ? nullptr : array->at(uint32_t(index));
            // The element must hold a program and a parenthesis must follow. A stored function
            // named without a call ends in the same error as an unknown name.
            if (element && element->getProgramHolder() && cursor->nextIs(TokenKind::kOpenParen)) {
                ++cursor->cursor;
                // Called through a copy, since writing the result to the destination could release
                // the array that holds the element.
                const VariableStore function(*element);
                callFunctionValue(destination, cursor, function);
                return true;
            }
        }
        std::u16string message(u"found unknown function '");
        message.append(suffix->view());
        message += u"()'";
        cursor->reportErrorAt(kErrorUnknownMember, message, suffix);
        // Moves past the arguments of the unknown member, so the cursor does not stop in the
        // middle of the call.
        cursor->skipArgumentList();
        return false;
    }
    }
    cursor->skipArgumentList();
    return false;
}
