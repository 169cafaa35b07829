/*
 * EditDocument: the text of one open document, held in a Scintilla
 * document that any number of editor views can show at once (split views
 * share it). The EditDocument holds a reference of its own, so the text
 * lives while no view shows it, and reaches it through the hidden editors
 * of EditHostPool.
 *
 * The rest of the program speaks of positions as the engine does: 0-based
 * lines and offsets counted in UTF-16 units. QScintilla counts UTF-8 bytes.
 * Every conversion between the two goes through this class (offset <->
 * position), backed by Scintilla's UTF-16 line index, so no caller ever
 * touches a byte position.
 *
 * Lines are a list in the manner of a string list: a text that ends with a
 * line break has no empty line after it, and the empty text has no lines.
 *
 * The document also carries what the old editor component kept with its
 * documents: code page and byte-order-mark flag, line break used for
 * saving, the active colour and syntax scheme names, word separators, the
 * maximum line length the lexer styles, two named marker sets and a tag.
 * UI thread only.
 */
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class EditDocument;
class EditHostPool;
class QsciScintilla;
class fileinfoclass;

// A named set of marks in one document. A mark stands at a text offset; it
// follows its line when lines are inserted or removed above it (a Scintilla
// marker carries the line) and keeps its character within the line.
class EditMarkerSet {
public:
    // Scintilla marker numbers: set 0 uses kMessageMarker (never drawn), set
    // 1 one marker per line-mark kind 1..3 (error, warning, comment), set 2
    // (bookmarks) one per digit 0..9 (the data), drawn as that digit.
    static constexpr int kFirstBookmarkMarker = 10;
    static constexpr int kMessageMarker = 20;
    static constexpr int kFirstLineMarker = 21;
    // The line flash's background marker (see flashLine).
    static constexpr int kFlashMarker = 9;

    EditMarkerSet(EditDocument *doc, int set) : m_doc(doc), m_set(set) {}

    // Adds (or moves) the mark named `name` at UTF-16 offset; data is kept
    // with it. False when the offset lies outside the text.
    bool add(const QString &name, int offset, int data);
    // Whether the mark exists.
    bool contains(const QString &name) const { return m_marks.count(name) != 0; }
    // The mark's current offset, -1 when absent.
    int offset(const QString &name) const;
    // The mark's current 0-based line, -1 when absent.
    int line(const QString &name) const;
    // The data of the first mark on the line, 0 when none.
    int dataAtLine(int line) const;
    // Removes the mark; false when absent.
    bool remove(const QString &name);
    void clear();
    int count() const { return int(m_marks.size()); }
    // The names of the marks, sorted.
    QStringList names() const;
    EditDocument *document() const { return m_doc; }

private:
    struct Mark {
        int handle;
        int column; // UTF-16 units into the line
        int data;
    };
    int markerNumber(int data) const;

    EditDocument *m_doc;
    int m_set;
    std::map<QString, Mark> m_marks;
};

class EditDocument : public QObject {
    Q_OBJECT
public:
    // Line breaks written when the document is saved or lines are added.
    enum LineBreak { kCrLf = 0, kLf = 1, kCr = 2 };

    // The property of a view that names the EditDocument it shows.
    static constexpr const char *kViewDocumentProperty = "qx_editdocument";
    // The document a view shows (null when none was shown through
    // showInView, or the view shows another now).
    static EditDocument *ofView(const QsciScintilla *view);

    explicit EditDocument(QObject *parent = nullptr);
    ~EditDocument() override;
    EditDocument(const EditDocument &) = delete;
    EditDocument &operator=(const EditDocument &) = delete;

    // Makes `view` show this document with its scheme and marker symbols;
    // the document remembers the view while it shows it.
    void showInView(QsciScintilla *view);
    // The views that currently show this document.
    QList<QsciScintilla *> views() const;
    // Whether any view shows it.
    bool isShown() const;

    // ---- text ----
    int lineCount() const;
    // The lines a view numbers: lineCount and, after a final line break, the
    // empty line that follows it (1 for an empty text).
    int scintillaLineCount() const;
    // Line text without its line break; empty outside 0..lineCount-1.
    QString lineText(int line) const;
    // Length of a line's text in UTF-16 units (0 outside the range).
    int lineLength(int line) const;
    // UTF-16 units of the whole text, line breaks included.
    int characterCount() const;
    // UTF-16 offset of a line's start; -1 outside 0..lineCount-1 (a line
    // past the last list line that Scintilla still has counts too).
    int lineStartOffset(int line) const;
    // 0-based line holding the offset (the offset clamped to the text).
    int lineFromOffset(int offset) const;
    QString text() const;
    // The text as QScintilla holds it (UTF-8), without a copy where possible.
    QByteArray utf8Text() const;
    // The same without a copy: valid until the text changes.
    QByteArray utf8View() const;
    // Replaces the text (undo history kept unless clearUndo).
    void setText(const QString &text);
    // Replaces the text by UTF-8 bytes as they stand (NULs included); the
    // undo history is emptied. The fast road of loading. Bookmarks keep
    // their line and character (dropped past the new end).
    void setUtf8Text(const QByteArray &bytes);
    // Appends one line (a line break is put first when the text does not end
    // with one, and one after it).
    void appendLine(QStringView line);
    // The same for several lines in one insertion: each insertion costs a
    // view a pass over the text before it, so many lines go at once.
    void appendLines(const QStringList &lines);
    // Removes every line.
    void clearLines();
    // Replaces the text by the lines, one compound edit.
    void setLines(const QStringList &lines);
    // Inserts text at a UTF-16 offset.
    void insertText(int offset, const QString &text);

    // ---- positions: UTF-16 offsets <-> Scintilla byte positions ----
    long positionFromOffset(int offset) const;
    int offsetFromPosition(long position) const;
    // Byte position of (line, character in UTF-16 units), the character
    // limited to the line's text.
    long positionFromLineCharacter(int line, int character) const;

    // ---- state ----
    bool isReadOnly() const;
    void setReadOnly(bool on);
    bool isModified() const;
    // false marks the save point; true marks the text modified without an
    // edit, until the next save point: undoing back to the old one does not
    // make it unmodified.
    void setModified(bool modified);
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();
    void clearUndo();
    // A document no one edits (a log) keeps no undo history: the text it
    // trims would otherwise stay in the history. On by default; switching it
    // off empties the history.
    void setUndoCollection(bool collect);
    // Compound edit: one undo step.
    void beginCompoundEdit();
    void endCompoundEdit();
    // Nested update brackets: views repaint once at the end.
    void beginUpdate();
    void endUpdate();
    int updateDepth() const { return m_updateDepth; }

    // ---- properties the old editor kept with a document ----
    int32_t codePage() const { return m_codePage; }
    void setCodePage(int32_t codePage) { m_codePage = codePage; }
    bool useSignature() const { return m_signature; }
    void setUseSignature(bool on) { m_signature = on; }
    LineBreak lineBreak() const { return m_lineBreak; }
    void setLineBreak(LineBreak lineBreak);
    // The text of a line break of the current kind.
    QString lineBreakText() const;
    // Breaks of more than one kind, as a file had them: a save writes them
    // as they stand instead of making them all the current kind.
    bool keepsMixedLineBreaks() const { return m_keepMixedBreaks; }
    void setKeepsMixedLineBreaks(bool on) { m_keepMixedBreaks = on; }

    // Active scheme names; the syntax scheme picks the lexer of the views.
    const QString &activeColorScheme() const { return m_colorScheme; }
    void setActiveColorScheme(const QString &name) { m_colorScheme = name; }
    const QString &activeSyntaxScheme() const { return m_syntaxScheme; }
    void setActiveSyntaxScheme(const QString &name);
    const QString &wordSeparators() const { return m_wordSeparators; }
    void setWordSeparators(const QString &separators);
    // Lines longer than this are not styled by the lexer (0: no limit).
    int maxLineLengthToParse() const { return m_maxParse; }
    void setMaxLineLengthToParse(int length) { m_maxParse = length; }

    // Marker set 0 (message marks), 1 (line marks) and 2 (bookmarks, named
    // by their digit).
    static constexpr int kBookmarks = 2;
    EditMarkerSet &markers(int set) { return set == 0 ? m_messageMarks : set == 1 ? m_lineMarks : m_bookmarks; }

    // The line flash: the line shows the flash colours (0x00BBGGRR
    // background and text, through a background marker and a text-colour
    // indicator) in every view of the document until unflashLine. Returns a
    // handle for unflashLine, -1 when the line is outside the text.
    int flashLine(int line, uint32_t background, uint32_t textColour);
    void unflashLine(int handle);
    // The line that a flash handle stands on now, -1 when gone.
    int flashedLine(int handle) const;
    // The text-colour indicator of the flash.
    static constexpr int kFlashIndicator = 9;

    // The document object this text belongs to (not owned), or null.
    fileinfoclass *tag() const { return m_tag; }
    void setTag(fileinfoclass *doc) { m_tag = doc; }

signals:
    // The text changed (any view, any edit).
    void textChanged();
    // The modified state changed.
    void modificationChanged(bool modified);
    // The active syntax scheme changed; views showing the document follow.
    void syntaxSchemeChanged(const QString &name);

private:
    friend class EditHostPool;
    friend class EditMarkerSet;
    friend class QuietEdits;

    long sci(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    // A hidden editor on the document, for calls that notify nobody.
    QsciScintilla *host() const;
    bool showsThis(const QsciScintilla *view) const;
    void applySchemeToView(QsciScintilla *view) const;
    void applyFlashColours(QsciScintilla *view) const;
    void replaceUtf8Text(const QByteArray &bytes);
    // The changes the host reports.
    void hostTextChanged();
    void hostModificationChanged(bool modified);

    std::shared_ptr<EditHostPool> m_pool;
    long m_pointer = 0; // the Scintilla document
    std::vector<QPointer<QsciScintilla>> m_views;
    EditMarkerSet m_messageMarks;
    EditMarkerSet m_lineMarks;
    EditMarkerSet m_bookmarks;
    int32_t m_codePage = 0;
    bool m_signature = false;
    bool m_forcedModified = false;
    bool m_unservedModified = false; // Scintilla's state when its host left
    LineBreak m_lineBreak = kCrLf;
    bool m_keepMixedBreaks = false;
    QString m_colorScheme;
    QString m_syntaxScheme;
    QString m_wordSeparators;
    int m_maxParse = 0;
    int m_updateDepth = 0;
    uint32_t m_flashBack = 0x008000;
    uint32_t m_flashText = 0xFFFFFF;
    // Marker handles of the lines flashed now.
    std::vector<int> m_flashes;
    fileinfoclass *m_tag = nullptr;
};
