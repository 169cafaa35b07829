/*
 * The inserter configuration files the program ships (share/inserters):
 * each is copied into the application-data folder when that folder has no
 * file of its name, so the user gets files to edit and an edited file is
 * never replaced.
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
