/*
 * RepeatLastClass: the record behind Repeat Last (F4): which menu or
 * toolbar item issued the last text insertion, text selection or sort
 * command, and of which kind (an inserter item is run again through the
 * inserters; another command's item is triggered again). Using the same item
 * twice in a row tells the user about F4, once per run.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class RepeatLastClass {
public:
    static constexpr int kNone = -1;
    static constexpr int kInserterItem = 0;
    static constexpr int kMenuItem = 1;
    // TipFlags bit of the F4 tip.
    static constexpr uint32_t kTipBit = 0x4000000;
    static constexpr const char16_t *kTip =
        u"Did you know? You could have used F4.\n\nUse F4 to repeat the last text insertion, text selection, or "
        u"text sort command.";
    static constexpr const char16_t *kNotAvailable =
        u"The repeat last text insertion command is not currently available.";

    // Whether a sender can be repeated: not none and not a document editor
    // view (isEditorView decides).
    bool isRepeatableSender(const QObject *sender) const;
    // Records a use by sender: the F4 tip when a repeatable sender was also
    // the last one; then the kind and the sender are remembered.
    void remember(QObject *sender, int usedKind);
    // Forgets the item (its menu is about to be rebuilt).
    void reset();
    // The tip, at most once per run and only while its TipFlags bit is set.
    void showRepeatTip();

    int kind = kNone;
    QPointer<QObject> item;
    std::function<bool(const QObject *)> isEditorView;

private:
    bool m_tipShown = false;
};
