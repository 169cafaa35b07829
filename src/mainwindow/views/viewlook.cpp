/*
 * Gives the editor views, tab bars, page controls and trees their look and behaviour from the
 * program's settings. Nothing is cached here: colours, fonts and flag bits are read from prg at
 * each call, so a changed setting shows only after the matching function runs again. setupEditView
 * prepares a view for its role and ends in the colours and fonts of applyEditViewLook, while
 * setViewDocument switches the document and then reapplies gutter, symbols and tab widths. Choices
 * that Qt or Scintilla has no setting for are left on the widget as dynamic properties. A null
 * widget is ignored.
 */
#include "mainwindow/views/viewlook.h"

#include "core/prgclass.h"
#include "core/windows/fixedfont.h"
#include "core/windows/windowplacement.h"
#include "documents/documentfiles.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/schemelibrary.h"
#include "mainwindow/editing/editingcommands.h"
#include "mainwindow/views/viewflags.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

using namespace viewflags;

namespace viewlook {

namespace {

constexpr int kDefaultTabWidth = 4;
constexpr int kDefaultIndentWidth = 1;
constexpr int kTreeIndent = 19;
constexpr int kDefaultTreeItemHeight = 16;
// Left padding of the line numbers, and their right padding without and
// with the folding bar.
constexpr int kLineNumberPaddingLeft = 4;
constexpr int kLineNumberPaddingRight = 7;
constexpr int kBookmarkMarginWidth = 14;
constexpr int kFoldMarginWidth = 14;
// The editor option that loads and saves the scratch pads.
constexpr uint32_t kScratchPadsOption = 0x800000;

// Up to three font names share one set of glyphs; unused places are null and are skipped in the
// search.
struct GlyphRow {
    const char16_t *fonts[3];
    SpecialCharGlyphs glyphs;
};
constexpr GlyphRow kGlyphRows[] = {
    {{u"Courier New", u"Lucida Console", nullptr}, {u'\u2500', u'\u25BA', u'\u2219'}},
    {{u"Consolas", u"Segoe UI", u"Verdana"}, {u'\u2015', u'\u00BB', u'\u2219'}},
    {{u"Courier", nullptr, nullptr}, {u'\u00BB', u'\u00BB', u'\u00B7'}},
};
constexpr SpecialCharGlyphs kOtherFontGlyphs{u'\u00BB', u'\u00BB', u'\u2219'};

// Takes a member pointer so that one function can read any of the flag words. Before the settings
// exist it returns 0, which makes every bit read as off.
uint32_t word(uint32_t interfaceclass::*field)
{
    return prg && prg->ifc ? (*prg->ifc).*field : 0;
}

bool hasBit(uint32_t interfaceclass::*field, uint32_t bit) { return (word(field) & bit) != 0; }

// Tab and indent widths from the editor options; widths the view cannot take
// reset the options to 4 and 1.
void applyTabWidths(QsciScintilla *view)
{
    if (!prg || !prg->cfg)
        return;
    prgconfigclass &cfg = *prg->cfg;
    // One bad width resets both, and the reset is written to the options themselves, not just to
    // this view: a tab width of 0 with an indent of 2 becomes 4 and 1. An indent of 0 is valid,
    // since Scintilla then indents by the tab width.
    if (cfg.tabWidth < 1 || cfg.tabWidth > 256 || cfg.indentWidth < 0 || cfg.indentWidth > 256) {
        cfg.tabWidth = kDefaultTabWidth;
        cfg.indentWidth = kDefaultIndentWidth;
    }
    view->setTabWidth(cfg.tabWidth);
    view->setIndentationWidth(cfg.indentWidth);
}

void applyGutterBars(QsciScintilla *view)
{
    const bool numbers = hasBit(&interfaceclass::flags1, kLineNumbers);
    const bool folding = hasBit(&interfaceclass::flags4, kFoldingBar);
    const bool bookmarks = hasBit(&interfaceclass::flags4, kBookmarkBar);
    view->setMarginLineNumbers(kLineNumberMargin, numbers);
    // The margin is as wide as five digits in the margins font, enough for line numbers up to
    // 99999; the empty string gives width 0 and hides it. As the text is measured now, this must
    // run again after a font change.
    view->setMarginWidth(kLineNumberMargin, numbers ? QStringLiteral("00000") : QString());
    view->setMarginWidth(kBookmarkMargin, bookmarks ? scaleByScreenDPI(kBookmarkMarginWidth) : 0);
    view->setFolding(folding ? QsciScintilla::BoxedTreeFoldStyle : QsciScintilla::NoFoldStyle, kFoldMargin);
    // Has to follow setFolding, which sets a width of its own for this margin and would undo the
    // scaled one. With folding off, setFolding has already set the width to 0.
    if (folding)
        view->setMarginWidth(kFoldMargin, scaleByScreenDPI(kFoldMarginWidth));
    view->SendScintilla(QsciScintillaBase::SCI_SETMARGINLEFT, 0, long(kLineNumberPaddingLeft));
    view->SendScintilla(QsciScintillaBase::SCI_SETMARGINRIGHT, 0, long(folding ? 0 : kLineNumberPaddingRight));
}

void applySpecialCharacters(QsciScintilla *view)
{
    const bool symbols = hasBit(&interfaceclass::flags2, kSpecialSymbols);
    view->setWhitespaceVisibility(symbols ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    view->setEolVisibility(symbols);
    // The wrap mark has its own bit in another flag word, so it can show while the other symbols
    // are hidden.
    view->setWrapVisualFlags(hasBit(&interfaceclass::flags3, kWrapSymbol) ? QsciScintilla::WrapFlagByBorder
                                                                          : QsciScintilla::WrapFlagNone);
}

// A view that does not take the tab key leaves it to the focus chain.
void leaveTabKey(QsciScintilla *view, bool leave)
{
    // Key 0 only unbinds the command; it stays in the set, so a later call can bind Tab again.
    if (QsciCommand *tab = view->standardCommands()->find(QsciCommand::Tab))
        tab->setKey(leave ? 0 : Qt::Key_Tab);
}

} // namespace

// Whole names are compared without regard to case, so "courier new" finds the first row and never
// the "Courier" one. A font in no row, such as Arial, gets kOtherFontGlyphs.
SpecialCharGlyphs specialCharGlyphs(const QString &fontName)
{
    for (const GlyphRow &row : kGlyphRows) {
        for (const char16_t *font : row.fonts) {
            if (font && fontName.compare(QStringView(font), Qt::CaseInsensitive) == 0)
                return row.glyphs;
        }
    }
    return kOtherFontGlyphs;
}

// The lowest byte is red and the top byte is ignored: 0x00FF8000 gives red 0x00, green 0x80, blue
// 0xFF.
QColor colorFromBgr(int32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QFont editorFont()
{
    if (!prg || !prg->cfg)
        return QFont();
    // Must come before the font is built, because editorFontOf reads the settings this call may
    // change.
    prg->cfg->settleEditorFontName();
    return editorFontOf(prg->cfg->editorFont);
}

// Roles are bits and their blocks run in order, so with several set a later block overrides an
// earlier one; a scratch pad bit, for example, makes a read-only view writable again. Gutter bars
// and special characters are not set here but through applyEditViewSettings.
void setupEditView(QsciScintilla *view, uint32_t role)
{
    if (!view)
        return;
    if (role & kRoleReadOnly) {
        view->setReadOnly(true);
        view->setFocusPolicy(Qt::StrongFocus);
        leaveTabKey(view, true);
        view->setEnabled(true);
    }
    if (role & kRoleWrapped) {
        view->setReadOnly(true);
        leaveTabKey(view, true);
        view->setWrapMode(QsciScintilla::WrapWord);
        // Wrapped text has nothing to scroll to sideways.
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    if (role & (kRoleScratchPad1 | kRoleScratchPad2)) {
        view->setReadOnly(false);
        view->setWrapMode(QsciScintilla::WrapWord);
        view->setFocusPolicy(Qt::StrongFocus);
        leaveTabKey(view, false);
    }
    // The lexer is removed before the look is applied, because applyEditViewLook writes the editor
    // font into a lexer that is still attached.
    if (role & kRoleNoHighlighting)
        view->setLexer(nullptr);
    applyTabWidths(view);
    applyEditViewLook(view, kEditorLook);
    view->setAutoCompletionSource(QsciScintilla::AcsNone);
    // Lets Scintilla widen the scroll range as longer lines are displayed. setViewDocument decides
    // this anew for each document it shows.
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1L);
    // This compares the whole value, not a bit: only a view whose role is exactly kRoleDocument
    // goes without the generic popup menu.
    if (role != kRoleDocument)
        qx::editing::attachGenericEditPopup(view);
}

// The kinds are single values, not bits, so a call applies either one group or, with kAllSettings,
// all three.
void applyEditViewSettings(QsciScintilla *view, int kind)
{
    if (!view)
        return;
    if (kind == kAllSettings || kind == kGutterBars)
        applyGutterBars(view);
    if (kind == kAllSettings || kind == kSpecialCharacters)
        applySpecialCharacters(view);
    if (kind == kAllSettings || kind == kTabWidths)
        applyTabWidths(view);
}

void setSpecialCharGlyphs(QsciScintilla *view, const QString &fontName)
{
    if (!view)
        return;
    const SpecialCharGlyphs g = specialCharGlyphs(fontName);
    QString glyphs;
    for (char16_t c : {g.tabTail, g.tabHead, g.space})
        glyphs += QChar(c);
    // The string holds tail, head and space in this order. Scintilla is given only a draw mode for
    // tabs, so of the three only the tail changes what it draws here.
    view->setProperty("specialCharGlyphs", glyphs);
    // The editor draws a tab as a line with a box-line tail, else as an arrow.
    view->SendScintilla(QsciScintillaBase::SCI_SETTABDRAWMODE,
                        long(g.tabTail == u'\u2500' ? QsciScintillaBase::SCTD_STRIKEOUT : QsciScintillaBase::SCTD_LONGARROW));
}

// The two looks exclude each other: the Message Window look is tested first and returns, so it
// wins if both flags are set, and with neither flag nothing changes. resultsFont matters only to
// the Message Window look.
void applyEditViewLook(QsciScintilla *view, uint32_t flags, const QFont &resultsFont)
{
    if (!view || !prg || !prg->cfg)
        return;
    const prgconfigclass &cfg = *prg->cfg;
    const QColor background = colorFromBgr(cfg.backgroundColor);
    const QColor text = colorFromBgr(cfg.fontColor);
    if (flags & kMessageWindowLook) {
        QFont font = resultsFont;
        // One point larger than the results font, so 10 becomes 11. A font sized in pixels reports
        // -1 points, which the lower bound turns into 1 and so into 2.
        font.setPointSize(std::max(1, font.pointSize()) + 1);
        view->setFont(font);
        view->setColor(text);
        view->setPaper(background);
        return;
    }
    if (!(flags & kEditorLook))
        return;
    const QFont font = editorFont();
    view->setFont(font);
    // Changes the digits but not the margin's width; applyEditViewSettings with kGutterBars
    // measures it again.
    view->setMarginsFont(font);
    // A highlighted document is drawn in its lexer's fonts, not the view's.
    if (QsciLexer *lexer = view->lexer())
        SchemeLibrary::applyBaseFont(lexer, font);
    view->setColor(text);
    setSpecialCharGlyphs(view, font.family());
    view->setPaper(background);
    view->setCaretLineBackgroundColor(colorFromBgr(cfg.selectedLineBgColor));
    view->setMarginsForegroundColor(colorFromBgr(cfg.lineNumberColor));
    view->setFoldMarginColors(Qt::black, background);
}

void setViewDocument(QsciScintilla *view, EditDocument *doc)
{
    if (!view || !doc)
        return;
    // Without settings the limit is 0, so only an empty document counts as precise.
    const uint32_t limit = prg && prg->ifc ? prg->ifc->preciseScrollbarsMaxSize : 0;
    const bool precise = uint32_t(doc->characterCount()) <= limit;
    // Painting stays off until the end so that the new document is not drawn with the old view's
    // settings. Each path from here on must turn it on again.
    view->setUpdatesEnabled(false);
    doc->showInView(view);
    // Comes after the switch because Scintilla keeps tab and indent widths with the document, not
    // with the view.
    applyEditViewSettings(view, kAllSettings);
    view->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, long(precise));
    view->setProperty("preciseScrollBars", precise);
    view->setUpdatesEnabled(true);
}

// With the anchor at 12 and the caret at 5, the selection becomes anchor 5 and caret 12, covering
// the same text. SCI_SETSEL also scrolls the caret into view, so the view may move.
void normalizeSelectionDirection(QsciScintilla *view)
{
    if (!view || view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY))
        return;
    const long anchor = view->SendScintilla(QsciScintillaBase::SCI_GETANCHOR);
    const long caret = view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    if (caret >= anchor)
        return;
    // Made forwards: the anchor at the start, the caret at the end.
    view->SendScintilla(QsciScintillaBase::SCI_SETSEL, caret, anchor);
}

void setupDocumentTabControl(QTabBar *tabs, uint32_t flags, int openDocuments)
{
    if (!tabs)
        return;
    // Flag 1 is the full setup: it empties the bar and then adds flag 2, so the tab settings below
    // are applied as well. Flag 2 alone keeps the existing tabs.
    if (flags & 1) {
        while (tabs->count() > 0)
            tabs->removeTab(0);
        tabs->setShape(QTabBar::RoundedSouth);
        tabs->setFocusPolicy(Qt::NoFocus);
        tabs->setDocumentMode(true);
        tabs->setDrawBase(true);
        flags |= 2;
    }
    if (!(flags & 2) || !prg || !prg->ifc)
        return;
    // Full titles are kept only up to the configured number of open documents; one more and they
    // are elided. The caller has to call again when the number changes.
    const bool multiLine = (prg->ifc->flags5 & kMultiLineTabs) && openDocuments <= prg->ifc->maxDocsWithMultilineTabs;
    // Qt's tab bar has no rows of tabs; many tabs scroll instead of wrapping.
    // Without scroll buttons the bar would ask for the width of all its tabs
    // and widen the main window with every document opened.
    tabs->setUsesScrollButtons(true);
    tabs->setExpanding(false);
    tabs->setElideMode(multiLine ? Qt::ElideNone : Qt::ElideRight);
    tabs->setProperty("multiLineTabs", multiLine);
}

void setupPageControlLook(QTabWidget *pages, uint32_t flags)
{
    if (!pages)
        return;
    // Flag 8 moves the tabs to the top and sets the frame; flag 0x10 sets the frame and leaves the
    // tabs where they are.
    if (flags & 8)
        pages->setTabPosition(QTabWidget::North);
    if (flags & (8 | 0x10)) {
        pages->setDocumentMode(false);
        pages->tabBar()->setDrawBase(true);
    }
}

int setupResultsTreeView(QTreeView *tree, uint32_t flags, int itemHeight)
{
    if (!tree)
        return -1;
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setExpandsOnDoubleClick(false);
    // A negative delay stops branches from opening while something is dragged over them.
    tree->setAutoExpandDelay(-1);
    tree->setIndentation(scaleByScreenDPI(kTreeIndent));
    // Qt then measures one row and uses its height for all, so each row in these trees must have
    // the same height.
    tree->setUniformRowHeights(true);
    tree->setMouseTracking(false);
    tree->setFrameShape(QFrame::StyledPanel);
    // A height of 0 or less means the default of 16. The scaled value is only recorded on the tree
    // here.
    tree->setProperty("itemHeight", scaleByScreenDPI(itemHeight > 0 ? itemHeight : kDefaultTreeItemHeight));
    if (flags & 4) {
        tree->setRootIsDecorated(false);
        tree->setFont(fixedWidthFont(QStringLiteral("Courier New"), 10));
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Text, Qt::darkBlue);
        tree->setPalette(palette);
    }
    return 0;
}

void disableHotTrack(QAbstractItemView *list)
{
    if (!list)
        return;
    list->setMouseTracking(false);
    // Hover is an attribute of the viewport, where the items are painted, so turning off mouse
    // tracking alone would not end it.
    list->viewport()->setAttribute(Qt::WA_Hover, false);
}

// Writes only if the pads were loaded in this run; otherwise a pad that never received its file's
// text could replace that file. A pad that is null, unchanged or without a file name is skipped,
// and a failure with the first does not keep the second from being saved.
void saveScratchPads(QsciScintilla *pad1, QsciScintilla *pad2)
{
    if (!prg || !prg->cfg || !prg->vol || !(prg->cfg->editorFlags & kScratchPadsOption) ||
        !(prg->vol->runFlags & volatileclass::kScratchPadsLoaded))
        return;
    const StrStoreW *files[] = {&prg->cfg->scratchPad1File, &prg->cfg->scratchPad2File};
    QsciScintilla *pads[] = {pad1, pad2};
    for (int i = 0; i < 2; ++i) {
        EditDocument *doc = pads[i] ? EditDocument::ofView(pads[i]) : nullptr;
        if (!doc || !doc->isModified() || files[i]->isEmpty())
            continue;
        QString error;
        // The modified mark is cleared only after a successful save, so a failed pad is tried
        // again at the next call.
        if (JyxSaveToFile(doc, files[i]->toQString(), -1, false, nullptr, &error))
            doc->setModified(false);
    }
}

} // namespace viewlook
