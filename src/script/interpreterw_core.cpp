// Built-ins of the interpreter core: addTarget, ProgressMessage, the current
// target constants and the engines behind getValueInt, getValueString,
// playSound and random.
#include "script/interpreterw.h"

#include <QString>

#include <cstdlib>
#include <ctime>

using JyxToken::JyxTokenClass;

namespace {

constexpr std::u16string_view kTagAddTarget = u"2011051100: ";
constexpr std::u16string_view kTagProgressMessage = u"2013010700: ";
constexpr char16_t kSuffixAddTarget[] = u" for addTarget()";
constexpr char16_t kSuffixProgressMessage[] = u" for ProgressMessage()";
constexpr int32_t kErrorAddTargetReference = 2012053100;
constexpr int32_t kErrorAddTargetValid = 2012053101;
constexpr int32_t kErrorRandomNegative = 2005081901;

// Progress flags a script may pass on; the script bit is always added.
constexpr uint32_t kScriptMessageFlags = 0x2 | 0x40 | 0x400 | 0x1000;
constexpr uint32_t kScriptMessageBit = 0x800;

// getValueInt selectors 1 to 4: engine integers of the target's result.
constexpr int32_t kResultIntegerIds[] = {6000, 6001, 6007, 6008};
constexpr int32_t kJobDocumentName = 8000;

} // namespace

// Accepts exactly one argument, a reference to an array variable. Each check that fails returns at
// once, so the first error found is the one the script sees.
void InterpreterW::builtinAddTarget(JyxProgramStore *cursor)
{
    jyxWrapExceptions(kTagAddTarget, [&] {
        PooledText name(*this);
        if (!cursor->expectLeftParenthesis(kSuffixAddTarget))
            return;
        // The look-ahead can itself report an error. That one is kept, and the general reference
        // error is reported only when the cursor has none yet.
        if (!cursor->isVariableReferenceNext()) {
            if (!cursor->hasError())
                cursor->reportError(kErrorAddTargetReference, u"variable array reference required for addTarget()");
            return;
        }
        const VariableStore *list = resolveVariableReference(name.get(), cursor, false);
        if (cursor->hasError())
            return;
        // A well-formed reference may still resolve to nothing or to a value that is not an array;
        // both end in the same error.
        if (!list || !list->isArray()) {
            cursor->reportError(kErrorAddTargetValid, u"valid variable array reference required for addTarget()");
            return;
        }
        cursor->expectRightParenthesis(kSuffixAddTarget);
    });
}

void InterpreterW::builtinProgressMessage(JyxProgramStore *cursor)
{
    jyxWrapExceptions(kTagProgressMessage, [&] {
        PooledText message(*this);
        if (!cursor->expectLeftParenthesis(kSuffixProgressMessage))
            return;
        evaluateAsText(message.get(), cursor);
        if (cursor->hasError())
            return;
        // Flags and level are optional, but the level can be given only after flags. With the
        // message alone, flags stay 0 and the level 1.
        int32_t flags = 0;
        int32_t level = 1;
        if (cursor->takeComma()) {
            flags = evaluateAsInteger(cursor);
            if (cursor->hasError())
                return;
            if (cursor->takeComma()) {
                level = evaluateAsInteger(cursor);
                if (cursor->hasError())
                    return;
            }
        }
        if (!cursor->expectRightParenthesis(kSuffixProgressMessage))
            return;
        // Reached only after the closing parenthesis was read, so a malformed call adds no
        // message. Flags outside the mask are dropped: 0x41 keeps 0x40 and goes out as 0x840.
        m_host->addMessage(level, *message, (uint32_t(flags) & kScriptMessageFlags) | kScriptMessageBit);
    });
}

void InterpreterW::builtinCurrentTarget(VariableStore *destination, bool withRedirect)
{
    // Without a current target the destination is reset instead of being given an empty string.
    if (!m_host->hasCurrentTarget()) {
        destination->reset();
        return;
    }
    // The host writes straight into the destination's own text store, so nothing has to be copied
    // back.
    StrStoreW *out = destination->setEmptyString();
    if (withRedirect)
        m_host->getCurrentTargetWithRedirect(*out);
    else
        m_host->getCurrentTargetName(*out);
}

// Returns -1 for an unknown selector, and also for 1 to 4 when there is no current target.
int32_t InterpreterW::getValueIntBySelector(ErrorStoreW *, int32_t selector)
{
    if (selector >= 1 && selector <= 4) {
        if (!m_host->hasCurrentTarget())
            return -1;
        // Selectors count from 1 and the table from 0: selector 3 reads entry 2, which is 6007.
        return m_host->getResultInteger(kResultIntegerIds[selector - 1]);
    }
    if (selector == 5)
        return 1;
    if (selector == 13)
        return zeroArray[0];
    // This range check keeps the index into the eight fields below between 0 and 7.
    if (selector < 100 || selector > 107)
        return -1;
    // The clock is read once per call. A script that asks for hour and minute in two calls can get
    // them from different moments.
    const SYSTEMTIME now = m_host->localTime();
    // The order of this list is what scripts rely on: selector 100 is the year, 103 the hour, 107
    // the day of the week.
    const int32_t fields[] = {now.wYear,   now.wMonth,  now.wDay,          now.wHour,
                              now.wMinute, now.wSecond, now.wMilliseconds, now.wDayOfWeek};
    return fields[selector - 100];
}

StrStoreW *InterpreterW::getValueStringBySelector(ErrorStoreW *, StrStoreW *out, int32_t selector)
{
    // Cleared first, so an unknown selector or a missing target gives an empty text and not what
    // was left in the buffer.
    out->clear();
    if (selector == 5 && m_host->hasCurrentTarget())
        m_host->getJobString(kJobDocumentName, *out);
    return out;
}

int32_t InterpreterW::playSoundFile(ErrorStoreW *, const char16_t *fileName, int32_t flags)
{
    // A null name counts as not played and does not reach the host. Any other name must end in a
    // zero unit, since fromUtf16 is given no length.
    if (!fileName)
        return 0;
    return m_host->playSound(QString::fromUtf16(fileName), flags) ? 1 : 0;
}

int32_t InterpreterW::randomBelow(ErrorStoreW *errors, int32_t n)
{
    // The error store may be null; a negative argument then just gives 0.
    if (n < 0) {
        if (errors)
            errors->setError(kErrorRandomNegative, u"argument must be non-negative for random()");
        return 0;
    }
    // Seeded with the time in seconds, as the language has always done:
    // calls within one second give the same value.
    std::srand(unsigned(std::time(nullptr)));
    // Guards the modulo below against a zero divisor. The generator has been seeded by now, so a
    // call with 0 reseeds it too.
    if (n == 0)
        return 0;
    // The first modulo limits the value to 0 to 32767, whatever the range of std::rand(), so a
    // larger n does not widen the result. If std::rand() gives 40000 and n is 10, 40000 becomes
    // 7232 and the result is 2.
    return (std::rand() % 32768) % n;
}
