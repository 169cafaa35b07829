/*
 * LoggingCommands: Options > Logging and View > View Validation Log. The
 * validator engine keeps a log of its runs in a file it names (7008) while
 * its logging flag (word 1006 bit 8) is on; these commands switch that flag,
 * open the log in an editor tab and delete it after asking. The path is
 * asked of the engine every time and never kept.
 */
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class TPYXQEForm;

class LoggingCommands : public QObject {
public:
    // TipFlags: the logging tip is still to be shown.
    static constexpr uint32_t kLoggingTipBit = 0x80;
    static constexpr const char16_t *kLoggingTip =
        u"To enable or disable logging, go to the 'Logging' page in the Validator Engine Options. If logging has "
        u"never been enabled, then the log file will not contain any logging information.\n\nLogging can be used to "
        u"keep a record of validation activity in a text-based log file. The log file can include the number of "
        u"errors and warnings generated for each document validated as well as the time and date of each "
        u"validation (and more).";

    // Results of OptionsLoggingDeleteClick.
    enum DeleteResult { kDeleted = 0, kNotDeleted = 1, kDeleteFailed = -1 };

    explicit LoggingCommands(TPYXQEForm &form);

    // The submenu opens: Enable Logging shows the engine's flag.
    void OptionsLoggingPopup();
    // Switches the engine's logging flag (a failed read counts as off).
    void OptionsLoggingEnableClick();
    // Opens the log in a tab once the program is ready (the tip first).
    void OptionsLoggingViewClick();
    // Asks, closes an open tab of the log (with its own save question) and
    // deletes the file; a symbolic link is removed, never its target.
    DeleteResult OptionsLoggingDeleteClick();

private:
    QString logPath() const;

    TPYXQEForm &m_form;
};

// Makes the form's logging commands and binds them.
void bindLoggingCommands(TPYXQEForm &form);
