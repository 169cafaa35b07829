/*
 * The words of a command line or queue entry, read one at a time: a word
 * ends at C white space, and a part in double quotes (up to and including
 * its closing quote) keeps its blanks, as StrStoreW::takeFirstWord with
 * kWordQuoted reads them. A cursor instead of taking words off the front, so
 * a long line costs time in proportion to its length.
 */
#pragma once

#include "support/charclass.h"
#include "support/strstorew.h"

#include <QString>
#include <string_view>

class CommandLineWords {
public:
    // text must outlive the reader.
    explicit CommandLineWords(std::u16string_view text) : m_text(text) {}

    // The next word as written (quotes kept); empty at the end.
    std::u16string_view nextRaw()
    {
        while (m_pos < m_text.size() && qx::support::isCWhiteSpace(m_text[m_pos]))
            ++m_pos;
        const size_t start = m_pos;
        bool inQuote = false;
        size_t end = m_text.size();
        for (size_t i = start; i < m_text.size(); ++i) {
            const char16_t c = m_text[i];
            if (c == u'"') {
                if (inQuote) {
                    end = i + 1;
                    break;
                }
                inQuote = true;
                continue;
            }
            if (qx::support::isCWhiteSpace(c) && !(inQuote && c == u' ')) {
                end = i;
                break;
            }
        }
        m_pos = end;
        return m_text.substr(start, end - start);
    }

    // The next word without its surrounding quotes; empty at the end.
    QString next()
    {
        const std::u16string_view raw = nextRaw();
        StrStoreW word(QStringView(raw.data(), qsizetype(raw.size())).toString());
        word.removeSurroundingQuotes();
        return word.toQString();
    }

    // What is left, from its next word on.
    std::u16string_view rest() const
    {
        size_t pos = m_pos;
        while (pos < m_text.size() && qx::support::isCWhiteSpace(m_text[pos]))
            ++pos;
        return m_text.substr(pos);
    }

    // Nothing but white space is left.
    bool atEnd() const
    {
        for (size_t i = m_pos; i < m_text.size(); ++i) {
            if (!qx::support::isCWhiteSpace(m_text[i]))
                return false;
        }
        return true;
    }

private:
    std::u16string_view m_text;
    size_t m_pos = 0;
};
