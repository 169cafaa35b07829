/*
 * The exit status of a batch run asked for on the command line of this
 * process ("-b list -Quit"), for scripts and CI jobs: 0 when the run
 * completed and found no errors, 1 when it found errors or bad links or was
 * cut short, 2 when it could not run as asked (the list cannot be read, the
 * report cannot be written, no target, no document to check). Each reason
 * for a 1 without findings or a 2 goes to stderr as it is noted; the run's
 * summary line goes to stdout as it ends.
 *
 * Only a process whose own command line asks for such a run arms it; in any
 * other (the editor used by hand, tests) notes are dropped. Thread-safe: a
 * run notes from its own threads.
 */
#pragma once

#include <QString>

#include <mutex>

namespace qx::core {

// The exit statuses of a command-line batch run beyond 0.
inline constexpr int kExitRunFoundProblems = 1;
inline constexpr int kExitRunNotAsAsked = 2;

class BatchExitStatus {
public:
    // The one of the process.
    static BatchExitStatus &instance();

    // From now on notes count (the command line asks for a run that ends
    // the program).
    void arm();
    bool armed() const;
    // A run could not be made as asked: "quillox: " + why goes to stderr.
    void cannotRun(const QString &why);
    bool hasCannotRun() const;
    // A line of the run for stderr, as it stands.
    void say(const QString &line);
    // A run ended with status (0, 1 or 2); "quillox: " + why goes to stderr
    // when why is not empty, the summary line to stdout (when not empty).
    void runEnded(int status, const QString &why, const QString &summary);
    // 2 after cannotRun, a run that ended with 2 or when no run ended, else
    // 1 when a run ended with 1, else 0.
    int exitStatus() const;
    // exitStatus, saying on stderr when no run ended for a reason not given
    // yet.
    int finish();

private:
    mutable std::mutex m_lock;
    bool m_armed = false;
    bool m_cannotRun = false;
    bool m_ended = false;
    bool m_problems = false;
};

} // namespace qx::core
