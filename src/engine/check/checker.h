/*
 * The validator engine's checking core: checks one document (HTML/XHTML
 * through libtidy, CSS, JavaScript, spelling or plain text) and returns its
 * messages, links, structure outline and element statistics. The engine's C
 * entry points call checkDocument() and keep the CheckResult for the caller
 * to read. Plain C++ + ICU + libtidy: nothing here needs Qt.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine_ids.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

/// Kind of a message as shown to the user.
enum class MessageKind : int { Error = 1, Warning = 2, Message = 3, Comment = 4 };

/// Group bits of CheckMessage::groupBits.
inline constexpr uint32_t kGroupStyles = 0x1;        ///< CSS
inline constexpr uint32_t kGroupAccessibility = 0x2; ///< accessibility checks
inline constexpr uint32_t kGroupNote = 0x40;         ///< note

/// One message found in a document.
struct CheckMessage {
    MessageKind kind = MessageKind::Error;
    int line = -1;            ///< 1-based line, -1 when not tied to a place
    int character = -1;       ///< 1-based character in UTF-16 units (tab counts 1)
    int span = 0;             ///< characters the fault covers, 0 if unknown
    int id = 0;               ///< stable message id (per libtidy key / own check)
    std::u16string text;      ///< message text shown to the user
    std::u16string category;  ///< category name
    std::u16string exactText; ///< exact-match text (used to disable a message by text)
    uint32_t groupBits = 0;   ///< kGroup* bits
    uint32_t flags = 0;       ///< message flags
    bool canBeDisabled = true;
};

/// Link flag bits of CheckLink::flags: the "links_flags" bits of engine_ids.h.
using id::kLinkAudio;
using id::kLinkImage;
using id::kLinkLocal;
using id::kLinkNoAbsoluteUrl;
using id::kLinkNoReferenceDecoding;
using id::kLinkPng;
using id::kLinkScript;
using id::kLinkStyleSheet;
using id::kLinkVideo;
using id::kLinkXml;

/// One link (URL) found in a document.
struct CheckLink {
    std::u16string url;
    std::u16string type; ///< element and attribute, e.g. u"a href", u"img src"
    std::u16string comment;
    int line = -1;
    int character = -1;
    uint32_t flags = 0;               ///< kLink* bits
    std::u16string expectedMediaType; ///< the type the document declares (type attribute), may be empty
    int localStatus = 0;              ///< local links: 2 target found, 3 not found; 0 otherwise
    std::u16string localStatusText;   ///< local links: text of localStatus
};

/// One line of the structure outline (headings and nesting).
struct StructureLine {
    std::u16string text;
    int line = -1;
    int character = -1;
    int depth = 0;
};

/// Count of one element name in the document.
struct ElementStat {
    std::u16string name; ///< lower case
    int count = 0;       ///< elements in the parsed document (implied ones included)
    int startTags = 0;   ///< start tags as written
    int endTags = 0;     ///< end tags as written
    int firstLine = -1;
    int firstCharacter = -1;
};

/// Document kinds of CheckOptions::documentKind.
inline constexpr int kKindHtml = 6;
inline constexpr int kKindLinksOnly = 8;
inline constexpr int kKindSpelling = 9;
inline constexpr int kKindCss = 10;
inline constexpr int kKindJavaScript = 14;
inline constexpr int kKindText = 20;

/// Bits of CheckOptions::reportKinds: bit (1 << MessageKind).
inline constexpr uint32_t kReportError = 1u << 1;
inline constexpr uint32_t kReportWarning = 1u << 2;
inline constexpr uint32_t kReportMessage = 1u << 3;
inline constexpr uint32_t kReportComment = 1u << 4;
inline constexpr uint32_t kReportAll = kReportError | kReportWarning | kReportMessage | kReportComment;

/// Spelling callback request: "is this word correct" (nonzero = correct).
inline constexpr int kSpellingIsCorrect = 1;

/// How to check one document.
struct CheckOptions {
    int documentKind = kKindHtml;      ///< kKind*
    int mode = 0;                      ///< validation mode index (0 "Full"; 1 "Errors only")
    uint32_t reportKinds = kReportAll; ///< kinds reported (after type overrides); mode 1 narrows to errors
    bool cssChecking = true;
    bool accessibility = false;
    int accessibilityLevel = 1;              ///< libtidy's accessibility priority level, 1 to 3
    /// The document is XHTML (the XML syntax of HTML): also told by a name ending ".xhtml" or ".xht", an XML
    /// declaration, or a root "html" in the XHTML namespace without a doctype.
    bool xhtml = false;
    /// The two id callbacks may be called on a helper thread while the caller's thread waits.
    std::function<bool(int id)> idEnabled;   ///< null = all enabled
    std::function<int(int id)> typeOverride; ///< 1 error 2 warning 3 comment 4 message 5 default
    std::function<intptr_t(const char16_t *text, int request)> spelling; ///< may be null
    std::u16string documentName;                                         ///< for messages
    int timeLimitSeconds = 0;                ///< the check stops after this long, keeping what it found (0: none)
    const std::atomic<bool> *stop = nullptr; ///< set by another thread: the check stops soon, keeping what it found
    std::function<void()> onBudgetLook;      ///< tests: called each time the check looks at its time and stop flag
    size_t markupMemoryLimit = 0;            ///< most bytes the markup parser may hold (0: from the document's size)
    std::u16string byteOrderMark; ///< encoding of the byte-order mark the text was read with ("UTF-8"...), empty if none
    /// The text was read from UTF-8 bytes with support/utf8escape.h: its lone surrogates U+DC80 to U+DCFF stand
    /// for bytes that were not valid UTF-8.
    bool bytesEscaped = false;
    /// The HTML standard's parser reads clean runs of phrasing markup as placeholders (Html5Source);
    /// off, it reads the whole text (the reference the skeleton's messages are compared with).
    bool html5Skeleton = true;
};

/// Everything found in one document.
struct CheckResult {
    std::vector<CheckMessage> messages;
    std::vector<CheckLink> links;
    std::vector<StructureLine> structure;
    std::vector<ElementStat> elements;
    std::u16string baseHref, title, metaDescription;
    bool failed = false; ///< the check itself could not run; failureText says why
    std::u16string failureText;
};

/// Checks text as options.documentKind. Never throws for any input.
CheckResult checkDocument(std::u16string_view text, const CheckOptions &options);

// Known names for the engine's lookups: CSS properties, HTML elements.
// Name matching is ASCII case-insensitive.
bool isKnownCssProperty(std::u16string_view name);
bool isKnownHtmlElement(std::u16string_view name);
/// True if the element has an end tag (false for void elements like br, img).
bool elementTakesEndTag(std::u16string_view name);
/// A function name the engine knows (CSS functions and script built-ins).
bool isKnownFunction(std::u16string_view name);
/// Another name written before a colon (URL schemes, namespace prefixes).
bool isKnownColonName(std::u16string_view name);
/// The names the checks know of a kind (engine_ids.h: kKnownNames), sorted,
/// each once, separated by spaces; nullopt for another kind.
std::optional<std::u16string> knownNames(int32_t kind);
/// The mixed case SVG or MathML write a name in, for the name in any case
/// ("viewbox": "viewBox", "LINEARGRADIENT": "linearGradient"); empty for a
/// name they write in lower case or do not know.
std::string_view foreignMixedCase(std::string_view name);
/// Short description, empty when the name is unknown.
std::u16string describeCssProperty(std::u16string_view name);
std::u16string describeHtmlElement(std::u16string_view name);
std::u16string describeFunction(std::u16string_view name);

} // namespace qx::engine
