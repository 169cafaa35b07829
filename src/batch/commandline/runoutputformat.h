/*
 * A batch run's results as a command line prints them on stdout: each
 * document in the report's order, then one summary line.
 *
 *   text  a readable block per document: its name and counts, then its
 *         messages, bad links and link warnings indented;
 *   gnu   "file:line:column: error: text", one line per message or link,
 *         which editors and CI systems pick up;
 *   json  one JSON object per line: one per document (name, counts, its
 *         messages with line, column, kind, id and text, its bad links and
 *         link warnings), and last {"summary": {...}}.
 *
 * The summary counts a bad link once however many pages link to it, and
 * gives its occurrences beside.
 */
#pragma once

#include "batch/jobs/batchrunoutcome.h"

#include <QString>

enum class RunOutputFormat { Text, Gnu, Json };

struct RunOutputOptions {
    RunOutputFormat format = RunOutputFormat::Text;
    // Only errors and bad links; in text and gnu, documents without any
    // are left out.
    bool errorsOnly = false;
};

// One document's lines, each ending with a line feed (none for a document
// errorsOnly leaves out).
QString formatRunDocument(const BatchDocumentResult &document, const RunOutputOptions &options);
// The documents' lines, each ending with a line feed.
QString formatRunDocuments(const BatchRunOutcome &outcome, const RunOutputOptions &options);

// The summary line (no line feed): documents, errors, warnings, bad links
// and link warnings (distinct, and their occurrences), the report's path,
// and why the run ended early when it did.
QString formatRunSummary(const BatchRunOutcome &outcome, RunOutputFormat format);

// The name of an engine message kind: "error", "warning", "message",
// "comment" ("message" for an unknown kind).
QString messageKindName(int kind);
