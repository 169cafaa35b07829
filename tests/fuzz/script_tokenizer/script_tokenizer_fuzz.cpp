// libFuzzer target of the script tokenizer and the program tokenizer. The
// input (UTF-8) is read token by token in both tokenizer modes, then
// tokenised as a whole program with its function list; the cursor helpers
// and error reports walk the result.
#include "script/jyxprogramstore.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void readTokens(const std::u16string &text, uint32_t options)
{
    StrStoreExW source(text);
    ErrorStoreW errors;
    for (;;) {
        JyxToken::JyxTokenClass token;
        uint32_t flags = 0;
        if (!JyxToken::getNextToken(token, &flags, source, errors, options) || (flags & JyxToken::kReadEndOfSource))
            break;
    }
}

void walkProgram(const std::u16string &text)
{
    StrStoreExW source(text);
    JyxProgramStore store;
    store.tokenize(source, JyxProgramStore::kBuildFunctionList);
    StrStoreW out;
    store.getTokenExcerpt(out, nullptr, true);
    if (store.hasError())
        return;
    // A few starting points: each skip may walk the rest of the program.
    for (uint32_t i = 0; i < store.tokenCount && i < 64 && !store.hasError(); ++i) {
        store.cursor = i;
        store.getVariableTextBeforeCursor(out);
        store.skipNextStatement();
    }
    store.errorStore->clear();
    store.cursor = 0;
    while (!store.atEnd() && !store.hasError())
        store.skipBlock(u'}', u'{');
    store.errorStore->clear();
    store.cursor = 0;
    store.expectRightParenthesis(u" for fuzzing");
    if (store.functionList && store.functionList->inarray)
        store.findFunction(*store.functionList->items[0], 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const std::u16string text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).toStdU16String();
    readTokens(text, 0);
    readTokens(text, JyxToken::kProgramMode);
    walkProgram(text);
    return 0;
}
