/*
 * The Repeat Last (F4) record of the main window: the kind and the item of
 * the last repeatable command (an inserter item, or a menu item of the Tags
 * menu or of the Selection menu's text and sort commands). Using the same
 * item twice in a row shows, once per run, the tip that F4 would have done.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>

class TPYXQEForm;

class RepeatLastClass {
public:
    static constexpr int kNone = -1;
    static constexpr int kInserterItem = 0;
    static constexpr int kMenuItem = 1;
    // The tip's bit of TipFlags.
    static constexpr uint32_t kRepeatTipBit = 0x4000000;
    static constexpr const char16_t *kRepeatTipText =
        u"Did you know? You could have used F4.\n\nUse F4 to repeat the last text insertion, text selection, or text "
        u"sort command.";

    // Not null and not one of the form's two document editor views.
    static bool isRepeatableSender(const TPYXQEForm &form, const QObject *sender);

    // Records a repeatable sender as the last command of kind; the same item
    // as the one remembered shows the tip first. Others are ignored.
    void record(TPYXQEForm &form, QObject *sender, int kind);
    // The F4 tip, at most once per run (and only while its bit is set).
    void showRepeatTip(TPYXQEForm &form);
    // Forgets the item (kind kNone), e.g. before its toolbar goes.
    void clear();

    int kind = kNone;
    // The item; null once it is gone.
    QPointer<QObject> item;

private:
    bool m_tipShown = false;
};
