/*
 * prgconfigclass: the editor's configuration: flags, margins, the editor
 * font and colours, extensions, scratch pads and the clipboard watch. The
 * options dialog edits a copy and assigns it back.
 */
#pragma once

#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <QFont>

#include <cstdint>

// The editor font as stored: name, point size and style bits.
struct EditorFontSpec {
    static constexpr int32_t kBold = 1;
    static constexpr int32_t kItalic = 2;
    static constexpr int32_t kUnderline = 4;
    static constexpr int32_t kStrikeOut = 8;

    StrStoreW name;
    int32_t size = 10;
    int32_t style = 0;
};

// The font the editor shows: the named family, or the desktop's fixed-width
// font when that one is not installed (the name as stored is left alone);
// the stored size (10 when not positive) and style.
QFont editorFontOf(const EditorFontSpec &spec);

class prgconfigclass {
public:
    // Colours are 0x00BBGGRR values.
    prgconfigclass();
    ~prgconfigclass();
    prgconfigclass(const prgconfigclass &) = delete;
    // Copies every field but the split tag list; a changed clipboard-watch
    // text empties that list so it is rebuilt on the next test.
    prgconfigclass &operator=(const prgconfigclass &other);

    // Whether `tag` is one of the clipboard-watch tags (without case). The
    // comma-separated text is split on first use.
    bool hasClipboardWatchTag(const StrStoreW &tag);

    // The desktop's fixed-width font family.
    static StrStoreW defaultEditorFontName();
    // Gives an editor font without a name the default one. The default needs
    // the GUI application's platform theme; so the name is settled when the
    // font is first used.
    void settleEditorFontName();

    uint32_t editorFlags = 0x3FF003FD;
    uint32_t printFlags = 0x0000FFFF;
    int32_t rightMargin = 80;
    int32_t saveFileFormat = 2;
    int32_t docChangeAction = 1;
    int32_t focusTimeMs = 500;
    StrStoreW defaultFileExtension{u"html"};
    int32_t tabWidth = 4;
    int32_t indentWidth = 1;
    // Its name is empty until settled (settleEditorFontName).
    EditorFontSpec editorFont;
    // Set by the settings loader when empty.
    StrStoreW scratchPad1File;
    StrStoreW scratchPad2File;
    StrStoreW browserPreviewExtensions{u"htm,html,cfm,cfml,php,php3,php4,shtm,shtml,txt,xhtml"};
    int32_t backgroundColor = 0xFFFFFF;
    int32_t fontColor = 0x800000;
    int32_t lineNumberColor = 0x000000;
    int32_t selectedLineBgColor = 0xCEFFFC;
    int32_t focusLineBgColor = 0x008000;
    StrStoreW noExtensionFileTypeId;
    StrStoreW clipboardWatchTags{u"body,head,html"};
    // Split from clipboardWatchTags on first use.
    StringArrayStoreW clipboardWatchTagList;
};
