/*
 * Prints the checking core's messages for each file named on the command
 * line (UTF-8 pages), one per line: file, line, kind (1 error, 2 warning,
 * 3 message, 4 comment), id and text, separated by tabs. With --whole first,
 * the HTML standard's parser reads each whole page (no skeleton), so that the
 * two outputs can be compared.
 */
#include "engine/check/checker.h"
#include "engine/check/textmap.h"
#include "support/utf8escape.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

int main(int argc, char **argv)
{
    const bool whole = argc > 1 && std::string_view(argv[1]) == "--whole";
    for (int i = whole ? 2 : 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        qx::engine::CheckOptions options;
        options.html5Skeleton = !whole;
        options.documentName = qx::engine::utf8ToUtf16(argv[i]); // ".xhtml" pages are read as XML
        // Read as the engine reads a UTF-8 file: bytes that are not UTF-8 are kept for their messages.
        options.bytesEscaped = true;
        const auto result = qx::engine::checkDocument(qx::support::decodeUtf8Escaped(bytes), options);
        if (result.failed)
            std::cout << argv[i] << "\t-1\t1\t0\tcheck failed\n";
        for (const auto &m : result.messages) {
            std::string text;
            qx::engine::appendUtf8(text, m.text);
            std::cout << argv[i] << '\t' << m.line << '\t' << static_cast<int>(m.kind) << '\t' << m.id << '\t' << text
                      << '\n';
        }
    }
    return 0;
}
