/*
 * JyxRegistryExW: the program's registry accessor, a thin layer over the
 * registry cursor of the platform layer (qx::platform::Registry). It adds
 * typed reads that never raise and can write the default back when a value
 * is missing, an optional read-only mirror on HKEY_USERS "\.DEFAULT" that
 * supplies values missing from the current user's key, and string values
 * stored scrambled. Beside it stand the direct registry functions of the
 * shell integration.
 *
 * Typical use: closeKeyAndSetMirror(on or off), registry().setRootKey(...),
 * openKey or openKeyReadOnly, reads or writes by value name, closeKey. An
 * accessor has at most one open key; it is used by one thread at a time.
 * Names and paths are taken as views: u"..." literals, QString and
 * StrStoreW::toQStringView() all pass.
 */
#pragma once

#include "platform/registry.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

class StrStoreW;

// The Windows root keys under their system names.
inline constexpr qx::platform::RegistryRoot HKEY_CLASSES_ROOT = qx::platform::RegistryRoot::ClassesRoot;
inline constexpr qx::platform::RegistryRoot HKEY_CURRENT_USER = qx::platform::RegistryRoot::CurrentUser;
inline constexpr qx::platform::RegistryRoot HKEY_LOCAL_MACHINE = qx::platform::RegistryRoot::LocalMachine;
inline constexpr qx::platform::RegistryRoot HKEY_USERS = qx::platform::RegistryRoot::Users;

class JyxRegistryExW {
public:
    // Option bits of the reads and writes.
    static constexpr uint32_t kWriteBack = 1;          // write a missing value's default (or mirror value) back
    static constexpr uint32_t kNoEmptyWriteBack = 2;   // readString: ...except an empty string
    static constexpr uint32_t kScrambled = 8;          // the string is stored scrambled
    // Constructor option: switch the mirror on.
    static constexpr uint32_t kMirror = 1;
    // State bits.
    static constexpr uint32_t kStateMirrorOn = 1;
    static constexpr uint32_t kStateMirrorHasKey = 2;

    // Root HKEY_CURRENT_USER, no key open; the mirror on with option kMirror.
    explicit JyxRegistryExW(uint32_t options = 0);
    // Closes the key (saving what was written).
    ~JyxRegistryExW();
    JyxRegistryExW(const JyxRegistryExW &) = delete;
    JyxRegistryExW &operator=(const JyxRegistryExW &) = delete;

    // The platform cursor (owned): choose its root with setRootKey before a
    // key is opened.
    qx::platform::Registry &registry() { return *m_registry; }
    const qx::platform::Registry &registry() const { return *m_registry; }
    // The mirror accessor (owned), or null while the mirror is off.
    JyxRegistryExW *mirror() const { return m_mirror.get(); }
    uint32_t state() const { return m_state; }

    // Creates (on) or deletes (off) the mirror; nothing when already so.
    void setMirror(bool on);
    // Closes the open key of this accessor and of its mirror; always true.
    bool closeKey();
    void closeKeyAndSetMirror(bool on);

    // Opens the key with full access (created when missing and mayCreate);
    // under HKEY_CURRENT_USER with the mirror on, also opens the counterpart
    // under "\.DEFAULT" in the mirror (read-only; failures there ignored).
    // False when the user's key was not opened.
    bool openKey(QStringView path, bool mayCreate);
    // Opens the key for reading. With the mirror on (HKEY_CURRENT_USER): true
    // when the counterpart exists under "\.DEFAULT", even when the user's key
    // does not (its values come from the mirror).
    bool openKeyReadOnly(QStringView path);
    bool keyExists(QStringView path) const;
    bool valueExists(QStringView name) const;

    // Typed reads: value holds the default on entry. A value present in the
    // open key is read (a string value is converted as a decimal or "$"/"0x"
    // hexadecimal integer; a failed conversion keeps the default) and nothing
    // is written. A missing value comes from the mirror when it holds the
    // key, and the result (default or mirror value) is written back: always by
    // readBool, with kWriteBack by the others. False only when that write
    // failed.
    bool readBool(QStringView name, bool &value);
    bool readInteger(QStringView name, int32_t &value, uint32_t options);
    bool readUnsignedInteger(QStringView name, uint32_t &value, uint32_t options);
    // A 32-bit integer value is zero-extended, a converted string
    // sign-extended; write-back stores the low 32 bits.
    bool readInteger64(QStringView name, int64_t &value, uint32_t options);
    // String read: a present value of another type keeps the default. Missing:
    // the mirror's value when it has one; with kWriteBack written back unless
    // kNoEmptyWriteBack and empty. kScrambled unscrambles what was read (and
    // writes a default back scrambled). False only when a write-back failed.
    bool readString(QStringView name, StrStoreW &value, uint32_t options);
    // readString into a caller's buffer of `capacity` units holding the
    // default: at most capacity - 1 units are copied and buffer[capacity - 1]
    // is always the terminator (a longer value is cut). Capacity 0: false.
    bool readStringToBuffer(QStringView name, char16_t *buffer, uint32_t capacity, uint32_t options);

    // Writes; false when the write failed (no key open, read-only key, the
    // store refused it).
    bool writeBool(QStringView name, bool value);
    bool writeInteger(QStringView name, int32_t value);
    // kScrambled stores the scrambled form of the text.
    bool writeString(QStringView name, const QString &text, uint32_t options = 0);
    bool writeString(QStringView name, const StrStoreW &text, uint32_t options = 0);
    bool writeString(QStringView name, const char16_t *text, uint32_t options = 0);

    // False when the value is missing or cannot be deleted.
    bool deleteValue(QStringView name);
    // Deletes the key with its subkeys; false when it is missing or cannot be
    // deleted.
    bool deleteKey(QStringView path);
    // Deletes the key when it holds neither values nor subkeys. Closes this
    // accessor's key.
    void deleteKeyIfEmpty(QStringView path);
    // Renames a value of the open key (nothing when the old name is missing or
    // the new one exists).
    void renameValue(QStringView oldName, QStringView newName);

    // Direct functions (no accessor).
    // Deletes a key that has no subkeys: true when it is gone (or never was);
    // false when it cannot be written or still has subkeys.
    static bool deleteRegistryKey(qx::platform::RegistryRoot root, QStringView path);
    // Reads a string value into value. Missing and create: value's current
    // text is written and read back. False (value unchanged) when there is
    // none.
    static bool readRegistryString(QStringView name, StrStoreW &value, bool create, qx::platform::RegistryRoot root,
                                   QStringView path);
    // Creates the key (write access) and, when both name and text are given
    // (not null), writes the string value. False when either failed.
    static bool writeRegistryString(const char16_t *name, const char16_t *text, qx::platform::RegistryRoot root,
                                    QStringView path);

private:
    // Reads an integer-like value of the open key (conversion rules above)
    // into value; false when missing or unreadable. wide: 64-bit rules.
    bool readIntegerValue(QStringView name, int64_t &value, bool wide) const;
    enum class ReadKind { Bool, Int32, Int64 };
    // The typed read shared by readBool/readInteger/readInteger64.
    bool readTyped(QStringView name, int64_t &value, ReadKind kind, bool writeBack);
    bool readPlainString(QStringView name, StrStoreW &value, uint32_t options, bool scrambledWriteBack);
    bool mirrorHoldsKey() const;

    std::unique_ptr<qx::platform::Registry> m_registry;
    std::unique_ptr<JyxRegistryExW> m_mirror;
    uint32_t m_state = 0;
};
