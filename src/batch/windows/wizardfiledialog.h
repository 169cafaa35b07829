/*
 * The open dialogs of the batch wizard's windows: a filter in the
 * "entry|patterns|..." form, a title, a default extension and a start taken
 * from the current value (its folder and file name).
 */
#pragma once

#include "support/strstorew.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct WizardFileRequest {
    const char16_t *filter = u"All Files (*.*)|*.*";
    int filterIndex = 1;
    const char16_t *title = u"";
    const char16_t *defaultExtension = u"";
    bool several = false;    // several files may be chosen
    StrStoreW start;         // the current value: the dialog starts at its folder and file
    bool firstOfList = false; // start is a ";" list: its first entry counts
    QString folder;          // used when start is empty
};

// Shows the dialog owned by owner; the chosen files, none when cancelled.
QStringList chooseWizardFiles(QWidget *owner, const WizardFileRequest &request);

using WizardFileChooser = std::function<QStringList(QWidget *owner, const WizardFileRequest &request)>;

// Test seam: answers chooseWizardFiles instead of the dialog; an empty
// function restores the dialog. The program never installs one.
void setWizardFileChooserForTests(WizardFileChooser chooser);
