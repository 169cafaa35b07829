#include "documents/singlebytetable.h"

#include "support/codepages.h"
#include "support/utf8decode.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One unit of a single byte of the code page; -1 when it reads as more or
// as nothing.
int32_t unitOfByte(int32_t codePage, char byte)
{
    char16_t units[2] = {};
    return qx::support::decodeCodePage(codePage, &byte, 1, units) == 1 ? units[0] : -1;
}

// The one byte a character is written as; -1 when it takes more or fails.
int32_t byteOfUnit(int32_t codePage, char16_t unit)
{
    char bytes[16] = {};
    if (qx::support::maxEncodedBytes(codePage, 1) > sizeof bytes)
        return -1;
    return qx::support::encodeCodePage(codePage, &unit, 1, bytes) == 1 ? uint8_t(bytes[0]) : -1;
}

// Bytes from `p` up to the first one at or above 0x80.
size_t asciiRun(const uint8_t *p, const uint8_t *end)
{
    const uint8_t *start = p;
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ULL)
            break;
    }
    while (p < end && *p < 0x80)
        ++p;
    return size_t(p - start);
}

} // namespace

SingleByteTable::SingleByteTable(int32_t codePage)
{
    m_byteOf.fill(-1);
    // A character can come back from one byte only as what that byte reads
    // as, so the bytes give every candidate.
    for (int b = 0; b < 256; ++b) {
        const int32_t unit = unitOfByte(codePage, char(b));
        if (unit < 0 || (unit >= 0xD800 && unit <= 0xDFFF))
            continue;
        const int32_t written = byteOfUnit(codePage, char16_t(unit));
        if (written >= 0 && unitOfByte(codePage, char(written)) == unit)
            m_byteOf[size_t(unit)] = int16_t(written);
    }
    for (int c = 0; c < 0x80; ++c)
        m_asciiAsIs = m_asciiAsIs && m_byteOf[size_t(c)] == c;
}

const SingleByteTable *SingleByteTable::forCodePage(int32_t codePage)
{
    static std::mutex lock;
    static std::map<int32_t, std::unique_ptr<SingleByteTable>> tables;
    if (!qx::support::isSupportedCodePage(codePage))
        return nullptr;
    const std::lock_guard guard(lock);
    std::unique_ptr<SingleByteTable> &table = tables[codePage];
    if (!table)
        table.reset(new SingleByteTable(codePage));
    return table.get();
}

SingleByteTable::Outcome SingleByteTable::encodeUtf8(const QByteArray &utf8, const Sink &sink) const
{
    // A small block, reused: a large text is never copied whole.
    constexpr qsizetype kBlockSize = 1 << 20;
    std::vector<char> block(static_cast<size_t>(kBlockSize));
    char *const start = block.data();
    char *const full = start + kBlockSize;
    char *to = start;
    const auto *p = reinterpret_cast<const uint8_t *>(utf8.constData());
    const uint8_t *end = p + utf8.size();
    while (p < end) {
        if (to == full) {
            if (!sink(start, to - start))
                return Outcome::SinkFailed;
            to = start;
        }
        if (m_asciiAsIs && *p < 0x80) {
            const qsizetype room = full - to;
            const size_t run = asciiRun(p, end - p < room ? end : p + room);
            std::memcpy(to, p, run);
            to += run;
            p += run;
            continue;
        }
        char32_t unit = 0;
        const int length = qx::support::decodeUtf8(p, end, unit);
        // Only the basic plane has single-byte forms.
        if (length == 0 || unit > 0xFFFF)
            return Outcome::NotInTable;
        p += length;
        const int16_t byte = m_byteOf[unit];
        if (byte < 0)
            return Outcome::NotInTable;
        *to++ = char(byte);
    }
    if (to != start && !sink(start, to - start))
        return Outcome::SinkFailed;
    return Outcome::Done;
}
