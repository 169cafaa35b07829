// libFuzzer target of the script's JSON reader. The input is read as UTF-8
// text, once plainly and once with source locations; whatever was read
// (also after a failure) is written back as JSON, in the plain and list
// forms, copied and read again from its own JSON.
#include "script/variablestore.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void exercise(const std::u16string &text, bool locations)
{
    StrStoreExW source(text);
    VariableStore value;
    VariableStore::JsonReader reader;
    reader.pos = source.getString();
    if (locations) {
        reader.source = &source;
        reader.options = VariableStore::kJsonLocations;
    }
    value.readJson(reader);

    StrStoreW json;
    value.writeJson(json, false);
    StrStoreW plain;
    VariableStore::writeValueText(plain, value);
    value.appendListText(plain, VariableStore::kListOr | VariableStore::kListAppend);
    value.appendDisplayText(plain);

    VariableStore copy;
    copy = value;
    copy.trimStrings(1);
    VariableStore again;
    again.readJsonText(json.getString(), json.getStringLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::u16string text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).toStdU16String();
    exercise(text, false);
    exercise(text, true);
    return 0;
}
