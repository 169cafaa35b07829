/*
 * Small helpers the phases of a batch run share: progress lines built from
 * QString pieces, the tagged line of an exception, and the flags of the
 * lines the phases write.
 */
#pragma once

#include "batch/jobs/batchwizardjobclass.h"
#include "support/jyxexception.h"

#include <QString>

struct WebFetchSettings;

namespace batchjob {

// Line flags.
inline constexpr uint32_t kInfo = 0x1;         // an ordinary line
inline constexpr uint32_t kErrorLine = 0x2;    // an error
inline constexpr uint32_t kErrorMarked = 0x3;  // an error, shown as one
inline constexpr uint32_t kNow = 0x81;         // handed over at once
inline constexpr uint32_t kFailure = 0x83;     // an exception's line
inline constexpr uint32_t kImportant = 0x401;

// Above this many queued targets the job thread naps long between its
// passes; the engine side wakes it when the queue is back at the mark.
inline constexpr int kQueueNapAbove = 20;

// Document types of files by name.
inline constexpr int32_t kTypeStyleSheet = 11;
inline constexpr int32_t kTypeScript = 13;

// The document type of a file by its name: the scheme list's, else (no
// scheme names the extension) the built-in HTML extensions, "css" and "js".
int32_t fileTypeByName(const StrStoreW &path);

// The folder target of the run whose folder is the site's root for a target
// read from disk: the outermost folder target it was found in; null when it
// was found in none.
const BatchWizTargetClass *siteRootFolder(const BatchWizTargetClass &target);

// The program's fetch limits (webfetch.h), read from the settings once per
// program run: the first call reads them, from any thread.
const WebFetchSettings &runFetchSettings();
// That folder as a file URL without a final "/", which a link that begins
// with "/" is appended to; empty for a target not found in a folder.
QString siteRootUrl(const BatchWizTargetClass &folder);

// Adds a line made of a QString.
inline void say(BatchWizardJobClass &job, int level, const QString &text, uint32_t flags)
{
    job.addMessage(level, std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())),
                   flags);
}

// The line tag + the exception's class and message, at level 1.
inline void sayException(BatchWizardJobClass &job, const char16_t *tag, const JyxException &e)
{
    StrStoreW line(tag);
    line.appendExceptionText(e);
    job.addMessage(1, line, kFailure);
}

// The same for an exception that is not one of the program's.
inline void sayException(BatchWizardJobClass &job, const char16_t *tag, const std::exception &e)
{
    StrStoreW line(tag);
    line += StrStoreW(QString::fromUtf8(e.what()));
    job.addMessage(1, line, kFailure);
}

// "%.2f" of a value.
inline QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A StrStoreW's text as a QString.
inline QString q(const StrStoreW &text)
{
    return text.toQString();
}

// The plural of noun unless count is 1.
inline QString plural(const char *noun, long long count)
{
    return QString::fromLatin1(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace batchjob
