/*
 * Turns a batch run's results into the text printed for them, in one of three formats.
 * formatRunDocuments calls formatRunDocument for each result, which hands an empty string to the
 * append function of the chosen format; formatRunSummary builds the closing line separately from
 * the outcome's totals. The functions keep no state and write to no stream. In the text and gnu
 * formats, oneLine keeps message texts and link statuses from breaking a line, while the json
 * format relies on JSON's own escaping.
 */
#include "batch/commandline/runoutputformat.h"

#include "engine_ids.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace id = qx::engine::id;

namespace {

// The plural is a plain "s", so noun must be a word that takes one: 0 gives "0 errors", 1 gives "1
// error".
QString counted(int count, const char *noun)
{
    return QString::number(count) + u' ' + QString::fromLatin1(noun) + (count == 1 ? QString() : QStringLiteral("s"));
}

// One line of output: line breaks inside a message would end it early.
QString oneLine(QString text)
{
    // The pair goes first, so that a "\r\n" becomes one space and not two.
    text.replace(u"\r\n"_qs, u" "_qs);
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}

// Filters the engine's messages only. Bad links are printed whatever errorsOnly says, and each
// append function leaves out the link warnings itself.
bool shown(const BatchDocumentMessage &m, const RunOutputOptions &options)
{
    return !options.errorsOnly || m.kind == id::kMsgKindError;
}

// "line:column: " or "line: " or nothing.
QString place(int line, int column)
{
    if (line <= 0)
        return {};
    QString text = QString::number(line);
    if (column > 0)
        text += u':' + QString::number(column);
    return text + u": "_qs;
}

// Comments, plain messages and unknown kinds all become "note", unlike in messageKindName, which
// keeps them apart.
QString gnuKind(int kind)
{
    if (kind == id::kMsgKindError)
        return u"error"_qs;
    if (kind == id::kMsgKindWarning)
        return u"warning"_qs;
    return u"note"_qs;
}

// Leaves out link.detail, which for a bad link appears only in the json format.
QString badLinkText(const BatchBadLink &link)
{
    QString text = u"bad link "_qs + link.url;
    if (!link.status.isEmpty())
        text += u" ("_qs + oneLine(link.status) + u')';
    return text;
}

// "link URL (status: detail)" for a link that works, but not as the page says.
QString linkWarningText(const BatchBadLink &link)
{
    QString text = u"link "_qs + link.url + u" ("_qs + oneLine(link.status);
    if (!link.detail.isEmpty())
        text += u": "_qs + oneLine(link.detail);
    return text + u')';
}

// "N things" or "N things (M occurrences)" when they stand in more places.
QString countedWithOccurrences(int distinct, int occurrences, const char *noun)
{
    // 3 distinct and 7 occurrences with "bad link" give "3 bad links (7 occurrences)"; 3 and 3
    // give just "3 bad links".
    QString text = counted(distinct, noun);
    if (occurrences != distinct)
        text += u" ("_qs + counted(occurrences, "occurrence") + u')';
    return text;
}

// A document that could not be checked counts as one with errors, so errorsOnly does not hide it.
bool hasErrorsToShow(const BatchDocumentResult &d)
{
    return !d.checked || d.errors > 0 || !d.badLinks.empty();
}

void appendText(QString &out, const BatchDocumentResult &d, const RunOutputOptions &options)
{
    if (options.errorsOnly && !hasErrorsToShow(d))
        return;
    out += d.name + u": "_qs;
    // Ends the block here, so neither counts nor messages follow for such a document.
    if (!d.checked) {
        out += u"could not be checked\n"_qs;
        return;
    }
    // The counts are the document's own and are not filtered: with errorsOnly the line may say "2
    // errors, 5 warnings" while only the errors are listed below it.
    if (d.errors == 0 && d.warnings == 0)
        out += u"no errors or warnings"_qs;
    else
        out += counted(d.errors, "error") + u", "_qs + counted(d.warnings, "warning");
    if (!d.badLinks.empty())
        out += u", "_qs + counted(int(d.badLinks.size()), "bad link");
    if (!options.errorsOnly && !d.linkWarnings.empty())
        out += u", "_qs + counted(int(d.linkWarnings.size()), "link warning");
    out += u'\n';
    for (const BatchDocumentMessage &m : d.messages) {
        if (shown(m, options))
            out += u"  "_qs + place(m.line, m.column) + messageKindName(m.kind) + u": "_qs + oneLine(m.text) + u'\n';
    }
    for (const BatchBadLink &link : d.badLinks)
        out += u"  "_qs + place(link.line, link.column) + badLinkText(link) + u'\n';
    // The link warnings come last, so stopping here skips nothing else.
    if (options.errorsOnly)
        return;
    for (const BatchBadLink &link : d.linkWarnings)
        out += u"  "_qs + place(link.line, link.column) + u"warning: "_qs + linkWarningText(link) + u'\n';
}

// "file:line:column: ", "file:line: " or "file: ".
QString gnuLead(const QString &name, int line, int column)
{
    // place already ends in ": ", so only the colon after the name is added: "a.html", 12 and 5
    // give "a.html:12:5: ".
    return line > 0 ? name + u':' + place(line, column) : name + u": "_qs;
}

// There is no heading line per document, so one that was checked and has no messages or links adds
// nothing, with or without errorsOnly.
void appendGnu(QString &out, const BatchDocumentResult &d, const RunOutputOptions &options)
{
    const QString name = oneLine(d.name);
    if (!d.checked) {
        out += name + u": error: could not be checked\n"_qs;
        return;
    }
    for (const BatchDocumentMessage &m : d.messages) {
        if (shown(m, options))
            out += gnuLead(name, m.line, m.column) + gnuKind(m.kind) + u": "_qs + oneLine(m.text) + u'\n';
    }
    for (const BatchBadLink &link : d.badLinks)
        out += gnuLead(name, link.line, link.column) + u"error: "_qs + badLinkText(link) + u'\n';
    if (options.errorsOnly)
        return;
    for (const BatchBadLink &link : d.linkWarnings)
        out += gnuLead(name, link.line, link.column) + u"warning: "_qs + linkWarningText(link) + u'\n';
}

QString jsonLine(const QJsonObject &object)
{
    // The compact form holds no line breaks, and those inside strings are escaped, so the added
    // line feed is the only one and a reader can split the output by lines.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

// Adds an object for every document, even with errorsOnly, where the text format would skip one
// without errors. Message texts go in unchanged, without oneLine. A document that was not checked
// still gets its counts and lists, with "checked" set to false.
void appendJson(QString &out, const BatchDocumentResult &d, const RunOutputOptions &options)
{
    QJsonArray messages;
    for (const BatchDocumentMessage &m : d.messages) {
        if (!shown(m, options))
            continue;
        messages.append(QJsonObject{{u"line"_qs, m.line},
                                    {u"column"_qs, m.column},
                                    {u"kind"_qs, messageKindName(m.kind)},
                                    {u"id"_qs, m.id},
                                    {u"text"_qs, m.text}});
    }
    const auto linkArray = [](const std::vector<BatchBadLink> &list) {
        QJsonArray links;
        for (const BatchBadLink &link : list) {
            QJsonObject object{{u"url"_qs, link.url},
                               {u"status"_qs, link.status},
                               {u"line"_qs, link.line},
                               {u"column"_qs, link.column}};
            // The key is left out when there is no detail, so a reader must not count on it.
            if (!link.detail.isEmpty())
                object.insert(u"detail"_qs, link.detail);
            links.append(object);
        }
        return links;
    };
    // QJsonObject keeps its keys sorted, so they are printed in alphabetical order and not in the
    // order given here.
    QJsonObject document{{u"document"_qs, d.name},
                         {u"checked"_qs, d.checked},
                         {u"errors"_qs, d.errors},
                         {u"warnings"_qs, d.warnings},
                         {u"messages"_qs, messages},
                         {u"badLinks"_qs, linkArray(d.badLinks)}};
    // With errorsOnly the key is missing, which a reader can tell from an empty list of link
    // warnings.
    if (!options.errorsOnly)
        document.insert(u"linkWarnings"_qs, linkArray(d.linkWarnings));
    out += jsonLine(document);
}

} // namespace

QString messageKindName(int kind)
{
    switch (kind) {
    case id::kMsgKindError:
        return u"error"_qs;
    case id::kMsgKindWarning:
        return u"warning"_qs;
    case id::kMsgKindComment:
        return u"comment"_qs;
    default:
        return u"message"_qs;
    }
}

QString formatRunDocument(const BatchDocumentResult &document, const RunOutputOptions &options)
{
    QString out;
    // Each format needs a case here; a value without one would give an empty string.
    switch (options.format) {
    case RunOutputFormat::Text:
        appendText(out, document, options);
        break;
    case RunOutputFormat::Gnu:
        appendGnu(out, document, options);
        break;
    case RunOutputFormat::Json:
        appendJson(out, document, options);
        break;
    }
    return out;
}

QString formatRunDocuments(const BatchRunOutcome &outcome, const RunOutputOptions &options)
{
    QString out;
    for (const BatchDocumentResult &d : outcome.results)
        out += formatRunDocument(d, options);
    return out;
}

// The json format gets an object of its own; text and gnu share the sentence built below.
QString formatRunSummary(const BatchRunOutcome &outcome, RunOutputFormat format)
{
    if (format == RunOutputFormat::Json) {
        // Complete says what the exit status says: a run that found nothing
        // to check is not.
        const QString notDone = outcome.notDoneText();
        // The plain names hold the distinct counts and the "Occurrences" names the totals, so
        // "badLinks" is outcome.distinctBadLinks and not outcome.badLinks.
        QJsonObject summary{{u"documents"_qs, outcome.documents},
                            {u"errors"_qs, outcome.errors},
                            {u"warnings"_qs, outcome.warnings},
                            {u"badLinks"_qs, outcome.distinctBadLinks},
                            {u"badLinkOccurrences"_qs, outcome.badLinks},
                            {u"linkWarnings"_qs, outcome.distinctLinkWarnings},
                            {u"linkWarningOccurrences"_qs, outcome.linkWarnings},
                            {u"notChecked"_qs, outcome.notChecked},
                            {u"complete"_qs, notDone.isEmpty()},
                            {u"report"_qs, outcome.reportFile}};
        // "incomplete" holds the reason and is present exactly when "complete" is false.
        if (!notDone.isEmpty())
            summary.insert(u"incomplete"_qs, notDone);
        if (outcome.outsideHostsUnreachable)
            summary.insert(u"note"_qs, QString::fromUtf16(kNoOutsideHostReached));
        // jsonLine ends with a line feed, which chopped(1) takes off, as the summary is returned
        // without one.
        return jsonLine(QJsonObject{{u"summary"_qs, summary}}).chopped(1);
    }
    // This uses cutShortText, where the json summary uses notDoneText; the two formats take their
    // reason from different calls.
    const QString cut = outcome.cutShortText();
    QString line = cut.isEmpty() ? u"Summary: "_qs : u"Summary (incomplete: "_qs + cut + u"): "_qs;
    line += counted(outcome.documents, "document") + u", "_qs + counted(outcome.errors, "error") + u", "_qs +
            counted(outcome.warnings, "warning") + u", "_qs +
            countedWithOccurrences(outcome.distinctBadLinks, outcome.badLinks, "bad link");
    // Link warnings and unchecked documents are named only when there are some, while documents,
    // errors, warnings and bad links are named even at 0.
    if (outcome.linkWarnings > 0)
        line += u", "_qs + countedWithOccurrences(outcome.distinctLinkWarnings, outcome.linkWarnings, "link warning");
    if (outcome.notChecked > 0)
        line += u", "_qs + QString::number(outcome.notChecked) + u" not checked"_qs;
    if (outcome.outsideHostsUnreachable)
        line += u"; "_qs + QString::fromUtf16(kNoOutsideHostReached);
    line += outcome.reportFile.isEmpty() ? u"; no report written"_qs : u"; report: "_qs + outcome.reportFile;
    return line;
}
