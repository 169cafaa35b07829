// The document's type (from the web response's media type, the file name or
// the text itself) and the colour and syntax scheme that follows from it.
#include "documents/fileinfoclass.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"
#include "documents/schemes/schemelibrary.h"
#include "documents/scheme_assignment.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/textwords.h"

namespace id = qx::engine::id;

namespace {

// Decides what type a document has and applies the matching editor scheme. assignScheme takes the
// first source that fits: the browser source flag, the media type of the response, a preset type,
// the file name, or the first lines of the text. The type then selects an entry in the scheme
// table, whose options and the user's settings decide whether highlighting is applied. Title,
// document list and line marks are refreshed only after the type is settled.
constexpr uint32_t kFlags40ApplySchemes = 0x200000;
constexpr const char16_t *kSchemeErrorText =
    u"A problem occurred assigning a color and/or syntax scheme. Are the schemes properly installed? Reinstalling "
    u"the application may help.";
constexpr const char16_t *kSchemeErrorTitle = u"PYX Quillox: Scheme Error";
constexpr const char16_t *kSchemeErrorInstruction = u"Error with scheme.";
constexpr const char16_t *kDefaultColorScheme = u"default";

bool g_schemeErrorReported = false;

int32_t maxParseLength()
{
    // Without a configuration the length is 0.
    return (prg && prg->ifc) ? int32_t(prg->ifc->maxLineLengthToParse) : 0;
}

const StrStoreW &noExtensionSetting()
{
    // The static empty value gives callers a reference that stays valid when there is no
    // configuration.
    static const StrStoreW none;
    return (prg && prg->cfg) ? prg->cfg->noExtensionFileTypeId : none;
}

void reportSchemeFailure(const QString &detail)
{
    // One report per run is enough, as the same missing scheme would come up for each document
    // opened.
    if (g_schemeErrorReported)
        return;
    g_schemeErrorReported = true;
    std::u16string text = kSchemeErrorText;
    if (!detail.isEmpty())
        text += u"\n\nMore info: " + detail.toStdU16String();
    JyxTaskDialogMBW(nullptr, text.c_str(), kSchemeErrorTitle, JyxMB::kIconError | JyxMB::kSetForeground,
                     kSchemeErrorInstruction, nullptr);
}

int32_t typeForMediaType(const StrStoreW &mediaType, int32_t presetType)
{
    const QStringView media = mediaType.toQStringView();
    // Only the first nine characters are compared, so "text/html; charset=utf-8" still counts as
    // HTML. The XHTML and CSS types below must match in full.
    if (media.left(9).compare(u"text/html", Qt::CaseInsensitive) == 0)
        return doctype::kHtml;
    if (media.compare(u"application/xhtml+xml", Qt::CaseInsensitive) == 0)
        return doctype::kHtml;
    if (media.compare(u"text/css", Qt::CaseInsensitive) == 0)
        return doctype::kCss;
    if (pyx.PYXGetInteger5EZW && pyx.PYXGetInteger5EZW(id::kIsJsonType, mediaType.getString()) > 0)
        return doctype::kJson;
    // An unrecognised media type does not override a type that was asked for at opening.
    return presetType != 0 ? presetType : doctype::kUnknown;
}

} // namespace

void resetSchemeFailureReportForTests()
{
    g_schemeErrorReported = false;
}

// An empty name or an unlisted extension gives kUnknown. A name without an extension gives
// kNoExtension, or with option 1 the type from the user's setting, or -1 if that names no scheme.
// outScheme is filled only when an extension matched.
int32_t getDocumentTypeForFileName(const StrStoreW &name, parserclass **outScheme, uint32_t options)
{
    if (outScheme)
        *outScheme = nullptr;
    if (name.isEmpty())
        return doctype::kUnknown;
    StrStoreW extension;
    getFileExtension(extension, name,
                     kExtensionAfterSeparator | kExtensionSkipLanguage | ((options & 2) ? kExtensionOfUrl : 0));
    ParserSchemeList &list = parserSchemes();
    if (!extension.isEmpty()) {
        for (uint32_t i = 0; i < list.logicalLength(); ++i) {
            parserclass *entry = list.items[i];
            // Hidden entries cannot be reached by extension. Of the others the first match wins,
            // so the order of the table matters.
            if (!entry || (entry->options & parserclass::kHidden))
                continue;
            if (extension.findInCommaList(entry->extensions, StrStoreW::kCommaListElement) < 0)
                continue;
            if (outScheme)
                *outScheme = entry;
            // JSON has its own type but uses the text entry, so the caller gets kJson together
            // with the text scheme.
            if (entry->typeId == doctype::kText && extension.equalsNoCase(u"json"))
                return doctype::kJson;
            return entry->typeId;
        }
        return doctype::kUnknown;
    }
    if (!(options & 1))
        return doctype::kNoExtension;
    const StrStoreW &setting = noExtensionSetting();
    const parserclass *entry = setting.isEmpty() ? nullptr : findParserScheme(&list, 1, 0, setting.getString());
    return entry ? entry->typeId : -1;
}

int32_t fileinfoclass::getType() const
{
    // The preset only fills in for an unknown type and never replaces one that was found.
    return (type == doctype::kUnknown && presetType != 0) ? presetType : type;
}

int32_t fileinfoclass::getTypeUpdated(uint32_t options)
{
    // Bit 1 asks for a new assignment while the type is 0, bit 2 while it is unknown. Otherwise
    // the stored type is returned without touching the editor.
    if (((options & 1) && type == 0) || ((options & 2) && type == doctype::kUnknown))
        assignScheme();
    return getType();
}

int32_t fileinfoclass::sniffTypeFromContent() const
{
    if (!document)
        return -1;
    FileStoreW store;
    // A sample of 25 lines limits the cost for long texts.
    const int lines = std::min(document->lineCount(), 25);
    for (int i = 0; i < lines; ++i) {
        const QString line = document->lineText(i);
        store.addStringAsLines(std::u16string_view(reinterpret_cast<const char16_t *>(line.utf16()), size_t(line.size())), 0);
    }
    // HTML is tested first because a page can contain style rules and scripts, which would satisfy
    // the later tests.
    if (store.containsHTMLMarkup())
        return doctype::kHtml;
    if (store.looksLikeCSS())
        return doctype::kCss;
    if (store.looksLikeJavaScript())
        return doctype::kJavaScript;
    return -1;
}

void fileinfoclass::assignScheme()
{
    if (!document)
        return;
    // The limit is set before a scheme is applied, and set once more at the end.
    document->setMaxLineLengthToParse(maxParseLength());
    parserclass *entry = nullptr;
    if (flags & kBrowserSource) {
        type = doctype::kHtml;
    } else if (!hasDiskFile && webRequest && webRequest->mediaType && !webRequest->mediaType->isEmpty()) {
        type = typeForMediaType(*webRequest->mediaType, presetType);
    } else if (hasDiskFile && presetType != 0) {
        // The type the opening asked for ("open as HTML") wins over the name.
        type = presetType;
    } else if (hasDiskFile) {
        // For a disk file 0xA gives the path. Options 0 keep "no extension" apart from "unknown".
        type = getDocumentTypeForFileName(getString(0xA), &entry, 0);
        // The user's setting covers unlisted extensions as well as missing ones. If it names no
        // scheme, the type stays as found.
        if (type == doctype::kNoExtension || type == doctype::kUnknown) {
            const StrStoreW &setting = noExtensionSetting();
            if (const parserclass *named =
                    setting.isEmpty() ? nullptr : findParserScheme(&parserSchemes(), 1, 0, setting.getString()))
                type = named->typeId;
        }
    } else if (!(flags & kKeepType)) {
        // For a text with neither file nor media type a preset wins over sniffing, and kKeepType
        // skips this block so that the present type survives.
        type = doctype::kUnknown;
        if (presetType != 0) {
            type = presetType;
        } else if (const int32_t sniffed = sniffTypeFromContent(); sniffed != -1) {
            type = sniffed;
        }
    }
    // Only the file name branch can have set the entry already. The others find it by type, with
    // JSON borrowing the text entry.
    if (!entry)
        entry = findParserScheme(&parserSchemes(), 2, type == doctype::kJson ? doctype::kText : type, nullptr);
    const bool applySchemes = prg && prg->cfg && (prg->cfg->editorFlags & kFlags40ApplySchemes);
    if (entry && applySchemes && (entry->options & parserclass::kHighlighting)) {
        // Plain text has no syntax scheme, and the empty name switches highlighting off.
        const QString syntax = entry->typeId == doctype::kText ? QString() : entry->name.toQString();
        document->setActiveColorScheme(QString::fromUtf16(kDefaultColorScheme));
        // A missing scheme is reported, but the name is still set below.
        if (!syntax.isEmpty() && !SchemeLibrary::instance().contains(syntax))
            reportSchemeFailure(QStringLiteral("The syntax scheme \"") + syntax + QStringLiteral("\" is not loaded."));
        document->setActiveSyntaxScheme(syntax);
    } else {
        // Clearing the scheme matters when a document changes type, since the old highlighting
        // would otherwise remain.
        document->setActiveSyntaxScheme(QString());
    }
    // Word separators follow the type even when highlighting is off.
    if (entry)
        document->setWordSeparators(entry->delimiters.toQString());
    documentsPort().updateOpenedDocumentsList(this, 12);
    updateLineMarks();
    if (owner)
        writeTabCaption();
    document->setMaxLineLengthToParse(maxParseLength());
}

void setupEditDocument(EditDocument *doc, uint32_t options)
{
    if (!doc)
        return;
    doc->setMaxLineLengthToParse(maxParseLength());
    // New lines get the break that the save format setting calls for.
    if (prg && prg->cfg)
        doc->setLineBreak(EditDocument::LineBreak(editorLineBreakForSaveFormat(prg->cfg->saveFileFormat)));
    // Without option 1 the colour and syntax schemes are left as they are.
    if (!(options & 1))
        return;
    doc->setActiveColorScheme(QString::fromUtf16(kDefaultColorScheme));
    // HTML is the starting scheme here, and if the table lacks it the text stays without
    // highlighting.
    const parserclass *html = findParserScheme(&parserSchemes(), 2, doctype::kHtml, nullptr);
    doc->setActiveSyntaxScheme(html ? html->name.toQString() : QString());
}
