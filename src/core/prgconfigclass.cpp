/*
 * prgconfigclass: defaults, assignment and the clipboard-watch tag test.
 */
#include "core/prgconfigclass.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {
constexpr const char16_t *kPreferredFont = u"Consolas";
constexpr const char16_t *kFallbackFont = u"Courier New";
// Split options: skip empty parts, runs of commas count as one, trim parts.
constexpr uint32_t kSplitTags = 1 | 2 | 4;
// findTextEx: return the index, case ignored.
constexpr uint32_t kFindIndexNoCase = 4;
} // namespace

prgconfigclass::prgconfigclass() = default;

prgconfigclass::~prgconfigclass() = default;

StrStoreW prgconfigclass::defaultEditorFontName()
{
    // The font list needs the GUI application; without one the fallback holds.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && QFontDatabase::hasFamily(QString::fromUtf16(kPreferredFont)))
        return StrStoreW(kPreferredFont);
    return StrStoreW(kFallbackFont);
}

void prgconfigclass::settleEditorFontName()
{
    if (editorFont.name.isEmpty())
        editorFont.name = defaultEditorFontName();
}

prgconfigclass &prgconfigclass::operator=(const prgconfigclass &other)
{
    editorFlags = other.editorFlags;
    printFlags = other.printFlags;
    rightMargin = other.rightMargin;
    saveFileFormat = other.saveFileFormat;
    docChangeAction = other.docChangeAction;
    focusTimeMs = other.focusTimeMs;
    tabWidth = other.tabWidth;
    indentWidth = other.indentWidth;
    editorFont.size = other.editorFont.size;
    editorFont.style = other.editorFont.style;
    backgroundColor = other.backgroundColor;
    fontColor = other.fontColor;
    lineNumberColor = other.lineNumberColor;
    selectedLineBgColor = other.selectedLineBgColor;
    focusLineBgColor = other.focusLineBgColor;
    if (this == &other)
        return *this;
    editorFont.name = other.editorFont.name;
    defaultFileExtension = other.defaultFileExtension;
    scratchPad1File = other.scratchPad1File;
    scratchPad2File = other.scratchPad2File;
    browserPreviewExtensions = other.browserPreviewExtensions;
    noExtensionFileTypeId = other.noExtensionFileTypeId;
    if (clipboardWatchTags.view() != other.clipboardWatchTags.view()) {
        clipboardWatchTags = other.clipboardWatchTags;
        clipboardWatchTagList.clear();
    }
    return *this;
}

bool prgconfigclass::hasClipboardWatchTag(const StrStoreW &tag)
{
    if (clipboardWatchTagList.count() == 0 && !clipboardWatchTags.isEmpty())
        clipboardWatchTagList.splitString(clipboardWatchTags.getString(), u',', kSplitTags);
    return clipboardWatchTagList.findStringEx(tag, kFindIndexNoCase) >= 0;
}
