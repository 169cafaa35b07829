/*
 * SingleByteTable: the characters a code page writes as one byte each and
 * reads back unchanged, so a save in Windows-1252 and its kin goes from the
 * editor's UTF-8 straight to bytes, without a UTF-16 copy of the text and a
 * second conversion to check it. Text with any other character is left to
 * the general road, which also names the character that does not fit.
 */
#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>

class SingleByteTable {
public:
    // The code page's table, built on first use; null when the code page
    // cannot be converted.
    static const SingleByteTable *forCodePage(int32_t codePage);

    enum class Outcome { Done, NotInTable, SinkFailed };
    // Hands `sink` the UTF-8 text as bytes of the code page, a block at a
    // time; stops at the first character outside the table or bytes that
    // are not plain UTF-8, or when the sink answers false.
    using Sink = std::function<bool(const char *bytes, qsizetype count)>;
    Outcome encodeUtf8(const QByteArray &utf8, const Sink &sink) const;

private:
    explicit SingleByteTable(int32_t codePage);

    std::array<int16_t, 0x10000> m_byteOf; // -1: not written as one byte
    bool m_asciiAsIs = true;               // every ASCII character is its own byte
};
