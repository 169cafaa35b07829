/*
 * The spelling commands of the main window: Spell Check (F7) of the current
 * document or of the focused editor, Spell Check All (Shift+F7) over every
 * tab, Spell Check of the selection from the editor's pop-up menu, the
 * engine's Spelling Options and the Live Spelling switch. It owns the
 * program's spell checker, lends it to the validator engine for the run of
 * the window, and owns the live spelling of the two document editors.
 */
#pragma once

#include "mainwindow/spelling/spellcheckrun.h"

#include <QObject>

#include <cstdint>
#include <future>

class JyxSpellChecker;
class LiveSpelling;
class QsciScintilla;
class TPYXQEForm;

class SpellCheckCommands : public QObject {
public:
    // Mode bits of JyxSpellCheckInForm.
    static constexpr uint32_t kModeCheck = 0x1;
    static constexpr uint32_t kModeAllDocuments = 0x2;
    static constexpr uint32_t kModeNoEndMessage = 0x4;
    static constexpr uint32_t kModeSelection = 0x8;
    // canSpellCheckView state bits.
    static constexpr uint32_t kStateBlank = 0x1;
    static constexpr uint32_t kStateReadOnly = 0x2;
    // Interface Flags3: live spelling.
    static constexpr uint32_t kFlags3LiveSpelling = 0x80;

    static constexpr const char16_t *kCannotTitle = u"PYX Quillox: Cannot Spell Check";
    static constexpr const char16_t *kEmptyDocument = u"Can't spell check an empty document.";
    static constexpr const char16_t *kReadOnlyDocument = u"Can't spell check a read only document.";
    static constexpr const char16_t *kCannotCheck = u"Can't spell check this document.";
    static constexpr const char16_t *kNoDictionary = u"No spelling dictionary could be loaded.";
    static constexpr const char16_t *kNoDictionaryListed =
        u"No main dictionary is listed; add one under Spelling Options.";
    static constexpr const char16_t *kDictionaryNotFound = u"Not found: ";
    static constexpr const char16_t *kDictionaryFolders =
        u". A dictionary is a pair of .aff and .dic files in one of these folders: ";
    static constexpr const char16_t *kCancelAllText = u"Cancel all remaining spell checks?";
    static constexpr const char16_t *kCancelAllTitle = u"PYX Quillox: Cancel Remaining Spell Checks?";
    static constexpr const char16_t *kCancelAllInstruction = u"Cancel spell checks?";
    static constexpr const char16_t *kSelectionStatus = u"Beginning spell check for selected text only...";
    static constexpr const char16_t *kSmartStatus = u"Beginning smart spell check...";
    static constexpr const char16_t *kCompleteText = u"The spell check is complete.";
    static constexpr const char16_t *kCanceledText = u"The spell check was canceled.";
    static constexpr const char16_t *kEndTitle = u"PYX Quillox: Spell Check";

    explicit SpellCheckCommands(TPYXQEForm &form);
    ~SpellCheckCommands() override;

    // Binds the commands and lends the checker to the engine.
    void bind();

    // Runs a check by mode bits: 2 when not running or not ready, -3 without
    // a current tab control, -1 when it has no tab record, -4 when there is
    // no view to check, else 0.
    int JyxSpellCheckInForm(QObject *sender, uint32_t mode);
    // With flag 1: the focused editor when it is a writable one other than
    // the current document view, else the current document view; null
    // without flag 1.
    QsciScintilla *getSpellCheckView(uint32_t flags) const;
    // Whether the view can be checked (flag 1), or the view getSpellCheckView
    // gives (flag 2); state receives kStateBlank and kStateReadOnly.
    bool canSpellCheckView(QsciScintilla *view, uint32_t flags, uint32_t *state) const;

    void OptionsSpellCheckerClick();
    void OptionsLiveSpellClick();
    // Copies Flags3's live-spelling bit into the checker and the editors.
    void applyLiveSpelling();

    // The end message of a check.
    static QString endMessage(bool cancelled);

    JyxSpellChecker &checker() { return *m_checker; }
    LiveSpelling &liveSpelling() { return *m_live; }
    // The outcome of the last check of one view.
    const SpellCheckRun::Outcome &lastOutcome() const { return m_lastOutcome; }

private:
    int checkAllDocuments(QObject *sender);
    int checkOneView(uint32_t mode);
    void showCannotCheck(uint32_t state);
    // True, after saying so, when none of the listed dictionaries loads.
    bool reportNoDictionary();
    // After every check: the configuration and the user's word list.
    void AddictSpellCompleteCheck();
    bool liveSpellingApplies(QsciScintilla *view) const;
    void buildToolbarDropDown();

    TPYXQEForm &m_form;
    JyxSpellChecker *m_checker;
    LiveSpelling *m_live;
    SpellCheckRun *m_running = nullptr;
    SpellCheckRun::Outcome m_lastOutcome;
    // The dictionaries read off the UI thread for live spelling (waited for
    // before the checker goes).
    std::future<void> m_preload;
};
