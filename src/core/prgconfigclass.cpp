/*
 * prgconfigclass: defaults, assignment and the clipboard-watch tag test.
 */
#include "core/prgconfigclass.h"

#include "core/windows/fixedfont.h"

namespace {
// Split options: skip empty parts, runs of commas count as one, trim parts.
constexpr uint32_t kSplitTags = 1 | 2 | 4;
// findTextEx: return the index, case ignored.
constexpr uint32_t kFindIndexNoCase = 4;
} // namespace

prgconfigclass::prgconfigclass() = default;

prgconfigclass::~prgconfigclass() = default;

StrStoreW prgconfigclass::defaultEditorFontName()
{
    // The Windows fonts "Consolas" and "Courier New" are seldom installed
    // here: code is shown in the font the desktop shows code in.
    return StrStoreW(systemFixedFontFamily());
}

QFont editorFontOf(const EditorFontSpec &spec)
{
    QFont font = fixedWidthFont(spec.name.toQString(), spec.size > 0 ? spec.size : EditorFontSpec().size);
    font.setBold(spec.style & EditorFontSpec::kBold);
    font.setItalic(spec.style & EditorFontSpec::kItalic);
    font.setUnderline(spec.style & EditorFontSpec::kUnderline);
    font.setStrikeOut(spec.style & EditorFontSpec::kStrikeOut);
    return font;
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
