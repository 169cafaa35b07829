/*
 * The line flash: for a short while an editor line shows the flash colours
 * so that the eye finds the line the caret jumped to. Each pending flash is
 * a FlashLineClass record with its own timer, kept by the main window's
 * FlashLineList. A record paints its line when it is added and starts its
 * timer; when the timer fires the record is done and leaves the list, its
 * line painted as before.
 *
 * Records never outlive what they point at: view and document are guarded
 * pointers, the timer belongs to the record, and a record leaves through
 * deleteLater, so one may go from inside its own timer's call and closing
 * the document or the window while a line flashes is safe.
 */
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class EditDocument;
class QTimer;
class QsciScintilla;

class FlashLineClass : public QObject {
public:
    FlashLineClass(QsciScintilla *view, int offset, uint32_t background);
    ~FlashLineClass() override;

    // Creates the timer (once), with the focus time as its interval, and
    // starts it.
    void startTimer(int intervalMs);
    // The timer fired: done; the list lets the record go.
    void onTimer();

    QPointer<QsciScintilla> view;
    // The view's document when the record was made.
    QPointer<EditDocument> document;
    bool hadDocument = false;
    uint32_t background = 0x008000;  // 0x00BBGGRR
    uint32_t textColour = 0xFFFFFF;
    int offset = -1;
    bool done = false;
    QTimer *timer = nullptr;

    // Called once the timer fired (the list lets the record go).
    std::function<void(FlashLineClass *)> finished;

private:
    friend class FlashLineList;
    // Paints the line in the flash colours, and back.
    void paint();
    void unpaint();
    int m_handle = -1;
};

class FlashLineList : public QObject {
public:
    explicit FlashLineList(QObject *parent = nullptr);
    ~FlashLineList() override;

    // The focus time: how long a line stays flashed.
    int intervalMs = 500;

    // Takes the record over (false for null): records of the same view and
    // offset go first; the record's line is painted and its timer started.
    bool addFlashLine(FlashLineClass *record);
    // The first record of the view whose offset lies on the view's screen
    // (display) line; done records met on the way go.
    FlashLineClass *findFlashLine(QsciScintilla *view, int screenLine);
    // The first record of the view at the offset; done records met go.
    FlashLineClass *findFlashLineAt(QsciScintilla *view, int offset);
    // Removes the records made for the document, or for the view; true when
    // one was removed.
    bool removeFlashLinesOfDocument(EditDocument *document);
    bool removeFlashLinesOfView(QsciScintilla *view);
    // Flashes the view's line at the offset in the colour, whatever the
    // focus-line option says; false without a view showing a document.
    bool flashEditViewLine(QsciScintilla *view, int offset, uint32_t background);

    int count() const { return int(m_records.size()); }

private:
    // Takes the record out (unpainted, timer stopped) and lets it go.
    void release(size_t index);
    template <class Pred>
    bool removeIf(Pred pred);

    std::vector<FlashLineClass *> m_records;
};
