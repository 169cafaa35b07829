/*
 * Performs typed registry reads and writes on one platform cursor, with a second accessor as a
 * fallback for missing values. Each open call decides whether that mirror takes part. The reads
 * that follow ask the user's key first, then the mirror, and otherwise keep the caller's default.
 * Integer and Boolean reads meet in readTyped, string reads in readString, and a write-back goes
 * to the user's key, not to the mirror. The root must therefore be chosen before a key is opened.
 * The static functions at the end work on cursors of their own and share no state with an
 * accessor.
 */
#include "support/jyxregistryexw.h"

#include "support/strstorew.h"

#include <limits>

using qx::platform::Registry;
using qx::platform::RegistryRoot;
using qx::platform::RegistryType;

namespace {

constexpr char16_t kDefaultUserPrefix[] = u"\\.DEFAULT";

// The mirror's counterpart of a key path of the current user.
QString defaultUserPath(QStringView path)
{
    QString out = QString::fromUtf16(kDefaultUserPrefix);
    // "Software" and "\Software" both become "\.DEFAULT\Software", so callers may pass either
    // form.
    if (!path.startsWith(u'\\'))
        out += u'\\';
    out += path;
    return out;
}

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The platform's string-to-integer conversion: leading spaces, an optional
// sign, then decimal digits or hexadecimal ones after "$", "x" or "0x"; the
// whole rest must be digits. Decimal must fit 32 signed bits, hexadecimal 32
// bits (taken as two's complement). False when the text is not a number.
bool stringToInt32(QStringView text, int32_t &out)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Text without digits, such as "", "-" or "0x", ends here; the loop below would otherwise
    // accept it as zero.
    if (i == text.size())
        return false;
    // The limit applies to the magnitude, before the sign: "-2147483648" passes, while
    // "2147483648" is refused.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const int d = hex ? hexDigit(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
        if (d < 0)
            return false;
        v = v * (hex ? 16 : 10) + uint64_t(d);
        // Checking after every digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot wrap however long the text is.
        if (v > limit)
            return false;
    }
    // Negation is done unsigned, where wrapping is defined: "-5" gives 0xFFFFFFFB, which is -5 as
    // int32_t. Likewise "$FFFFFFFF" ends as -1.
    const uint32_t bits = negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
    out = int32_t(bits);
    return true;
}

void unscrambleInPlace(StrStoreW &value)
{
    StrStoreW plain;
    value.unscrambleStoredString(plain);
    value.swap(plain);
}

} // namespace

JyxRegistryExW::JyxRegistryExW(uint32_t options)
    : m_registry(std::make_unique<Registry>(HKEY_CURRENT_USER))
{
    setMirror(options & kMirror);
}

JyxRegistryExW::~JyxRegistryExW()
{
    closeKey();
}

void JyxRegistryExW::setMirror(bool on)
{
    // An unchanged setting returns early, which keeps an existing mirror together with its open
    // key.
    if (on == bool(m_state & kStateMirrorOn))
        return;
    m_mirror.reset();
    if (on) {
        // Built with options 0, the mirror has no mirror of its own, so calls passed on to it,
        // such as closeKey, stop after one level.
        m_mirror = std::make_unique<JyxRegistryExW>(0);
        m_mirror->registry().setRootKey(HKEY_USERS);
        m_state |= kStateMirrorOn;
    } else {
        m_state &= ~kStateMirrorOn;
    }
}

bool JyxRegistryExW::closeKey()
{
    m_registry->closeKey();
    if (m_mirror)
        m_mirror->closeKey();
    return true;
}

void JyxRegistryExW::closeKeyAndSetMirror(bool on)
{
    closeKey();
    setMirror(on);
}

bool JyxRegistryExW::mirrorHoldsKey() const
{
    // The key bit alone is not enough: setMirror(false) deletes the mirror but clears only
    // kStateMirrorOn, so the pointer is tested as well.
    return (m_state & kStateMirrorHasKey) && m_mirror;
}

bool JyxRegistryExW::openKey(QStringView path, bool mayCreate)
{
    // Cleared on every open, so that after a change of root a mirror key from an earlier open is
    // no longer consulted.
    m_state &= ~kStateMirrorHasKey;
    const bool opened = m_registry->openKey(path.toString(), mayCreate);
    if ((m_state & kStateMirrorOn) && m_registry->rootKey() == HKEY_CURRENT_USER) {
        m_state |= kStateMirrorHasKey;
        // Closed first, so a failed open below does not leave the key of an earlier path supplying
        // values.
        m_mirror->closeKey();
        m_mirror->openKeyReadOnly(defaultUserPath(path));
    }
    return opened;
}

bool JyxRegistryExW::openKeyReadOnly(QStringView path)
{
    m_state &= ~kStateMirrorHasKey;
    if ((m_state & kStateMirrorOn) && m_registry->rootKey() == HKEY_CURRENT_USER) {
        m_state |= kStateMirrorHasKey;
        if (m_mirror->openKeyReadOnly(defaultUserPath(path))) {
            // The result is ignored because the mirror's key already suffices for success. The
            // user's key is still tried, since the reads give its values precedence.
            m_registry->openKeyReadOnly(path.toString());
            return true;
        }
    }
    return m_registry->openKeyReadOnly(path.toString());
}

bool JyxRegistryExW::keyExists(QStringView path) const
{
    return m_registry->keyExists(path.toString());
}

bool JyxRegistryExW::valueExists(QStringView name) const
{
    return m_registry->valueExists(name.toString());
}

bool JyxRegistryExW::readIntegerValue(QStringView name, int64_t &value, bool wide) const
{
    const QString key = name.toString();
    switch (m_registry->valueType(key)) {
    case RegistryType::String: {
        int32_t converted = 0;
        if (!stringToInt32(*m_registry->readString(key), converted))
            return false;
        // Strings are converted with 32-bit rules even for wide reads: "$FFFFFFFF" gives -1 here,
        // whereas a stored integer 0xFFFFFFFF read wide gives 4294967295.
        value = converted;
        return true;
    }
    case RegistryType::Dword: {
        const uint32_t d = *m_registry->readDword(key);
        value = wide ? int64_t(d) : int64_t(int32_t(d));
        return true;
    }
    case RegistryType::Binary:
    case RegistryType::None:
        break;
    }
    return false;
}

bool JyxRegistryExW::readTyped(QStringView name, int64_t &value, ReadKind kind, bool writeBack)
{
    const bool wide = kind == ReadKind::Int64;
    if (valueExists(name)) {
        // The result is not needed: on failure value still holds the default, and a present value
        // is not overwritten even with writeBack set.
        readIntegerValue(name, value, wide);
        if (kind == ReadKind::Bool)
            value = value != 0;
        return true;
    }
    if (mirrorHoldsKey())
        m_mirror->readIntegerValue(name, value, wide);
    // Normalized before the write-back, so a mirror value of 5 is stored as 1.
    if (kind == ReadKind::Bool)
        value = value != 0;
    if (!writeBack)
        return true;
    // Only the low 32 bits are kept: -1 is stored as 0xFFFFFFFF, which a later Int32 read returns
    // as -1 and an Int64 read as 4294967295.
    return m_registry->writeDword(name.toString(), uint32_t(value));
}

bool JyxRegistryExW::readBool(QStringView name, bool &value)
{
    int64_t v = value ? 1 : 0;
    const bool ok = readTyped(name, v, ReadKind::Bool, true);
    // Assigned even when ok is false, since a failed write-back does not invalidate the value that
    // was found.
    value = v != 0;
    return ok;
}

bool JyxRegistryExW::readInteger(QStringView name, int32_t &value, uint32_t options)
{
    int64_t v = value;
    const bool ok = readTyped(name, v, ReadKind::Int32, options & kWriteBack);
    value = int32_t(v);
    return ok;
}

bool JyxRegistryExW::readUnsignedInteger(QStringView name, uint32_t &value, uint32_t options)
{
    int64_t v = value;
    const bool ok = readInteger64(name, v, options);
    value = uint32_t(v);
    return ok;
}

bool JyxRegistryExW::readInteger64(QStringView name, int64_t &value, uint32_t options)
{
    return readTyped(name, value, ReadKind::Int64, options & kWriteBack);
}

bool JyxRegistryExW::readString(QStringView name, StrStoreW &value, uint32_t options)
{
    const bool scrambled = options & kScrambled;
    const QString key = name.toString();
    if (m_registry->valueExists(key)) {
        if (auto s = m_registry->readString(key))
            value.setQString(*s);
        if (scrambled)
            unscrambleInPlace(value);
        return true;
    }
    bool fromMirror = false;
    if (mirrorHoldsKey()) {
        // Reads through the mirror's cursor rather than its readString, so the text arrives in
        // stored form and the write-back below can copy it unchanged.
        if (auto s = m_mirror->registry().readString(key)) {
            value.setQString(*s);
            fromMirror = true;
        }
    }
    bool ok = true;
    // The emptiness test sees the mirror's text if there was one, otherwise the caller's default.
    if ((options & kWriteBack) && !((options & kNoEmptyWriteBack) && value.isEmpty())) {
        // A default written back under kScrambled is stored scrambled too:
        // a credential never reaches the file in plain text. A mirror value
        // is already in stored form.
        ok = writeString(name, value, scrambled && !fromMirror ? kScrambled : 0);
    }
    if (scrambled)
        unscrambleInPlace(value);
    return ok;
}

bool JyxRegistryExW::readStringToBuffer(QStringView name, char16_t *buffer, uint32_t capacity, uint32_t options)
{
    if (!buffer || capacity == 0)
        return false;
    uint32_t n = 0;
    // Stops at capacity - 1, so a default without a terminator is not read past the end of the
    // buffer.
    while (n + 1 < capacity && buffer[n])
        ++n;
    StrStoreW value;
    value.setStringAndStringLength_NoTerminatingNull(buffer, n);
    const bool ok = readString(name, value, options);
    // With capacity 4, the value "abcdef" is cut to "abc" and the terminator lands in buffer[3].
    const uint32_t keep = std::min(value.getStringLength(), capacity - 1);
    std::copy_n(value.getString(), keep, buffer);
    buffer[keep] = 0;
    buffer[capacity - 1] = 0;
    return ok;
}

bool JyxRegistryExW::writeBool(QStringView name, bool value)
{
    return m_registry->writeDword(name.toString(), value ? 1 : 0);
}

bool JyxRegistryExW::writeInteger(QStringView name, int32_t value)
{
    return m_registry->writeDword(name.toString(), uint32_t(value));
}

bool JyxRegistryExW::writeString(QStringView name, const StrStoreW &text, uint32_t options)
{
    if (!(options & kScrambled))
        return m_registry->writeString(name.toString(), text.toQString());
    StrStoreW stored;
    text.scrambleStoredString(stored);
    return m_registry->writeString(name.toString(), stored.toQString());
}

bool JyxRegistryExW::writeString(QStringView name, const QString &text, uint32_t options)
{
    if (!(options & kScrambled))
        return m_registry->writeString(name.toString(), text);
    // Wrapping the text in a StrStoreW selects the overload above, which does the scrambling.
    return writeString(name, StrStoreW(text), options);
}

bool JyxRegistryExW::writeString(QStringView name, const char16_t *text, uint32_t options)
{
    return writeString(name, StrStoreW(text), options);
}

bool JyxRegistryExW::deleteValue(QStringView name)
{
    return m_registry->deleteValue(name.toString());
}

bool JyxRegistryExW::deleteKey(QStringView path)
{
    return m_registry->deleteKey(path.toString());
}

void JyxRegistryExW::deleteKeyIfEmpty(QStringView path)
{
    closeKey();
    if (!openKey(path, false)) {
        // openKey may have opened the mirror's key although the user's key failed, so closing is
        // needed here too.
        closeKey();
        return;
    }
    // Only a key with neither values nor subkeys is empty: deleting a key
    // that still has subkeys would destroy them.
    const bool empty = m_registry->valueNames().isEmpty() && !m_registry->hasSubKeys();
    // Emptiness had to be determined while the key was open; it is closed before the deletion.
    closeKey();
    if (empty)
        deleteKey(path);
}

void JyxRegistryExW::renameValue(QStringView oldName, QStringView newName)
{
    m_registry->renameValue(oldName.toString(), newName.toString());
}

bool JyxRegistryExW::deleteRegistryKey(RegistryRoot root, QStringView path)
{
    Registry reg(root);
    const QString p = path.toString();
    if (!reg.keyExists(p))
        return true;
    if (!reg.openKey(p, false) || reg.hasSubKeys())
        return false;
    reg.closeKey();
    // A failed deletion still counts as success if the key no longer exists afterwards.
    return reg.deleteKey(p) || !reg.keyExists(p);
}

bool JyxRegistryExW::readRegistryString(QStringView name, StrStoreW &value, bool create, RegistryRoot root,
                                        QStringView path)
{
    const QString key = name.toString();
    bool present = false;
    auto read = [&] {
        Registry reg(root);
        if (!reg.openKeyReadOnly(path.toString()))
            return false;
        // Recorded separately from the read, so the code below can tell a missing value from one
        // of another type. It stays false when the key itself cannot be opened.
        present = reg.valueExists(key);
        const auto s = reg.readString(key);
        if (!s)
            return false;
        value.setQString(*s);
        return true;
    };
    if (read())
        return true;
    // A value of another type is left alone rather than replaced.
    if (!create || present)
        return false;
    // The named QString keeps the buffer alive during the call. utf16() is not null even for empty
    // text, so an empty default is written too.
    const QString text = value.toQString();
    writeRegistryString(reinterpret_cast<const char16_t *>(key.utf16()), reinterpret_cast<const char16_t *>(text.utf16()),
                        root, path);
    // The outcome of the write is judged by reading back, which also leaves value holding what was
    // actually stored.
    return read();
}

bool JyxRegistryExW::writeRegistryString(const char16_t *name, const char16_t *text, RegistryRoot root, QStringView path)
{
    Registry reg(root);
    if (!reg.openKey(path.toString(), true))
        return false;
    bool ok = true;
    if (name && text)
        ok = reg.writeString(QString::fromUtf16(name), QString::fromUtf16(text));
    // closeKey stands first so that the key is closed even when the write failed; with the
    // operands swapped, a false ok would skip it.
    return reg.closeKey() && ok;
}
