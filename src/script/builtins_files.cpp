// File, folder and system built-ins. readFile, writeFile, deleteFile and
// ShellExecute are the destructive functions: they read and check their
// arguments always, but work only while the destructive-functions flag
// allows them.
#include "script/interpreterw.h"

#include "platform/atomicfile.h"
#include "support/filestorew.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Recorded when the argument is not a variable reference at all; the next code is for a reference
// that leads to no variable or to one that is not an array.
constexpr int32_t kErrorShellReference = 2012061501;
constexpr int32_t kErrorShellValid = 2012061502;
constexpr int32_t kErrorPriority = 98122401;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

QString qstring(const StrStoreW &text)
{
    return text.toQString();
}

// The text of an element found by exact key: a string's own, a number's
// text form; other types count as missing.
bool elementText(VariableStore &array, const char16_t *key, QString &out)
{
    // The array pointer is used without a test, so the caller must have made sure that the value
    // is an array, as builtinShellExecute does.
    VariableStore::ArrayData *data = array.getArray();
    const int index = data->findKey(key, 0);
    VariableStore *element = index < 0 ? nullptr : data->at(uint32_t(index));
    // On a false return out is left as it was; callers that ignore the result rely on their string
    // being empty from the start.
    if (!element || (!element->isString() && !element->isInteger() && !element->isFloat()))
        return false;
    out = element->getAsText()->toQString();
    return true;
}

// Converts a copy, so a number or other value in the script keeps its type after being written. A
// nested array adds no text, but still gets its newline when newline is set.
void appendLine(QByteArray &bytes, VariableStore &value, bool newline)
{
    VariableStore copy(value);
    bytes += copy.isArray() ? QByteArray() : copy.convertToString()->toQString().toUtf8();
    if (newline)
        bytes += '\n';
}

} // namespace

// Returns 0 when written, -1 when the file could not be opened or replaced, -2 without a value and
// 3 while the destructive functions are off. The value is tested before the flag, so a missing
// value gives -2 in either state.
int32_t InterpreterW::writeValueToFile(ErrorStoreW *, const char16_t *path, VariableStore *value, int32_t flags)
{
    if (!value || value->isUndefined())
        return -2;
    if (!(destructiveFunctions & 1))
        return 3;
    const QString name = QString::fromUtf16(path);
    // Bit 0x1 appends, 0x2 leaves out the newlines and 0x4 asks for the UTF-8 mark. For flags 5
    // all three cases meet: append, with newlines, and the mark only if the file does not exist
    // yet.
    const bool append = flags & 0x1;
    const bool newline = !(flags & 0x2);
    // The mark belongs at the very start of a file; appending it to an existing one would put it
    // in the middle of the text.
    const bool mark = (flags & 0x4) && !(append && QFileInfo::exists(name));
    QByteArray bytes;
    if (mark)
        bytes += kUtf8Mark;
    // An array is written element by element: "a" and "b" become two lines, or "ab" with bit 0x2.
    // For other values getArray gives null and the value is written as a single line.
    if (VariableStore::ArrayData *array = value->getArray()) {
        for (uint32_t i = 0; i < array->count; ++i) {
            VariableStore empty;
            // A slot may have no value behind it; an empty one stands in, so later elements keep
            // their line numbers.
            VariableStore *element = array->at(i);
            appendLine(bytes, element ? *element : empty, newline);
        }
    } else {
        appendLine(bytes, *value, newline);
    }
    // Replacing goes through the atomic writer with the complete contents, which is why bytes is
    // built up before any file is touched.
    if (!append)
        return qx::platform::writeFileAtomically(name, bytes, 0644) ? 0 : -1;
    QFile file(name);
    if (!file.open(QIODevice::Append))
        return -1;
    file.write(bytes);
    return 0;
}

// Gives the file's text, or the reset value when the path is empty, the file cannot be loaded or
// the destructive functions are off. None of these three records an error here.
void InterpreterW::builtinReadFile(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for readFile()";
    jyxWrapExceptions(u"2014040800: ", [&] {
        result->reset();
        PooledText path(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(path.get(), cursor);
        if (cursor->hasError())
            return;
        if (cursor->takeComma()) {
            evaluateAsInteger(cursor);
            if (cursor->hasError())
                return;
        }
        // Tests the ")" first, so a malformed call is reported even while the destructive
        // functions are off.
        if (!cursor->expectRightParenthesis(kSuffix) || path->isEmpty() || !(destructiveFunctions & 1))
            return;
        FileStoreW file;
        if (file.loadFile(path->getString(), "rb", 65001, 0) < 0)
            return;
        // The result becomes a string only after loading succeeded, so an empty file can be told
        // from one that could not be read.
        file.getAllText(*result->setEmptyString(), 0);
    });
}

// Returns 2 when there is no value to write, otherwise the code of writeValueToFile. Errors in the
// arguments give 0, the same number as success, so only the cursor tells them apart.
int32_t InterpreterW::builtinWriteFile(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for writeFile()";
    return jyxWrapExceptions(u"2011041272: ", [&] {
        PooledText path(*this);
        PooledText name(*this);
        PooledValue scratch(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateAsText(path.get(), cursor);
        if (cursor->hasError() || !cursor->expectComma(kSuffix))
            return 0;
        VariableStore *value = nullptr;
        // A plain variable is resolved and not evaluated, so value points at the variable itself
        // and may be null. Anything else is evaluated into scratch, which must live until the
        // write is done.
        if (cursor->isVariableReferenceNext()) {
            value = resolveVariableReference(name.get(), cursor, false);
        } else {
            evaluateExpression(scratch.get(), cursor, true);
            value = scratch.get();
        }
        // Covers both branches above: neither value nor scratch may be used once an error is
        // recorded.
        if (cursor->hasError())
            return 0;
        int32_t flags = 0;
        if (cursor->takeComma() && !readIntegerArgument(cursor, flags))
            return 0;
        if (!cursor->expectRightParenthesis(kSuffix))
            return 0;
        // Caught before writeValueToFile, so a script sees 2 here and not that method's -2.
        if (!value || value->isUndefined())
            return 2;
        return writeValueToFile(cursor->errorStore, path->getString(), value, flags);
    });
}

void InterpreterW::builtinDeleteFile(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for deleteFile()";
    jyxWrapExceptions(u"2013030400: ", [&] {
        // Set at the start, so an error, a refused call and a failed removal all leave 0; only a
        // file really removed gives 1.
        result->setInteger(0);
        PooledText path(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(path.get(), cursor);
        if (cursor->hasError() || !cursor->expectRightParenthesis(kSuffix))
            return;
        if (destructiveFunctions & 1)
            result->setInteger(!path->isEmpty() && QFile::remove(qstring(*path)) ? 1 : 0);
    });
}

// After a complete call the result is 1 or 0; after an argument error it stays reset. The kind has
// to fit: existsFile on a folder gives 0, and so does existsFolder on a file.
void InterpreterW::builtinExists(VariableStore *result, JyxProgramStore *cursor, bool folder)
{
    const char16_t *suffix = folder ? u" for existsFolder()" : u" for existsFile()";
    result->reset();
    PooledText path(*this);
    if (!cursor->expectLeftParenthesis(suffix))
        return;
    evaluateAsText(path.get(), cursor);
    if (cursor->hasError() || !cursor->expectRightParenthesis(suffix))
        return;
    const QFileInfo info(qstring(*path));
    result->setInteger(!path->isEmpty() && (folder ? info.isDir() : info.isFile()) ? 1 : 0);
}

void InterpreterW::builtinGetFileInfo(VariableStore *result, JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for getFileInfo()";
    // Runs parallel to fields further down: the loop pairs them by index, so both must keep the
    // same order and length.
    static constexpr const char16_t *kKeys[] = {u"lastwrite_year", u"lastwrite_month", u"lastwrite_day",
                                                u"lastwrite_hour", u"lastwrite_min",   u"lastwrite_sec"};
    jyxWrapExceptions(u"2014040801: ", [&] {
        result->reset();
        PooledText path(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return;
        evaluateAsText(path.get(), cursor);
        if (cursor->hasError())
            return;
        // Without the second argument this stays 0, and the function then leaves the reset value
        // without opening the file.
        int32_t what = 0;
        if (cursor->takeComma() && !readIntegerArgument(cursor, what))
            return;
        if (!cursor->expectRightParenthesis(kSuffix) || path->isEmpty() || what == 0)
            return;
        QFile file(qstring(*path));
        // The file must be readable even though only its time is wanted. Bit 1 of what asks for
        // the write time; a value of 2 opens the file but yields no array.
        if (!file.open(QIODevice::ReadOnly) || !(what & 1))
            return;
        const QDateTime written = file.fileTime(QFileDevice::FileModificationTime).toUTC();
        if (!written.isValid())
            return;
        // The parts are in UTC. A file written on 7 March 2021 at 14:05:09 UTC gives 2021, 3, 7,
        // 14, 5 and 9 under the six keys.
        const int32_t fields[] = {written.date().year(), written.date().month(), written.date().day(),
                                  written.time().hour(), written.time().minute(), written.time().second()};
        result->setType(VariableStore::kArray);
        VariableStore::ArrayData *array = result->getArray();
        for (size_t i = 0; i < std::size(kKeys); ++i)
            array->elementAt(uint32_t(array->findOrAddKey(kKeys[i], 0)))->setInteger(fields[i]);
    });
}

// Returns 1 when started, 0 when the start failed, -3 without a File element, 3 while the
// destructive functions are off and -1 when the argument is no usable array variable.
int32_t InterpreterW::builtinShellExecute(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for ShellExecute()";
    return jyxWrapExceptions(u"2012062001: ", [&] {
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        if (!cursor->isVariableReferenceNext()) {
            // The look ahead may have recorded an error of its own, which is kept and not
            // overwritten.
            if (!cursor->hasError())
                cursor->reportError(kErrorShellReference, u"variable array reference required for ShellExecute()");
            return -1;
        }
        PooledText name(*this);
        VariableStore *command = resolveVariableReference(name.get(), cursor, false);
        if (cursor->hasError())
            return -1;
        if (!command || !command->isArray()) {
            cursor->reportError(kErrorShellValid, u"valid variable array reference required for ShellExecute()");
            return -1;
        }
        QString file, parameters, directory;
        const bool hasFile = elementText(*command, u"File", file);
        // Parameters and Directory are optional, so the return values are ignored and a missing
        // element leaves an empty string.
        elementText(*command, u"Parameters", parameters);
        elementText(*command, u"Directory", directory);
        int32_t result;
        if (!hasFile) {
            // Tested before the flag, so a command without File gives -3 in either state.
            result = -3;
        } else if (!(destructiveFunctions & 1)) {
            result = 3;
        } else {
            // An argument list, never a shell command line: quotes group an
            // argument, nothing else is interpreted.
            const int code = m_host->shellExecute(file, QProcess::splitCommand(parameters), directory);
            // Codes above 32 count as success: 33 gives 1, while 2 gives 0 and is stored for the
            // script to look at.
            if (code > 32) {
                result = 1;
            } else {
                result = 0;
                VariableStore::ArrayData *array = command->getArray();
                // Written into the script's own array, which is why the argument has to be a
                // variable reference. The key is added when it is not there yet.
                array->elementAt(uint32_t(array->findOrAddKey(u"returncode", 0)))->setInteger(code);
            }
        }
        cursor->expectRightParenthesis(kSuffix);
        return result;
    });
}

void InterpreterW::builtinSetPriority(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for setPriority()";
    jyxWrapExceptions(u"2011041289: ", [&] {
        int32_t n = 0;
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, n))
            return;
        // Valid priorities are 1, 2 and 3. Any other number records an error, and the host is not
        // called.
        if (n < 1 || n > 3) {
            cursor->errorStore->setError(kErrorPriority, u"invalid priority for setPriority()");
            return;
        }
        m_host->setPriority(n);
        cursor->expectRightParenthesis(kSuffix);
    });
}

// The wait is left to the host.
void InterpreterW::builtinSleep(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for sleep()";
    jyxWrapExceptions(u"2015060500: ", [&] {
        int32_t ms = 0;
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, ms))
            return;
        // A negative time sleeps not at all; a stop request ends the wait.
        m_host->sleep(ms < 0 ? 0 : ms);
        cursor->expectRightParenthesis(kSuffix);
    });
}

int32_t InterpreterW::builtinPlaySound(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for playSound()";
    return jyxWrapExceptions(u"2011041265: ", [&] {
        PooledText file(*this);
        if (!cursor->expectLeftParenthesis(kSuffix))
            return 0;
        evaluateAsText(file.get(), cursor);
        if (cursor->hasError())
            return 0;
        // The flags are optional and count as 0 when left out.
        int32_t flags = 0;
        if (cursor->takeComma() && !readIntegerArgument(cursor, flags))
            return 0;
        if (!cursor->expectRightParenthesis(kSuffix))
            return 0;
        // Played only after the whole call was read; the result of playSoundFile goes to the
        // script unchanged.
        return playSoundFile(cursor->errorStore, file->getString(), flags);
    });
}

int32_t InterpreterW::builtinRandom(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for random()";
    return jyxWrapExceptions(u"2011041267: ", [&] {
        int32_t n = 0;
        if (!cursor->expectLeftParenthesis(kSuffix) || !readIntegerArgument(cursor, n)
            || !cursor->expectRightParenthesis(kSuffix))
            return 0;
        // n is passed on without a range check, along with the cursor's error store.
        return randomBelow(cursor->errorStore, n);
    });
}

void InterpreterW::builtinClearCookies(JyxProgramStore *cursor)
{
    static constexpr char16_t kSuffix[] = u" for clearCookies()";
    jyxWrapExceptions(u"2011041291: ", [&] {
        // Both parentheses must be there before the host is asked, so a malformed call clears
        // nothing.
        if (cursor->expectLeftParenthesis(kSuffix) && cursor->expectRightParenthesis(kSuffix))
            m_host->clearCookies();
    });
}
