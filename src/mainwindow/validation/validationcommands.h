/*
 * ValidationCommands: the main window's commands that check documents with
 * the engine: Validate (the current document or a given one), Validate All
 * with its summary, the Validate drop-down with the engine's validation
 * modes, the Default Validation Mode submenu, Revalidate Last Document, the
 * hand-over to the batch wizard, and the two notices every checking command
 * uses (no messages; the counts in the status bar).
 */
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QObject;
class TPYXQEForm;
class fileinfoclass;

class ValidationCommands {
public:
    // Flags of ValidateIt.
    static constexpr uint32_t kCurrent = 0x1;
    static constexpr uint32_t kGiven = 0x2;
    static constexpr uint32_t kRunFlag20 = 0x4;
    static constexpr uint32_t kBackground = 0x8;
    static constexpr uint32_t kKeepFocus = 0x40;
    static constexpr uint32_t kStoreMode = 0x100;

    static constexpr const char16_t *kGivenMissing = u"TPYXQEForm::ValidateIt(): ficptr is NULL";
    static constexpr const char16_t *kModeItemsDone = u"items already added";

    explicit ValidationCommands(TPYXQEForm &form);

    // -2 while shutting down, 1 when the current document is empty and was
    // refused, else 0. Raises JyxException for flag kGiven without a
    // document.
    int ValidateIt(QObject *sender, fileinfoclass *doc, int32_t mode, uint32_t flags);
    // The engine run's result of the last ValidateIt (negative: failed).
    int lastRunResult() const { return m_lastRun; }

    void validateAllDocuments(QObject *sender);
    void buildValidateMenu();
    void addValidateMenuCommands();
    void validationModeItemClick(QAction *item);
    void fillDefaultValidationModeMenu(QMenu *menu);
    void defaultValidationModeItemClick(QAction *item);
    // 0 started, 1 no previous document.
    int revalidateLastDocument();
    // which 1: the current document, 2: all open documents.
    void validateWithBatchWizard(QObject *sender, int which);
    void showStandardNotice(uint32_t bits);
    void showMessageCountsInStatusBar();
    // "1 error, 0 warnings, 0 messages, 0 comments." of an engine result,
    // and the mode's name after it when the result was made in a mode other
    // than Full (mode: the engine's mode number, -1 when not known).
    static QString messageCountsText(int32_t result, int32_t mode);

    // The documents last handed to the batch wizard (not owned).
    std::vector<fileinfoclass *> wizardDocuments;
    // Starts a batch run over the documents (bound by the batch wizard; empty
    // while there is none).
    std::function<void(QObject *sender, const std::vector<fileinfoclass *> &documents)> startBatchRun;
    // Starts the link check after a "link check only" validation (bound by
    // the link layer).
    std::function<void(uint32_t flags)> startLinkCheck;

    // The Validate drop-down (the Validate menu) and the mark that its fixed
    // commands were added.
    QMenu *validateMenu() const;
    bool commandsAdded() const { return m_commandsAdded; }

private:
    struct Mode {
        int32_t tag;
        QString caption;
    };
    // The engine's further modes, skipping empty names and the JavaScript Lint
    // mode while its messages are off.
    std::vector<Mode> engineModes() const;
    bool started() const;
    bool empty(const fileinfoclass *doc) const;

    TPYXQEForm &m_form;
    int m_lastRun = 0;
    // The counts last written to the status bar.
    QString m_countsText;
    bool m_commandsAdded = false;
    QAction *m_separator = nullptr;
};
