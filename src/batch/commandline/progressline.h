/*
 * The progress of a command-line run on a terminal: one line, rewritten in
 * place, with the documents done out of those known so far and the current
 * target. A stream that is not a terminal (a log, a pipe) gets nothing of
 * it.
 */
#pragma once

#include <QString>

#include <cstdio>

class TerminalProgressLine {
public:
    // Shows on stream only when it is a terminal.
    explicit TerminalProgressLine(std::FILE *stream);
    // Clears the line.
    ~TerminalProgressLine();
    TerminalProgressLine(const TerminalProgressLine &) = delete;
    TerminalProgressLine &operator=(const TerminalProgressLine &) = delete;

    bool active() const { return m_active; }
    // Rewrites the line (nothing when it reads as before).
    void show(int done, int known, const QString &current);
    // Removes the line, so other output starts at the left edge.
    void clear();

    // The line for a terminal width columns wide: "done/known current",
    // the target cut at its start to fit ("..." in its place).
    static QString compose(int done, int known, const QString &current, int width);

private:
    int width() const;

    std::FILE *m_stream;
    bool m_active = false;
    bool m_shown = false;
    QString m_last;
};
