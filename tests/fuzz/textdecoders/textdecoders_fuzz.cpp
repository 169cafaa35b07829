// Decoders of outside text (documents, URLs, JSON, stored settings) on
// arbitrary input: none may crash, read out of bounds or disagree with its
// byte-wise twin. The first byte picks the decoder.
#include "support/encoders.h"
#include "support/jyxunicode.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pick = data[0];
    ++data;
    --size;

    // UTF-8 check: the vector pass must agree with the byte walk.
    const char *m1 = nullptr, *m2 = nullptr;
    int b1 = 0, b2 = 0;
    const size_t o1 = validateUtf8(data, size, &m1, &b1);
    const size_t o2 = jyxunicode_detail::validateUtf8Scalar(data, size, 0, &m2, &b2);
    if (o1 != o2 || m1 != m2 || b1 != b2)
        std::abort();

    // Bytes as Latin-1 units, or with the top bit of the selector as
    // little-endian UTF-16 units (surrogates and all).
    std::u16string units;
    if (pick & 0x80) {
        for (size_t i = 0; i + 1 < size; i += 2)
            units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    } else {
        units.assign(data, data + size);
    }
    StrStoreW s;
    s.setStringAndStringLength_NoTerminatingNull(units.data(), uint32_t(units.size()));

    switch (pick % 6) {
    case 0:
        s.decodeCharacterReferences(pick >> 3);
        break;
    case 1:
        s.urlDecode(pick >> 3);
        break;
    case 2: {
        StrStoreW target;
        const char16_t *next = nullptr;
        uint32_t errors = 0;
        StrStoreW::parseJsonString((pick & 8) ? &target : nullptr, s.getString(), &next, &errors);
        break;
    }
    case 3: {
        StrStoreW plain;
        s.unscrambleStoredString(plain);
        break;
    }
    case 4: {
        s.unescapeBackslashSequences(pick & 8);
        StrStoreW out;
        getUrlFromScriptLink(s.getString(), &out, pick >> 3);
        break;
    }
    default: {
        StrStoreExW ex;
        ex.setString(s.getString());
        uint32_t state = 0;
        while (ex.findNextUnquotedChar(u';', &state) >= 0) {
        }
        IntStoreW numbers;
        ex.parseIntList(&numbers);
        replaceInvalidXmlCharacters(ex, nullptr);
        break;
    }
    }
    return 0;
}
