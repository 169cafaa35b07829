/*
 * Document kind tests: small heuristics that guess what a text, a file, a
 * file extension or an HTTP content type stands for (HTML, style sheet,
 * script, XML). Documents use them while their type is still open, web
 * requests to type a download, the batch code to type targets, and the main
 * window to decide whether a dropped or watched file looks like HTML. The
 * tests on loaded text are members of FileStoreW (filestorew.h).
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

// Document type ids (the document object's numbering).
inline constexpr int32_t kDocumentTypeHtml = 1;
inline constexpr int32_t kDocumentTypeUnknown = 7; // not yet known: to be sniffed
inline constexpr int32_t kDocumentTypeNone = 10;

// The file extensions (comma list, without dots) that stand for HTML.
inline constexpr char16_t kDefaultHtmlExtensions[] =
    u"htm,html,shtm,shtml,asa,asp,aspx,cfm,cfml,dwt,inc,jsp,php,php3,php4,rt,sgml,sgm,smi,smil,tpl,vtm,vtml,wml,xhtml";

// The at-rule names that mark a style sheet; the list ends with null.
extern const char16_t *const kCssAtRuleNames[];

// Option of looksLikeCSSLine: only a leading at-rule decides for a style
// sheet; any other non-empty line decides against.
inline constexpr uint32_t kCssLineAtRuleOnly = 1;
// Flag of fileLooksLikeHTML: the file was refused as binary.
inline constexpr uint32_t kFileLooksBinary = 1;

// kDocumentTypeNone for an empty extension (without the dot),
// kDocumentTypeHtml for one in kDefaultHtmlExtensions (case ignored), else
// kDocumentTypeUnknown.
int32_t getDocumentTypeFromExtension(const StrStoreW &extension);
// kDocumentTypeHtml when the content type begins with "text/html" (case
// ignored), else kDocumentTypeUnknown (also for null).
int32_t getDocumentTypeFromContentType(const char16_t *contentType);
// Whether a line is one of a style sheet. *decided (when given) tells
// whether the line decided; an empty or undecided line gives false.
bool looksLikeCSSLine(const char16_t *line, bool *decided, uint32_t options);
// Loads the first 2048 bytes of the file (binary refused) and tests them
// with FileStoreW::containsHTMLMarkup. *flags (when given) is set to 0, or
// to kFileLooksBinary when the file was refused as binary.
bool fileLooksLikeHTML(const char16_t *fileName, uint32_t *flags);
