/*
 * The file dialogs of opening and saving documents, behind two replaceable
 * functions: the program shows Qt's file dialog, or, when an encoding is
 * asked for too, the file encoding dialog, which runs the file dialog when
 * the user browses; tests install choosers that answer at once. The program
 * never installs one.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileChooserRequest {
    QString title;
    QString folder;
    QString fileName;
    // "entry|patterns|entry|patterns..." as the interface settings keep it.
    QString filterText;
    int filterIndex = 1;
    // One existing file only (the open dialog).
    bool single = false;
    // Ask for the encoding as well: the encoding dialog takes the file
    // dialog's place (browsing runs the file dialog), under this caption.
    bool withEncoding = false;
    QString encodingTitle;
    int codePage = 65001;
    bool signature = false;
};

struct FileChoice {
    bool accepted = false;
    QStringList files;
    int filterIndex = 1;
    // -1: detect the encoding from the content.
    int codePage = -1;
    bool signature = false;
};

using FileChooser = std::function<FileChoice(QWidget *owner, const FileChooserRequest &request)>;

// Several existing or new files to open (one with an encoding).
FileChoice chooseFilesToOpen(QWidget *owner, const FileChooserRequest &request);
// One name to save under.
FileChoice chooseFileToSave(QWidget *owner, const FileChooserRequest &request);

// Test seams; an empty function restores the dialog.
void setOpenChooserForTests(FileChooser chooser);
void setSaveChooserForTests(FileChooser chooser);
