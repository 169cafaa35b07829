/*
 * The in-memory form of a registry tree and its file form. A tree is a root
 * key; each key holds named values and named subkeys, both looked up without
 * regard to case while keeping the case they were created with. Changes are
 * recorded as RegistryChange entries so that a process can replay its own
 * changes over a tree another process saved in the meantime.
 *
 * File form (JSON, UTF-8):
 *   {"quilloxRegistry": 1, "tree": <key>}
 *   <key>   = {"values": {<name>: <value>, ...}, "keys": {<name>: <key>, ...}}
 *   <value> = {"dword": n} | {"sz": "text"} | {"sz16": base64 of UTF-16LE}
 *           | {"binary": base64}
 * "sz16" carries strings that are not well-formed UTF-16 (a lone surrogate),
 * which JSON text cannot hold.
 */
#pragma once

#include "platform/registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace qx::platform {

// One typed value; only the member of its type is meaningful.
struct RegistryValue {
    RegistryType type = RegistryType::None;
    uint32_t dword = 0;
    QString string;
    QByteArray binary;

    static RegistryValue fromDword(uint32_t v);
    static RegistryValue fromString(const QString &v);
    static RegistryValue fromBinary(const QByteArray &v);
    bool operator==(const RegistryValue &other) const;
};

// One key of a tree. Maps are keyed by the case-folded name.
class RegistryNode {
public:
    struct NamedValue {
        QString name;
        RegistryValue value;
    };

    // The subkey, or null.
    const RegistryNode *child(const QString &name) const;
    RegistryNode *child(const QString &name);
    // The subkey, created when missing (keeps the case given first).
    RegistryNode &ensureChild(const QString &name);
    // The key at the path below this one, or null.
    const RegistryNode *find(const QStringList &path) const;
    RegistryNode *find(const QStringList &path);
    // Removes a subkey with everything below it; false when missing.
    bool removeChild(const QString &name);

    const RegistryValue *value(const QString &name) const;
    void setValue(const QString &name, const RegistryValue &value);
    bool removeValue(const QString &name);

    // Names as created, in case-insensitive order.
    QStringList valueNames() const;
    QStringList childNames() const;
    bool hasValues() const { return !m_values.empty(); }
    bool hasChildren() const { return !m_children.empty(); }

    void clear();

    // Case-insensitive key of a name.
    static QString fold(const QString &name);

private:
    std::map<QString, NamedValue> m_values;
    std::map<QString, std::pair<QString, std::unique_ptr<RegistryNode>>> m_children;
};

// One change made by this process, replayable over any tree.
struct RegistryChange {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind = Kind::CreateKey;
    QStringList path;   // key path from the root
    QString name;       // value name (SetValue, DeleteValue)
    RegistryValue value;

    // Applies the change to a tree (root key). Deleting what is missing does
    // nothing; setting a value creates its key.
    void applyTo(RegistryNode &root) const;
};

// File form of a tree: serialise, and parse with a reason on failure.
QByteArray registryTreeToJson(const RegistryNode &root);
// Replaces `root` by the tree in `json`. On failure `root` is left empty and
// `error` says what is wrong.
bool registryTreeFromJson(const QByteArray &json, RegistryNode &root, QString *error);

// Splits a "\"-separated key path into names, dropping empty ones.
QStringList splitRegistryPath(const QString &path);

} // namespace qx::platform
