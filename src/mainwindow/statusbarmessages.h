/*
 * The message item of the main window's status bar: plain texts, coloured
 * texts for results, warnings and failures, and the rule that keeps a
 * coloured text readable for two seconds against the plain texts and clear
 * requests that follow it. Also remembers update notices, so that one is
 * shown in a box only once in a while.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QStatusBar;

class StatusBarMessages {
public:
    // Flag bits of setStatusBarText.
    static constexpr uint32_t kClear = 0x1;
    static constexpr uint32_t kRed = 0x2;
    static constexpr uint32_t kGreen = 0x4;
    static constexpr uint32_t kNavy = 0x8;
    static constexpr uint32_t kBeep = 0x10;
    static constexpr uint32_t kRemoveTags = 0x20;
    static constexpr uint32_t kUpdateNotice = 0x40;
    static constexpr uint32_t kNoticeBox = 0x80;
    static constexpr uint32_t kAlsoCaption = 0x100;
    // A plain text that tells how the work behind the held green or navy
    // text ended: it replaces that text at once, as a coloured one would.
    static constexpr uint32_t kOutcome = 0x200;
    static constexpr uint32_t kColours = kRed | kGreen | kNavy;

    // Results.
    static constexpr int kShown = 1;
    static constexpr int kDropped = 2;

    // A coloured text holds the item this long against plain texts.
    static constexpr double kHoldSeconds = 2.0;
    // A stored notice older than this many days is shown again.
    static constexpr int32_t kNoticeRepeatDays = 20;
    static constexpr const char16_t *kNoticeTitle = u"PYX Quillox: New Update Notification";

    // item: the message item (not owned); bar: its status bar, or null.
    StatusBarMessages(QLabel *item, QStatusBar *bar);

    // Shows text with the flags above; kShown, or kDropped when a coloured
    // text still holds the item.
    int setStatusBarText(const QString &text, uint32_t flags);
    // Clears the item when it still shows `text`, whatever its hold: for a
    // progress text that nothing else would replace once its work is done.
    void clearIfShowing(const QString &text);

    // Test seams and window hooks; all optional.
    std::function<void()> beep;                         // default: QApplication::beep
    std::function<void(const QString &)> setCaption;    // the window caption (kAlsoCaption)
    std::function<int32_t()> today;                     // day number; default: the local date

    // Flags of the last text shown.
    uint32_t lastFlags() const { return m_lastFlags; }

    // A text is painted at once, so that it shows during the work that
    // follows. Qt paints the whole window for that, though: while a hold is
    // taken, texts wait for the window's next paint, and the last release
    // paints at once only when no release did so for kHeldPaintSeconds. A run
    // of openings shows its progress without painting the window per file.
    // A hold taken with kLeaveToNextPaint paints nothing at its release: the
    // exit's texts show when the exit waits for events, and a window that
    // closes anyway is not painted for them.
    class PaintHold {
    public:
        enum Release { kPaint, kLeaveToNextPaint };
        explicit PaintHold(StatusBarMessages *messages, Release release = kPaint);
        ~PaintHold();
        PaintHold(const PaintHold &) = delete;
        PaintHold &operator=(const PaintHold &) = delete;

    private:
        StatusBarMessages *m_messages;
        Release m_release;
    };
    static constexpr double kHeldPaintSeconds = 1.0;

private:
    void paintItem();
    void releasePaint();

    bool mayReplace(uint32_t flags);
    void showText(const QString &text, uint32_t flags);
    uint32_t rememberNotice(const QString &text, uint32_t flags);
    int32_t todayNumber() const;

    QLabel *m_item;
    QStatusBar *m_bar;
    // Set while a plain text may replace the current one.
    bool m_free = false;
    uint64_t m_colouredTime = 0;
    uint32_t m_lastFlags = 0;
    int m_holds = 0;
    int m_quietHolds = 0; // holds that leave their texts to the next paint
    bool m_paintWaits = false;
    uint64_t m_heldPaintTime = 0;
    bool m_heldPainted = false;
};

// The text as the message item shows it: blank lines folded, line feeds as
// spaces ("&" needs no doubling: a label without a buddy shows it as is).
QString statusItemCaption(const QString &text);
