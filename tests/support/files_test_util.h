// Helpers of the text-file and XML node tests.
#pragma once

#include "qx_test.h"
#include "support/filestorew.h"

#include <QString>
#include <string>
#include <vector>

namespace filestest {

// The lines of a store in UTF-8 (a missing slot as "<null>").
inline std::vector<std::string> linesOf(const FileStoreW &store)
{
    std::vector<std::string> out;
    const PointerArrayManagerT<StrStoreW> &lines = store.lines();
    for (uint32_t i = 0; i < lines.inarray; ++i) {
        const StrStoreW *line = lines.items[i];
        out.push_back(line ? line->toQString().toStdString() : std::string("<null>"));
    }
    return out;
}

// The composed error text of a store ("" without errors).
inline std::string errorText(const FileStoreW &store)
{
    const ErrorStoreW *errors = store.getErrors();
    if (!errors)
        return {};
    StrStoreW out;
    return errors->getErrorString(out).toQString().toStdString();
}

// A path as the UTF-16 text the stores take.
inline std::u16string wide(const QString &path)
{
    return std::u16string(reinterpret_cast<const char16_t *>(path.utf16()), size_t(path.size()));
}

inline std::u16string fixture(const char *name)
{
    return wide(qxtest::fixturePath(QString::fromUtf8(name)));
}

// The text-file fixtures (data/files).
inline QString filePath(const char *name) { return qxtest::fixturePath(QStringLiteral("files/") + QString::fromUtf8(name)); }
inline std::u16string fileFixture(const char *name) { return wide(filePath(name)); }

// A store holding the given lines (UTF-8 literals).
inline void fill(FileStoreW &store, const std::vector<std::string> &lines)
{
    for (const std::string &line : lines)
        store.addStringAsLines(qxtest::u16(line.c_str()), 0);
}

} // namespace filestest
