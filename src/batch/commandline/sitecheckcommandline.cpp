/*
 * Reads the arguments of a command-line check into a SiteCheckCommandLine: a request for help, the
 * version or a check with its options, or else an error text. The Options struct declares the
 * options once, and both the parser and the help text are filled from it through addTo. Before
 * parsing, withLinkCheckValue rewrites the arguments, because --check-links may stand without a
 * value. parseSiteCheckCommandLine then checks the values one after another and stops at the first
 * bad one. ownSiteLinkPatterns works apart from the parsing and derives link patterns from a list
 * of targets.
 */
#include "batch/commandline/sitecheckcommandline.h"

#include "core/productinfo.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QUrl>

#include <algorithm>

namespace {

// Built anew by each function that needs it. The parser looks an option up by its names, so the
// same object serves to declare an option and to ask for it.
struct Options {
    QCommandLineOption help{{u"h"_qs, u"help"_qs}, u"Show this help and end."_qs};
    QCommandLineOption version{u"version"_qs, u"Show the version and end."_qs};
    QCommandLineOption check{u"check"_qs, u"Check the targets in a batch run and write its HTML report."_qs};
    QCommandLineOption report{u"report"_qs, u"Write the report to FILE (default: the Batch Wizard's report file)."_qs,
                              u"FILE"_qs};
    QCommandLineOption followLinks{u"follow-links"_qs,
                                   u"Also check the pages the targets link to, below the folder of each."_qs};
    // Declared with a value, so the parser would take the next word for it, even a target.
    // withLinkCheckValue prevents that by giving the value in the "=" form.
    QCommandLineOption checkLinks{
        u"check-links"_qs,
        u"Check the links of the documents; bad links count as errors. Alone or as \"--check-links site\" "
        u"(or --check-links=site), only the links within the targets' own sites (the files and folders given, "
        u"the hosts of the URLs given); \"--check-links all\" (or --check-links=all) checks every link. A "
        u"target named \"all\" (or \"site\") right after it is written \"./all\"."_qs,
        u"site|all"_qs};
    QCommandLineOption excludeLinks{
        u"exclude-links"_qs,
        u"Do not check the links that match PATTERN: a link that begins with it when it ends with \"*\", ends "
        u"with it when it begins with \"*\", else that contains it (case ignored). May be given more than once, "
        u"or with patterns separated by \";\"."_qs,
        u"PATTERN"_qs};
    // The range in this text is written by hand; change it together with kMaxTimeoutSeconds, which
    // the parsing enforces.
    QCommandLineOption timeout{u"timeout"_qs,
                               u"Give up fetching a target after SECONDS in all, its tries and redirects included, "
                               u"and checking a link after SECONDS (1 to 1000; default: the Batch Wizard's 60 for "
                               u"targets, the link checker's own limits for links)."_qs,
                               u"SECONDS"_qs};
    QCommandLineOption maxTargets{u"max-targets"_qs,
                                  u"Check at most N documents (folders do not count; default: no limit)."_qs, u"N"_qs};
    QCommandLineOption format{u"format"_qs, u"Print the messages as text (default), gnu or json."_qs, u"FORMAT"_qs};
    QCommandLineOption errorsOnly{u"errors-only"_qs, u"Print only errors and bad links."_qs};
    QCommandLineOption failOnWarnings{u"fail-on-warnings"_qs, u"End with status 1 when there are warnings."_qs};

    void addTo(QCommandLineParser &parser) const
    {
        // A new option needs an entry in this list besides its member, or the parser refuses it as
        // unknown. The help lists the options in this order.
        for (const QCommandLineOption *o :
             {&help, &version, &check, &report, &followLinks, &checkLinks, &excludeLinks, &timeout, &maxTargets,
              &format, &errorsOnly, &failOnWarnings})
            parser.addOption(*o);
        parser.addPositionalArgument(u"TARGET"_qs, u"A file, a folder (with its subfolders) or an http(s) URL."_qs,
                                     u"TARGET..."_qs);
    }
};

// Starts from a fresh result, so options read before the error are not passed on.
SiteCheckCommandLine invalid(const QString &why)
{
    SiteCheckCommandLine out;
    out.error = why;
    return out;
}

// Leaves format as it was when the word is unknown. The comparison is exact, so "JSON" is refused.
bool readFormat(const QString &text, RunOutputFormat &format)
{
    static const std::pair<const char16_t *, RunOutputFormat> kFormats[] = {
        {u"text", RunOutputFormat::Text}, {u"gnu", RunOutputFormat::Gnu}, {u"json", RunOutputFormat::Json}};
    for (const auto &[name, value] : kFormats) {
        if (text == QStringView(name)) {
            format = value;
            return true;
        }
    }
    return false;
}

bool isLinkCheckScope(const QString &word)
{
    return word == u"site"_qs || word == u"all"_qs;
}

// "--check-links" alone stands for "--check-links=site", and takes "site"
// or "all" as its next word: the parser knows no option whose value may be
// left out. A target named so is written "./all".
QStringList withLinkCheckValue(const QStringList &arguments)
{
    QStringList out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // After "--" everything is a target, even a word that looks like an option. The rest is
        // copied unchanged, with the "--" itself, which the parser still has to see.
        if (argument == u"--"_qs) {
            out += arguments.mid(i);
            break;
        }
        // The form with "=" passes through here too, its value still unchecked;
        // parseSiteCheckCommandLine checks it.
        if (argument != u"--check-links"_qs) {
            out.append(argument);
            continue;
        }
        // "--check-links all a.html" becomes "--check-links=all a.html", and "--check-links
        // a.html" becomes "--check-links=site a.html". The ++i below steps over the scope word,
        // which would otherwise stay in the list as a target.
        const bool scopeFollows = i + 1 < arguments.size() && isLinkCheckScope(arguments[i + 1]);
        out.append(u"--check-links="_qs + (scopeFollows ? arguments[++i] : u"site"_qs));
    }
    return out;
}

constexpr int kMaxTimeoutSeconds = 1000; // the Batch Wizard's own limit

} // namespace

// Each pattern ends in "*" and so matches by how a link begins. The "/" before the "*" ends the
// host or port, so a longer host name that merely starts the same does not match.
QStringList ownSiteLinkPatterns(const QStringList &targets)
{
    QStringList patterns;
    const auto add = [&](const QString &pattern) {
        // Several targets on one host, or many local files, give their pattern only once.
        if (!patterns.contains(pattern, Qt::CaseInsensitive))
            patterns.append(pattern);
    };
    for (const QString &target : targets) {
        const QUrl url(target);
        const QString scheme = url.scheme().toLower();
        // A plain path has no scheme and so ends up here, as does any scheme other than the two.
        if (scheme != u"http"_qs && scheme != u"https"_qs) {
            add(u"file:*"_qs);
            continue;
        }
        const int defaultPort = scheme == u"https"_qs ? 443 : 80;
        const QString host = url.host(QUrl::FullyEncoded);
        // Gives the default when the URL names no port, so a target with ":443" and one without
        // give the same patterns for https.
        const int port = url.port(defaultPort);
        // A link may name the default port or leave it out, so both forms are needed: https on
        // port 443 gives one pattern with the bare host and one with ":443". On port 8443 only the
        // form with the port is added, since the bare host means another server port.
        if (port == defaultPort)
            add(scheme + u"://"_qs + host + u"/*"_qs);
        add(scheme + u"://"_qs + host + u':' + QString::number(port) + u"/*"_qs);
    }
    return patterns;
}

// A single dash does not count, so "-b1 LIST -Quit" is not taken for a check. A lone "--" does
// count.
bool isSiteCheckCommandLine(const QStringList &arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(),
                       [](const QString &argument) { return argument.startsWith(u"--"_qs); });
}

// Unknown options and missing values fail first, even beside --help. After that --help wins over
// --version, and both win over --check, whose values are then not looked at.
SiteCheckCommandLine parseSiteCheckCommandLine(const QStringList &arguments)
{
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    // The parser takes the first word for the program's name and skips it, so one is put in front.
    // parse() only reports a failure, where process() would end the program.
    if (!parser.parse(QStringList{u"quillox"_qs} + withLinkCheckValue(arguments)))
        return invalid(parser.errorText());
    SiteCheckCommandLine out;
    if (parser.isSet(o.help)) {
        out.request = SiteCheckCommandLine::Request::Help;
        return out;
    }
    if (parser.isSet(o.version)) {
        out.request = SiteCheckCommandLine::Request::Version;
        return out;
    }
    if (!parser.isSet(o.check))
        return invalid(u"an option other than --help and --version needs --check"_qs);
    SiteCheckOptions &options = out.options;
    options.targets = parser.positionalArguments();
    if (options.targets.isEmpty())
        return invalid(u"--check needs at least one target (a file, a folder or an http(s) URL)"_qs);
    options.report = parser.value(o.report);
    // An empty value is refused only when the option was given; without --report the name stays
    // empty.
    if (parser.isSet(o.report) && options.report.isEmpty())
        return invalid(u"--report needs a file name"_qs);
    options.followLinks = parser.isSet(o.followLinks);
    options.checkLinks = parser.isSet(o.checkLinks);
    if (options.checkLinks) {
        // When the option is given more than once, value() returns the last one, and only that one
        // is checked. An empty value, as in "--check-links=", is refused here.
        const QString which = parser.value(o.checkLinks);
        if (which != u"site"_qs && which != u"all"_qs)
            return invalid(u"--check-links is site or all, not \""_qs + which + u'"');
        options.checkOutsideLinks = which == u"all"_qs;
    }
    // "*.pdf; /old/;" gives "*.pdf" and "/old/": the spaces around a pattern and empty pieces are
    // dropped.
    for (const QString &value : parser.values(o.excludeLinks)) {
        for (const QString &pattern : value.split(u';')) {
            if (!pattern.trimmed().isEmpty())
                options.excludeLinks.append(pattern.trimmed());
        }
    }
    // Reached with an empty list when the values held nothing but spaces and semicolons.
    if (parser.isSet(o.excludeLinks) && options.excludeLinks.isEmpty())
        return invalid(u"--exclude-links needs a pattern"_qs);
    if (parser.isSet(o.timeout)) {
        bool ok = false;
        const int seconds = parser.value(o.timeout).toInt(&ok);
        // 1 and 1000 are accepted, 0 and 1001 are not. Text such as "1.5" or "10s" leaves ok
        // false. Without the option, timeoutSeconds keeps its default.
        if (!ok || seconds < 1 || seconds > kMaxTimeoutSeconds)
            return invalid(u"--timeout needs a whole number of seconds from 1 to "_qs +
                           QString::number(kMaxTimeoutSeconds) + u", not \""_qs + parser.value(o.timeout) + u'"');
        options.timeoutSeconds = seconds;
    }
    options.failOnWarnings = parser.isSet(o.failOnWarnings);
    options.output.errorsOnly = parser.isSet(o.errorsOnly);
    if (parser.isSet(o.maxTargets)) {
        bool ok = false;
        const uint value = parser.value(o.maxTargets).toUInt(&ok);
        // A negative number, or one too large for a uint, leaves ok false and is refused like 0.
        if (!ok || value == 0)
            return invalid(u"--max-targets needs a whole number above 0, not \""_qs + parser.value(o.maxTargets) + u'"');
        options.maxTargets = value;
    }
    // Without --format, readFormat is not called and the format stays Text.
    if (parser.isSet(o.format) && !readFormat(parser.value(o.format), options.output.format))
        return invalid(u"--format is text, gnu or json, not \""_qs + parser.value(o.format) + u'"');
    // Set only now that every value has passed, so a result that carries an error never asks for a
    // check.
    out.request = SiteCheckCommandLine::Request::Check;
    return out;
}

QString siteCheckHelpText()
{
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    QString options = parser.helpText();
    // The parser's own usage line names one form; both are named below.
    const qsizetype from = options.indexOf(u"Options:"_qs);
    // Cuts the parser's text before the list of options; if the heading is not found, the text
    // stays whole.
    if (from > 0)
        options.remove(0, from);
    return u"Usage: quillox [DOCUMENT...]\n"
           u"       quillox -b1 LIST [-Quit]\n"
           u"       quillox --check TARGET... [options]\n"
           u"       quillox --help | --version\n"
           u"\n"
           u"Without --check, the editor starts with the documents named; \"-b1 LIST\" runs a Batch Wizard\n"
           u"target list, and \"-Quit\" after it ends the program when the run has ended.\n"
           u"\n"
           u"--check runs the same batch check over the targets without a window: it writes the\n"
           u"HTML report, prints each document's messages on stdout and a summary line last.\n"
           u"\n"_qs +
           options +
           u"\n"
           u"Exit status of --check and of \"-b1 LIST -Quit\":\n"
           u"  0  the run completed and found no errors\n"
           u"  1  it found errors, bad links or documents it could not check, or it was cut short\n"
           u"     (the target limit, a stop)\n"
           u"  2  it could not run as asked (a bad option, no target, no document to check, a list\n"
           u"     that cannot be read, a report that cannot be written or that another run writes;\n"
           u"     --check without --report waits for that run instead)\n"
           u"  128+N  a signal N stopped it\n"_qs;
}

QString siteCheckVersionText()
{
    return u"quillox "_qs + QString::fromUtf16(productinfo::kVersionText) + u'\n' +
           QString::fromUtf16(productinfo::kProductLine) + u'\n' + QString::fromUtf16(productinfo::kNoticeText) +
           u'\n';
}
