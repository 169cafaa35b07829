/*
 * The outside programs the main window can hand the current document to:
 * the CSS editor TopStyle (validate a style sheet or page with it) and
 * UltraEdit or UEStudio (edit the document there). Each program is found
 * through the settings once and then kept for the run; the document is
 * saved to disk first, and the program is started with an argument list,
 * never through a shell.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class TPYXQEForm;
class fileinfoclass;

class ExternalPrograms {
public:
    static constexpr const char16_t *kTopStyleHint =
        u"Validate (check syntax) the current style sheet using TopStyle Pro (requires TopStyle Pro).";
    static constexpr const char16_t *kUltraEditHint =
        u"Edit with UEStudio or UltraEdit (requires UEStudio or UltraEdit).";

    explicit ExternalPrograms(TPYXQEForm &form) : m_form(form) {}

    // Fills the path from the settings unless it is already known.
    void findTopStyle();
    void findUltraEdit();
    const QString &topStylePath() const { return m_topStyle; }
    const QString &ultraEditPath() const { return m_ultraEdit; }

    // Makes sure the document is a file on disk with its text saved: saves
    // at once with the save-before-viewing option, else asks. True when the
    // document is now a saved file that is not modified.
    bool askSaveBeforeExternal(QObject *sender, fileinfoclass *doc, const QString &reason);

    // The commands (once the program is ready).
    void ValidateStyleSheetwithTopStyle1Click();
    void EditWithUltraEditClick();

    // TopStyle's arguments: "/o:" path "/v" for an HTML page, "/v" path for
    // any other type. Each is one argument, so no quoting is needed.
    static QStringList topStyleArguments(int32_t documentType, const QString &path);

private:
    bool ready() const;
    // The current document once it is a saved file (asked with the reason);
    // null otherwise.
    fileinfoclass *savedCurrentDocument(const QString &reason);

    TPYXQEForm &m_form;
    QString m_topStyle;
    QString m_ultraEdit;
};
