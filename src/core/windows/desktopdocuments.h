/*
 * Opening documents and addresses with the desktop, and the product web
 * site's help pages (through the engine's help display while it is bound).
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class QWidget;

// openDocumentWithShell option: put "file://" in front unless present.
constexpr uint32_t kOpenAsFileUrl = 0x1;

// Opens a document or address with the desktop. Returns 1 when it was handed
// over, 0 for an empty text or a failure (which is reported in a box).
int32_t openDocumentWithShell(QWidget *owner, const StrStoreW &document, uint32_t options);
// Opens the product web site's page for asking a question.
void openAskAQuestionPage();
// Opens the web site's help on one validator message. Returns 1, or 0 (and
// does nothing) for a negative number or an empty text.
int32_t openOnlineMessageHelp(int32_t messageNumber, const StrStoreW &messageText);

// The engine's help display (id 35001 opens an address). The engine binding
// sets it while the engine is bound; null otherwise.
using EngineDisplayHelpW = int32_t (*)(intptr_t owner, int32_t what, const char16_t *text, int32_t flags);
void setEngineDisplayHelp(EngineDisplayHelpW displayHelp);
