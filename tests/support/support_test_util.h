// Helpers shared by the support suite.
#pragma once

#include "support/jyxexception.h"
#include "support/strstorew.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace supporttest {

// The string's text in UTF-8, for readable comparisons.
inline std::string text(const StrStoreW &s)
{
    return QString::fromUtf16(s.getString(), qsizetype(s.getStringLength())).toStdString();
}

inline std::string utf8(const std::u16string &s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

// Runs f, expects it to raise E, and returns the UTF-8 message ("" when it
// raised nothing).
template <class E = JyxException>
std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const E &e) {
        return utf8(e.message());
    }
    ADD_FAILURE() << "no exception raised";
    return {};
}

// An owned text of n copies of ch, with capacity exactly n + 1.
inline StrStoreW exactString(uint32_t n, char16_t ch = u'x')
{
    StrStoreW s(0, size_t(n) + 1);
    s.setStringLength(n + 1, ch);
    return s;
}

} // namespace supporttest
