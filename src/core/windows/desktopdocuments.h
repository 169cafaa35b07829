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
// The help site's base address: the setting "HelpSiteAddress" under
// "Editor\Interface" when it is an "http:" or "https:" address, else the
// maker's web site; always ends with "/".
inline constexpr const char16_t *kHelpSiteAddressValue = u"HelpSiteAddress";
QString helpSiteAddress();
// Opens an address through the engine's help display while the engine is
// bound, else with the desktop.
void openHelpAddress(const StrStoreW &address);
// Opens a page of the help site: the base address followed by path.
void openHelpSitePage(const QString &path);
// Opens the help site's page for asking a question ("contactus.php").
void openAskAQuestionPage();
// Opens the help site's help page ("help.php") on a topic: a validator
// message by its number, or a dynamic-help name by its kind. Returns 1, or 0
// (and does nothing) for a negative number or an empty text.
int32_t openOnlineMessageHelp(int32_t messageNumber, const StrStoreW &messageText);

// The engine's help display (id 35001 opens an address). The engine binding
// sets it while the engine is bound; null otherwise.
using EngineDisplayHelpW = int32_t (*)(intptr_t owner, int32_t what, const char16_t *text, int32_t flags);
void setEngineDisplayHelp(EngineDisplayHelpW displayHelp);
