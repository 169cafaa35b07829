// Reads arbitrary bytes as an XML node file (encoding detected as the program
// does), writes the tree, and checks that reading and writing the written
// text again gives the same text whenever the names in it are plain (and the
// text holds no NUL characters).
#include "support/filestorew.h"
#include "support/jyxnodeclassw.h"
#include "support/texttests.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

struct Closer {
    void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};

// The bytes of the file the tree is written to (UTF-8, "\n" after each line).
std::string print(const JyxNodeClassW &root)
{
    FileStoreW lines;
    JyxNodeClassW::JyxNodeprintNodeTreeArgs args;
    args.target = &lines;
    args.flags = JyxNodeClassW::kPrintUtf8Declaration;
    root.printNodeTree(args);
    char *buffer = nullptr;
    size_t size = 0;
    std::unique_ptr<std::FILE, Closer> stream(open_memstream(&buffer, &size));
    lines.writeFileEx(stream.get(), 65001, 0, u"\n", 0);
    stream.reset();
    std::string bytes(buffer ? buffer : "", size);
    std::free(buffer);
    return bytes;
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

bool readBytes(JyxNodeClassW &root, const std::string &bytes)
{
    FileStoreW source;
    return loadSource(source, bytes.data(), bytes.size())
           && root.loadNodeTree(source, JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren)
                  == JyxNodeClassW::kReadEndOfSource;
}

[[noreturn]] void fail(const char *what, const std::string &once, const std::string &twice)
{
    std::fprintf(stderr, "%s\n--- first\n%s\n--- second\n%s\n", what, once.c_str(), twice.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FileStoreW source;
    if (!loadSource(source, reinterpret_cast<const char *>(data), size))
        return 0;
    JyxNodeClassW root;
    const int result = root.loadNodeTree(source, JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren);
    const std::string once = print(root);
    // NUL characters have no place in XML; the writer leaves them out.
    const bool holdsNul = source.getText().view().find(u'\0') != std::u16string_view::npos;
    if (result != JyxNodeClassW::kReadEndOfSource || holdsNul || !hasPlainNames(root))
        return 0;
    JyxNodeClassW second;
    if (!readBytes(second, once))
        fail("the writer wrote what the reader cannot read", once, {});
    const std::string twice = print(second);
    if (twice != once)
        fail("writing again changed the text", once, twice);
    return 0;
}
