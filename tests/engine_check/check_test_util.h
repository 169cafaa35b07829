// Helpers shared by the checking-core tests.
#pragma once

#include "engine/check/checker.h"
#include "engine/check/messagesink.h"
#include "qx_test.h"

#include <string>
#include <vector>

namespace checktest {

using namespace qx::engine;

// kind wins over whatever documentKind the caller left in options. Since options arrives by value,
// the caller's object stays as it was.
inline CheckResult check(const std::string &utf8, int kind = kKindHtml, CheckOptions options = {})
{
    options.documentKind = kind;
    return checkDocument(qxtest::u16(utf8.c_str()), options);
}

// First message with this id, or null.
inline const CheckMessage *findId(const CheckResult &result, int id)
{
    // The pointer refers into result.messages, so the result must be held in a variable that
    // outlives it.
    for (const auto &m : result.messages)
        if (m.id == id)
            return &m;
    return nullptr;
}

// First message whose text contains part, or null.
inline const CheckMessage *findText(const CheckResult &result, const std::string &part)
{
    // A case-sensitive search over the UTF-8 form; an empty part would match the first message.
    for (const auto &m : result.messages)
        if (qxtest::u8(m.text).find(part) != std::string::npos)
            return &m;
    return nullptr;
}

// One line per message, in result order. Tests also compare these strings for equality.
inline std::string dump(const CheckResult &result)
{
    std::string out;
    for (const auto &m : result.messages)
        out += std::to_string(m.line) + ":" + std::to_string(m.character) + "+" + std::to_string(m.span) + " k" +
            std::to_string(static_cast<int>(m.kind)) + " #" + std::to_string(m.id) + " " + qxtest::u8(m.text) + "\n";
    return out;
}

} // namespace checktest
