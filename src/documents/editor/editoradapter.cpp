/*
 * Lets callers read, change and steer an editor through a plain QObject pointer, without knowing
 * whether it is a document, a view of one or a message view. The dispatching calls sort the
 * component with kindOf; a null one gets a neutral answer, and a kind the operation does not
 * handle ends in an exception with that operation's own code, except in the clipboard calls. Text
 * changes to a view that shows an EditDocument mostly go through that document, so its other views
 * follow, while message views are changed directly with their read-only state lifted for the
 * moment. The second half works on views and documents directly: caret moves, typed insertion,
 * line lists and line marks.
 */
#include "documents/editor/editoradapter.h"

#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/positions.h"
#include "support/jyxexception.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>

#include <Qsci/qsciscintilla.h>

namespace {

using Base = QsciScintillaBase;
// Set by setupMessageView and read by isMessageView; it is the sole thing that tells a message
// view from another QsciScintilla.
constexpr const char *kMessageViewProperty = "qx_messageView";
// The bit of prg->ifc->flags4 that must be set before a caret move may flash its line; see
// editViewSetCaretOffset.
constexpr uint32_t kFlags4LineFlash = 0x400000;

enum class Kind { None, View, Document, MessageView, Other };

// Whether the view's selection is empty, and its text, as Scintilla holds
// them now: QsciScintilla hears of a selection set by a message only at the
// next repaint.
bool selectionEmpty(QsciScintilla *view)
{
    return view->SendScintilla(Base::SCI_GETSELECTIONEMPTY) != 0;
}

QString selectionText(QsciScintilla *view)
{
    if (selectionEmpty(view))
        return {};
    // Without a buffer the call only reports a length. One byte more is allocated, so the
    // terminating NUL fits whether or not the reported length counts it. For "abc", an answer of 4
    // is cut back to 3 bytes below, and an answer of 3 stays as it is.
    const long reported = view->SendScintilla(Base::SCI_GETSELTEXT);
    QByteArray bytes(qsizetype(reported) + 1, '\0');
    view->SendScintilla(Base::SCI_GETSELTEXT, 0UL, bytes.data());
    bytes.truncate(reported);
    if (bytes.endsWith('\0'))
        bytes.chop(1); // the terminator this Scintilla counts in its answer
    return QString::fromUtf8(bytes);
}

// A message view is a QsciScintilla too, so the property decides between the two view kinds. A
// view counts as View even when no EditDocument is behind it, which is why callers still test
// docOf for null.
Kind kindOf(const QObject *component)
{
    if (!component)
        return Kind::None;
    if (qobject_cast<const EditDocument *>(component))
        return Kind::Document;
    if (qobject_cast<const QsciScintilla *>(component))
        return isMessageView(component) ? Kind::MessageView : Kind::View;
    return Kind::Other;
}

// The two operations that compare the class itself, not derived classes.
Kind exactKindOf(const QObject *component)
{
    // Only View is narrowed: a subclass of QsciScintilla becomes Other and makes the caller throw,
    // whereas a message view passes whatever its class.
    const Kind kind = kindOf(component);
    if (kind == Kind::View && qstrcmp(component->metaObject()->className(), "QsciScintilla") != 0)
        return Kind::Other;
    return kind;
}

// The noreturn mark lets the value-returning switches below end in a call to this without a return
// statement after it.
[[noreturn]] void fail(const char16_t *code)
{
    throw JyxException(std::u16string_view(code));
}

// Gives the document itself or the one its view shows. Null is a normal result for a view that was
// never given a document through showInView.
EditDocument *docOf(QObject *component)
{
    if (auto *doc = qobject_cast<EditDocument *>(component))
        return doc;
    return EditDocument::ofView(qobject_cast<QsciScintilla *>(component));
}

QsciScintilla *sci(QObject *component)
{
    return qobject_cast<QsciScintilla *>(component);
}

bool blankText(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Keeps the text ending in a line break: "a" plus "b" gives "a\nb\n", and so does "a\n" plus "b".
// An empty text gets no break in front.
void appendToMessageView(QsciScintilla *view, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    const bool readOnly = view->isReadOnly();
    // Scintilla ignores text changes while read-only, so the state is lifted for the insertion and
    // then put back as it was found.
    view->setReadOnly(false);
    if (view->length() > 0) {
        // Looking at one byte is enough: in UTF-8 no byte of a multi-byte character equals a line
        // break.
        const int last = int(view->SendScintilla(Base::SCI_GETCHARAT, view->length() - 1));
        if (last != '\n' && last != '\r')
            view->SendScintilla(Base::SCI_APPENDTEXT, 1, "\n");
    }
    view->SendScintilla(Base::SCI_APPENDTEXT, bytes.size(), bytes.constData());
    view->setReadOnly(readOnly);
}

// Message-view lines counted as a list (no empty line after a final break).
int messageLineCount(QsciScintilla *view)
{
    const int n = qsci::lineCount(view);
    return qsci::lineLength(view, n - 1) == 0 && view->SendScintilla(Base::SCI_POSITIONFROMLINE, n - 1) == view->length()
               ? n - 1
               : n;
}

} // namespace

// Has to run before the view is passed to the dispatching calls, since until then they take it for
// an ordinary view, and one without an EditDocument ignores appended lines.
void setupMessageView(QsciScintilla *view)
{
    if (!view)
        return;
    view->setProperty(kMessageViewProperty, true);
    view->setUtf8(true);
    view->setReadOnly(true);
    view->setWrapMode(QsciScintilla::WrapWord);
    qsci::prepareUtf16Index(view);
}

bool isMessageView(const QObject *component)
{
    // A property that was never set reads as an invalid QVariant, which toBool turns into false.
    return component && component->property(kMessageViewProperty).toBool();
}

// ---- dispatching operations ----

void editorAppendLine(QObject *component, const char16_t *text)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::Document:
        // Null text adds nothing to a document, whereas the message view branch below turns it
        // into an empty line.
        if (EditDocument *doc = docOf(component); doc && text)
            doc->appendLine(QStringView(text));
        return;
    case Kind::MessageView:
        appendToMessageView(sci(component), text ? QString::fromUtf16(text) : QString());
        return;
    default:
        fail(u"2017010900");
    }
}

void editorBeginUpdate(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::Document:
        // The bracket belongs to the document, so it nests and covers its other views as well. The
        // message view below has just an on/off switch: the first editorEndUpdate turns painting
        // on again, however many begins came before.
        if (EditDocument *doc = docOf(component))
            doc->beginUpdate();
        return;
    case Kind::MessageView:
        sci(component)->setUpdatesEnabled(false);
        return;
    default:
        fail(u"2017010901");
    }
}

void editorEndUpdate(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::Document:
        if (EditDocument *doc = docOf(component))
            doc->endUpdate();
        return;
    case Kind::MessageView:
        sci(component)->setUpdatesEnabled(true);
        sci(component)->viewport()->update();
        return;
    default:
        fail(u"2017010904");
    }
}

bool editorCanRedo(QObject *component)
{
    // Asks for the exact class, so a derived editor throws here although editorRedo accepts it. A
    // document throws too, as the question is put to a view.
    switch (exactKindOf(component)) {
    case Kind::None:
        return false;
    case Kind::View:
    case Kind::MessageView:
        return sci(component)->isRedoAvailable();
    default:
        fail(u"2017010902");
    }
}

bool editorCanUndo(QObject *component)
{
    switch (exactKindOf(component)) {
    case Kind::None:
        return false;
    case Kind::View:
    case Kind::MessageView:
        return sci(component)->isUndoAvailable();
    default:
        fail(u"2017010903");
    }
}

CaretPosition editorGetCaretPosition(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return {};
    case Kind::View:
        return editViewGetCaretPosition(sci(component));
    case Kind::MessageView: {
        CaretPosition p;
        qsci::lineCharacterFromPosition(sci(component), sci(component)->SendScintilla(Base::SCI_GETCURRENTPOS),
                                        p.line, p.character);
        return p;
    }
    // A bare document ends here as well: the caret belongs to a view, and several views may show
    // one document.
    default:
        fail(u"2017010500");
    }
}

QString editorGetLineText(QObject *component, int line)
{
    switch (kindOf(component)) {
    case Kind::None:
        return {};
    case Kind::View:
        // A view without an edit document (scratch pads, text views) holds
        // its text itself.
        if (!docOf(component))
            return getBCLineText(sci(component), line);
        return getLMDLineText(sci(component), line);
    case Kind::MessageView:
        return getBCLineText(sci(component), line);
    default:
        fail(u"2017010905");
    }
}

QString editorGetSelectedText(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return {};
    case Kind::View:
    case Kind::MessageView:
        return selectionText(sci(component));
    default:
        fail(u"2017010906");
    }
}

QObject *editorGetDocument(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return nullptr;
    case Kind::View:
        return docOf(component);
    case Kind::MessageView:
        // A message view has no EditDocument, so it stands in for its own document; the result can
        // be passed back to calls such as editorAppendLine or editorClear.
        return component;
    default:
        fail(u"2017010907");
    }
}

// Blank means nothing but white space, so a text of spaces and line breaks counts, as does a null
// component.
bool editorIsBlank(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return true;
    case Kind::View:
        if (!docOf(component))
            return blankText(sci(component)->text());
        return linesAreBlank(docOf(component));
    case Kind::MessageView:
        return blankText(sci(component)->text());
    default:
        fail(u"2017010908");
    }
}

bool editorIsReadOnly(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return false;
    case Kind::View:
    case Kind::MessageView:
        return sci(component)->isReadOnly();
    case Kind::Document:
        // kindOf has already matched the type with qobject_cast, so the static cast holds.
        return static_cast<EditDocument *>(component)->isReadOnly();
    default:
        fail(u"2017010909");
    }
}

bool editorSelectionAvailable(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return false;
    case Kind::View:
    case Kind::MessageView:
        return !selectionEmpty(sci(component));
    default:
        fail(u"2017010910");
    }
}

void editorRedo(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::MessageView:
        sci(component)->redo();
        return;
    default:
        fail(u"2017010911");
    }
}

void editorSelectAll(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::MessageView:
        sci(component)->selectAll(true);
        return;
    default:
        // Combo boxes are served only by this operation. One that is not editable has no line
        // edit; the call then does nothing rather than throw.
        if (auto *combo = qobject_cast<QComboBox *>(component)) {
            if (combo->lineEdit())
                combo->lineEdit()->selectAll();
            return;
        }
        fail(u"2017010912");
    }
}

void editorUndo(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::MessageView:
        sci(component)->undo();
        return;
    default:
        fail(u"2017010913");
    }
}

void editorClear(QObject *component)
{
    switch (kindOf(component)) {
    case Kind::None:
        return;
    case Kind::View:
    case Kind::Document:
        // A view without an EditDocument is left unchanged, with no error.
        if (EditDocument *doc = docOf(component))
            doc->clearLines();
        return;
    case Kind::MessageView: {
        QsciScintilla *view = sci(component);
        const bool readOnly = view->isReadOnly();
        // As with appending, clearing has no effect on a read-only editor, so the state is lifted
        // and restored around it.
        view->setReadOnly(false);
        view->clear();
        view->setReadOnly(readOnly);
        return;
    }
    default:
        fail(u"2017010914");
    }
}

namespace {
// Copy, cut and paste: the editors' own, a widget's slot of that name for
// other windowed controls, nothing for anything else.
void clipboardOperation(QObject *component, const char *slot)
{
    switch (kindOf(component)) {
    case Kind::View:
    case Kind::MessageView:
        QMetaObject::invokeMethod(component, slot);
        return;
    case Kind::Other:
        // indexOfMethod wants the full signature, so "copy" is looked up as "copy()". The check
        // keeps Qt from warning about widgets that have no such method.
        if (component->isWidgetType() && component->metaObject()->indexOfMethod(QByteArray(slot) + "()") >= 0)
            QMetaObject::invokeMethod(component, slot);
        return;
    // Null components and bare documents are passed over in silence; unlike the other dispatching
    // calls, this one does not throw for an unsuitable kind.
    default:
        return;
    }
}
} // namespace

void editorCopy(QObject *component)
{
    clipboardOperation(component, "copy");
}

void editorCut(QObject *component)
{
    clipboardOperation(component, "cut");
}

void editorPaste(QObject *component)
{
    clipboardOperation(component, "paste");
}

// ---- caret and lines ----

CaretPosition editViewGetCaretPosition(QsciScintilla *view)
{
    CaretPosition p;
    if (!view)
        return p;
    qsci::lineCharacterFromPosition(view, view->SendScintilla(Base::SCI_GETCURRENTPOS), p.line, p.character);
    return p;
}

int getCaretLine(QsciScintilla *view)
{
    return view ? editViewGetCaretPosition(view).line : -1;
}

int getLineStartOffset(EditDocument *doc, int line)
{
    if (!doc || line < 0 || line >= doc->lineCount())
        return -1;
    return doc->lineStartOffset(line);
}

int getMarkerPosition(EditMarkerSet *markers, const QString &name)
{
    if (!markers)
        return 0;
    const int offset = markers->offset(name);
    // A missing mark and a mark at the very start both give 0; callers that must tell them apart
    // need EditMarkerSet::contains.
    return offset < 0 ? 0 : offset;
}

// Stops at the first line with a visible character. A null document and one without lines are
// blank.
bool linesAreBlank(EditDocument *doc)
{
    if (!doc)
        return true;
    for (int i = 0; i < doc->lineCount(); ++i) {
        if (!blankText(doc->lineText(i)))
            return false;
    }
    return true;
}

bool clampOffsetToLine(EditDocument *doc, int offset, int &out)
{
    const int line = doc->lineFromOffset(offset);
    const int start = doc->lineStartOffset(line);
    const int length = doc->lineLength(line);
    // The end is inclusive because a caret may stand after the last character: on a line starting
    // at 10 with 4 characters, offsets 10 to 14 are kept as they are.
    if (offset >= start && offset <= start + length) {
        out = offset;
        return true;
    }
    out = start + length + 1;
    return false;
}

bool editViewSetCaretOffset(QsciScintilla *view, int offset, uint32_t options)
{
    EditDocument *doc = EditDocument::ofView(view);
    // An offset equal to characterCount is allowed, as it puts the caret at the end of the text.
    if (!doc || offset < 0 || offset > doc->characterCount())
        return false;
    int target = offset;
    clampOffsetToLine(doc, offset, target);
    const long position = doc->positionFromOffset(target);
    // Unfolds the target line if it lies in a closed fold, so the caret does not end up on a
    // hidden line.
    view->SendScintilla(Base::SCI_ENSUREVISIBLE, doc->lineFromOffset(target));
    // With bit 2 the anchor moves along and nothing stays selected. Without it only the caret
    // moves, so the text between the old anchor and the target becomes selected.
    if (options & 2)
        view->SendScintilla(Base::SCI_SETEMPTYSELECTION, position);
    else
        view->SendScintilla(Base::SCI_SETCURRENTPOS, position);
    // The caller's bit 1 alone is not enough: the program flag must be set too, and prg and its
    // ifc must exist. The return value does not tell whether a flash was shown.
    const bool flash = (options & 1) && prg && prg->ifc && (prg->ifc->flags4 & kFlags4LineFlash);
    if (flash) {
        // The colour is held as 0x00BBGGRR, with red in the low byte. The fallback 0x8000 thus
        // gives red 0, green 128 and blue 0.
        const uint32_t bgr = prg->cfg ? uint32_t(prg->cfg->focusLineBgColor) : 0x8000;
        documentsPort().addFlashLine(view, doc, target, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
        view->viewport()->update();
    }
    return true;
}

void editViewGoToLine(QsciScintilla *view, int line, int character, uint32_t options)
{
    EditDocument *doc = EditDocument::ofView(view);
    if (!view || !doc)
        return;
    // A negative line means the line the caret is on, so a caller can move within it by giving
    // only a character.
    if (line < 0)
        line = getCaretLine(view);
    // Uses the view's line count, not the document's, so the empty line after a final break can be
    // reached as well.
    if (line < 0 || line >= qsci::lineCount(view))
        return;
    int target = doc->lineStartOffset(line);
    // Limits the character to the line's text: start 10, length 4 and character 9 give 14. A
    // negative character means the line start.
    if (character >= 0)
        target += std::min(character, doc->lineLength(line));
    // Only the flash bit is handed on. Bit 2 means "do not scroll" here but "leave no selection"
    // in the called function, so passing options whole would mix the two.
    editViewSetCaretOffset(view, target, options & 1);
    if (!(options & 2))
        view->SendScintilla(Base::SCI_SCROLLCARET);
    if (!(options & 4))
        documentsPort().focusControl(view);
}

// Takes the character before the line, the reverse of editViewGoToLine. False means a null view or
// an exception; a line outside the text is ignored there and still yields true.
bool editViewGoToLineSafe(QsciScintilla *view, int character, int line, uint32_t options)
{
    if (!view)
        return false;
    try {
        editViewGoToLine(view, line, character, options);
    } catch (...) {
        return false;
    }
    return true;
}

bool editViewSetTopLine(QsciScintilla *view, int line)
{
    if (!view || line < 0)
        return false;
    view->setFirstVisibleLine(line);
    return true;
}

void editViewBackspaceOrUnindent(QsciScintilla *view)
{
    // At the start of a line there is nothing to unindent; joining the line
    // to the one above is not what a snippet's backspace means.
    const long caret = view->SendScintilla(Base::SCI_GETCURRENTPOS);
    const long line = view->SendScintilla(Base::SCI_LINEFROMPOSITION, caret);
    if (caret == view->SendScintilla(Base::SCI_POSITIONFROMLINE, line))
        return;
    // Scintilla chooses what goes: within the indentation, if the view has backspace unindenting
    // on, one indent step, otherwise one character or the selection.
    view->SendScintilla(Base::SCI_DELETEBACK);
}

// Replays the text as if typed: carriage return, tab and backspace run editor commands, so the
// view's line break, tab and indent settings apply, and the runs between them are inserted as they
// stand. "a\r\nb" becomes "a", one new line, "b".
void editViewInsertText(QsciScintilla *view, const char16_t *text, uint32_t options)
{
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc || !text)
        return;
    QString typed = QString::fromUtf16(text);
    // Option 0x80 separates the new text from a word before the caret: after "foo" the text "bar"
    // goes in as " bar". At a line start or after white space nothing is added.
    if (options & 0x80) {
        const CaretPosition caret = editViewGetCaretPosition(view);
        if (caret.character > 0) {
            const QString line = doc->lineText(caret.line);
            const bool afterSpace = caret.character <= line.size() && line.at(caret.character - 1).isSpace();
            if (!afterSpace)
                typed.prepend(u' ');
        }
    }
    qsizetype runStart = 0;
    auto flushRun = [&](qsizetype end) {
        // Skips empty runs, because replacing the selection with an empty string would delete what
        // is selected.
        if (end > runStart) {
            const QByteArray bytes = typed.mid(runStart, end - runStart).toUtf8();
            view->SendScintilla(Base::SCI_REPLACESEL, 0UL, bytes.constData());
        }
    };
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c != u'\r' && c != u'\t' && c != QChar(8))
            continue;
        flushRun(i);
        if (c == u'\r') {
            view->SendScintilla(Base::SCI_NEWLINE);
            // A line feed right after the carriage return belongs to the same break and is
            // skipped. A lone line feed is no command and stays in its run.
            if (i + 1 < typed.size() && typed.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\t') {
            view->SendScintilla(Base::SCI_TAB);
        } else {
            editViewBackspaceOrUnindent(view);
        }
        runStart = i + 1;
    }
    flushRun(typed.size());
}

QString getEditViewSelectedText(QsciScintilla *view)
{
    return view ? selectionText(view) : QString();
}

void setBCEditorCaret(QsciScintilla *editor, int line, int character, uint32_t options)
{
    if (!editor)
        return;
    long position = 0;
    if (line != 0 || character != 0)
        position = std::max(0L, qsci::positionFromLineCharacter(editor, line, character));
    editor->SendScintilla(Base::SCI_GOTOPOS, position);
    if (!(options & 4))
        documentsPort().focusControl(editor);
}

void setDocumentLines(EditDocument *doc, const PointerArrayManagerT<StrStoreW> &strings)
{
    if (!doc)
        return;
    QStringList lines;
    for (uint32_t i = 0; i < strings.logicalLength(); ++i) {
        // Null entries are dropped, so "a", null, "b" makes two lines. setEditorLines keeps such
        // an entry as an empty line.
        if (strings.items[i])
            lines.append(strings.items[i]->toQString());
    }
    doc->setLines(lines);
}

void setEditorLines(QsciScintilla *editor, const PointerArrayManagerT<StrStoreW> &strings)
{
    if (!editor)
        return;
    QString text;
    for (uint32_t i = 0; i < strings.logicalLength(); ++i) {
        if (strings.items[i])
            text += strings.items[i]->toQString();
        // Put after null entries too, so line numbers match the indexes in the list, and after the
        // last entry, so the text ends with a break.
        text += u'\n';
    }
    const bool readOnly = editor->isReadOnly();
    editor->setReadOnly(false);
    editor->setText(text);
    editor->setReadOnly(readOnly);
}

void loadDocumentLines(EditDocument *doc, FileStoreW &store, uint32_t options)
{
    // Cleared before the document is tested, so a null document leaves an empty store and not the
    // previous lines.
    store.clear();
    if (!doc)
        return;
    int count = doc->lineCount();
    // Bit 1 asks for the beginning only: a document of 100 lines yields 25, one of 10 yields 10.
    if (options & 1)
        count = std::min(count, 25);
    for (int i = 0; i < count; ++i) {
        const QString line = doc->lineText(i);
        store.lines().appendPointer(new StrStoreW(line));
    }
}

QString getLMDLineText(QsciScintilla *view, int line)
{
    EditDocument *doc = EditDocument::ofView(view);
    return doc ? doc->lineText(line) : QString();
}

// Reads the view's own bytes, so it also works where no EditDocument exists. Lines are counted as
// a list: the empty line after a final break is outside the range and gives empty text, just like
// a bad index.
QString getBCLineText(QsciScintilla *editor, int line)
{
    if (!editor || line < 0 || line >= messageLineCount(editor))
        return {};
    const long start = editor->SendScintilla(Base::SCI_POSITIONFROMLINE, line);
    const long end = editor->SendScintilla(Base::SCI_GETLINEENDPOSITION, line);
    // The range call also writes a NUL after the last byte; it lands in the terminator byte that
    // QByteArray keeps beyond its size.
    QByteArray bytes(int(end - start), Qt::Uninitialized);
    if (end > start)
        editor->SendScintilla(Base::SCI_GETTEXTRANGE, start, end, bytes.data());
    return QString::fromUtf8(bytes);
}

void setLineMark(EditMarkerSet &marks, int line, int kind)
{
    const QString name = u"line"_qs + QString::number(line);
    // Removed before the line is checked, so a line outside the text loses its old mark and gets
    // no new one.
    marks.remove(name);
    EditDocument *doc = marks.document();
    const int start = doc ? doc->lineStartOffset(line) : -1;
    if (start >= 0)
        marks.add(name, start, kind);
}

// Looks at the first two lines, which allows for an XML declaration above the doctype. The doctype
// must open its line without leading spaces and have "xhtml" on that same line; one that reaches
// "xhtml" only on its next line is not recognised.
bool isXHTMLDoctype(EditDocument *doc)
{
    for (int line = 0; doc && line < std::min(2, doc->lineCount()); ++line) {
        const QString text = doc->lineText(line);
        if (text.startsWith(u"<!doctype"_qs, Qt::CaseInsensitive) && text.contains(u"xhtml"_qs, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
