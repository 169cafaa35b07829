// Variables, assignment and array indexing. A reference ("$a[1].name") is
// first resolved without creating anything; only an assignment, a compound
// assignment, ++/-- or an in-place member creates the variable and the
// elements on its way. The steps of a reference are kept, so an assignment
// finds its target again after the right side ran, whatever that did.
#include "script/interpreterw.h"

#include <vector>

using JyxToken::JyxTokenClass;

namespace {

constexpr std::u16string_view kTagLookupName = u"2012052400: ";
constexpr std::u16string_view kTagResolve = u"2012053002: ";
constexpr std::u16string_view kTagProcessIndex = u"2012052505 in InterpreterW::processVariable_ProcessIndex(): ";
constexpr char16_t kSuffixVariable[] = u" for variable";
constexpr char16_t kSuffixIndex[] = u" for array index";

constexpr int32_t kErrorEmptyName = 2012051702;
constexpr int32_t kErrorCallOnVariable = 2012051703;
constexpr int32_t kErrorUndefinedVariable = 2012051705;
constexpr int32_t kErrorUndefinedCompound = 2012070400;
constexpr int32_t kErrorBadIndexType = 2012052800;
constexpr int32_t kErrorNegativeIndex = 2012052900;
constexpr int32_t kErrorNoContainer = 2012053000;

// Maps a compound assignment to its operator, so "+=" gives "+". The 0 for other kinds doubles as
// the test for "not a compound assignment" in processVariable.
int32_t binaryKindOf(int32_t compoundKind)
{
    switch (compoundKind) {
    case TokenKind::kPlusAssign:
        return TokenKind::kPlus;
    case TokenKind::kMinusAssign:
        return TokenKind::kMinus;
    case TokenKind::kTimesAssign:
        return TokenKind::kTimes;
    case TokenKind::kDivideAssign:
        return TokenKind::kDivide;
    case TokenKind::kModuloAssign:
        return TokenKind::kModulo;
    case TokenKind::kAndAssign:
        return TokenKind::kBitAnd;
    case TokenKind::kOrAssign:
        return TokenKind::kBitOr;
    case TokenKind::kXorAssign:
        return TokenKind::kBitXor;
    case TokenKind::kShiftLeftAssign:
        return TokenKind::kShiftLeft;
    case TokenKind::kShiftRightAssign:
        return TokenKind::kShiftRight;
    default:
        return 0;
    }
}

// Members that change their subject in place (and so create a missing
// variable); the others only read it.
bool isInPlaceMember(int32_t kind)
{
    switch (kind) {
    case TokenKind::kTrim:
    case TokenKind::kLtrim:
    case TokenKind::kRtrim:
    case TokenKind::kToLower:
    case TokenKind::kToUpper:
    case TokenKind::kToInt:
    case TokenKind::kToFloat:
    case TokenKind::kReset:
    case TokenKind::kUnset:
    case TokenKind::kResetArray:
    case TokenKind::kResetInt:
    case TokenKind::kResetString:
    case TokenKind::kResetStringSetCase:
    case TokenKind::kResetStringSetNoCase:
    case TokenKind::kSetToVar:
    case TokenKind::kInsert:
        return true;
    default:
        return false;
    }
}

// A position an assignment cannot make: below 0, or past the highest one.
void reportBadPosition(JyxProgramStore *cursor, int32_t position)
{
    // Builds the message digit by digit because std::to_string yields narrow characters. The two
    // cases use different error codes: -1 is reported as negative, anything else with the highest
    // position allowed.
    std::u16string message(u"bad array index ");
    for (char c : std::to_string(position))
        message += char16_t(c);
    if (position < 0) {
        message += u"; must be an integer (>=0) or a string";
        cursor->reportError(kErrorNegativeIndex, message);
        return;
    }
    message += u"; must be at most ";
    for (char c : std::to_string(InterpreterW::kMaxArrayPosition))
        message += char16_t(c);
    cursor->reportError(InterpreterW::kErrorIndexTooHigh, message);
}

} // namespace

// The recorded form of a reference, which walkPath can replay. "$a[1].name" becomes the name token
// a, a Position step 1 and a Key step "name". Index expressions are stored as results, so a replay
// does not evaluate them again.
struct InterpreterW::ReferencePath {
    struct Step {
        enum Kind : uint8_t { Key, Position, Append };
        Kind kind = Key;
        // Meaningful for Position steps alone, as key is for Key steps; an Append step uses
        // neither.
        int32_t position = 0;
        std::u16string key;
    };
    const JyxTokenClass *nameToken = nullptr;  // a plain name
    std::u16string computedName;               // a name computed by $( ... )
    // Selects which name is valid: computedName when true, nameToken when false.
    bool computed = false;
    // Most references have a step or two: those live here, the rest in more.
    static constexpr uint32_t kInlineSteps = 3;
    Step inlineSteps[kInlineSteps];
    std::vector<Step> more;
    uint32_t stepCount = 0;
    uint32_t refStart = 0;  // first and last token of the reference's text
    uint32_t refEnd = 0;

    void add(Step &&step)
    {
        if (stepCount < kInlineSteps)
            inlineSteps[stepCount] = std::move(step);
        else
            more.push_back(std::move(step));
        ++stepCount;
    }
    // Steps 0 to 2 are inline and step 3 is more[0], so steps have to be stored in order for this
    // mapping to hold.
    const Step &step(uint32_t i) const { return i < kInlineSteps ? inlineSteps[i] : more[i - kInlineSteps]; }
};

// Finds the variable, or adds it with create, and remembers it on the name token. A failed lookup
// leaves the token's cache as it was.
VariableStoreWithName *InterpreterW::lookupAndCache(const JyxTokenClass *name, bool create)
{
    VariableStoreWithName *v = create ? symbols.findOrAddValue(*name) : symbols.findValue(*name);
    if (v) {
        name->cachedVariable = v;
        // Read after the lookup, so that if adding a variable changes the generation, the newer
        // number is stored with the pointer.
        name->cacheGeneration = symbols.generation();
    }
    return v;
}

// Reads the name part of a reference, either a plain token or an expression in parentheses, and
// leaves the name in nameText. A null result without an error means that the variable does not
// exist, which can happen when create is false.
VariableStore *InterpreterW::lookupVariableName(StrStoreW *nameText, JyxProgramStore *cursor, bool create)
{
    ReferencePath path;
    return jyxWrapExceptions(kTagLookupName, [&]() -> VariableStore * {
        JyxTokenClass *token = cursor->nextTokenOrThrow(u"a variable name");
        if (token->kind != TokenKind::kOpenParen) {
            nameText->setStringAndStringLength_NoTerminatingNull(token->getString(), token->getStringLength());
            return lookupCached(token, create);
        }
        // The opening parenthesis is already consumed here, so the evaluation covers the name
        // expression and the closing one is checked below.
        evaluateAsText(nameText, cursor);
        if (cursor->hasError())
            return nullptr;
        if (nameText->isEmpty()) {
            cursor->reportError(kErrorEmptyName, u"empty or missing variable name found");
            return nullptr;
        }
        if (!cursor->expectRightParenthesis(kSuffixVariable))
            return nullptr;
        return create ? symbols.findOrAddValue(*nameText) : symbols.findValue(*nameText);
    });
}

// For callers that need the target once and no replay: the path is dropped on return. Null can
// mean an error or, without create, a missing variable or element, so callers have to check the
// cursor to tell them apart.
VariableStore *InterpreterW::resolveVariableReference(StrStoreW *nameText, JyxProgramStore *cursor, bool create)
{
    ReferencePath path;
    VariableStore *v = resolveReference(nameText, cursor, create, &path);
    return cursor->hasError() ? nullptr : v;
}

// Reads a whole reference, name and steps, and returns its target. Without create a missing part
// gives null, yet the remaining steps are still parsed and recorded, so the path is complete and
// the cursor stands behind the reference.
VariableStore *InterpreterW::resolveReference(StrStoreW *nameText, JyxProgramStore *cursor, bool create,
                                              ReferencePath *path)
{
    return jyxWrapExceptions(kTagResolve, [&]() -> VariableStore * {
        path->refStart = cursor->cursor;
        // At the end of the code this is null, and the branch for computed names deals with it
        // through lookupVariableName.
        const JyxTokenClass *first = cursor->peekToken();
        VariableStore *v = nullptr;
        if (first && first->kind != TokenKind::kOpenParen) {
            // The common case: a plain name, found through the token's cache.
            ++cursor->cursor;
            path->nameToken = first;
            v = lookupCached(first, create);
        } else {
            v = lookupVariableName(nameText, cursor, create);
            if (cursor->hasError())
                return nullptr;
            path->computed = true;
            path->computedName.assign(nameText->view());
        }
        for (;;) {
            if (cursor->hasError())
                return nullptr;
            // A step begins with "[" or "."; a string literal does not count as one whatever its
            // kind, and ends the reference.
            const JyxTokenClass *next = cursor->peekToken();
            if (!next || (next->kind != TokenKind::kOpenBracket && next->kind != TokenKind::kDot)
                || next->isStringLiteral())
                break;
            ++cursor->cursor;
            v = processVariable_ProcessIndex(v, next->kind, cursor, create, path);
        }
        // The cursor is one past the last token used. If the tokens of "a[1]" are 5 to 8, refStart
        // is 5, the cursor is 9 and refEnd is 8.
        path->refEnd = cursor->cursor - 1;
        return v;
    });
}

// Parses one step behind its "[" or ".", records it in the path, then applies it to container.
// Recording comes first, so a step on a missing container is still there when walkPath later
// creates the elements.
VariableStore *InterpreterW::processVariable_ProcessIndex(VariableStore *container, int32_t stepKind,
                                                          JyxProgramStore *cursor, bool create, ReferencePath *path)
{
    return jyxWrapExceptions(kTagProcessIndex, [&]() -> VariableStore * {
        ReferencePath::Step step;
        if (stepKind == TokenKind::kDot) {
            // The token behind the dot is the key as written; unlike a bracket index it is not
            // evaluated.
            const JyxTokenClass *key = cursor->nextTokenOrThrow(u"a member name after '.'");
            step.kind = ReferencePath::Step::Key;
            step.key.assign(key->view());
        } else {
            PooledValue index(*this);
            evaluateExpression(index.get(), cursor, true);
            if (cursor->hasError())
                return nullptr;
            // The type of the index picks the step: an integer is a position, a string is a key
            // even if it holds digits, and an undefined value asks for a new element at the end.
            // So 1 and "1" take different routes.
            if (index->isInteger()) {
                step.kind = ReferencePath::Step::Position;
                step.position = index->getInteger();
            } else if (index->isString()) {
                step.kind = ReferencePath::Step::Key;
                step.key.assign(index->stringText().view());
            } else if (index->isUndefined()) {
                step.kind = ReferencePath::Step::Append;
            } else {
                cursor->reportError(kErrorBadIndexType, u"bad array index; must be an integer or a string");
                return container;
            }
            if (!cursor->expectEndBracket(kSuffixIndex))
                return nullptr;
        }
        // The slot is chosen from stepCount before it is incremented: the first three go inline,
        // the fourth becomes more[0], which is the layout step() expects.
        ReferencePath::Step &recorded = path->stepCount < ReferencePath::kInlineSteps
                                            ? path->inlineSteps[path->stepCount]
                                            : path->more.emplace_back();
        ++path->stepCount;
        recorded = step;
        if (!container) {
            // Creating a dot member without a container is an error; a bracket step in the same
            // position just yields null.
            if (create && step.kind == ReferencePath::Step::Key && stepKind == TokenKind::kDot) {
                std::u16string message(u"bad array index .");
                message += step.key;
                cursor->reportError(kErrorNoContainer, message);
            }
            return nullptr;
        }
        // Reading changes nothing: a container that is no array, an unknown key, a negative
        // position and an append step all give null instead of a new element.
        if (!create) {
            const VariableStore::ArrayData *array = container->getArray();
            if (!array)
                return nullptr;
            if (step.kind == ReferencePath::Step::Key) {
                const int found = array->findKey(step.key.data(), uint32_t(step.key.size()));
                return found < 0 ? nullptr : array->at(uint32_t(found));
            }
            if (step.kind == ReferencePath::Step::Position && step.position >= 0)
                return array->at(uint32_t(step.position));
            return nullptr;
        }
        // Create mode: the step applied as walkPath applies it.
        if (!container->isArray())
            container->setType(VariableStore::kArray);
        VariableStore::ArrayData *array = container->getArray();
        switch (step.kind) {
        case ReferencePath::Step::Key:
            return array->elementAt(uint32_t(array->findOrAddKey(step.key.data(), uint32_t(step.key.size()))));
        case ReferencePath::Step::Append:
            // Positions start at 0, so count is the first position behind the present elements:
            // with three elements the new one gets position 3.
            return array->elementAt(array->count);
        case ReferencePath::Step::Position:
            // The upper limit is checked before elementAt is asked for the element, so an
            // oversized index ends in an error and not in a huge array.
            if (step.position >= 0 && step.position <= kMaxArrayPosition)
                return array->elementAt(uint32_t(step.position));
            break;
        }
        // Just a position out of range gets here, since the other kinds of step have returned.
        reportBadPosition(cursor, step.position);
        return nullptr;
    });
}

// Replays a recorded path and creates what is missing, starting from the variable's name and not
// from an older pointer. Callers use it after the right side has run, because that code may have
// removed or replaced the variable or its elements. Null means that a position was out of range
// and has been reported.
VariableStore *InterpreterW::walkPath(const ReferencePath &path, JyxProgramStore *cursor)
{
    VariableStore *v = path.computed
                           ? symbols.findOrAddValue(path.computedName.data(), uint32_t(path.computedName.size()))
                           : lookupCached(path.nameToken, true);
    if (path.computed && path.computedName.empty())
        v = symbols.findOrAddValue(StrStoreW(u""));
    for (uint32_t i = 0; i < path.stepCount; ++i) {
        const ReferencePath::Step &step = path.step(i);
        // A value that is not an array is turned into one so that the step can be applied. For a
        // missing $a, "$a[1].name" makes $a an array, then its element 1, then the key in that
        // element.
        if (!v->isArray())
            v->setType(VariableStore::kArray);
        VariableStore::ArrayData *array = v->getArray();
        switch (step.kind) {
        case ReferencePath::Step::Key:
            v = array->elementAt(uint32_t(array->findOrAddKey(step.key.data(), uint32_t(step.key.size()))));
            break;
        case ReferencePath::Step::Append:
            // Adds an element on each walk, so walking a path with an append step twice would add
            // two.
            v = array->elementAt(array->count);
            break;
        case ReferencePath::Step::Position:
            // Elements made by earlier steps stay in place when a later position fails.
            if (step.position < 0 || step.position > kMaxArrayPosition) {
                reportBadPosition(cursor, step.position);
                return nullptr;
            }
            v = array->elementAt(uint32_t(step.position));
            break;
        }
    }
    return v;
}

// Quotes the reference as written in the source, steps included. The recorded range starts at the
// name, which is why the "$" is put in front here.
void InterpreterW::reportUndefinedVariable(JyxProgramStore *cursor, int32_t code, const ReferencePath &path)
{
    StrStoreW reference;
    cursor->getSourceTextOfTokens(reference, int(path.refStart), int(path.refEnd));
    std::u16string message(u"undefined variable '$");
    message.append(reference.view());
    message += u'\'';
    cursor->reportError(code, message);
}

// Reads a plain name with no steps. A missing variable and an undefined one are treated alike:
// destination is cleared and the error is reported.
void InterpreterW::processFastRead(VariableStore *destination, JyxProgramStore *cursor)
{
    const JyxTokenClass *name = cursor->nextTokenOrThrow(u"a variable name");
    const VariableStore *variable = lookupCached(name, false);
    if (!variable || variable->isUndefined()) {
        destination->reset();
        std::u16string message(u"undefined variable '$");
        message.append(name->view());
        message += u'\'';
        cursor->reportError(kErrorUndefinedVariableFast, message);
        return;
    }
    *destination = *variable;
}

void InterpreterW::processFastAssign(VariableStore *destination, JyxProgramStore *cursor, bool statement)
{
    // The index of the token before the name, where the whole assignment starts. It is passed on
    // just for a statement; otherwise kNotAStatement takes its place.
    const uint32_t start = cursor->cursor - 1;
    const JyxTokenClass *name = cursor->nextTokenOrThrow(u"a variable name");
    // Makes sure the variable exists before the right side runs; the returned pointer is not kept,
    // as that code could make it stale.
    lookupCached(name, true);
    ++cursor->cursor;  // the "="
    if (appendInPlace(destination, cursor, name, statement ? start : kNotAStatement))
        return;
    // The value is built in destination and then copied to the variable, so the assignment also
    // has a value of its own. After an error or a stop the variable is left unassigned.
    evaluateExpression(destination, cursor, true);
    if (cursor->hasError() || cursor->stopFlag)
        return;
    // Found again: the right side may have removed the variable.
    *lookupCached(name, true) = *destination;
}

// Returns false before it has moved the cursor or changed a variable, so processVariable can start
// the same reference over from the name.
bool InterpreterW::processPlainVariable(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted)
{
    // "$name" followed by an operator, "++" or "--": the common case, done
    // without the general path's bookkeeping.
    const JyxTokenClass *name = cursor->tokenAt(cursor->cursor);
    const JyxTokenClass *next = cursor->tokenAt(cursor->cursor + 1);
    if (!name || !next || name->kind == TokenKind::kOpenParen || next->isStringLiteral())
        return false;
    const int32_t kind = next->kind;
    if (kind == TokenKind::kIncrement || kind == TokenKind::kDecrement) {
        cursor->cursor += 2;
        // Creates the variable if it is missing, so "++" works on a new name where "+=" reports an
        // error.
        VariableStore *target = lookupCached(name, true);
        const int32_t now = target->incrementBy(kind == TokenKind::kIncrement ? 1 : -1);
        if (valueWanted) {
            // A float is read back from the variable after the step, because the returned int32_t
            // cannot carry a fraction.
            if (target->isFloat())
                destination->setFloat(target->getFloat());
            else
                destination->setInteger(now);
        }
        return true;
    }
    // Relies on the compound assignment kinds being contiguous from kAndAssign to kPlusAssign.
    // They are turned away here so that a binary flag on such a token cannot make it pass as a
    // plain read below.
    if (kind >= TokenKind::kAndAssign && kind <= TokenKind::kPlusAssign)
        return false;
    // The read is taken on just when the next token shows that the reference is complete. A "[" or
    // a member suffix, for example, goes to the general path.
    if (!(next->flags & JyxToken::kFlagBinary) && kind != TokenKind::kCloseParen && kind != TokenKind::kCloseBracket
        && kind != TokenKind::kSemicolon && kind != TokenKind::kComma)
        return false;
    const VariableStore *variable = lookupCached(name, false);
    // Left to the general path, which reports the error with the reference's source text.
    if (!variable || variable->isUndefined())
        return false;
    ++cursor->cursor;
    if (valueWanted)
        *destination = *variable;
    return true;
}

// Handles a reference together with what follows it. It is first resolved without creating, then
// the next token decides: member call, assignment, compound assignment, "++" or "--", a mistaken
// call, or else a read. The branches that write get their target from walkPath.
void InterpreterW::processVariable(VariableStore *destination, JyxProgramStore *cursor, bool valueWanted)
{
    if (processPlainVariable(destination, cursor, valueWanted))
        return;
    jyxWrapExceptions(kTagProcessVariable, [&] {
        PooledText nameText(*this);
        ReferencePath path;
        VariableStore *variable = resolveReference(nameText.get(), cursor, false, &path);
        if (cursor->hasError()) {
            destination->reset();
            return;
        }
        JyxTokenClass *next = cursor->peekToken();
        if (next && (next->kind == TokenKind::kOpenParen || next->kind == TokenKind::kMemberDot)) {
            JyxTokenClass *suffix = cursor->nextCallSuffix();
            // In-place members need a real target, so the path is created now. For the others a
            // missing variable stays missing.
            if (suffix && suffix->kind != TokenKind::kOpenParen && isInPlaceMember(suffix->kind))
                variable = walkPath(path, cursor);
            if (cursor->hasError())
                return;
            // Gives the member call a subject when the variable does not exist, so it is not
            // handed a null pointer; a result left in it is gone at the end of this scope.
            PooledValue missing(*this);
            VariableStore *subject = variable ? variable : missing.get();
            if (suffix && processMemberCall(destination, cursor, subject, suffix))
                return;
            if (cursor->hasError())
                return;
            // The member changed the value in place and the statement may
            // end here: reset() and unset() leave it undefined on purpose.
            next = cursor->peekToken();
            // Decides whether the reference goes on after the member. An assignment, a compound
            // assignment, "++", "--" or "(" falls through to the branches below; any other token
            // ends it with the subject as its value.
            const int32_t after = next && !next->isStringLiteral() ? next->kind : 0;
            if (after != TokenKind::kAssign && !binaryKindOf(after) && after != TokenKind::kIncrement
                && after != TokenKind::kDecrement && after != TokenKind::kOpenParen) {
                if (valueWanted)
                    *destination = *subject;
                return;
            }
        }
        const int32_t kind = next && !next->isStringLiteral() ? next->kind : 0;
        if (kind == TokenKind::kAssign) {
            ++cursor->cursor;
            // With a value wanted, destination has to keep it, so the target gets a copy.
            // Otherwise a pooled value is filled and moved into the target, which saves that copy.
            if (valueWanted) {
                destination->reset();
                evaluateExpression(destination, cursor, true);
                if (cursor->hasError() || cursor->stopFlag)
                    return;
                // Walked after the right side, so a failing right side creates no element. Null
                // means a bad position, already reported.
                if (VariableStore *target = walkPath(path, cursor))
                    *target = *destination;
                return;
            }
            PooledValue value(*this);
            evaluateExpression(value.get(), cursor, true);
            if (cursor->hasError() || cursor->stopFlag)
                return;
            if (VariableStore *target = walkPath(path, cursor))
                target->moveFrom(*value);
            return;
        }
        if (const int32_t binary = binaryKindOf(kind)) {
            ++cursor->cursor;
            // Checked before the right side runs: "$n += 1" on an undefined $n reports the error,
            // and its right side has no effects.
            if (!variable || variable->isUndefined()) {
                reportUndefinedVariable(cursor, kErrorUndefinedCompound, path);
                return;
            }
            PooledValue right(*this);
            evaluateExpression(right.get(), cursor, true);
            if (cursor->hasError() || cursor->stopFlag)
                return;
            // The earlier variable pointer is not used past this point, since evaluating the right
            // side may have made it stale.
            VariableStore *target = walkPath(path, cursor);
            if (!target)
                return;
            // The target is both left operand and result, so the variable is changed in place and
            // destination gets a copy only if the operator succeeded.
            applyOperator(target, *right, binary, next, cursor);
            if (valueWanted && !cursor->hasError())
                *destination = *target;
            return;
        }
        if (kind == TokenKind::kIncrement || kind == TokenKind::kDecrement) {
            ++cursor->cursor;
            VariableStore *target = walkPath(path, cursor);
            if (!target)
                return;
            const int32_t now = target->incrementBy(kind == TokenKind::kIncrement ? 1 : -1);
            if (valueWanted) {
                if (target->isFloat())
                    destination->setFloat(target->getFloat());
                else
                    destination->setInteger(now);
            }
            return;
        }
        if (kind == TokenKind::kOpenParen) {
            std::u16string message(u"found function call or unknown function '");
            // nameToken is null for a computed name, so the flag has to be tested before the token
            // is read.
            if (path.computed)
                message += path.computedName;
            else
                message.append(path.nameToken->view());
            message += u"' where variable expected";
            cursor->reportError(kErrorCallOnVariable, message);
            return;
        }
        // What remains is a plain read. A missing element and one that exists but is undefined
        // give the same error, even when no value is wanted.
        if (!variable || variable->isUndefined()) {
            reportUndefinedVariable(cursor, kErrorUndefinedVariable, path);
            return;
        }
        if (valueWanted)
            *destination = *variable;
    });
}
