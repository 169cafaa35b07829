/*
 * Parsing is strict: a line without "=", an empty name, a name given twice,
 * text that is not UTF-8, or a file over 1 MiB is refused before anything is
 * applied; names the engine does not know and values it cannot use are
 * reported through problems() once the engine has read the file.
 */
#include "engine/veofile.h"

#include "engine/textutil.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QStringDecoder>

namespace qx::engine {

namespace {

constexpr qint64 kMaxFileSize = 1024 * 1024;
constexpr const char *kHeader = "; PYX Validator Engine options %1\n";

QString lineError(const QString &path, int line, const QString &what)
{
    const QString where = path.isEmpty() ? QStringLiteral("Line %1").arg(line)
                                         : QStringLiteral("\"%1\", line %2").arg(path).arg(line);
    return where + QStringLiteral(": ") + what;
}

// Accepts what fits in 32 unsigned bits: "0x10" gives 16 and "4294967295" is the largest decimal,
// while "4294967296", a leading plus sign and an empty text give nullopt.
std::optional<int64_t> parseNumber(const QString &text)
{
    bool ok = false;
    const qulonglong v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toULongLong(&ok, 16)
                                                                                    : text.toULongLong(&ok, 10);
    if (!ok || v > 0xFFFFFFFFull || text.startsWith(QLatin1Char('+')))
        return std::nullopt;
    return int64_t(v);
}

} // namespace

// Lower-cases the name as the index does, so every insertion must use a lowerAscii key too. The
// pointer goes into m_entries and is valid only until the next entry is added or the vector is
// cleared.
VeoFile::Entry *VeoFile::find(const std::u16string &name)
{
    const auto it = m_index.find(lowerAscii(name));
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

bool VeoFile::load(const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open the options file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxFileSize) {
        error = QStringLiteral("The options file \"%1\" is too large.").arg(path);
        return false;
    }
    // Set before parsing, because the error texts of parse and later those of problems() name this
    // path.
    m_path = path;
    // Reads one byte beyond the limit, so a file that grew after the size check is refused by
    // parse instead of being silently cut off.
    return parse(file.read(kMaxFileSize + 1), error);
}

bool VeoFile::parse(const QByteArray &bytes, QString &error)
{
    // Old entries go first, so a reused object holds one file only. When a line is refused, the
    // entries before it remain; callers must go by the result and not use them.
    m_index.clear();
    m_entries.clear();
    if (bytes.size() > kMaxFileSize) {
        error = QStringLiteral("The options file is too large.");
        return false;
    }
    // Stateless makes an incomplete sequence at the end of the bytes an error rather than
    // something kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding is lazy and runs when the result becomes a QString, so hasError() is meaningful
    // only after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        error = lineError(m_path, 1, QStringLiteral("the file is not UTF-8 text."));
        return false;
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNumber = i + 1;
        // Trimming also removes the carriage return that a CRLF file leaves at the end after the
        // split.
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign separates: "a=b=c" gives the name "a" and the value "b=c". An
        // empty value is accepted, an empty name is not.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : line.left(eq).trimmed();
        if (eq < 0 || name.isEmpty()) {
            error = lineError(m_path, lineNumber, QStringLiteral("expected name=value, found \"%1\".").arg(line));
            return false;
        }
        const std::u16string key = toU16String(name);
        if (find(key)) {
            error = lineError(m_path, lineNumber, QStringLiteral("\"%1\" is given more than once.").arg(name));
            return false;
        }
        // The size before the push is the index of the new entry, so this must precede the
        // push_back.
        m_index[lowerAscii(key)] = m_entries.size();
        m_entries.push_back({key, toU16String(line.mid(eq + 1).trimmed()), lineNumber});
    }
    return true;
}

bool VeoFile::save(const QString &path, QString &error) const
{
    // The header begins with a semicolon, so parse skips it when the file is read back.
    QByteArray bytes = QString::fromLatin1(kHeader).arg(QStringLiteral("17.0400")).toUtf8();
    for (const Entry &e : m_entries) {
        // A line break would turn one entry into two lines on reading. The bytes are complete
        // before any writing starts, so a refused value leaves an existing file untouched.
        if (e.value.find_first_of(u"\r\n") != std::u16string::npos) {
            error = QStringLiteral("The value of \"%1\" holds a line break and cannot be written.").arg(toQString(e.name));
            return false;
        }
        bytes += (toQString(e.name) + QLatin1Char('=') + toQString(e.value)).toUtf8() + '\n';
    }
    QString why;
    if (!qx::platform::writeFileAtomically(path, bytes, 0600, &why)) {
        error = QStringLiteral("Cannot write the options file \"%1\": %2").arg(path, why);
        return false;
    }
    return true;
}

std::optional<std::u16string> VeoFile::readText(const std::u16string &name)
{
    Entry *e = find(name);
    if (!e)
        return std::nullopt;
    // Reading is what marks a name as known to the engine; problems() reports the entries never
    // asked for.
    e->used = true;
    return e->value;
}

std::optional<int64_t> VeoFile::readNumber(const std::u16string &name)
{
    Entry *e = find(name);
    if (!e)
        return std::nullopt;
    e->used = true;
    const auto v = parseNumber(toQString(e->value));
    // The entry counts as used even when its value is bad, so problems() complains about the
    // number and not about an unknown name. Each read sets the mark anew.
    e->badNumber = !v;
    return v;
}

bool VeoFile::writeText(const std::u16string &name, const std::u16string &value)
{
    // An existing entry keeps its place, spelling and line number; only the value changes.
    if (Entry *e = find(name)) {
        e->value = value;
        return true;
    }
    m_index[lowerAscii(name)] = m_entries.size();
    m_entries.push_back({name, value, 0});
    return true;
}

bool VeoFile::writeNumber(const std::u16string &name, int64_t value)
{
    // The same range parseNumber accepts, so a stored number can be read back; -1 or 4294967296 is
    // refused and nothing is changed.
    if (value < 0 || value > int64_t(0xFFFFFFFF))
        return false;
    return writeText(name, numberText(value));
}

QString VeoFile::problems() const
{
    // Entries stand in file order, so the first hit is the earliest line. Asked before the engine
    // has read its options, this would report the first entry as unknown.
    for (const Entry &e : m_entries) {
        if (!e.used)
            return lineError(m_path, e.line, QStringLiteral("\"%1\" is not an option of this engine.").arg(toQString(e.name)));
        if (e.badNumber)
            return lineError(m_path, e.line,
                             QStringLiteral("the value of \"%1\" is not a number: \"%2\".").arg(toQString(e.name), toQString(e.value)));
    }
    return {};
}

} // namespace qx::engine
