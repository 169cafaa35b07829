/*
 * Keeps registry trees in memory and converts them to and from their JSON file form. RegistryNode
 * finds keys and values by folded names but remembers the spelling they were first given, and
 * RegistryChange replays one recorded edit on such a tree. TreeWriter produces the JSON text by
 * hand, while reading goes through QJsonDocument and then nodeFromJson and valueFromJson, which
 * refuse anything they do not know. Writer and reader share the constants below, so a change to
 * the file form has to be made on both sides.
 */
#include "platform/registrytree.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace qx::platform {

namespace {

constexpr char kFormatKey[] = "quilloxRegistry";
// The reader accepts exactly this number. Raising it makes existing files fail to parse, and the
// store then moves them aside as damaged.
constexpr int kFormatVersion = 1;
constexpr char kTreeKey[] = "tree";
constexpr char kValuesKey[] = "values";
constexpr char kKeysKey[] = "keys";
// Each stored value is an object with one of these tags as its single member, such as {"dword":
// 5}. Renaming a tag makes files that use it unreadable.
constexpr char kDwordTag[] = "dword";
constexpr char kStringTag[] = "sz";
constexpr char kString16Tag[] = "sz16";
constexpr char kBinaryTag[] = "binary";
// Deeper trees than this are refused as damaged rather than recursed into.
constexpr int kMaxDepth = 512;

// Low byte first, whatever the machine's byte order: "A" (0x0041) becomes 41 00, and in the file
// the base64 text "QQA=".
QByteArray utf16Bytes(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    return out;
}

// The uchar casts keep a byte above 0x7F from being sign-extended, which would overwrite the other
// half of the unit. An odd last byte would be dropped, but valueFromJson refuses such input
// beforehand.
QString fromUtf16Bytes(const QByteArray &b)
{
    QString s;
    s.reserve(b.size() / 2);
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
        s.append(QChar(char16_t(uchar(b[i]) | (uchar(b[i + 1]) << 8))));
    return s;
}

// Writes the file form directly, in the layout and member order of
// QJsonDocument's indented form (members sorted by their UTF-16 names), which
// earlier versions wrote: files stay byte for byte what they were.
class TreeWriter {
public:
    // Moves the buffer out, so the writer is spent afterwards.
    QByteArray take() { return std::move(m_out); }

    void document(const RegistryNode &root)
    {
        m_out.reserve(64 * 1024);
        m_out.append("{\n");
        memberName(1, kFormatKey);
        m_out.append(QByteArray::number(kFormatVersion));
        m_out.append(",\n");
        memberName(1, kTreeKey);
        // The tree is itself a member at depth 1, so its closing brace is indented by four spaces.
        node(root, 1);
        m_out.append("\n}\n");
    }

private:
    void indent(int depth) { m_out.append(qsizetype(depth) * 4, ' '); }

    void memberName(int depth, QStringView name)
    {
        indent(depth);
        string(name);
        m_out.append(": ");
    }

    // The format's own names need no escapes.
    void memberName(int depth, const char *name)
    {
        indent(depth);
        m_out.append('"');
        m_out.append(name);
        m_out.append("\": ");
    }

    // An object's members, each written by `write(depth)` after its name.
    template <typename Write>
    void object(int depth, qsizetype count, Write &&write)
    {
        // Even an empty object puts its closing brace on a new line, as Qt's indented form does.
        if (count == 0) {
            m_out.append("{\n");
            indent(depth);
            m_out.append('}');
            return;
        }
        m_out.append("{\n");
        // One call writes all the members. The callback has to put the commas between them, since
        // only it knows which one is last.
        write(depth + 1);
        m_out.append('\n');
        indent(depth);
        m_out.append('}');
    }

    static QStringList sortedNames(QStringList names)
    {
        // Compares UTF-16 units without regard to language or case, so "Zoom" (Z is 0x5A) comes
        // before "align" (a is 0x61).
        std::sort(names.begin(), names.end(),
                  [](const QString &a, const QString &b) { return QStringView(a).compare(QStringView(b)) < 0; });
        return names;
    }

    // An object of the named members in name order; write(name, depth)
    // writes each member's value.
    template <typename Write>
    void sortedMembers(int depth, const QStringList &unsorted, Write write)
    {
        const QStringList names = sortedNames(unsorted);
        object(depth, names.size(), [&](int d) {
            for (qsizetype i = 0; i < names.size(); ++i) {
                if (i)
                    m_out.append(",\n");
                memberName(d, names[i]);
                write(names[i], d);
            }
        });
    }

    // "keys" goes before "values" because that is their sorted order. A key with neither is
    // written as an empty object, which the reader accepts.
    void node(const RegistryNode &n, int depth)
    {
        const qsizetype members = (n.hasValues() ? 1 : 0) + (n.hasChildren() ? 1 : 0);
        object(depth, members, [&](int inner) {
            if (n.hasChildren()) {
                memberName(inner, kKeysKey);
                // The names come from the node itself, so the look-up by name cannot give null.
                sortedMembers(inner, n.childNames(), [&](const QString &name, int d) { node(*n.child(name), d); });
                if (n.hasValues())
                    m_out.append(",\n");
            }
            if (n.hasValues()) {
                memberName(inner, kValuesKey);
                sortedMembers(inner, n.valueNames(), [&](const QString &name, int d) { value(*n.value(name), d); });
            }
        });
    }

    void value(const RegistryValue &v, int depth)
    {
        if (v.type == RegistryType::None) {
            object(depth, 0, [](int) {});
            return;
        }
        object(depth, 1, [&](int d) {
            switch (v.type) {
            case RegistryType::Dword:
                memberName(d, kDwordTag);
                m_out.append(QByteArray::number(v.dword));
                break;
            case RegistryType::String:
                // A string with a lone surrogate has no valid UTF-8 form, so its raw units are
                // stored as base64 under a tag of their own and come back unchanged.
                if (v.string.isValidUtf16()) {
                    memberName(d, kStringTag);
                    string(v.string);
                } else {
                    memberName(d, kString16Tag);
                    base64(utf16Bytes(v.string));
                }
                break;
            case RegistryType::Binary:
                memberName(d, kBinaryTag);
                base64(v.binary);
                break;
            case RegistryType::None:
                break;
            }
        });
    }

    void base64(const QByteArray &bytes)
    {
        m_out.append('"');
        m_out.append(bytes.toBase64());
        m_out.append('"');
    }

    void hex4(char16_t u)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        m_out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            m_out.append(kDigits[(u >> shift) & 0xF]);
    }

    void string(QStringView s)
    {
        m_out.append('"');
        escaped(s);
        m_out.append('"');
    }

    // Runs that need no escape go through Qt's UTF-8 encoder; a lone
    // surrogate, which UTF-8 cannot hold, is written as \uXXXX.
    void escaped(QStringView s)
    {
        // Start of the text not yet written. For a"b the quote at index 1 writes out "a", then its
        // escape, and moves the start to 2; the final flushRun writes "b".
        qsizetype run = 0;
        const auto flushRun = [&](qsizetype end) {
            if (end > run)
                m_out.append(s.sliced(run, end - run).toUtf8());
        };
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t u = s[i].unicode();
            // A proper surrogate pair is stepped over as a whole, so it stays inside one run and
            // the encoder sees both halves together.
            if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (u >= 0x20 && u != u'"' && u != u'\\' && !QChar::isSurrogate(u))
                continue;
            flushRun(i);
            escape(u);
            run = i + 1;
        }
        // Writes the tail after the last escape, or the whole text when nothing needed one.
        flushRun(s.size());
    }

    void escape(char16_t u)
    {
        switch (u) {
        case u'"': m_out.append("\\\""); return;
        case u'\\': m_out.append("\\\\"); return;
        case u'\b': m_out.append("\\b"); return;
        case u'\f': m_out.append("\\f"); return;
        case u'\n': m_out.append("\\n"); return;
        case u'\r': m_out.append("\\r"); return;
        case u'\t': m_out.append("\\t"); return;
        // Reached for the other control characters below 0x20 and for lone surrogates.
        default: hex4(u); return;
        }
    }

    QByteArray m_out;
};

// Strict decoding: by default Qt skips characters outside the base64 alphabet, which would let a
// corrupted text pass as different bytes. out is untouched on failure.
bool decodeBase64(const QJsonValue &v, QByteArray &out)
{
    if (!v.isString())
        return false;
    auto r = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return false;
    out = *r;
    return true;
}

bool valueFromJson(const QJsonValue &jv, RegistryValue &out)
{
    if (!jv.isObject())
        return false;
    const QJsonObject o = jv.toObject();
    // Exactly one member is required, so a value cannot carry two types at once.
    if (o.size() != 1)
        return false;
    const QString tag = o.begin().key();
    const QJsonValue data = o.begin().value();
    if (tag == QLatin1String(kDwordTag)) {
        const double d = data.toDouble(-1);
        // JSON numbers arrive as doubles, which hold every 32-bit integer exactly. 4294967295
        // passes, while 4294967296, -1 and 1.5 are refused. The range has to be checked before the
        // cast, which is undefined for a double that does not fit.
        if (!data.isDouble() || d < 0 || d > 4294967295.0 || std::floor(d) != d)
            return false;
        out = RegistryValue::fromDword(uint32_t(d));
        return true;
    }
    if (tag == QLatin1String(kStringTag)) {
        if (!data.isString())
            return false;
        out = RegistryValue::fromString(data.toString());
        return true;
    }
    QByteArray bytes;
    if (tag == QLatin1String(kString16Tag)) {
        // A UTF-16 unit takes two bytes, so an odd count means the data is incomplete.
        if (!decodeBase64(data, bytes) || bytes.size() % 2 != 0)
            return false;
        out = RegistryValue::fromString(fromUtf16Bytes(bytes));
        return true;
    }
    if (tag == QLatin1String(kBinaryTag)) {
        if (!decodeBase64(data, bytes))
            return false;
        out = RegistryValue::fromBinary(bytes);
        return true;
    }
    // An unknown tag fails the value, and with it the whole file.
    return false;
}

// Fills the node from its JSON object and calls itself for each subkey. On failure the tree may be
// partly filled; registryTreeFromJson clears it. The where argument is the key path for error
// texts, empty at the root.
bool nodeFromJson(const QJsonValue &jv, RegistryNode &node, const QString &where, int depth, QString *error)
{
    auto fail = [&](const QString &what) {
        if (error)
            *error = what + QStringLiteral(" at \"") + where + QLatin1Char('"');
        return false;
    };
    // The root has depth 0, so keys down to depth 512 are accepted and one at 513 is refused.
    if (depth > kMaxDepth)
        return fail(QStringLiteral("keys nested too deep"));
    if (!jv.isObject())
        return fail(QStringLiteral("a key is not an object"));
    const QJsonObject o = jv.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        // Ignoring an unknown member would lose it at the next save, because the writer knows just
        // these two.
        if (it.key() != QLatin1String(kValuesKey) && it.key() != QLatin1String(kKeysKey))
            return fail(QStringLiteral("unknown member \"") + it.key() + QLatin1Char('"'));
    }
    const QJsonValue values = o.value(QLatin1String(kValuesKey));
    // A missing member is fine and means there are no values; an explicit null is not undefined
    // and is refused below.
    if (!values.isUndefined()) {
        if (!values.isObject())
            return fail(QStringLiteral("values are not an object"));
        const QJsonObject vo = values.toObject();
        for (auto it = vo.begin(); it != vo.end(); ++it) {
            RegistryValue v;
            if (!valueFromJson(it.value(), v))
                return fail(QStringLiteral("bad value \"") + it.key() + QLatin1Char('"'));
            // QJsonObject holds one entry per exact name, so this catches names that differ in
            // case alone, such as "Size" and "SIZE", which fold to the same entry.
            if (node.value(it.key()))
                return fail(QStringLiteral("value \"") + it.key() + QStringLiteral("\" given twice"));
            node.setValue(it.key(), v);
        }
    }
    const QJsonValue keys = o.value(QLatin1String(kKeysKey));
    if (!keys.isUndefined()) {
        if (!keys.isObject())
            return fail(QStringLiteral("keys are not an object"));
        const QJsonObject ko = keys.toObject();
        for (auto it = ko.begin(); it != ko.end(); ++it) {
            const QString sub = where.isEmpty() ? it.key() : where + QLatin1Char('\\') + it.key();
            // splitRegistryPath can produce neither an empty part nor one with a backslash, so a
            // key with such a name could not be reached by a path.
            if (it.key().isEmpty() || it.key().contains(QLatin1Char('\\')))
                return fail(QStringLiteral("bad key name"));
            if (node.child(it.key()))
                return fail(QStringLiteral("key \"") + it.key() + QStringLiteral("\" given twice"));
            if (!nodeFromJson(it.value(), node.ensureChild(it.key()), sub, depth + 1, error))
                return false;
        }
    }
    return true;
}

} // namespace

RegistryValue RegistryValue::fromDword(uint32_t v)
{
    RegistryValue r;
    r.type = RegistryType::Dword;
    r.dword = v;
    return r;
}

RegistryValue RegistryValue::fromString(const QString &v)
{
    RegistryValue r;
    r.type = RegistryType::String;
    r.string = v;
    return r;
}

RegistryValue RegistryValue::fromBinary(const QByteArray &v)
{
    RegistryValue r;
    r.type = RegistryType::Binary;
    r.binary = v;
    return r;
}

// Compares just the field that belongs to the type. Strings are compared exactly, with case,
// unlike the names of keys and values.
bool RegistryValue::operator==(const RegistryValue &o) const
{
    if (type != o.type)
        return false;
    switch (type) {
    case RegistryType::Dword: return dword == o.dword;
    case RegistryType::String: return string == o.string;
    case RegistryType::Binary: return binary == o.binary;
    case RegistryType::None: return true;
    }
    return false;
}

QString RegistryNode::fold(const QString &name)
{
    // Names are nearly always ASCII, whose folding is lowering A-Z: done here
    // without Qt's full folding (costly at thousands of look-ups a start),
    // and without a copy for a name already folded.
    const auto *text = reinterpret_cast<const char16_t *>(name.utf16());
    const qsizetype size = name.size();
    const auto upper = [](char16_t c) { return c >= u'A' && c <= u'Z'; };
    qsizetype first = 0;
    // Stops at the first character that may need work, either a capital or anything outside ASCII.
    while (first < size && text[first] < 0x80 && !upper(text[first]))
        ++first;
    if (first == size)
        return name;
    QString folded = name;
    // data() gives folded a buffer of its own, so writing to it leaves the caller's string alone.
    auto *out = reinterpret_cast<char16_t *>(folded.data());
    // Everything before first is already folded. For "fontSize" first is 4, so the loop starts at
    // the capital and gives "fontsize".
    for (qsizetype i = first; i < size; ++i) {
        // One character outside ASCII sends the whole name through Qt's folding, starting from the
        // untouched original and dropping the partial result.
        if (out[i] >= 0x80)
            return name.toCaseFolded();
        if (upper(out[i]))
            out[i] = char16_t(out[i] - u'A' + u'a');
    }
    return folded;
}

const RegistryNode *RegistryNode::child(const QString &name) const
{
    auto it = m_children.find(fold(name));
    return it == m_children.end() ? nullptr : it->second.second.get();
}

RegistryNode *RegistryNode::child(const QString &name)
{
    // Removing const is sound here because this object is itself not const; it saves a second copy
    // of the look-up.
    return const_cast<RegistryNode *>(std::as_const(*this).child(name));
}

// The first spelling stays: after "Fonts", asking for "FONTS" gives the same node and childNames()
// still lists "Fonts".
RegistryNode &RegistryNode::ensureChild(const QString &name)
{
    auto &slot = m_children[fold(name)];
    if (!slot.second) {
        slot.first = name;
        slot.second = std::make_unique<RegistryNode>();
    }
    return *slot.second;
}

// Walks down one name at a time and gives null at the first one missing. An empty path gives this
// node itself, which is how callers address a root.
const RegistryNode *RegistryNode::find(const QStringList &path) const
{
    const RegistryNode *n = this;
    for (const QString &part : path) {
        n = n->child(part);
        if (!n)
            return nullptr;
    }
    return n;
}

RegistryNode *RegistryNode::find(const QStringList &path)
{
    return const_cast<RegistryNode *>(std::as_const(*this).find(path));
}

// The node owns its children, so the whole subtree below the name goes with it and pointers into
// it become invalid.
bool RegistryNode::removeChild(const QString &name)
{
    return m_children.erase(fold(name)) > 0;
}

const RegistryValue *RegistryNode::value(const QString &name) const
{
    auto it = m_values.find(fold(name));
    return it == m_values.end() ? nullptr : &it->second.value;
}

void RegistryNode::setValue(const QString &name, const RegistryValue &value)
{
    auto [it, inserted] = m_values.try_emplace(fold(name));
    // Setting "SIZE" over an existing "Size" replaces the value but keeps the name as first
    // written.
    if (inserted)
        it->second.name = name;
    it->second.value = value;
}

bool RegistryNode::removeValue(const QString &name)
{
    return m_values.erase(fold(name)) > 0;
}

// Gives the names as they were spelled, not the folded ones used for look-up.
QStringList RegistryNode::valueNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_values.size()));
    for (const auto &[key, nv] : m_values)
        out.append(nv.name);
    return out;
}

QStringList RegistryNode::childNames() const
{
    QStringList out;
    out.reserve(qsizetype(m_children.size()));
    for (const auto &[key, entry] : m_children)
        out.append(entry.first);
    return out;
}

void RegistryNode::clear()
{
    m_values.clear();
    m_children.clear();
}

// Has to work on a tree other than the one the change was made on, since changes are replayed over
// a file that another process may have written.
void RegistryChange::applyTo(RegistryNode &root) const
{
    switch (kind) {
    case Kind::CreateKey:
    case Kind::SetValue: {
        RegistryNode *n = &root;
        // Missing keys are made on the way, so a value set here survives even if another process
        // has deleted its key meanwhile.
        for (const QString &part : path)
            n = &n->ensureChild(part);
        if (kind == Kind::SetValue)
            n->setValue(name, value);
        return;
    }
    case Kind::DeleteKey: {
        // The root has no parent to be removed from, so deleting it empties it instead.
        if (path.isEmpty()) {
            root.clear();
            return;
        }
        // For the path A, B the parent is A and B is removed from it; for a single name the
        // shortened path is empty and finds the root. A parent that is already gone leaves nothing
        // to do.
        if (RegistryNode *parent = root.find(path.mid(0, path.size() - 1)))
            parent->removeChild(path.last());
        return;
    }
    case Kind::DeleteValue:
        if (RegistryNode *n = root.find(path))
            n->removeValue(name);
        return;
    }
}

QByteArray registryTreeToJson(const RegistryNode &root)
{
    TreeWriter writer;
    writer.document(root);
    return writer.take();
}

// The root is emptied first and again on failure, so a caller gets either the complete tree or an
// empty one. error may be null.
bool registryTreeFromJson(const QByteArray &json, RegistryNode &root, QString *error)
{
    root.clear();
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        if (error)
            *error = pe.errorString() + QStringLiteral(" at byte ") + QString::number(pe.offset);
        return false;
    }
    const QJsonObject o = doc.object();
    // toInt(-1) gives -1 when the member is missing or not a whole number, so those cases fail the
    // same comparison as a wrong version.
    if (!doc.isObject() || o.value(QLatin1String(kFormatKey)).toInt(-1) != kFormatVersion) {
        if (error)
            *error = QStringLiteral("not a registry file of format %1").arg(kFormatVersion);
        return false;
    }
    // A missing tree member arrives as an undefined value and is refused there as not being an
    // object.
    if (!nodeFromJson(o.value(QLatin1String(kTreeKey)), root, QString(), 0, error)) {
        root.clear();
        return false;
    }
    return true;
}

QStringList splitRegistryPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

} // namespace qx::platform
