/*
 * The default tool of the drop window ("Drag and Drop Default Tool Select"):
 * which engine tool runs on dropped files and whether to ask each time. It
 * works on a private copy of the tools record and writes it back whole on
 * OK; the settings reach the registry with the next settings save.
 */
#pragma once

#include "support/strstorew.h"

#include <QDialog>

#include <cstdint>

class QButtonGroup;
class QCheckBox;

class TDragDropToolForm : public QDialog {
public:
    // Tools Flags40: ask for the tool on each drop.
    static constexpr uint32_t kAskOnDrop = 0x1;

    explicit TDragDropToolForm(QWidget *owner);

    // The tool types of the radio items, in their order.
    static int32_t toolTypeOfItem(int item);

    // Copies the live tools record and sets the controls.
    void FormShow();
    // Writes the private record back (the type of the selected item, -1 for none).
    void OKBtnClick();

    QButtonGroup *ToolGroup = nullptr;
    QCheckBox *ShowDragDropToolDialogCheckBox = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int32_t m_toolType = 1;
    uint32_t m_toolFlags = 0;
    StrStoreW m_lastToolFile;
    StrStoreW m_lastValidateToolFile;
};

// Shows the dialog modally over owner: 1 after OK, 2 after Cancel.
int showDragDropToolDialog(QWidget *owner);
