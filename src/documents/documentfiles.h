/*
 * Moving a document's text between files and its editor document: loading
 * with code-page detection and the encoding check, saving to its own path
 * or to a copy (a failed write keeps the file's old text), and the names of the
 * temporary copies.
 */
#pragma once

#include "support/strstorew.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class EditDocument;
class fileinfoclass;

struct LoadRequest {
    EditDocument *editorDocument = nullptr;
    int32_t codePage = -1; // -1 detect
    StrStoreW *errorText = nullptr;
    fileinfoclass *fileInfo = nullptr;
    StrStoreW fileName;               // empty: load from the stream
    const QByteArray *stream = nullptr;
};

// 0 loaded; -2 no editor document; -3 the named file does not exist; -4 the
// encoding check failed; -1 any other failure (message in errorText).
int loadDocumentFile(LoadRequest &request);

struct SaveRequest {
    // Mode bits.
    static constexpr uint32_t kOwnFile = 0;
    static constexpr uint32_t kTemporaryCopy = 1;
    static constexpr uint32_t kCopy = 2;
    static constexpr uint32_t kBrowserCopy = 4;

    fileinfoclass *fileInfo = nullptr;
    StrStoreW targetPath;
    int32_t codePage = -1;
    bool signature = false;
    uint32_t mode = kOwnFile;
    // A copy only: a base element with this address is put into the copy's
    // head, so that a copy made elsewhere finds what its links point to.
    QString baseHref;
};

// 0 saved; -2 no editor document; -3 a copy without target; 1 the previous
// browser copy is still in use; -1 failure. Temporary and browser copies
// without a target go to the private temporary folder.
int saveDocumentToFile(SaveRequest &request);

// The text of an editor document as bytes of the code page (-1: its own),
// with a mark when asked, its line breaks made the document's.
QByteArray encodeDocumentText(EditDocument *doc, int32_t codePage, bool signature);

// Saves an editor document to a file, its old text kept when the write
// fails (platform/filereplace.h). A negative code page keeps
// the document's own encoding; markKind (when given) receives the kind of
// mark written (0 none). False with the reason in error.
bool JyxSaveToFile(EditDocument *doc, const QString &fileName, int32_t codePage, bool usePreamble, int32_t *markKind,
                   QString *error);

// The text with <base href="baseHref"> put right after its <head> start tag
// (else after <html>, else after the doctype, else first), unless it has a
// base element already. The element goes inline, so line numbers stay.
QByteArray withBaseElement(const QByteArray &utf8, const QString &baseHref);

// The modification time (ns since 1970) and size of a file; false when it
// cannot be examined.
bool fileStamp(const QString &path, int64_t &time, uint64_t &size);
