/*
 * Registers file types and the programs that open them by editing three kinds of file in the
 * user's XDG folders: a MIME package for types of our own, one desktop file per verb, and the
 * shared mimeapps.list. Each change checks its input, reads the present file, edits it in memory
 * and replaces it through writeFileAtomically(). Nothing is cached between calls, so each lookup
 * sees what is on disk. Types in the built-in table are looked up first and are not declared again
 * in the package.
 */
#include "platform/desktopassociations.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <vector>

namespace qx::platform {

namespace {

constexpr mode_t kFileMode = 0644;
constexpr const char *kAddedSection = "[Added Associations]";
constexpr const char16_t *kPackageNamespace = u"http://www.freedesktop.org/standards/shared-mime-info";
// Our desktop files are small; anything bigger is not ours.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Extensions the shared MIME database knows, with its type for each.
struct KnownType {
    const char16_t *extension;
    const char16_t *type;
};
// Searched in order by extension, with the leading dot. Several extensions may share a type, as
// .htm and .html do.
constexpr KnownType kKnownTypes[] = {
    {u".htm", u"text/html"},
    {u".html", u"text/html"},
    {u".xht", u"application/xhtml+xml"},
    {u".xhtml", u"application/xhtml+xml"},
    {u".css", u"text/css"},
    {u".wml", u"text/vnd.wap.wml"},
    {u".txt", u"text/plain"},
    {u".asp", u"application/x-asp"},
    {u".php", u"application/x-php"},
    {u".php3", u"application/x-php"},
    {u".php4", u"application/x-php"},
    {u".smi", u"application/smil+xml"},
    {u".smil", u"application/smil+xml"},
    {u".rt", u"text/vnd.rn-realtext"},
};

QString knownType(const QString &extension)
{
    for (const KnownType &k : kKnownTypes) {
        if (extension.compare(QStringView(k.extension), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(k.type);
    }
    return {};
}

bool isKnownType(const QString &type)
{
    return std::any_of(std::begin(kKnownTypes), std::end(kKnownTypes),
                       [&type](const KnownType &k) { return type == QStringView(k.type); });
}

// A line break in a caption or an argument would start a new line in a desktop file, and with it a
// new key, so callers refuse such text.
bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// A MIME type as written in the files: "major/minor" of safe characters.
bool isSafeType(const QString &type)
{
    // One slash that is neither first nor last leaves both halves non-empty: "text/html" passes,
    // "/html" and "a/b/c" do not.
    if (type.count(u'/') != 1 || type.startsWith(u'/') || type.endsWith(u'/'))
        return false;
    return std::all_of(type.begin(), type.end(), [](QChar c) {
        // Plain ASCII ranges, not QChar::isLetter(), which accepts letters of any script. The ';'
        // and '=' that separate fields in the desktop file and mimeapps.list stay out.
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               QStringView(u"/.+-_").contains(c);
    });
}

// ".name": no separator, no wildcard, nothing the glob or the files could
// misread.
bool isSafeExtension(const QString &extension)
{
    // The size check refuses a lone ".", which would leave nothing after the dot.
    if (extension.size() < 2 || !extension.startsWith(u'.') || hasControlCharacters(extension))
        return false;
    return !std::any_of(extension.begin(), extension.end(),
                        [](QChar c) { return QStringView(u"/\\*?[]<>&\"';= ").contains(c); });
}

// An unset, empty or relative variable falls back to the folder under the home directory; the XDG
// rules tell programs to ignore relative paths.
QString xdgHome(const char *variable, const char *fallback)
{
    const QString value = QFile::decodeName(qgetenv(variable));
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::homePath() + u'/' + QString::fromLatin1(fallback);
}

// The bytes of a file; empty when missing. `ok` turns false when it exists
// but cannot be read whole, so a caller never rewrites a file it did not see.
QByteArray readSmallFile(const QString &path, bool *ok = nullptr)
{
    if (ok)
        *ok = true;
    QFile f(path);
    // A missing file is not a failure: `ok` stays true, so the caller may create it.
    if (!f.exists())
        return {};
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileBytes) {
        if (ok)
            *ok = false;
        return {};
    }
    return f.readAll();
}

// Creates missing parent folders first, since the temporary file is made in the target's own
// folder; mkpath() also succeeds when they exist.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return writeFileAtomically(path, bytes, kFileMode);
}

// ---- our MIME package ----

struct OwnType {
    QString type;
    QString comment;
    QStringList globs;
};

// Our types; `ok` false when the file exists but is unreadable or damaged
// (it is then never rewritten).
std::vector<OwnType> readPackage(const QString &path, bool *ok = nullptr)
{
    std::vector<OwnType> types;
    bool readable = true;
    // A local flag, because `ok` may be null.
    const QByteArray bytes = readSmallFile(path, &readable);
    if (ok)
        *ok = readable;
    // A missing or empty file counts as a package without types, which lets the first declaration
    // create it. After a failed read `ok` is already false here.
    if (bytes.isEmpty())
        return {};
    QXmlStreamReader xml(bytes);
    if (!xml.readNextStartElement() || xml.name() != u"mime-info") {
        if (ok)
            *ok = false;
        return {};
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != u"mime-type") {
            xml.skipCurrentElement();
            continue;
        }
        OwnType t;
        t.type = xml.attributes().value(u"type"_qs).toString();
        while (xml.readNextStartElement()) {
            if (xml.name() == u"comment") {
                t.comment = xml.readElementText();
            } else if (xml.name() == u"glob") {
                t.globs << xml.attributes().value(u"pattern"_qs).toString();
                // readNextStartElement() stops at the next end tag. The glob's own end must be
                // consumed here, or the inner loop would take it for the end of the mime-type.
                // readElementText() above does this by itself.
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement();
            }
        }
        // Entries with a type that could not be written back as a plain MIME type are left out of
        // the result.
        if (isSafeType(t.type))
            types.push_back(t);
    }
    // The loops end on malformed XML just as they do at a proper end, so only this check tells
    // them apart. The types read so far are dropped rather than returned as if complete.
    if (xml.hasError()) {
        if (ok)
            *ok = false;
        return {};
    }
    return types;
}

QByteArray packageBytes(const std::vector<OwnType> &types)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(u"mime-info"_qs);
    // Called right after the start element, so the declaration lands on mime-info itself and
    // covers the elements inside it.
    xml.writeDefaultNamespace(QString::fromUtf16(kPackageNamespace));
    for (const OwnType &t : types) {
        xml.writeStartElement(u"mime-type"_qs);
        xml.writeAttribute(u"type"_qs, t.type);
        if (!t.comment.isEmpty())
            xml.writeTextElement(u"comment"_qs, t.comment);
        for (const QString &g : t.globs) {
            xml.writeEmptyElement(u"glob"_qs);
            xml.writeAttribute(u"pattern"_qs, g);
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// The pointer leads into the vector and is invalid once the vector grows; null when the type is
// not listed.
OwnType *findOwnType(std::vector<OwnType> &types, const QString &type)
{
    auto it = std::find_if(types.begin(), types.end(), [&type](const OwnType &t) { return t.type == type; });
    return it == types.end() ? nullptr : &*it;
}

// ---- desktop files ----

// The MIME types a verb's desktop file lists; empty when there is none.
QStringList desktopFileTypes(const QString &path)
{
    const QList<QByteArray> lines = readSmallFile(path).split('\n');
    for (const QByteArray &line : lines) {
        // The prefix is 9 bytes long. "MimeType=text/html;text/css;" gives two types, the empty
        // piece after the last semicolon being skipped.
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
    }
    return {};
}

// Escapes a desktop entry string value (backslash, and no line breaks).
QString escapeValue(const QString &text)
{
    QString out = text;
    out.replace(u'\\', u"\\\\"_qs);
    return out;
}

QByteArray desktopFileBytes(const DesktopVerb &verb, const QStringList &types)
{
    QString caption = verb.caption;
    // In a menu caption '&' marks the shortcut letter: "&Edit" becomes "Edit".
    caption.remove(u'&');
    // The command line is escaped twice, in this order: execLine() quotes it for the Exec key,
    // then escapeValue() doubles the backslashes for the file's string format. A program /opt/a$b
    // becomes "/opt/a\$b" and is written as "/opt/a\\$b".
    QString text = u"[Desktop Entry]\nType=Application\nName="_qs + escapeValue(caption) + u"\nExec="_qs +
                   escapeValue(DesktopAssociations::execLine(verb.program, verb.arguments)) + u"\nMimeType="_qs +
                   types.join(u';') + u";\nNoDisplay=true\nTerminal=false\nX-Quillox-Verb="_qs + verb.key + u'\n';
    return text.toUtf8();
}

// ---- mimeapps.list ----

// Adds or removes `id` in the [Added Associations] line of `type`; other
// lines stay as they are.
QByteArray editMimeApps(const QByteArray &original, const QString &type, const QString &id, bool add)
{
    QList<QByteArray> lines = original.split('\n');
    // A final newline leaves an empty last piece after the split. It is dropped here and the
    // newline put back by the joins below.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The '=' belongs to the key, so that "text/x" does not match a line for "text/xml".
    const QByteArray key = type.toUtf8() + '=';
    const QByteArray idBytes = id.toUtf8();
    qsizetype section = -1;
    // Holds when the section is the last one; otherwise the next header moves it.
    qsizetype sectionEnd = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = lines[i].trimmed();
        if (!trimmed.startsWith('['))
            continue;
        if (section >= 0) {
            sectionEnd = i;
            break;
        }
        if (trimmed == kAddedSection)
            section = i;
    }
    if (section < 0) {
        // With no section there is nothing to remove, and the unchanged bytes tell removeVerb()
        // that no write is needed.
        if (!add)
            return original;
        // A blank line sets the new section off from whatever precedes it.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(kAddedSection);
        section = lines.size() - 1;
        sectionEnd = lines.size();
    }
    for (qsizetype i = section + 1; i < sectionEnd; ++i) {
        if (!lines[i].startsWith(key))
            continue;
        QList<QByteArray> ids = lines[i].mid(key.size()).split(';');
        ids.removeAll(QByteArray());
        // Taking the id out before adding it keeps it single and puts it last: adding a to "a;b;"
        // gives "b;a;".
        ids.removeAll(idBytes);
        if (add)
            ids.append(idBytes);
        // A type without programs loses its line instead of keeping an empty one.
        if (ids.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = key + ids.join(';') + ';';
        return lines.join('\n') + '\n';
    }
    // No line for this type yet, so one goes in at the end of the section, just before the next
    // header or at the end of the file.
    if (add)
        lines.insert(sectionEnd, key + idBytes + ';');
    return lines.join('\n') + '\n';
}

} // namespace

DesktopAssociations::DesktopAssociations()
    : m_dataHome(xdgHome("XDG_DATA_HOME", ".local/share")), m_configHome(xdgHome("XDG_CONFIG_HOME", ".config"))
{
}

QString DesktopAssociations::desktopFileId(const QString &verbKey)
{
    // Lower case, so keys that differ only in case share one file: "Print" and "print" both give
    // quillox-print.desktop.
    return u"quillox-"_qs + verbKey.toLower() + u".desktop"_qs;
}

QString DesktopAssociations::desktopFilePath(const QString &verbKey) const
{
    return m_dataHome + u"/applications/"_qs + desktopFileId(verbKey);
}

QString DesktopAssociations::mimeAppsPath() const { return m_configHome + u"/mimeapps.list"_qs; }

QString DesktopAssociations::mimePackagePath() const { return m_dataHome + u"/mime/packages/quillox.xml"_qs; }

QString DesktopAssociations::execLine(const QString &program, const QStringList &arguments)
{
    // The desktop entry format: an argument with reserved characters goes in
    // double quotes, inside which " ` $ and \ take a backslash; a literal
    // percent sign is written twice.
    const auto quote = [](const QString &arg, bool always) {
        static const QString reserved = u" \t\n\"'\\><~|&;$*?#()`="_qs;
        // An empty argument needs quotes too, or it would vanish from the command line.
        const bool needs = always || arg.isEmpty() ||
                           std::any_of(arg.begin(), arg.end(), [](QChar c) { return reserved.contains(c); });
        QString out;
        for (const QChar c : arg) {
            // Backslashes are added only inside quotes, while the percent sign is doubled in both
            // forms: the argument 5% becomes 5%%, and "a b$" becomes "a b\$" with its quotes.
            if (needs && QStringView(u"\"`$\\").contains(c))
                out += u'\\';
            out += c;
            if (c == u'%')
                out += u'%';
        }
        return needs ? u'"' + out + u'"' : out;
    };
    QStringList parts{quote(program, true)};
    // A bare %f is the field code that the desktop replaces with the file to open. Through quote()
    // it would become %%f, a literal "%f".
    for (const QString &a : arguments)
        parts << (a == u"%f" ? a : quote(a, false));
    return parts.join(u' ');
}

QString DesktopAssociations::typeOfExtension(const QString &extension) const
{
    if (QString known = knownType(extension); !known.isEmpty())
        return known;
    // Globs are stored in lower case by declareOwnType(), so ".ABC" is looked up as "*.abc".
    const QString glob = u'*' + extension.toLower();
    for (const OwnType &t : readPackage(mimePackagePath())) {
        if (t.globs.contains(glob))
            return t.type;
    }
    return {};
}

QString DesktopAssociations::typeDescription(const QString &type) const
{
    if (isKnownType(type))
        return type; // the database describes its own types; never empty
    // Kept in a named variable because findOwnType() returns a pointer into it.
    std::vector<OwnType> types = readPackage(mimePackagePath());
    const OwnType *t = findOwnType(types, type);
    return t ? t->comment : QString();
}

bool DesktopAssociations::declareOwnType(const QString &type, const QString &extension, const QString &description,
                                         bool replaceDescription)
{
    // Refusing the table's types keeps the package from redefining what the shared database
    // already describes.
    if (!isSafeType(type) || isKnownType(type) || !isSafeExtension(extension) || hasControlCharacters(description))
        return false;
    bool readable = true;
    std::vector<OwnType> types = readPackage(mimePackagePath(), &readable);
    // Going on with the empty list of a failed read would replace the package and lose the types
    // in it.
    if (!readable)
        return false;
    OwnType *t = findOwnType(types, type);
    if (!t) {
        types.push_back({type, {}, {}});
        // Taken after the push, which may have moved the elements.
        t = &types.back();
    }
    const QString glob = u'*' + extension.toLower();
    if (!t->globs.contains(glob))
        t->globs << glob;
    // An existing description survives a repeated declaration unless the caller asks to replace
    // it.
    if (t->comment.isEmpty() || replaceDescription)
        t->comment = description;
    return writeFile(mimePackagePath(), packageBytes(types));
}

bool DesktopAssociations::setOwnTypeDescription(const QString &type, const QString &description)
{
    if (isKnownType(type) || hasControlCharacters(description))
        return false;
    bool readable = true;
    std::vector<OwnType> types = readPackage(mimePackagePath(), &readable);
    OwnType *t = readable ? findOwnType(types, type) : nullptr;
    // Null for a type not in the package as well as for a package that could not be read. This
    // method changes declared types and does not add one.
    if (!t)
        return false;
    t->comment = description;
    return writeFile(mimePackagePath(), packageBytes(types));
}

bool DesktopAssociations::addVerb(const QString &type, const DesktopVerb &verb)
{
    // The key becomes part of a file name, so with a dot in front it must pass the extension
    // rules, which refuse slashes, wildcards and spaces.
    if (!isSafeType(type) || verb.key.isEmpty() || !isSafeExtension(u'.' + verb.key) ||
        hasControlCharacters(verb.caption) || hasControlCharacters(verb.program) ||
        std::any_of(verb.arguments.begin(), verb.arguments.end(), hasControlCharacters))
        return false;
    const QString path = desktopFilePath(verb.key);
    // One desktop file serves all types of a verb, so the types already listed are carried over
    // into the rewritten file.
    QStringList types = desktopFileTypes(path);
    if (!types.contains(type))
        types << type;
    bool readable = true;
    // Read before anything is written, so that an unreadable list fails the call while both files
    // are still as they were.
    const QByteArray mimeApps = readSmallFile(mimeAppsPath(), &readable);
    if (!readable || !writeFile(path, desktopFileBytes(verb, types)))
        return false;
    return writeFile(mimeAppsPath(), editMimeApps(mimeApps, type, desktopFileId(verb.key), true));
}

bool DesktopAssociations::removeVerb(const QString &type, const QString &verbKey)
{
    if (!isSafeType(type) || verbKey.isEmpty() || !isSafeExtension(u'.' + verbKey))
        return false;
    bool ok = true;
    const QString path = desktopFilePath(verbKey);
    // A missing desktop file is no error; the list below is still cleared of the id.
    if (QFile::exists(path)) {
        QStringList types = desktopFileTypes(path);
        types.removeAll(type);
        // The verb's last type takes the whole desktop file with it.
        if (types.isEmpty()) {
            ok = QFile::remove(path);
        } else {
            // Rewrite only the type list; the rest of our file stays.
            QList<QByteArray> lines = readSmallFile(path).split('\n');
            for (QByteArray &line : lines) {
                if (line.startsWith("MimeType="))
                    line = "MimeType=" + types.join(u';').toUtf8() + ';';
            }
            // The split kept the empty piece after a final newline, so the join gives the same
            // ending back.
            ok = writeFile(path, lines.join('\n'));
        }
    }
    bool readable = true;
    const QByteArray before = readSmallFile(mimeAppsPath(), &readable);
    if (!readable)
        return false;
    // A missing or empty list holds no association, so none is created just to remove one.
    if (!before.isEmpty()) {
        const QByteArray after = editMimeApps(before, type, desktopFileId(verbKey), false);
        // writeFile() stands before `&& ok` so that the list is written even when the desktop file
        // step failed; the result still reports that failure.
        if (after != before)
            ok = writeFile(mimeAppsPath(), after) && ok;
    }
    return ok;
}

} // namespace qx::platform
