/*
 * ClipboardWatch: when the user copies a web document in another program,
 * the editor opens the copied text in a new tab (and validates it when the
 * options ask). A text qualifies when it holds "<!DOCTYPE html" or begins
 * with one of the configured start tags, or with the program's own
 * "<pyxclip" tag, through which another program hands over a page with its
 * URL (<pyxclip url="https://...">page). The clipboard text is outside
 * input: a "<pyxclip" tag that is bad or too long is refused with a status
 * text, and only "http:" and "https:" addresses are taken from it.
 */
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class TPYXQEForm;

class ClipboardWatch : public QObject {
public:
    // Editor-configuration flag bits.
    static constexpr uint32_t kWatch = 0x1000;
    static constexpr uint32_t kValidate = 0x2000;
    static constexpr uint32_t kBringToFront = 0x4000;
    static constexpr uint32_t kPyxclipOnly = 0x8000;
    // A "<pyxclip" tag longer than this is not read.
    static constexpr int kMostPyxclipTagLength = 8192;
    static constexpr int kShortestDoctypeText = 18;
    static constexpr const char16_t *kPlaceholder = u"%html_source%";

    static constexpr const char16_t *kNotCheckable =
        u"Detected clipboard change but checkable document not detected in clipboard text.";
    static constexpr const char16_t *kBadPyxclip = u"Detected clipboard change but error in \"pyxclip\" tag.";
    static constexpr const char16_t *kFoundDoctype = u"Found \"<!DOCTYPE html\" in clipboard text.";

    // What a clipboard text leads to.
    struct Decision {
        enum Kind { Ignore, NotCheckable, BadPyxclip, Open };
        Kind kind = Ignore;
        QString status; // the status text of Open (the found text), or of a refusal
        QString text;   // the document to open
        QString url;    // its address, when a "<pyxclip" tag gave one
    };
    using TagTest = std::function<bool(QStringView name)>;

    // Decides on a clipboard text by the configuration flags; isWatchTag
    // tells the configured start tags (whole name, any case).
    static Decision examine(const QString &text, uint32_t flags, const TagTest &isWatchTag);

    explicit ClipboardWatch(TPYXQEForm &form);

    // One clipboard change: nothing unless the watch is on and the program
    // is not the active one (a copy inside the editor); else reads the text,
    // shows the status text and opens what qualifies.
    void onClipboardChanged();

private:
    TPYXQEForm &m_form;
};
