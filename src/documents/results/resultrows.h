/*
 * What the results window's views show for a document, built from its
 * messages and its engine result: the rows of the message lists and of the
 * Line list, the category trees, the tag counts of the Structure tab and a
 * document's row of the Open Documents list. Pure builders: the views and
 * their models take the result; nothing here touches a widget.
 */
#pragma once

#include "documents/results/messagetreemodel.h"
#include "documents/results/resultsort.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class fileinfoclass;

namespace resultrows {

using resultsort::ResultRow;

// Options of messageListRows.
inline constexpr uint32_t kErrorsOnly = 0x100;
inline constexpr uint32_t kWarningsOnly = 0x200;

// Images of the result views.
inline constexpr int kImageError = 0;
inline constexpr int kImageWarning = 1;
inline constexpr int kImageComment = 2;
inline constexpr int kImageMessage = 3;
inline constexpr int kImageNothing = 4;

inline constexpr const char16_t *kNoMessagesForLine = u"No messages for this line.";
inline constexpr const char16_t *kNoMessagesHere = u"No messages here";

// The rows of a message list, in the messages' order: errors only, warnings
// only, or the messages shown in the results. The messages must be read.
std::vector<ResultRow> messageListRows(const fileinfoclass &doc, uint32_t options);

// The Line list for a 1-based line: its messages (text with the group
// prefix), or one row without a message that says there is none.
struct LineRows {
    std::vector<ResultRow> rows;
    // The text for the message window: the first message's text, or the
    // "no messages" text.
    QString messageWindowText;
    bool hasMessages = false;
};
LineRows lineListRows(const fileinfoclass &doc, int32_t line);

// Tree kinds: 0 grouped, 1 accessibility, 2 styles. Nothing for another
// kind. A tree without any node gets one node saying there is nothing.
std::optional<std::vector<MessageTreeModel::Category>> groupTree(const fileinfoclass &doc, int kind);

// The element statistics of a result, one row per element the engine names.
std::vector<ResultRow> tagCountRows(int32_t result);
// "66.67" for 2 ends of 3 starts, "-" without a start tag.
QString percentText(uint32_t ended, uint32_t started);

// A document's row of the Open Documents list: caption with its modified
// mark, parser, "%02de,%02dw" (empty without a result), path or URL.
ResultRow openedDocumentRow(fileinfoclass &doc);

// The tab images of the results window for a document's counters: the
// image of counters first..first+3 (errors, warnings, comments, messages).
int severityImage(const fileinfoclass &doc, int firstCounter);

} // namespace resultrows
