/*
 * msginfoclass: one validation message read from an engine result: its
 * kind, place (1-based line and character, span), texts, group bits,
 * category and the numbers the message pop-up menu uses. The document
 * (fileinfoclass) owns its messages; a message removes its mark from the
 * document's editor text when it goes.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <memory>

class fileinfoclass;

class msginfoclass {
public:
    // Kinds (engine numbering).
    static constexpr int32_t kError = 1;
    static constexpr int32_t kWarning = 2;
    static constexpr int32_t kMessage = 3;
    static constexpr int32_t kComment = 4;
    // Bits of groupFlags.
    static constexpr uint32_t kGroupStyles = 0x1;
    static constexpr uint32_t kGroupAccessibility = 0x2;
    // getGroupKind values.
    static constexpr int32_t kGroupKindOther = 1;
    static constexpr int32_t kGroupKindAccessibility = 2;
    static constexpr int32_t kGroupKindStyles = 4;

    msginfoclass() = default;
    ~msginfoclass();
    msginfoclass(const msginfoclass &) = delete;
    msginfoclass &operator=(const msginfoclass &) = delete;

    // 4 for group bit 1 (styles), else 2 for bit 2 (accessibility), else 1.
    int32_t getGroupKind() const;
    // "(" prefix ") " and the text: prefix "Accessibility" / "Styles", with
    // "->" category, or "Grouped->" category. Without append out is emptied.
    void getTextWithGroup(StrStoreW &out, bool append) const;

    int32_t character = -1;
    int32_t spanLength = -1;
    int32_t number = -1;
    int32_t markNumber = -1;
    StrStoreW text;
    int32_t kind = -1;
    int32_t imageIndex = -1;
    int32_t shownInResults = 0;
    int32_t line = -1;
    StrStoreW kindName;
    StrStoreW lineText;
    fileinfoclass *fileInfo = nullptr;
    uint32_t groupFlags = 0;
    int32_t messageId = -1;
    StrStoreW category;
    int32_t firstFlag = -1;
    int32_t secondFlag = -1;
    std::unique_ptr<StrStoreW> matchText;
    bool canBeDisabled = true;
};
