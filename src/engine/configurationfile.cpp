/*
 * JSON forms of the configuration file and the message-ID file.
 *
 *   {"format": "pyxvalidator-configuration", "version": "17.0400",
 *    "modes": [{"name": "Full", "report": ["error", "warning", "message", "comment"]}]}
 *   {"format": "pyxvalidator-message-ids", "types": {"1203": "warning"},
 *    "disabled": [1204], "disabledTexts": ["..."]}
 */
#include "engine/configurationfile.h"

#include "engine_ids.h"
#include "engine/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <array>

namespace qx::engine {

namespace {

// Each reader passes its own tag to readJsonObject, which compares it exactly. A message-ID file
// opened as a configuration is therefore refused, and changing either string would make existing
// files unreadable.
constexpr const char *kConfigFormat = "pyxvalidator-configuration";
constexpr const char *kMessageIdFormat = "pyxvalidator-message-ids";
// In bytes, 16777216. A file of exactly this size still passes, since the test is for greater.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// A file from outside names at most this many modes, each a short name: the
// editor lists every mode in its menus.
constexpr qsizetype kMaxModes = 256;
// Counted in UTF-16 units after trimming: 200 is accepted, 201 makes the whole file fail.
constexpr qsizetype kMaxModeNameLength = 200;

// One table serves both directions, reportFromJson from name to bit and reportToJson from bit to
// name, so a kind without a row here is lost when modes are saved.
struct KindName {
    int32_t kind;
    const char *name;
};
constexpr std::array<KindName, 4> kKindNames{{{id::kMsgKindError, "error"},
                                              {id::kMsgKindWarning, "warning"},
                                              {id::kMsgKindMessage, "message"},
                                              {id::kMsgKindComment, "comment"}}};
// Used in both directions too. An override whose type has no row here is left out when the file is
// written.
struct TypeName {
    int32_t type;
    const char *name;
};
constexpr std::array<TypeName, 4> kTypeNames{{{id::kTypeError, "error"},
                                              {id::kTypeWarning, "warning"},
                                              {id::kTypeComment, "comment"},
                                              {id::kTypeMessage, "message"}}};

// Yields the root object only after the file has opened, passed the size limit, parsed as a JSON
// object and shown the expected format tag. Each failure sets error and returns nullopt, so
// callers need only pass the nullopt on.
std::optional<QJsonObject> readJsonObject(const QString &path, const char *format, FileError &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error.text = QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // Tested before readAll, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxFileSize) {
        error.text = QStringLiteral("\"%1\" is too large.").arg(path);
        return std::nullopt;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    // A JSON array also parses without an error, hence the separate test for an object.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error.text = QStringLiteral("\"%1\" is damaged: %2 at offset %3.")
                         .arg(path, parseError.errorString())
                         .arg(parseError.offset);
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    // A missing tag, or one that is not a string, reads as an empty string and so fails the
    // comparison.
    if (root.value(QLatin1String("format")).toString() != QLatin1String(format)) {
        error.text = QStringLiteral("\"%1\" is not a file of this kind.").arg(path);
        return std::nullopt;
    }
    return root;
}

bool writeJsonObject(const QString &path, const QJsonObject &root, FileError &error)
{
    // The result is not tested here: if the folder cannot be made, opening the file below fails
    // and gives the error text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The data goes to a temporary file that replaces the target only in commit(), so a failure on
    // the way leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error.text = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    // commit() also fails when an earlier write did, so this one test covers the write above.
    if (!file.commit()) {
        error.text = QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Unknown names and values that are not strings match no row and add nothing; a repeated name sets
// the same bit again. An empty or missing list gives 0, a mode that reports no kind.
uint32_t reportFromJson(const QJsonArray &names)
{
    uint32_t bits = 0;
    for (const QJsonValue &v : names)
        for (const KindName &k : kKindNames)
            if (v.toString() == QLatin1String(k.name))
                bits |= reportBit(k.kind);
    return bits;
}

// Names come out in table order, not in the order once read: ["comment", "error"] is saved again
// as ["error", "comment"].
QJsonArray reportToJson(uint32_t bits)
{
    QJsonArray names;
    for (const KindName &k : kKindNames)
        if (bits & reportBit(k.kind))
            names.append(QLatin1String(k.name));
    return names;
}

} // namespace

ConfigurationData ConfigurationData::defaults()
{
    const uint32_t all = reportBit(id::kMsgKindError) | reportBit(id::kMsgKindWarning)
        | reportBit(id::kMsgKindMessage) | reportBit(id::kMsgKindComment);
    ConfigurationData d;
    // Carried along as text only: readConfigurationFile accepts any version and compares it with
    // nothing.
    d.versionText = u"17.0400";
    d.modes = {{id::kModeFull, all},
               {id::kModeErrorsOnly, reportBit(id::kMsgKindError)},
               {id::kModeErrorsAndWarnings, reportBit(id::kMsgKindError) | reportBit(id::kMsgKindWarning)}};
    return d;
}

// All or nothing: too many modes, an overlong name or no usable mode rejects the whole file, while
// an entry without a name is merely skipped.
std::optional<ConfigurationData> readConfigurationFile(const QString &path, FileError &error)
{
    const auto root = readJsonObject(path, kConfigFormat, error);
    if (!root)
        return std::nullopt;
    ConfigurationData data;
    data.versionText = toU16String(root->value(QLatin1String("version")).toString());
    // A missing "modes", or one that is not an array, becomes an empty array and ends in the "no
    // validation modes" error below.
    const QJsonArray modes = root->value(QLatin1String("modes")).toArray();
    // Counts the raw entries, before nameless ones are skipped, so 257 entries fail even if some
    // have no name.
    if (modes.size() > kMaxModes) {
        error.text = QStringLiteral("\"%1\" has more than %2 validation modes.").arg(path).arg(kMaxModes);
        return std::nullopt;
    }
    for (const QJsonValue &v : modes) {
        const QJsonObject m = v.toObject();
        const QString name = m.value(QLatin1String("name")).toString().trimmed();
        // An entry that is not an object also lands here, because it converts to an empty object
        // with no name.
        if (name.isEmpty())
            continue;
        if (name.size() > kMaxModeNameLength) {
            error.text = QStringLiteral("\"%1\" names a validation mode longer than %2 characters.")
                             .arg(path)
                             .arg(kMaxModeNameLength);
            return std::nullopt;
        }
        data.modes.push_back({toU16String(name), reportFromJson(m.value(QLatin1String("report")).toArray())});
    }
    if (data.modes.empty()) {
        error.text = QStringLiteral("\"%1\" has no validation modes.").arg(path);
        return std::nullopt;
    }
    return data;
}

bool writeConfigurationFile(const QString &path, const ConfigurationData &data, FileError &error)
{
    QJsonArray modes;
    for (const ValidationMode &m : data.modes)
        modes.append(QJsonObject{{QLatin1String("name"), toQString(m.name)},
                                 {QLatin1String("report"), reportToJson(m.reportKinds)}});
    const QJsonObject root{{QLatin1String("format"), QLatin1String(kConfigFormat)},
                           {QLatin1String("version"), toQString(data.versionText)},
                           {QLatin1String("modes"), modes}};
    return writeJsonObject(path, root, error);
}

std::optional<MessageIdData> readMessageIdFile(const QString &path, FileError &error)
{
    // Separates a file that does not exist, which means no settings, from one that exists but
    // cannot be read, which is an error.
    if (!QFileInfo::exists(path))
        return MessageIdData{};
    const auto root = readJsonObject(path, kMessageIdFormat, error);
    if (!root)
        return std::nullopt;
    MessageIdData data;
    const QJsonObject types = root->value(QLatin1String("types")).toObject();
    // JSON keys are strings, so the ids are converted back to numbers. Keys such as "abc", "0" or
    // "-5" are skipped without rejecting the file, and an unknown type name leaves its id without
    // an override.
    for (auto it = types.begin(); it != types.end(); ++it) {
        bool ok = false;
        const int32_t messageId = it.key().toInt(&ok);
        if (!ok || messageId <= 0)
            continue;
        for (const TypeName &t : kTypeNames)
            if (it.value().toString() == QLatin1String(t.name))
                data.types[messageId] = t.type;
    }
    // toInt() gives 0 for anything but a whole number, so the string "1204" is skipped while the
    // number 1204 is kept.
    for (const QJsonValue &v : root->value(QLatin1String("disabled")).toArray())
        if (v.toInt() > 0)
            data.disabled.insert(v.toInt());
    // Lower-cased again on reading, because the set must hold only lower-cased texts even if the
    // file was edited by hand; "Foo" and "foo" become one entry.
    for (const QJsonValue &v : root->value(QLatin1String("disabledTexts")).toArray())
        if (!v.toString().isEmpty())
            data.disabledTexts.insert(lowerAscii(toU16String(v.toString())));
    return data;
}

bool writeMessageIdFile(const QString &path, const MessageIdData &data, FileError &error)
{
    QJsonObject types;
    // The id becomes a string key, 1203 turning into "1203", which readMessageIdFile converts
    // back.
    for (const auto &[messageId, type] : data.types)
        for (const TypeName &t : kTypeNames)
            if (t.type == type)
                types.insert(QString::number(messageId), QLatin1String(t.name));
    QJsonArray disabled;
    for (int32_t messageId : data.disabled)
        disabled.append(messageId);
    QJsonArray texts;
    for (const std::u16string &t : data.disabledTexts)
        texts.append(toQString(t));
    const QJsonObject root{{QLatin1String("format"), QLatin1String(kMessageIdFormat)},
                           {QLatin1String("types"), types},
                           {QLatin1String("disabled"), disabled},
                           {QLatin1String("disabledTexts"), texts}};
    return writeJsonObject(path, root, error);
}

} // namespace qx::engine
