/*
 * Wraps one Scintilla document that can exist without a view or be shown in several. Messages to
 * the document go through sci(), which borrows a host editor from the shared pool, while symbols,
 * colours and lexers are set on each view by showInView. Named marks, bookmarks and flashes are
 * kept as Scintilla marker handles, so they follow their lines through edits. A view is tied to
 * its document by a property and by the Scintilla document pointer, and the pointer decides. The
 * modified state joins Scintilla's save point with a flag of our own.
 */
#include "documents/editor/editdocument.h"

#include "documents/editor/edithostpool.h"
#include "documents/editor/positions.h"
#include "documents/schemes/schemelibrary.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
using Base = QsciScintillaBase;
// Both arrays are indexed by a line mark's data minus 1: data 2 takes index 1, the amber right
// triangle.
constexpr int kMarkerSymbols[3] = {QsciScintilla::Circle, QsciScintilla::RightTriangle, QsciScintilla::SmallRectangle};
constexpr unsigned kMarkerColours[3] = {0x0000D0, 0x00C0F0, 0x808080}; // 0xBBGGRR: red, amber, grey
constexpr unsigned kBookmarkFore = 0xFFFFFF;
constexpr unsigned kBookmarkBack = 0x800000; // navy
// The lexer property naming the schemes (and their generation) it was made for.
constexpr const char *kLexerSchemeProperty = "qx_scheme";
// Scintilla's keyword lists 0..KEYWORDSET_MAX.
constexpr int kKeywordSets = 9;

// The generation is part of the key, so a lexer made before the library's generation changed no
// longer matches and is made anew. The line feeds keep the two names apart.
QString lexerKey(const QString &syntax, const QString &color)
{
    return syntax.toLower() + u'\n' + color.toLower() + u'\n' +
           QString::number(SchemeLibrary::instance().generation());
}

// Scintilla keeps the lexing language, keyword lists and lexer properties
// with the document, the styles with the view: a view that already has the
// right lexer only hands these to the document it is given. Its text is then
// styled as it is shown rather than all at once.
void giveLexerToDocument(QsciScintilla *view, QsciLexer *lexer)
{
    // A lexer is selected by its language name when it has one, otherwise by its number.
    if (lexer->lexer())
        view->SendScintilla(Base::SCI_SETLEXERLANGUAGE, 0UL, lexer->lexer());
    else
        view->SendScintilla(Base::SCI_SETLEXER, lexer->lexerId());
    view->SendScintilla(Base::SCI_SETPROPERTY, "fold", "1");
    view->SendScintilla(Base::SCI_SETPROPERTY, "fold.html", "1");
    // QScintilla counts keyword sets from 1 and Scintilla from 0, so keywords(1) goes to list 0. A
    // missing set is sent as an empty string, so that no words of an earlier scheme stay in the
    // document.
    for (int set = 0; set < kKeywordSets; ++set) {
        const char *words = lexer->keywords(set + 1);
        view->SendScintilla(Base::SCI_SETKEYWORDS, set, words ? words : "");
    }
    lexer->refreshProperties();
}
} // namespace

// ---- EditMarkerSet ----

int EditMarkerSet::markerNumber(int data) const
{
    // Set 0 has one marker for all its marks and ignores data. Bookmarks map data 0 to 9 onto ten
    // markers, line marks data 1 to 3 onto three; values outside are clamped, so line data 5 is
    // drawn like 3.
    if (m_set == 0)
        return kMessageMarker;
    if (m_set == EditDocument::kBookmarks)
        return kFirstBookmarkMarker + std::clamp(data, 0, 9);
    return kFirstLineMarker + std::clamp(data, 1, 3) - 1;
}

bool EditMarkerSet::add(const QString &name, int offset, int data)
{
    EditDocument *doc = m_doc;
    // An offset equal to the character count is the end of the text and is allowed. A refused
    // offset returns before remove, so an existing mark of that name stays.
    if ( offset < 0 || offset > doc->characterCount())
        return false;
    remove(name);
    const int line = doc->lineFromOffset(offset);
    const int handle = int(doc->sci(Base::SCI_MARKERADD, line, markerNumber(data)));
    if (handle < 0)
        return false;
    // Scintilla's marker follows only the line, so the column is kept beside it: offset 25 on a
    // line that starts at 20 is stored as column 5.
    m_marks[name] = Mark{handle, offset - doc->lineStartOffset(line), data};
    return true;
}

int EditMarkerSet::line(const QString &name) const
{
    const auto it = m_marks.find(name);
    if (it == m_marks.end())
        return -1;
    return int(m_doc->sci(Base::SCI_MARKERLINEFROMHANDLE, it->second.handle));
}

int EditMarkerSet::offset(const QString &name) const
{
    const int at = line(name);
    if (at < 0)
        return -1;
    EditDocument *doc = m_doc;
    // The line may have become shorter since the mark was set: column 12 on a line now 4
    // characters long gives its end, column 4.
    const int column = std::min(m_marks.at(name).column, doc->lineLength(at));
    return doc->lineStartOffset(at) + column;
}

int EditMarkerSet::dataAtLine(int lineNumber) const
{
    // With several marks on the line, the first in the container's order answers.
    for (const auto &[name, mark] : m_marks) {
        if (m_doc->sci(Base::SCI_MARKERLINEFROMHANDLE, mark.handle) == lineNumber)
            return mark.data;
    }
    return 0;
}

bool EditMarkerSet::remove(const QString &name)
{
    const auto it = m_marks.find(name);
    if (it == m_marks.end())
        return false;
    m_doc->sci(Base::SCI_MARKERDELETEHANDLE, it->second.handle);
    m_marks.erase(it);
    return true;
}

QStringList EditMarkerSet::names() const
{
    QStringList list;
    for (const auto &[name, mark] : m_marks)
        list.append(name);
    return list;
}

void EditMarkerSet::clear()
{
    // Deletes handle by handle, because the sets share one document and a general delete would
    // take the marks of the others too.
    for (const auto &[name, mark] : m_marks)
        m_doc->sci(Base::SCI_MARKERDELETEHANDLE, mark.handle);
    m_marks.clear();
}

// ---- EditDocument ----

EditDocument::EditDocument(QObject *parent)
    : QObject(parent), m_pool(EditHostPool::shared()), m_messageMarks(this, 0), m_lineMarks(this, 1),
      m_bookmarks(this, kBookmarks)
{
    // The pointer must exist before the next two calls, as sci() addresses the document by it.
    m_pointer = m_pool->createDocument(this);
    sci(Base::SCI_SETCODEPAGE, Base::SC_CP_UTF8);
    setLineBreak(kCrLf);
}

EditDocument::~EditDocument()
{
    // Views keep the Scintilla document alive; they must not keep our marks.
    // (Views are moved by pointer alone: QsciDocument's own bookkeeping of a
    // view is not kept in step with documents it never saw.)
    for (const QPointer<QsciScintilla> &view : m_views) {
        if (!view)
            continue;
        // The property may already name another document that took over the view; then it is left
        // alone.
        if (view->property(kViewDocumentProperty).value<QObject *>() == this)
            view->setProperty(kViewDocumentProperty, QVariant());
        // A null pointer makes Scintilla give the view a new empty document, so the view stays
        // usable.
        if (showsThis(view))
            view->SendScintilla(Base::SCI_SETDOCPOINTER, 0UL, 0L);
    }
    // Comes last, since showsThis above still compares the views with this pointer.
    m_pool->releaseDocument(m_pointer);
}

// The Use object holds the host for this document until the message has returned. No view is
// needed, so documents that are not shown can be read and edited as well.
long EditDocument::sci(unsigned int message, unsigned long wParam, long lParam) const
{
    const EditHostPool::Use use(*m_pool, m_pointer);
    return use.host()->SendScintilla(message, wParam, lParam);
}

QsciScintilla *EditDocument::host() const
{
    return m_pool->hostFor(m_pointer);
}

bool EditDocument::showsThis(const QsciScintilla *view) const
{
    // Asks Scintilla itself rather than the property, as a view can be given another document
    // without this object knowing.
    return view && view->SendScintilla(Base::SCI_GETDOCPOINTER) == m_pointer;
}

void EditDocument::hostTextChanged()
{
    emit textChanged();
}

void EditDocument::hostModificationChanged(bool)
{
    // Undo back to the save point does not end a forced change: the text
    // there is no longer the file's (a tool's output, an undone major
    // change), so only setModified(false) ends it.
    emit modificationChanged(isModified());
}

void EditDocument::showInView(QsciScintilla *view)
{
    if (!view)
        return;
    // The program shows no annotations; while Scintilla shows them, a wrapping
    // view lays out every line of a document it is given and of each restyle.
    if (view->annotationDisplay() != QsciScintilla::AnnotationHidden)
        view->setAnnotationDisplay(QsciScintilla::AnnotationHidden);
    view->setUtf8(true);
    // Setting the same pointer again would make Scintilla drop the view's selection.
    if (!showsThis(view))
        view->SendScintilla(Base::SCI_SETDOCPOINTER, 0UL, m_pointer);
    view->setProperty(kViewDocumentProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    // Marks belong to the document, but their symbols and colours belong to the view, so every
    // view that is given the document needs the definitions.
    for (int kind = 0; kind < 3; ++kind) {
        const int marker = EditMarkerSet::kFirstLineMarker + kind;
        view->markerDefine(QsciScintilla::MarkerSymbol(kMarkerSymbols[kind]), marker);
        view->SendScintilla(Base::SCI_MARKERSETBACK, marker, long(kMarkerColours[kind]));
    }
    // Message marks are there only to follow their line through edits; nothing is drawn for them.
    view->markerDefine(QsciScintilla::Invisible, EditMarkerSet::kMessageMarker);
    for (int digit = 0; digit < 10; ++digit) {
        const int marker = EditMarkerSet::kFirstBookmarkMarker + digit;
        // SC_MARK_CHARACTER plus a character code draws that character, so bookmark 3 shows the
        // digit 3.
        view->SendScintilla(Base::SCI_MARKERDEFINE, marker, long(Base::SC_MARK_CHARACTER + '0' + digit));
        view->SendScintilla(Base::SCI_MARKERSETFORE, marker, long(kBookmarkFore));
        view->SendScintilla(Base::SCI_MARKERSETBACK, marker, long(kBookmarkBack));
    }
    // Margin 1 shows the three line marks (0x7) and the ten bookmarks (0x3FF), each mask shifted
    // to its first marker number.
    view->SendScintilla(Base::SCI_SETMARGINMASKN, 1,
                        long((0x7 << EditMarkerSet::kFirstLineMarker) | (0x3FF << EditMarkerSet::kFirstBookmarkMarker)));
    view->SendScintilla(Base::SCI_MARKERDEFINE, EditMarkerSet::kFlashMarker, long(Base::SC_MARK_BACKGROUND));
    view->SendScintilla(Base::SCI_INDICSETSTYLE, kFlashIndicator, long(Base::INDIC_TEXTFORE));
    applyFlashColours(view);
    view->setMarginWidth(1, 14);
    // Must follow the change of document pointer, because the lexing language and keywords go to
    // the document the view holds at that moment.
    applySchemeToView(view);
    // Each view is listed once. A view that later shows another document stays in the list, and
    // views() filters it out by its pointer.
    const bool known = std::any_of(m_views.begin(), m_views.end(), [view](const auto &v) { return v == view; });
    if (!known)
        m_views.emplace_back(view);
    // A shown document keeps its host: the host reports what views change.
    m_pool->keepHost(m_pointer);
}

QList<QsciScintilla *> EditDocument::views() const
{
    QList<QsciScintilla *> shown;
    // Deleted views have become null pointers and fail showsThis, like those that moved to another
    // document.
    for (const QPointer<QsciScintilla> &view : m_views) {
        if (showsThis(view))
            shown.append(view.data());
    }
    return shown;
}

bool EditDocument::isShown() const
{
    return std::any_of(m_views.begin(), m_views.end(), [this](const auto &view) { return showsThis(view); });
}

// ---- line flash ----

void EditDocument::applyFlashColours(QsciScintilla *view) const
{
    view->SendScintilla(Base::SCI_MARKERSETBACK, EditMarkerSet::kFlashMarker, long(m_flashBack));
    view->SendScintilla(Base::SCI_INDICSETFORE, kFlashIndicator, long(m_flashText));
}

int EditDocument::flashLine(int line, uint32_t background, uint32_t textColour)
{
    // Tests Scintilla's own line count, so the empty line after a final line break can be flashed
    // too.
    if (line < 0 || line >= scintillaLineCount())
        return -1;
    // Scintilla takes 0xBBGGRR; a higher byte such as alpha is cut off. The colours are kept per
    // document, so a new flash also recolours those still showing.
    m_flashBack = background & 0xFFFFFF;
    m_flashText = textColour & 0xFFFFFF;
    for (QsciScintilla *view : views())
        applyFlashColours(view);
    const int handle = int(sci(Base::SCI_MARKERADD, line, EditMarkerSet::kFlashMarker));
    if (handle < 0)
        return -1;
    const long start = sci(Base::SCI_POSITIONFROMLINE, line);
    // The end position lies before the line break, so only the visible text is coloured.
    const long end = sci(Base::SCI_GETLINEENDPOSITION, line);
    sci(Base::SCI_SETINDICATORCURRENT, kFlashIndicator);
    sci(Base::SCI_INDICATORFILLRANGE, start, end - start);
    m_flashes.push_back(handle);
    return handle;
}

int EditDocument::flashedLine(int handle) const
{
    // Only handles returned by flashLine and not yet removed are answered; those of other marks
    // give -1.
    if (std::find(m_flashes.begin(), m_flashes.end(), handle) == m_flashes.end())
        return -1;
    return int(sci(Base::SCI_MARKERLINEFROMHANDLE, handle));
}

void EditDocument::unflashLine(int handle)
{
    const auto it = std::find(m_flashes.begin(), m_flashes.end(), handle);
    if (it == m_flashes.end())
        return;
    // Asked before the marker is deleted, since the handle leads to no line afterwards.
    const int line = int(sci(Base::SCI_MARKERLINEFROMHANDLE, handle));
    sci(Base::SCI_MARKERDELETEHANDLE, handle);
    m_flashes.erase(it);
    sci(Base::SCI_SETINDICATORCURRENT, kFlashIndicator);
    // The indicator follows edits of the line's text; once no flash is
    // left, none of it may stay anywhere.
    if (m_flashes.empty()) {
        sci(Base::SCI_INDICATORCLEARRANGE, 0, sci(Base::SCI_GETLENGTH));
    } else if (line >= 0) {
        const long start = sci(Base::SCI_POSITIONFROMLINE, line);
        sci(Base::SCI_INDICATORCLEARRANGE, start, sci(Base::SCI_GETLINEENDPOSITION, line) - start);
    }
}

void EditDocument::applySchemeToView(QsciScintilla *view) const
{
    const QString key = lexerKey(m_syntaxScheme, m_colorScheme);
    QsciLexer *current = view->lexer();
    // A lexer counts as ours only when the view is its parent and it carries our property. Any
    // other lexer is neither reused nor deleted here.
    const bool ours = current && current->parent() == view && current->property(kLexerSchemeProperty).isValid();
    if (ours && current->property(kLexerSchemeProperty).toString() == key) {
        giveLexerToDocument(view, current);
    } else {
        // When the library makes no lexer, the null goes to setLexer and the view shows plain
        // text.
        QsciLexer *lexer = SchemeLibrary::instance().createLexer(m_syntaxScheme, m_colorScheme, view);
        if (lexer) {
            lexer->setProperty(kLexerSchemeProperty, key);
            // The view's font is the editor font its look gave it.
            SchemeLibrary::applyBaseFont(lexer, view->font());
        }
        // The new lexer is set before the old one is deleted, so the view never works with a
        // deleted lexer.
        view->setLexer(lexer);
        // A view keeps one lexer of ours: the one it replaces goes.
        if (ours)
            delete current;
    }
    // Comes after the lexer, because setLexer puts the lexer's own word characters in place.
    if (!m_wordSeparators.isEmpty())
        view->SendScintilla(Base::SCI_SETWORDCHARS, 0UL,
                            SchemeLibrary::wordCharactersFromSeparators(m_wordSeparators).toLatin1().constData());
}

void EditDocument::setActiveSyntaxScheme(const QString &name)
{
    // With no view showing the document the call goes through even for the same name, and the
    // signal is sent.
    if (name == m_syntaxScheme && !views().isEmpty())
        return;
    m_syntaxScheme = name;
    for (QsciScintilla *view : views())
        applySchemeToView(view);
    emit syntaxSchemeChanged(name);
}

void EditDocument::setWordSeparators(const QString &separators)
{
    // Kept as well as sent, because applySchemeToView has to send the characters again after each
    // lexer change.
    m_wordSeparators = separators;
    const QByteArray chars = SchemeLibrary::wordCharactersFromSeparators(separators).toLatin1();
    sci(Base::SCI_SETWORDCHARS, 0UL, reinterpret_cast<long>(chars.constData()));
    for (QsciScintilla *view : views())
        view->SendScintilla(Base::SCI_SETWORDCHARS, 0UL, chars.constData());
}

// ---- text ----

int EditDocument::scintillaLineCount() const
{
    return int(sci(Base::SCI_GETLINECOUNT));
}

// Scintilla counts an empty line after a final line break, which is left out here: "a\r\nb\r\n"
// has 3 lines there and 2 here. An empty text has 0 lines.
int EditDocument::lineCount() const
{
    const int n = scintillaLineCount();
    const long lastStart = sci(Base::SCI_POSITIONFROMLINE, n - 1);
    return sci(Base::SCI_GETLENGTH) == lastStart ? n - 1 : n;
}

QString EditDocument::lineText(int line) const
{
    if (line < 0 || line >= lineCount())
        return {};
    const long start = sci(Base::SCI_POSITIONFROMLINE, line);
    const long end = sci(Base::SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        return {};
    // The pointer leads into Scintilla's buffer and holds only until the text changes, so the
    // bytes are converted at once.
    const char *bytes = reinterpret_cast<const char *>(sci(Base::SCI_GETRANGEPOINTER, start, end - start));
    return QString::fromUtf8(bytes, end - start);
}

int EditDocument::lineLength(int line) const
{
    return qsci::lineLength(host(), line);
}

int EditDocument::characterCount() const
{
    return qsci::characterCount(host());
}

int EditDocument::lineStartOffset(int line) const
{
    return qsci::lineStartOffset(host(), line);
}

int EditDocument::lineFromOffset(int offset) const
{
    return qsci::lineFromOffset(host(), offset);
}

// Positions count the bytes of the UTF-8 text, offsets its characters: after a leading "é", offset
// 1 is position 2. Offsets must pass through here before they go into a Scintilla message.
long EditDocument::positionFromOffset(int offset) const
{
    return qsci::positionFromOffset(host(), offset);
}

int EditDocument::offsetFromPosition(long position) const
{
    return qsci::offsetFromPosition(host(), position);
}

long EditDocument::positionFromLineCharacter(int line, int character) const
{
    return qsci::positionFromLineCharacter(host(), line, character);
}

QString EditDocument::text() const
{
    return QString::fromUtf8(utf8Text());
}

QByteArray EditDocument::utf8Text() const
{
    const long length = sci(Base::SCI_GETLENGTH);
    const char *bytes = reinterpret_cast<const char *>(sci(Base::SCI_GETCHARACTERPOINTER));
    // Copies the bytes, so the result stays valid when the text is edited or the document deleted.
    return QByteArray(bytes, length);
}

QByteArray EditDocument::utf8View() const
{
    const long length = sci(Base::SCI_GETLENGTH);
    // Wraps Scintilla's buffer without a copy. The result may be used only until the next change
    // of the text and while the document lives; use utf8Text to keep it longer.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(sci(Base::SCI_GETCHARACTERPOINTER)), length);
}

void EditDocument::setText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Clearing and appending form one undo step, so a single undo brings the old text back. In a
    // read-only document Scintilla refuses both edits; setUtf8Text does replace the text there,
    // but drops the undo history.
    sci(Base::SCI_BEGINUNDOACTION);
    sci(Base::SCI_CLEARALL);
    sci(Base::SCI_APPENDTEXT, bytes.size(), reinterpret_cast<long>(bytes.constData()));
    sci(Base::SCI_ENDUNDOACTION);
}

void EditDocument::setUtf8Text(const QByteArray &bytes)
{
    // Bookmarks stay at their line and character when the whole text is
    // replaced (a reload); those past the new end go.
    struct Kept {
        QString name;
        int line;
        int column;
    };
    // Lines and columns are read before the text goes, because the marker handles mean nothing for
    // the new text.
    std::vector<Kept> kept;
    for (const QString &name : m_bookmarks.names()) {
        const int line = m_bookmarks.line(name);
        if (line >= 0)
            kept.push_back({name, line, m_bookmarks.offset(name) - lineStartOffset(line)});
    }
    m_bookmarks.clear();
    replaceUtf8Text(bytes);
    for (const Kept &mark : kept) {
        if (mark.line >= lineCount())
            continue;
        const int column = std::min(mark.column, lineLength(mark.line));
        // The name read as a number is the bookmark's digit: "3" gives data 3, and a name that is
        // no number gives 0.
        m_bookmarks.add(mark.name, lineStartOffset(mark.line) + column, mark.name.toInt());
    }
}

void EditDocument::replaceUtf8Text(const QByteArray &bytes)
{
    // One host for the whole load: its event mask is set and put back.
    const EditHostPool::Use use(*m_pool, m_pointer);
    QsciScintilla *load = use.host();
    // Read-only state, undo collection and event mask are noted here and put back below, so a load
    // leaves them as it found them.
    const bool readOnly = isReadOnly();
    const unsigned long collecting = load->SendScintilla(Base::SCI_GETUNDOCOLLECTION) != 0 ? 1UL : 0UL;
    // Must be worked out before the text is cleared. Only an empty text replaced by an empty one
    // counts as no change.
    const bool changes = !bytes.isEmpty() || load->SendScintilla(Base::SCI_GETLENGTH) > 0;
    // The host reports the loading edits to nobody (QScintilla would copy
    // the whole text for the accessibility layer); one textChanged follows.
    const long mask = load->SendScintilla(Base::SCI_GETMODEVENTMASK);
    load->SendScintilla(Base::SCI_SETMODEVENTMASK, 0UL);
    // Scintilla ignores edits of a read-only document, so the state is lifted for the load.
    load->SendScintilla(Base::SCI_SETREADONLY, 0UL);
    load->SendScintilla(Base::SCI_SETUNDOCOLLECTION, 0UL);
    load->SendScintilla(Base::SCI_CLEARALL);
    load->SendScintilla(Base::SCI_APPENDTEXT, bytes.size(), bytes.constData());
    load->SendScintilla(Base::SCI_SETUNDOCOLLECTION, collecting);
    // Earlier undo steps would refer to text that is gone. Emptying the buffer also puts
    // Scintilla's save point here, so the loaded text counts as unmodified unless m_forcedModified
    // is set.
    load->SendScintilla(Base::SCI_EMPTYUNDOBUFFER);
    load->SendScintilla(Base::SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    load->SendScintilla(Base::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    // Sent after everything is put back, so receivers find the document in its normal state and
    // may edit it.
    if (changes)
        emit textChanged();
}

void EditDocument::appendLine(QStringView line)
{
    appendLines({line.toString()});
}

void EditDocument::appendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QByteArray breakBytes = lineBreakText().toLatin1();
    QByteArray bytes;
    const long length = sci(Base::SCI_GETLENGTH);
    // A last line without a break gets one first: "a" with "b" appended becomes "a\r\nb\r\n" under
    // CR LF. Each appended line ends with a break, so the next call can go straight on.
    if (length > 0) {
        const int last = int(sci(Base::SCI_GETCHARAT, length - 1));
        if (last != '\n' && last != '\r')
            bytes += breakBytes;
    }
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += breakBytes;
    }
    // Sent as one block, which makes a single insertion however many lines there are.
    sci(Base::SCI_APPENDTEXT, bytes.size(), reinterpret_cast<long>(bytes.constData()));
}

void EditDocument::clearLines()
{
    sci(Base::SCI_CLEARALL);
}

void EditDocument::setLines(const QStringList &lines)
{
    // Groups the clearing and the append so that one undo restores the old lines. An empty list
    // leaves the text empty.
    beginCompoundEdit();
    clearLines();
    QString all;
    const QString breakText = lineBreakText();
    for (const QString &line : lines)
        all += line + breakText;
    const QByteArray bytes = all.toUtf8();
    sci(Base::SCI_APPENDTEXT, bytes.size(), reinterpret_cast<long>(bytes.constData()));
    endCompoundEdit();
}

void EditDocument::insertText(int offset, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // The message takes no length: Scintilla reads the bytes up to the first zero byte.
    sci(Base::SCI_INSERTTEXT, positionFromOffset(offset), reinterpret_cast<long>(bytes.constData()));
}

// ---- state ----

bool EditDocument::isReadOnly() const
{
    return sci(Base::SCI_GETREADONLY) != 0;
}

void EditDocument::setReadOnly(bool on)
{
    sci(Base::SCI_SETREADONLY, on);
    // Each view is told through its widget too, so that QScintilla's own handling of read-only
    // follows.
    for (QsciScintilla *view : views())
        view->setReadOnly(on);
}

// Checks in order the forced flag, the stored state of a document without a host, and Scintilla's
// save point. The forced flag wins even when undo has returned to the save point.
bool EditDocument::isModified() const
{
    if (m_forcedModified)
        return true;
    // Asked of every open document at idle: no host is moved for it.
    if (!m_pool->isServed(m_pointer))
        return m_unservedModified;
    return sci(Base::SCI_GETMODIFY) != 0;
}

void EditDocument::setModified(bool modified)
{
    const bool before = isModified();
    if (modified) {
        // Scintilla can be told that a text is saved but not that it is changed, so the flag
        // carries this.
        m_forcedModified = true;
    } else {
        // Cleared before the save point is set, so that isModified already answers false for a
        // notification raised by that message.
        m_forcedModified = false;
        sci(Base::SCI_SETSAVEPOINT);
    }
    // Compares the combined state, so marking an already modified document again sends nothing.
    if (before != isModified())
        emit modificationChanged(isModified());
}

bool EditDocument::canUndo() const { return sci(Base::SCI_CANUNDO) != 0; }
bool EditDocument::canRedo() const { return sci(Base::SCI_CANREDO) != 0; }
void EditDocument::undo() { sci(Base::SCI_UNDO); }
void EditDocument::redo() { sci(Base::SCI_REDO); }
void EditDocument::clearUndo() { sci(Base::SCI_EMPTYUNDOBUFFER); }

void EditDocument::setUndoCollection(bool collect)
{
    sci(Base::SCI_SETUNDOCOLLECTION, collect ? 1UL : 0UL);
    // Edits made while collection is off would not be in the history, and undoing older steps
    // would then hit the wrong text.
    if (!collect)
        clearUndo();
}
// Calls may be nested, and the group closes with the outermost endCompoundEdit, so each begin
// needs its end.
void EditDocument::beginCompoundEdit() { sci(Base::SCI_BEGINUNDOACTION); }
void EditDocument::endCompoundEdit() { sci(Base::SCI_ENDUNDOACTION); }

void EditDocument::beginUpdate()
{
    // Only the outermost call stops painting: after two begins and one end the depth is 1 and the
    // views stay frozen.
    if (m_updateDepth++ == 0) {
        for (QsciScintilla *view : views())
            view->setUpdatesEnabled(false);
    }
}

void EditDocument::endUpdate()
{
    // An end without a begin is ignored, so the depth never goes below 0.
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    for (QsciScintilla *view : views()) {
        view->setUpdatesEnabled(true);
        view->viewport()->update();
    }
}

void EditDocument::setLineBreak(LineBreak lineBreak)
{
    m_lineBreak = lineBreak;
    // Indexed by the LineBreak value, so the order here must match that enum.
    static constexpr int kModes[] = {Base::SC_EOL_CRLF, Base::SC_EOL_LF, Base::SC_EOL_CR};
    // Sets the break used for new lines typed from now on; breaks already in the text are not
    // converted.
    sci(Base::SCI_SETEOLMODE, kModes[lineBreak]);
    for (QsciScintilla *view : views())
        view->SendScintilla(Base::SCI_SETEOLMODE, kModes[lineBreak]);
}

QString EditDocument::lineBreakText() const
{
    switch (m_lineBreak) {
    case kLf:
        return QStringLiteral("\n");
    case kCr:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\r\n");
    }
}

EditDocument *EditDocument::ofView(const QsciScintilla *view)
{
    if (!view)
        return nullptr;
    auto *doc = qobject_cast<EditDocument *>(view->property(kViewDocumentProperty).value<QObject *>());
    // The property alone is not enough, as the view may have been given another document since.
    // Null is returned unless property and pointer agree.
    if (!doc || !doc->showsThis(view))
        return nullptr;
    return doc;
}
