/*
 * Paints an editor line in flash colours and restores it when a single timer call comes.
 * addFlashLine() takes a record over, paints it and starts its timer; onTimer() marks it done and
 * calls the function the list installed, which leads to release(). Removal by document, by view or
 * by a newer flash at the same place ends in release() too, so unpainting and deletion happen in
 * one order.
 */
#include "tools/flashlineclass.h"

#include "documents/editor/editdocument.h"

#include <QTimer>

#include <Qsci/qsciscintilla.h>

FlashLineClass::FlashLineClass(QsciScintilla *v, int at, uint32_t colour)
    : view(v), document(EditDocument::ofView(v)), hadDocument(document), background(colour), offset(at)
{
}

// Restores the line of a record deleted without release(); after release() the handle is -1 and
// this does nothing.
FlashLineClass::~FlashLineClass() { unpaint(); }

void FlashLineClass::startTimer(int intervalMs)
{
    // A second call neither restarts the flash nor changes its interval.
    if (timer)
        return;
    timer = new QTimer(this);
    timer->setInterval(std::max(1, intervalMs));
    connect(timer, &QTimer::timeout, this, [this] { onTimer(); });
    timer->start();
}

void FlashLineClass::onTimer()
{
    done = true;
    if (timer)
        timer->stop();
    // A copy: the call lets the record go, which drops the function.
    if (const auto call = finished)
        call(this);
}

void FlashLineClass::paint()
{
    // A handle of 0 or more means the line is painted; painting again would overwrite the handle
    // needed to undo the first paint.
    if (!document || m_handle >= 0)
        return;
    m_handle = document->flashLine(document->lineFromOffset(offset), background, textColour);
}

void FlashLineClass::unpaint()
{
    // The guarded pointer is null once the document is destroyed; then there is nothing to restore
    // and the handle is just dropped.
    if (document && m_handle >= 0)
        document->unflashLine(m_handle);
    m_handle = -1;
}

// ---- FlashLineList ----

FlashLineList::FlashLineList(QObject *parent) : QObject(parent) {}

FlashLineList::~FlashLineList()
{
    while (!m_records.empty())
        release(m_records.size() - 1);
}

// The record leaves the vector first, so no search finds it while it is taken down. Deletion is
// deferred because this may run inside the record's own timer call.
void FlashLineList::release(size_t index)
{
    FlashLineClass *record = m_records[index];
    m_records.erase(m_records.begin() + std::ptrdiff_t(index));
    if (record->timer)
        record->timer->stop();
    record->unpaint();
    record->finished = nullptr;
    record->deleteLater();
}

template <class Pred>
bool FlashLineList::removeIf(Pred pred)
{
    bool removed = false;
    // Runs backwards because release() erases the entry: only indices already visited shift.
    for (size_t i = m_records.size(); i-- > 0;) {
        if (pred(m_records[i])) {
            release(i);
            removed = true;
        }
    }
    return removed;
}

bool FlashLineList::addFlashLine(FlashLineClass *record)
{
    if (!record)
        return false;
    // The older flash is unpainted before the new one paints.
    removeIf([record](FlashLineClass *r) { return r->view == record->view && r->offset == record->offset; });
    record->setParent(this);
    m_records.push_back(record);
    record->finished = [this](FlashLineClass *done) {
        const auto it = std::find(m_records.begin(), m_records.end(), done);
        if (it != m_records.end())
            release(size_t(it - m_records.begin()));
    };
    record->paint();
    record->startTimer(intervalMs);
    return true;
}

FlashLineClass *FlashLineList::findFlashLine(QsciScintilla *view, int screenLine)
{
    removeIf([](FlashLineClass *r) { return r->done; });
    for (FlashLineClass *record : m_records) {
        if (record->view != view || !record->document || !view)
            continue;
        const int line = record->document->lineFromOffset(record->offset);
        if (view->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line) == screenLine)
            return record;
    }
    return nullptr;
}

FlashLineClass *FlashLineList::findFlashLineAt(QsciScintilla *view, int offset)
{
    removeIf([](FlashLineClass *r) { return r->done; });
    for (FlashLineClass *record : m_records) {
        if (record->view == view && record->offset == offset)
            return record;
    }
    return nullptr;
}

bool FlashLineList::removeFlashLinesOfDocument(EditDocument *document)
{
    // hadDocument keeps out records made without a document, which would otherwise match a null
    // argument.
    return removeIf([document](FlashLineClass *r) { return r->hadDocument && r->document == document; });
}

bool FlashLineList::removeFlashLinesOfView(QsciScintilla *view)
{
    return removeIf([view](FlashLineClass *r) { return r->view == view; });
}

bool FlashLineList::flashEditViewLine(QsciScintilla *view, int offset, uint32_t background)
{
    if (!view || !EditDocument::ofView(view))
        return false;
    return addFlashLine(new FlashLineClass(view, offset, background));
}
