/*
 * Writes a run's progress to a stream in one of two styles, picked by what isatty says of the
 * stream. Each constructor asks once and keeps the answer in m_active, so both classes can be
 * given the same stream and at most one of them writes. The compose functions only build text,
 * while show, clear and offer do the writing and flush at once, as the text must appear while the
 * run goes on.
 */
#include "batch/commandline/progressline.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int kDefaultWidth = 80;
// Erases from the cursor to the end of the line.
constexpr char kEraseLine[] = "\r\033[K";

} // namespace

TerminalProgressLine::TerminalProgressLine(std::FILE *stream)
    : m_stream(stream), m_active(stream && ::isatty(::fileno(stream)) == 1)
{
}

TerminalProgressLine::~TerminalProgressLine()
{
    clear();
}

int TerminalProgressLine::width() const
{
    // Called from show after its m_active check, so m_stream is not null here.
    struct winsize size {};
    if (::ioctl(::fileno(m_stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return kDefaultWidth;
}

QString TerminalProgressLine::compose(int done, int known, const QString &current, int width)
{
    QString line = QString::number(done) + u'/' + QString::number(known);
    // The last column stays free: writing into it wraps on some terminals.
    const qsizetype room = qsizetype(width) - 1 - line.size() - 1;
    // With 3 or fewer columns left, "..." would leave no room for the target, so the counts stand
    // alone.
    if (current.isEmpty() || room <= 3)
        return line;
    line += u' ';
    if (current.size() <= room)
        return line + current;
    // For width 20 and "3/12", room is 14: "..." and the last 11 characters, 19 columns in all.
    return line + u"..."_qs + current.right(room - 3);
}

void TerminalProgressLine::show(int done, int known, const QString &current)
{
    if (!m_active)
        return;
    const QString line = compose(done, known, current, width());
    // After clear the same text must be drawn again, hence the test of m_shown.
    if (m_shown && line == m_last)
        return;
    m_last = line;
    m_shown = true;
    std::fputs(kEraseLine, m_stream);
    std::fputs(line.toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
}

void TerminalProgressLine::clear()
{
    if (!m_active || !m_shown)
        return;
    m_shown = false;
    m_last.clear();
    std::fputs(kEraseLine, m_stream);
    std::fflush(m_stream);
}

LogProgressLine::LogProgressLine(std::FILE *stream)
    : m_stream(stream), m_active(stream && ::isatty(::fileno(stream)) == 0)
{
}

QString LogProgressLine::compose(int done, bool links, int checked, int queued)
{
    const auto counted = [](int n, const char *noun) {
        return QString::number(n) + u' ' + QString::fromLatin1(noun) + (n == 1 ? QString() : u"s"_qs);
    };
    QString line = u"quillox: "_qs + counted(done, "document") + u" done"_qs;
    if (links)
        line += u", "_qs + counted(checked, "link") + u" checked, "_qs + counted(queued, "link") + u" queued"_qs;
    return line;
}

void LogProgressLine::offer(int64_t nowMs, int done, bool links, int checked, int queued)
{
    if (!m_active)
        return;
    // The first offer only starts the clock, so a run shorter than the interval writes nothing.
    if (m_lastMs < 0) {
        m_lastMs = nowMs;
        return;
    }
    if (nowMs - m_lastMs < kIntervalMs)
        return;
    m_lastMs = nowMs;
    std::fputs((compose(done, links, checked, queued) + u'\n').toLocal8Bit().constData(), m_stream);
    std::fflush(m_stream);
}
