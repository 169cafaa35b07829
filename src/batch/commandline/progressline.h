/*
 * The progress of a command-line run. On a terminal: one line, rewritten in
 * place, with the documents done out of those known so far and the current
 * target. In a log (a stream that is not a terminal): a plain line at most
 * every ten seconds with the documents done and the links checked and
 * queued, so a long run is never silent.
 */
#pragma once

#include <QString>

#include <cstdint>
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

class LogProgressLine {
public:
    static constexpr int64_t kIntervalMs = 10000;

    // Writes on stream only when it is not a terminal.
    explicit LogProgressLine(std::FILE *stream);

    bool active() const { return m_active; }
    // Writes the line when kIntervalMs passed since the first offer or the
    // last line; nowMs is a steady clock's. links: whether the run checks
    // links (the line then gives their counts).
    void offer(int64_t nowMs, int done, bool links, int checked, int queued);

    // "quillox: 12 documents done, 340 links checked, 1200 links queued".
    static QString compose(int done, bool links, int checked, int queued);

private:
    std::FILE *m_stream;
    bool m_active = false;
    int64_t m_lastMs = -1;
};
