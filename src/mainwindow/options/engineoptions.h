/*
 * EngineOptions: the Options menu's side of the validator engine. The
 * checking switches of the Validator Engine Options submenu and Offline
 * Mode write the engine configuration's flag words and show them again at
 * every opening (the engine is the only keeper of their state); the
 * Configuration Editor submenu loads, saves, cleans and resets the engine
 * configuration through the engine, which asks for files and shows its own
 * problems; Edit Configuration Files opens the engine's side files in tabs.
 * Every call takes the configuration handle just before it, so the first
 * one loads the configuration.
 */
#pragma once

#include <QObject>

#include <cstdint>

class TPYXQEForm;

class EngineOptions : public QObject {
public:
    static constexpr const char16_t *kResetDone = u"The configuration has been reset.";
    static constexpr const char16_t *kResetCanceled = u"The configuration reset has been canceled.";
    static constexpr const char16_t *kResetFailed = u"The configuration could not be reset.";
    static constexpr const char16_t *kMessageIdTip =
        u"If changes are made to the message ID configuration file then be sure to save the file and then reload it "
        u"by choosing 'Options->Validator Engine Options->Edit Configuration Files->Reload Message ID Config'.";
    // TipFlags: the message-ID tip is still to be shown.
    static constexpr uint32_t kMessageIdTipBit = 0x20000;

    explicit EngineOptions(TPYXQEForm &form);

    // A checking switch was clicked: the engine flag takes the item's check
    // (already flipped by the click).
    void toggleClick(const char *command);
    // The Validator Engine Options submenu opens: every switch from the
    // engine, the Validate All option from the interface settings.
    void OptionsValidatorEngineOptionsPopup();
    // The Options menu opens: the marks of its own switches.
    void OptionsPopup();
    void OptionsHTMLConfigurationEditorPopup();

    // Flips offline mode (a read of anything but on switches it on); leaving
    // it starts the background link check when automatic checks are on.
    void OptionsOfflineModeClick();
    void OptionsValidatorEngineOptionsClick();
    void OptionsHTMLConfigurationEditorClick();
    // PYXHTMLConfiguration on the current configuration with the main window
    // as owner: the engine's answer.
    int32_t runConfigurationOperation(uint32_t operation);
    // Reset, once the program is ready; the outcome in the status bar.
    void SettingsHTMLConfigReset1Click();
    void OptionsConfigurationShowAdvancedClick();
    // Opens the side file the engine names under pathId in a tab: the
    // opening's result, or 1 when the engine names none.
    int editSideFile(int32_t pathId);
    void editMessageIdConfigClick();

private:
    void bindCommands();
    void addOptionsToolbarButton();

    TPYXQEForm &m_form;
};

// Makes the form's engine options and binds their commands.
void bindEngineOptionCommands(TPYXQEForm &form);
