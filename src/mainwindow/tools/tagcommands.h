/*
 * The Tags menu: paired elements, empty elements, document type and XML
 * declarations, meta elements, entity references, Insert Color and the
 * Insert Time/Date submenu. Every command is one insertion through
 * TPYXQEForm::insertStartEndTextCommand, which makes its menu item the one
 * Repeat Last (F4) repeats. The editor's popup menu shows the same commands
 * as its Insert submenu.
 */
#pragma once

#include "tools/datetimestamps.h"

#include <QObject>
#include <QPointer>

class QColorDialog;
class QMenu;
class TPYXQEForm;

class TagCommands : public QObject {
public:
    static constexpr uint32_t kCustomizeTipBit = 0x8;
    static constexpr int32_t kToolsOptionsPage = 8;
    static constexpr const char16_t *kCustomizeTip =
        u"Some of the time and date formats can be changed by changing the default time and date format strings for "
        u"the template tool. The appropriate options page will open after this tip is closed. See the help for more "
        u"information about how to change these format picture strings.\n\nSome time and date formats are fixed and "
        u"cannot be changed, like the formats below the \"Customize\" option.";

    explicit TagCommands(TPYXQEForm &form);

    // The form's Tags commands (null before bindTagCommands).
    static TagCommands *of(const TPYXQEForm &form);

    // Shows the colour dialog and inserts the chosen colour as "#rrggbb".
    void TagsColorClick(QObject *sender);
    // Made on first use, kept for the run.
    QColorDialog *colorDialog();

    // The captions show what each stamp would insert now.
    void TagsInsertTimeDateSubmenuPopup();
    // Inserts the stamp of the item at the moment of the click.
    void insertStamp(datetimestamps::Stamp stamp, QObject *sender);
    // The tip on the engine's pictures, then the engine's options at their
    // page.
    void TagsDateTimeSetFormatClick();

    void bind();

private:
    datetimestamps::Pictures enginePictures() const;
    void addEditorPopupInsertMenu();

    TPYXQEForm &m_form;
    QPointer<QColorDialog> m_colorDialog;
    QMenu *m_insertMenu = nullptr;
};

void bindTagCommands(TPYXQEForm &form);
