/*
 * What a batch run came to, handed to whoever started it as the run ends
 * (BatchRunContext::runOutcome): the totals, whether it ran to its end or
 * was cut short and why, what kept it from running as asked, and, when the
 * starter asks for them, each document's messages and bad links in the
 * report's order. Plain data: the starter keeps it after the job is gone.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One engine message of a checked document.
struct BatchDocumentMessage {
    int line = 0;   // 1-based; 0 when the message has no place
    int column = 0; // 1-based; 0 when it has none
    int kind = 0;   // the engine's message kind (error, warning, message, comment)
    int id = -1;    // the engine's message id; -1 when it has none
    QString text;
};

// One occurrence of a bad link (or a link with a warning) in a checked
// document.
struct BatchBadLink {
    QString url;
    QString status; // the link checker's status text
    int line = 0;
    int column = 0;
    QString detail; // what the status means for this link; may be empty
};

struct BatchDocumentResult {
    QString name;
    bool checked = false; // false: it could not be checked (not fetched, engine failure)
    bool handedOver = false; // given to the starter already as its turn ended
    int errors = 0;
    int warnings = 0;
    std::vector<BatchDocumentMessage> messages;
    std::vector<BatchBadLink> badLinks;
    std::vector<BatchBadLink> linkWarnings; // links that work, but not as the page says
};

// What a run whose link checks reached no outside host says of it.
inline constexpr const char16_t *kNoOutsideHostReached = u"no outside host could be reached: is there a network?";

// What a run that went to its end without a document to check says of it.
inline constexpr const char16_t *kFoundNoDocument = u"found no document to check";

// How a run ended; Failed: it could not run as asked (cannotRun says why).
enum class BatchRunEnd { Complete, TargetLimit, LowMemory, Stopped, Signalled, Failed };

struct BatchRunOutcome {
    BatchRunEnd end = BatchRunEnd::Complete;
    uint32_t maxTargets = 0;
    // Why the run could not do what it was asked (the report cannot be
    // written, no target, its user functions cannot be loaded, a failure
    // that ended it); empty when nothing kept it.
    QString cannotRun;
    // The report's first page; empty when no report was written.
    QString reportFile;
    // Every page the report put in place (absolute paths, each once): the
    // editor reloads those it shows unchanged, as files it wrote itself.
    QStringList reportPages;
    int documents = 0;  // checked
    int notChecked = 0; // could not be checked
    int errors = 0;
    int warnings = 0;
    int badLinks = 0;         // occurrences
    int distinctBadLinks = 0; // by URL
    int linkWarnings = 0;     // occurrences
    int distinctLinkWarnings = 0;
    // The link checks reached no web host but the run's own (no network?).
    bool outsideHostsUnreachable = false;
    // Filled only for a starter that collects them.
    std::vector<BatchDocumentResult> results;
    // The progress lines of the files and folders of folder targets that
    // were left out though their names would have been taken (a special
    // file, a symbolic link out of the folder).
    QStringList leftOut;

    bool complete() const { return end == BatchRunEnd::Complete; }
    // Errors, bad links or documents that could not be checked; warnings
    // (of documents and of links) when they count.
    bool foundProblems(bool warningsCount) const
    {
        return errors > 0 || badLinks > 0 || notChecked > 0 || (warningsCount && (warnings > 0 || linkWarnings > 0));
    }
    // The run went to its end without finding a document to check.
    bool foundNoDocument() const { return complete() && documents == 0 && notChecked == 0; }
    // The exit status of a run asked for on the command line, a signal
    // aside: 2 when it could not run as asked or found no document, 1 when
    // it found problems or was cut short, else 0 (core/batchexitstatus.h).
    int exitStatus(bool warningsCount) const;
    // Why exitStatus is 2, or 1 for a run cut short, as a line for stderr
    // (without the program's name); empty when the findings say it all.
    QString exitReason() const;
    // Why the run ended early ("the maximum number of targets (1000) was
    // reached", "stopped by the user", cannotRun ...); empty when it ran to
    // its end.
    QString cutShortText() const;
    // Why the run did not do all it was asked, as a JSON summary says it
    // beside its exit status: cutShortText, or that it found no document
    // to check; empty when it did.
    QString notDoneText() const;
};
