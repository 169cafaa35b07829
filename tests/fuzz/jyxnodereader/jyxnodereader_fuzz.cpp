// Reads arbitrary bytes as an XML node file (encoding detected as the program
// does), writes the tree, and checks that reading and writing the written
// text again gives the same text whenever the names in it are plain.
#include "support/filestorew.h"
#include "support/jyxnodeclassw.h"
#include "support/texttests.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool loadSource(FileStoreW &source, const char *bytes, size_t size)
{
    std::string buffer(bytes, size);
    buffer.append(2, '\0');
    if (source.setStringFromCodePage(buffer.data(), int64_t(buffer.size()), -1, FileStoreW::kLoadDeclaredCharset) != 1)
        return false;
    source.splitTextIntoLines();
    return true;
}

std::u16string print(const JyxNodeClassW &root)
{
    FileStoreW lines;
    JyxNodeClassW::JyxNodeprintNodeTreeArgs args;
    args.target = &lines;
    args.flags = JyxNodeClassW::kPrintUtf8Declaration;
    root.printNodeTree(args);
    StrStoreW text;
    lines.getAllText(text, 0);
    return std::u16string(text.view());
}

bool isPlainName(std::u16string_view name)
{
    if (name.empty() || !isXmlNameStartChar(name[0]))
        return false;
    for (char16_t c : name) {
        if (!isXmlNameChar(c))
            return false;
    }
    return true;
}

// Names the writer can write and the reader read back as they are.
bool hasPlainNames(const JyxNodeClassW &node)
{
    if (node.isTag()) {
        for (int i = 0; i < node.getAttributeCount(); ++i) {
            const JyxNodeAttributeStoreW *attribute = node.getAttribute(i);
            if (!attribute || !isPlainName(attribute->view()) || (i > 0 && attribute->hasNoValue))
                return false;
        }
    }
    for (int i = 0; i < node.getChildCount(); ++i) {
        if (!hasPlainNames(*node.getChild(i)))
            return false;
    }
    return true;
}

bool readText(JyxNodeClassW &root, const std::u16string &text)
{
    FileStoreW source;
    source.addStringAsLines(std::u16string_view(text), 0);
    return root.loadNodeTree(source, JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren)
           == JyxNodeClassW::kReadEndOfSource;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FileStoreW source;
    if (!loadSource(source, reinterpret_cast<const char *>(data), size))
        return 0;
    JyxNodeClassW root;
    const int result = root.loadNodeTree(source, JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren);
    const std::u16string once = print(root);
    if (result != JyxNodeClassW::kReadEndOfSource || !hasPlainNames(root))
        return 0;
    JyxNodeClassW second;
    if (!readText(second, once))
        std::abort(); // the writer wrote what the reader cannot read
    if (print(second) != once)
        std::abort(); // writing again changed the text
    return 0;
}
