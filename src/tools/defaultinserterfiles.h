/*
 * The inserter configuration files the program ships (share/inserters):
 * each is copied into the application-data folder when that folder has no
 * file of its name, so the user gets files to edit and an edited file is
 * never replaced. The copy is made when the user first edits the file;
 * until then an inserter that uses the default file reads the shipped one,
 * so a start writes no files (each copy is synced to disk, which is slow).
 */
#pragma once

#include <QString>
#include <QStringList>

// The folder of the shipped inserter files.
QString shippedInserterFolder();

// Copies each named shipped file into folder when missing there; the copy
// is the user's to edit (read and write for the owner). Returns the names
// copied.
QStringList installDefaultInserterFiles(const QString &folder, const QStringList &fileNames);

// Whether configFile is the default file defaultName of folder.
bool isDefaultInserterFile(const QString &configFile, const QString &folder, const QString &defaultName);

// The file to read for an inserter's configuration file: configFile, or the
// shipped file while configFile is the default file of folder and has not
// been copied there yet.
QString inserterFileToRead(const QString &configFile, const QString &folder, const QString &defaultName);
