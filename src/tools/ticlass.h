/*
 * ticlass: one item of an inserter, made from a "tag" element of the
 * inserter's configuration file. An item inserts a text (its caret marker
 * "|" splits it into a start and an end text), runs a program through the
 * shell, acts on its inserter (a command), or is a separator. The rarely
 * used parts (per-line texts, shell program) live in tiextraclass.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class JyxNodeClassW;

class ticlass {
public:
    // Bits of flags.
    static constexpr int32_t kNewLineAfter = 0x1;
    static constexpr int32_t kNeverUpperCase = 0x2;
    static constexpr int32_t kSeparator = 0x4;
    static constexpr int32_t kHidesInserter = 0x8;
    static constexpr int32_t kNoUpperCaseAlias = 0x10; // read as 0x10 | 0x2
    static constexpr int32_t kNoUpperCaseInXhtml = 0x20;
    static constexpr int32_t kXhtmlEmptyTag = 0x40;
    static constexpr int32_t kSpaceBefore = 0x80;
    static constexpr int32_t kUseUtf8 = 0x100;
    // Commands.
    static constexpr int32_t kCommandEditConfiguration = 1;
    static constexpr int32_t kCommandReloadConfiguration = 2;
    // Shell flags.
    static constexpr int32_t kShellFileMustExist = 0x1;
    // The image a reload command borrows when it names none.
    static constexpr int32_t kReloadImage = 3;

    struct tiextraclass {
        StrStoreW prependEachLine;
        StrStoreW appendEachLine;
        std::unique_ptr<StrStoreW> shellProgram;
        std::unique_ptr<StrStoreW> shellParams;
        int32_t shellFlags = 0;
    };

    // One attribute with a value, as read from a "tag" element.
    struct Attribute {
        std::u16string_view name;
        StrStoreW value; // references already decoded
    };

    // The attribute's own name when an item reads an attribute of that
    // (ASCII) name; empty otherwise.
    static std::u16string_view knownAttributeName(std::string_view name);

    // Makes one item from the attributes of a "tag" node, completes it and
    // appends it to items.
    static void createFromNode(PointerArrayManagerT<ticlass> &items, JyxNodeClassW &node);
    // The same from attributes in file order (a later one of the same name
    // wins); their values are taken over.
    static void createFromAttributes(PointerArrayManagerT<ticlass> &items, std::vector<Attribute> &attributes);

    // A text of the item, empty when it has none.
    static QString textOf(const std::unique_ptr<StrStoreW> &text) { return text ? text->toQString() : QString(); }
    bool hasPerLineTexts() const
    {
        return extra && (!extra->prependEachLine.isEmpty() || !extra->appendEachLine.isEmpty());
    }
    QString shellProgramText() const { return extra ? textOf(extra->shellProgram) : QString(); }
    // The hint with every '&' doubled (so a menu shows it literally); made
    // once.
    const QString &displayHint();

    StrStoreW caption;
    std::unique_ptr<StrStoreW> shiftPrependText;
    std::unique_ptr<StrStoreW> submenu;
    std::unique_ptr<StrStoreW> menu;
    std::unique_ptr<StrStoreW> insertText;
    std::unique_ptr<StrStoreW> hint;
    std::unique_ptr<tiextraclass> extra;
    std::optional<QString> displayHintText;
    int32_t flags = 0;
    int32_t image = 0;
    int32_t command = 0;
};

// A decimal attribute value read as strtol would (white space, a sign,
// digits up to the first other character; no number gives 0), saturated to
// 32 bits instead of wrapping.
int32_t readDecimalAttribute(const StrStoreW &value);

// Applies the backslash escapes of an insert or per-line text in place:
// "\\" one backslash, "\b" U+0008, "\r" U+000D, "\t" U+0009; any other pair
// and a backslash at the very end stay as they are.
void applyBackslashEscapes(StrStoreW &text);
