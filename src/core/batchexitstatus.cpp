/*
 * Folds the notes of a batch run into sticky flags and turns them into the process's exit status.
 * While unarmed, the noting methods return without recording or printing, so the status then stays
 * kExitRunNotAsAsked. The flags are set but not cleared here, so a later good run does not hide an
 * earlier failure. One mutex guards both the flags and the output, which keeps lines noted from
 * several threads apart.
 */
#include "core/batchexitstatus.h"

#include <cstdio>

namespace qx::core {

BatchExitStatus &BatchExitStatus::instance()
{
    static BatchExitStatus status;
    return status;
}

void BatchExitStatus::arm()
{
    const std::lock_guard lock(m_lock);
    m_armed = true;
}

bool BatchExitStatus::armed() const
{
    const std::lock_guard lock(m_lock);
    return m_armed;
}

void BatchExitStatus::cannotRun(const QString &why)
{
    const std::lock_guard lock(m_lock);
    if (!m_armed)
        return;
    m_cannotRun = true;
    std::fprintf(stderr, "quillox: %s\n", why.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool BatchExitStatus::hasCannotRun() const
{
    const std::lock_guard lock(m_lock);
    return m_cannotRun;
}

void BatchExitStatus::say(const QString &line)
{
    const std::lock_guard lock(m_lock);
    if (!m_armed)
        return;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void BatchExitStatus::runEnded(int status, const QString &why, const QString &summary)
{
    const std::lock_guard lock(m_lock);
    if (!m_armed)
        return;
    m_ended = true;
    // A status of 2 lands in the same flag as cannotRun(), so runs ending 1, 2 and 0 together give
    // 2.
    m_cannotRun = m_cannotRun || status == kExitRunNotAsAsked;
    m_problems = m_problems || status == kExitRunFoundProblems;
    if (!why.isEmpty()) {
        std::fprintf(stderr, "quillox: %s\n", why.toLocal8Bit().constData());
        std::fflush(stderr);
    }
    if (summary.isEmpty())
        return;
    std::fprintf(stdout, "%s\n", summary.toLocal8Bit().constData());
    std::fflush(stdout);
}

int BatchExitStatus::exitStatus() const
{
    const std::lock_guard lock(m_lock);
    if (m_cannotRun || !m_ended)
        return kExitRunNotAsAsked;
    return m_problems ? kExitRunFoundProblems : 0;
}

int BatchExitStatus::finish()
{
    {
        // The inner block releases the lock before exitStatus() takes it again; std::mutex is not
        // recursive.
        const std::lock_guard lock(m_lock);
        if (m_armed && !m_ended && !m_cannotRun) {
            std::fprintf(stderr, "quillox: the batch run did not take place\n");
            std::fflush(stderr);
        }
    }
    return exitStatus();
}

} // namespace qx::core
