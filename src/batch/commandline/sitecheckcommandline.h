/*
 * The command line of the site check, the form for scripts and CI jobs:
 *
 *   quillox --check TARGET... [--report FILE] [--follow-links]
 *           [--check-links [site|all]] [--exclude-links PATTERN]...
 *           [--timeout SECONDS] [--max-targets N] [--format text|gnu|json]
 *           [--errors-only] [--fail-on-warnings]
 *   quillox --help | --version
 *
 * One parser (QCommandLineParser) reads it, options in any order. A command
 * line with an argument that begins with "--" is of this form; any other is
 * the editor's (documents, "-b" list files, "-Quit" ...).
 */
#pragma once

#include "batch/commandline/runoutputformat.h"

#include <QString>
#include <QStringList>

struct SiteCheckOptions {
    QStringList targets; // files, folders and http(s) URLs, as given
    QString report;      // empty: the Batch Wizard's report file
    bool followLinks = false;
    bool checkLinks = false;
    // Links outside the targets' own sites too (--check-links=all).
    bool checkOutsideLinks = false;
    QStringList excludeLinks; // wildcard patterns of links not to check
    bool failOnWarnings = false;
    uint32_t maxTargets = 0; // documents; 0: no limit
    int timeoutSeconds = 0;  // 0: the Batch Wizard's time-out for targets, the checker's for links
    RunOutputOptions output;
};

struct SiteCheckCommandLine {
    enum class Request { Check, Help, Version, Invalid };
    Request request = Request::Invalid;
    SiteCheckOptions options;
    QString error; // why the command line is invalid
};

// Whether the arguments (without the program name) are of this form.
bool isSiteCheckCommandLine(const QStringList &arguments);

// The link patterns that keep a link check to the targets' own sites:
// "file:*" for files and folders, "scheme://host:port/*" for each URL.
QStringList ownSiteLinkPatterns(const QStringList &targets);

// Reads the arguments (without the program name).
SiteCheckCommandLine parseSiteCheckCommandLine(const QStringList &arguments);

// The text of --help and of --version (each ending with a line feed).
QString siteCheckHelpText();
QString siteCheckVersionText();
