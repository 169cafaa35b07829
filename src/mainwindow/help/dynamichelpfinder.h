/*
 * DynamicHelpFinder: finds the help topic at the caret of one editor line:
 * an HTML element name after "<" (or "!DOCTYPE" and "!--"), a CSS property
 * or another known name before ":", or a function name before "(". It tests
 * the caret position, then probes outwards, right first until it leaves
 * the caret's word, then alternating left and right. A ";" passed on the
 * way stops ":" and "(" from counting on that side, a ">" passed on the
 * right stops "<". Which names count is the validator engine's to say.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <optional>

struct HelpTopic {
    // Topic kinds.
    static constexpr int kNone = -1;
    static constexpr int kCssProperty = 1;
    static constexpr int kHtmlElement = 2;
    static constexpr int kColonName = 4;
    static constexpr int kFunction = 5;

    QString name;
    int kind = kNone;
};

class DynamicHelpFinder {
public:
    // Passed flags of a probe position.
    static constexpr uint32_t kPassedSemicolon = 0x1;
    static constexpr uint32_t kPassedTagEnd = 0x2;

    // Whether the engine knows name under a lookup id (21006, 21007, 21008,
    // 21010).
    using Knows = std::function<bool(int32_t id, const QString &name)>;
    explicit DynamicHelpFinder(Knows knows) : m_knows(std::move(knows)) {}

    // Tests one position of the line.
    std::optional<HelpTopic> findHelpTopicAt(QStringView line, qsizetype index, uint32_t passed) const;
    // The caret position, then the outward scan; none when nothing is found.
    std::optional<HelpTopic> find(QStringView line, qsizetype caret) const;

private:
    std::optional<HelpTopic> elementAt(QStringView line, qsizetype index) const;
    static QString wordBefore(QStringView line, qsizetype index);

    Knows m_knows;
};
