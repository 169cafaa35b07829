// The first two bytes choose the load options and the code page; the rest is
// the file. The file is loaded through a stream (as from disk), its lines
// scanned with every cursor operation, and the store written back in the
// code page it was read in and read again.
#include "support/filestorew.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The second input byte, modulo the table's length of 12, picks the entry, so 0x84 (132) gives
// index 0, which is -1.
constexpr int32_t kCodePages[] = {-1, 0, 1200, 1201, 65001, 1252, 932, 28591, 12000, 65000, 20127, 99999};

// The position in this table is the bit number in the first input byte: 0x05 sets kLoadCrCrLfAsCr
// and kLoadDeclaredCharset.
constexpr uint32_t kOptionBits[] = {
    FileStoreW::kLoadCrCrLfAsCr,     FileStoreW::kLoadNoUtf16Test,  FileStoreW::kLoadDeclaredCharset,
    FileStoreW::kLoadAnsiAsUtf8,     FileStoreW::kLoadPrefixOnly,   FileStoreW::kLoadRefuseBinary,
    FileStoreW::kLoadNoEncodingCheck, FileStoreW::kLoadRetryOpen,
};

struct Closer {
    void operator()(std::FILE *f) const noexcept { std::fclose(f); }
};

void scan(FileStoreW &store)
{
    StrStoreW token;
    StrStoreExW text;
    FileStoreW target;
    store.setCursor(1, 1);
    for (int i = 0; i < 10000 && !store.isAtEnd(); ++i) {
        const uint32_t before = uint32_t(store.getCursorLine()) << 16 ^ uint32_t(store.getCursorColumn());
        store.readToken(token, i % 2);
        store.peekNextChar(FileStoreW::kPeekSkipWhiteSpace);
        store.matchesAt(u"<!--", FileStoreW::kMatchSkipWhiteSpace);
        store.charAheadOnLine(u'<', FileStoreW::kScan);
        store.textAheadOnLine(u"-->", FileStoreW::kScan);
        if (i % 7 == 3)
            store.readUntilTextEx(text, u"?>", FileStoreW::kScan | FileStoreW::kUntilAcrossLines | FileStoreW::kUntilCollapse);
        if (i % 11 == 5)
            store.readUntilText(&target, u"-->", FileStoreW::kScan | FileStoreW::kLinesDecodeReferences);
        if (i % 13 == 7)
            store.readUntilChar(&target, u'<', FileStoreW::kScan | FileStoreW::kLinesUnescapeBasic);
        if (i % 5 == 1)
            store.readUntilCharOnLine(text, u'>', FileStoreW::kScan);
        store.skipWhiteSpace();
        const uint32_t after = uint32_t(store.getCursorLine()) << 16 ^ uint32_t(store.getCursorColumn());
        // A round that neither moved the cursor nor yielded a token would only repeat itself until
        // the cap.
        if (after == before && token.isEmpty())
            break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Both selector bytes must exist, and size - 2 below would wrap around for a shorter input.
    if (size < 2)
        return 0;
    uint32_t options = 0;
    for (size_t bit = 0; bit < std::size(kOptionBits); ++bit) {
        if (data[0] & (1u << bit))
            options |= kOptionBits[bit];
    }
    // Bit 7 therefore has no effect on loading; it chooses the code page for writing further down.
    options &= ~FileStoreW::kLoadRetryOpen;
    const int32_t codePage = kCodePages[data[1] % std::size(kCodePages)];
    const std::string file(reinterpret_cast<const char *>(data + 2), size - 2);

    FileStoreW::detectCharsetInBuffer(file.data(), int64_t(file.size()), data[1] & 1);

    // The cast is harmless because mode "rb" only reads. The stream uses the string's own buffer,
    // so file must outlive it.
    std::unique_ptr<std::FILE, Closer> stream(fmemopen(const_cast<char *>(file.data()), file.size(), "rb"));
    FileStoreW store;
    store.setSniffingMode(data[1] >> 7);
    if (file.empty() || !stream || store.loadFileEx(stream.get(), false, codePage, options) != 1)
        return 0;
    store.getLine(int(store.lines().inarray) / 2);
    StrStoreW all;
    store.getAllText(all, FileStoreW::kAllTextCrLf);
    store.looksLikeCSS();
    store.looksLikeJavaScript();
    store.containsHTMLMarkup();
    store.beginsWithXmlDeclaration();

    // Written in a Unicode encoding and read back, the lines stay the same.
    char *written = nullptr;
    size_t writtenSize = 0;
    std::unique_ptr<std::FILE, Closer> out(open_memstream(&written, &writtenSize));
    const int32_t writeCodePage = (data[0] & 0x80) ? 1200 : 65001;
    store.writeFileEx(out.get(), writeCodePage, 1, u"\n", 0);
    // Closing the stream is what makes written and writtenSize final; the buffer then belongs to
    // the caller and is released with free.
    out.reset();
    std::unique_ptr<char, decltype(&std::free)> owned(written, std::free);
    FileStoreW back;
    std::string bytes(written ? written : "", writtenSize);
    // Two zero bytes make one whole NUL unit in UTF-16 as well, and they count in the length
    // passed on.
    bytes.append(2, '\0');
    if (back.setStringFromCodePage(bytes.data(), int64_t(bytes.size()), -1, FileStoreW::kLoadNoEncodingCheck) != 1)
        std::abort();

    // The scan and the edits come last, so the copy written above holds the lines as loaded.
    scan(store);
    store.removeDuplicateLines();
    store.replaceAll(u"a", u"bb");
    return 0;
}
