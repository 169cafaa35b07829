/*
 * Reads the selected text of an editor view and replaces it. selectedTextOf first asks
 * selectedUtf8Of for the raw bytes and decodes them itself; where that gives nothing, it falls
 * back on the view's own selectedText. Both replacing functions go through a single SCI_REPLACESEL
 * message.
 */
#include "mainwindow/editing/selectiontext.h"

#include <QByteArray>
#include <QStringDecoder>

#include <Qsci/qsciscintilla.h>

namespace qx::editing {

using Base = QsciScintillaBase;

std::optional<std::string_view> selectedUtf8Of(QsciScintilla *view)
{
    if (!view || !view->hasSelectedText() || !view->isUtf8())
        return std::nullopt;
    // Several or rectangular selections join their parts as the view does.
    if (view->SendScintilla(Base::SCI_GETSELECTIONS) != 1 || view->SendScintilla(Base::SCI_SELECTIONISRECTANGLE))
        return std::nullopt;
    const long start = view->SendScintilla(Base::SCI_GETSELECTIONSTART);
    const long end = view->SendScintilla(Base::SCI_GETSELECTIONEND);
    // A pointer into the editor's own buffer, not a copy, so nothing may edit the document while
    // the returned view is in use.
    const auto *bytes = reinterpret_cast<const char *>(
        view->SendScintilla(Base::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (!bytes)
        return std::nullopt;
    return std::string_view(bytes, size_t(end - start));
}

StrStoreW selectedTextOf(QsciScintilla *view)
{
    StrStoreW text;
    if (!view || !view->hasSelectedText())
        return text;
    const std::optional<std::string_view> bytes = selectedUtf8Of(view);
    if (!bytes) {
        text.setQString(view->selectedText());
        return text;
    }
    // A UTF-8 text never has more UTF-16 units than bytes.
    text.setStringLength(uint32_t(bytes->size()) + 1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    auto *begin = reinterpret_cast<QChar *>(text.getBuffer());
    const QChar *stop = decoder.appendToBuffer(begin, QByteArrayView(bytes->data(), qsizetype(bytes->size())));
    // Cuts the buffer to what the decoder wrote: "é€" is 5 bytes but ends as 2 units.
    text.setStringLength(uint32_t(stop - begin) + 1);
    return text;
}

void replaceSelection(QsciScintilla *view, QStringView text)
{
    if (!view)
        return;
    // The message inserts bytes unconverted, so they must be in the view's own encoding; the local
    // array keeps them alive during the call.
    const QByteArray bytes = view->isUtf8() ? text.toUtf8() : text.toLatin1();
    view->SendScintilla(Base::SCI_REPLACESEL, 0UL, bytes.constData());
}

void replaceSelectionUtf8(QsciScintilla *view, const std::string &bytes)
{
    if (view)
        view->SendScintilla(Base::SCI_REPLACESEL, 0UL, bytes.c_str());
}

} // namespace qx::editing
