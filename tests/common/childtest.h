// Runs one test of this test program in a child process, for what only a
// process of its own shows: the end of the process (destructors after the
// application object) or a platform set up before the application starts.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace qxtest {

// Runs the test (its full name; a DISABLED_ test runs too) in a child with
// this process's environment plus `extra`. Returns the child's exit code:
// -1 when it crashed or hung, -2 when no test of that name ran. The child's
// output goes to output.
int runTestInChild(const QString &test, const QProcessEnvironment &extra, QString *output);

} // namespace qxtest
