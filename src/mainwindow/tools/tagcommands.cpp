/*
 * Binds the Tags menu: fixed tables map each command to the text it inserts, and bind() turns the
 * rows into handlers that pass their text to the main form. The form inserts it into the focused
 * editor and records the action for Repeat Last. Whether a document is XHTML is asked at each
 * click, because it decides the text form and the flags. Colours and time stamps are worked out
 * when used, and the stamp captions are renewed whenever their submenu opens. bindTagCommands
 * creates the object as a child of the form, and bind() has to run once before the commands work.
 */
#include "mainwindow/tools/tagcommands.h"

#include "core/engine/enginedialogs.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/editor/editoradapter.h"
#include "engine_ids.h"
#include "mainwindow/commands/commandids.h"
#include "mainwindow/tpyxqeform.h"
#include "support/qtext.h"
#include "tools/startendtext.h"
#include "tools/tjyxtipform.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>

#include <Qsci/qsciscintilla.h>

#include <vector>

namespace {

using datetimestamps::Stamp;

constexpr uint32_t kNever = insertion::kNeverUpperCase;
constexpr uint32_t kNewLine = insertion::kNewLineAfterStart;
// Each part of a declaration is inserted with both flags: the first puts what follows on a new
// line, the second keeps the upper-case option away from text whose case matters.
constexpr uint32_t kDeclarationFlags = kNewLine | kNever;

// Paired elements: "<name>" before, "</name>" after; XHTML never upper-case.
struct PairedRow {
    const char *command;
    // The bare name, without brackets: bind() builds both tags from it, so "h1" gives "<h1>"
    // before and "</h1>" after the selection.
    const char16_t *element;
};

constexpr PairedRow kPairedElements[] = {
    {cmd::TagsBold, u"b"},
    {cmd::TagsItalic, u"i"},
    {cmd::TagsUnderline, u"u"},
    {cmd::TagsBlockquote, u"blockquote"},
    {cmd::TagsParagraph, u"p"},
    {cmd::TagsHeadingsH1, u"h1"},
    {cmd::TagsHeadingsH2, u"h2"},
    {cmd::TagsHeadingsH3, u"h3"},
    {cmd::TagsHeadingsH4, u"h4"},
    {cmd::TagsHeadingsH5, u"h5"},
    {cmd::TagsHeadingsH6, u"h6"},
    {cmd::TagsListsOL, u"ol"},
    {cmd::TagsListsUL, u"ul"},
    {cmd::TagsListsLI, u"li"},
    {cmd::TagsListsDD, u"dd"},
    {cmd::TagsListsDT, u"dt"},
    {cmd::TagsListsMENU, u"menu"},
    {cmd::TagsTablesTABLE, u"table"},
    {cmd::TagsTablesTR, u"tr"},
    {cmd::TagsTablesTH, u"th"},
    {cmd::TagsTablesTD, u"td"},
    {cmd::TagsTablesCAPTION, u"caption"},
    {cmd::TagsTablesTHEAD, u"thead"},
    {cmd::TagsTablesTBODY, u"tbody"},
    {cmd::TagsTablesTFOOT, u"tfoot"},
    {cmd::TagsFormsSELECT, u"select"},
    {cmd::TagsFormsTEXTAREA, u"textarea"},
    {cmd::TagsFormsOPTION, u"option"},
    {cmd::TagsFramesFRAMESET, u"frameset"},
    {cmd::TagsFramesIFRAME, u"iframe"},
    {cmd::TagsFramesNOFRAMES, u"noframes"},
    {cmd::TagsMediaAPPLET, u"applet"},
    {cmd::TagsMediaEMBED, u"embed"},
    {cmd::TagsMediaOBJECT, u"object"},
    {cmd::TagsTextACRONYM, u"acronym"},
    {cmd::TagsTextCITE, u"cite"},
    {cmd::TagsTextCODE, u"code"},
    {cmd::TagsTextDEL, u"del"},
    {cmd::TagsTextDFN, u"dfn"},
    {cmd::TagsTextEM, u"em"},
    {cmd::TagsTextINS, u"ins"},
    {cmd::TagsTextKBD, u"kbd"},
    {cmd::TagsTextQ, u"q"},
    {cmd::TagsTextS, u"s"},
    {cmd::TagsTextSAMP, u"samp"},
    {cmd::TagsTextSMALL, u"small"},
    {cmd::TagsTextSTRIKE, u"strike"},
    {cmd::TagsTextSTRONG, u"strong"},
    {cmd::TagsTextSUB, u"sub"},
    {cmd::TagsTextSUP, u"sup"},
    {cmd::TagsTextTT, u"tt"},
    {cmd::TagsTextVAR, u"var"},
};

// The other insertions: texts and flags, and their XHTML forms (a null
// XHTML text: the same as the HTML one).
struct InsertRow {
    const char *command;
    const char16_t *start;
    const char16_t *end;
    uint32_t flags;
    // Null means "use the HTML text", which differs from an empty string: an empty one would
    // replace the HTML text with nothing. Start and end fall back separately.
    const char16_t *xhtmlStart;
    const char16_t *xhtmlEnd;
    // Unlike the texts, the flags have no fallback. In an XHTML document this value is used as it
    // stands, so a row that needs kNewLine must name it here again.
    uint32_t xhtmlFlags;
};

// Closes the content attribute that the start text leaves open, so that the value belongs between
// the two texts.
constexpr const char16_t *kMetaEnd = u"\">";
constexpr const char16_t *kXhtmlMetaEnd = u"\" />";

// The break row shows the rule: HTML gets "<br>" with flags 0, XHTML gets "<br />" with kNever,
// and its null XHTML end falls back to the empty HTML one. The frame row is the reverse: a shared
// start, and an end of its own for XHTML.
constexpr InsertRow kInsertions[] = {
    {cmd::TagsStartTag, u"<", u">", 0, nullptr, nullptr, 0},
    {cmd::TagsEndTag, u"</", u">", 0, nullptr, nullptr, 0},
    {cmd::TagsComment, u"<!-- ", u" -->", 0, nullptr, nullptr, 0},
    {cmd::TagsA, u"<a href=\"", u"\"></a>", 0, nullptr, nullptr, kNever},
    {cmd::TagsBreak, u"<br>", u"", 0, u"<br />", nullptr, kNever},
    {cmd::TagsBreakAndNewline, u"<br>", u"", kNewLine, u"<br />", nullptr, kNewLine | kNever},
    {cmd::TagsHorizontalRule, u"<hr>", u"", 0, u"<hr />", nullptr, kNever},
    {cmd::TagsFormsFORM, u"<form action=\"", u"\"></form>", 0, nullptr, nullptr, kNever},
    {cmd::TagsFormsINPUT, u"<input type=\"", u"\"></input>", 0, nullptr, nullptr, kNever},
    {cmd::TagsTextFONT, u"<font ", u"></font>", 0, nullptr, nullptr, kNever},
    {cmd::TagsFramesFRAME, u"<frame src=\"", u"\">", 0, nullptr, u"\" />", kNever},
    {cmd::TagsMediaIMG, u"<img src=\"", u"\" alt=\"\">", 0, nullptr, u"\" alt=\"\" />", kNever},
    {cmd::TagsMetaAuthor, u"<meta name=\"author\" content=\"", kMetaEnd, kNewLine, nullptr, kXhtmlMetaEnd,
     kNewLine | kNever},
    {cmd::TagsMetaCopyright, u"<meta name=\"copyright\" content=\"", kMetaEnd, kNewLine, nullptr, kXhtmlMetaEnd,
     kNewLine | kNever},
    {cmd::TagsMetaDescription, u"<meta name=\"description\" content=\"", kMetaEnd, kNewLine, nullptr, kXhtmlMetaEnd,
     kNewLine | kNever},
    {cmd::TagsMetaKeywords, u"<meta name=\"keywords\" content=\"", kMetaEnd, kNewLine, nullptr, kXhtmlMetaEnd,
     kNewLine | kNever},
    {cmd::TagsMetaRSACiRating, u"<meta http-equiv=\"PICS-Label\" content='", u"'>", kNewLine, nullptr, u"' />",
     kNewLine | kNever},
    {cmd::TagsMetaCSS1, u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">", u"", kNewLine,
     u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />", nullptr, kNewLine | kNever},
    {cmd::TagsMetaCSS2, u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css2\">", u"", kNewLine,
     u"<meta http-equiv=\"Content-Style-Type\" content=\"text/css2\" />", nullptr, kNewLine | kNever},
    {cmd::TagsEntitiesSpace, u"&nbsp;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesDoubleQuote, u"&quot;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesLessThan, u"&lt;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesGreaterThan, u"&gt;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesAmpersand, u"&amp;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesCopyright, u"&copy;", u"", kNever, nullptr, nullptr, kNever},
    {cmd::TagsEntitiesTrademark, u"&#8482;", u"", kNever, nullptr, nullptr, kNever},
};

// Declarations: each part its own insertion and undo step, on a line of
// its own.
constexpr const char16_t *kXmlDeclaration = u"<?xml version=\"1.0\"?>";
constexpr const char16_t *kXmlUtf8Declaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr const char16_t *kXhtmlRoot = u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">";
// Differs from the root above by leaving out the lang attribute; the XHTML 1.1 row uses this one.
constexpr const char16_t *kXhtml11Root = u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">";

struct DeclarationRow {
    const char *command;
    // Entries left out of a row are null through aggregate initialisation, and the loop in bind()
    // stops at the first null or after the third part. The first part is inserted without a test,
    // so each row needs at least one.
    const char16_t *parts[3]; // null after the last
};

// The parts are inserted in the order given. An XML declaration comes first in its row because XML
// allows nothing before it.
constexpr DeclarationRow kDeclarations[] = {
    {cmd::TagsHTML5, {u"<!DOCTYPE html>"}},
    {cmd::TagsHTML401Strict,
     {u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"}},
    {cmd::TagsHTML401Transitional,
     {u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">"}},
    {cmd::TagsHTML401Frameset,
     {u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" \"http://www.w3.org/TR/html4/frameset.dtd\">"}},
    {cmd::TagsXHTML10Strict,
     {kXmlUtf8Declaration,
      u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
      u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">",
      kXhtmlRoot}},
    {cmd::TagsXHTML10Transitional,
     {kXmlUtf8Declaration,
      u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
      kXhtmlRoot}},
    {cmd::TagsXHTML10Frameset,
     {kXmlUtf8Declaration,
      u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
      u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">",
      kXhtmlRoot}},
    {cmd::XHTML111,
     {kXmlUtf8Declaration,
      u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">",
      kXhtml11Root}},
    {cmd::TagsXHTMLBasic10,
     {u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\" "
      u"\"http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd\">"}},
    {cmd::TagsXHTMLBasic11,
     {u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.1//EN\" "
      u"\"http://www.w3.org/TR/xhtml-basic/xhtml-basic11.dtd\">"}},
    {cmd::TagsXMLDeclaration, {kXmlDeclaration}},
    {cmd::TagsXMLUTF8Declaration, {kXmlUtf8Declaration}},
    {cmd::TagsWMLPrologue,
     {kXmlDeclaration,
      u"<!DOCTYPE wml PUBLIC \"-//WAPFORUM//DTD WML 1.2//EN\" \"http://www.wapforum.org/DTD/wml12.dtd\">"}},
};

struct StampRow {
    const char *command;
    Stamp stamp;
};

constexpr StampRow kStamps[] = {
    {cmd::TagsDateTimeDate, Stamp::Date},
    {cmd::TagsDateTimeTime, Stamp::Time},
    {cmd::TagsDateTimeDateTime, Stamp::DateTime},
    {cmd::TagsDateTimeTimeDate, Stamp::TimeDate},
    {cmd::TagsDateTimeDate2, Stamp::MonthDayYear},
    {cmd::TagsDateTimeDate3, Stamp::FullNames},
    {cmd::TagsDateTimeDateTime2, Stamp::MonthDayYearTime},
    {cmd::TagsDateTimeDateTime3, Stamp::FullNamesTime},
};

// The Insert Time/Date items with a separator below them.
constexpr const char *kStampSeparatorsAfter[] = {cmd::TagsDateTimeTime, cmd::TagsDateTimeTimeDate,
                                                 cmd::TagsDateTimeSetFormat, cmd::TagsDateTimeDate3};

// Null gives a null QString, so table entries can be passed without a test.
QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

// The action after item in menu; null at the end.
QAction *nextAction(const QMenu *menu, QAction *item)
{
    const QList<QAction *> actions = menu->actions();
    // value() returns null past the end instead of failing. For the last of three actions it asks
    // for index 3 and gets null, which makes insertSeparator append at the end.
    return actions.value(actions.indexOf(item) + 1);
}

} // namespace

TagCommands::TagCommands(TPYXQEForm &form) : QObject(&form), m_form(form)
{
    // The name by which of() finds this object among the form's direct children.
    setObjectName(QStringLiteral("TagCommands"));
}

// Null until bindTagCommands has created the object for this form.
TagCommands *TagCommands::of(const TPYXQEForm &form)
{
    return form.findChild<TagCommands *>(QStringLiteral("TagCommands"), Qt::FindDirectChildrenOnly);
}

// One dialog is created at the first use and kept, so its custom colours and last choice are still
// there at the next opening. The form is its parent and deletes it.
QColorDialog *TagCommands::colorDialog()
{
    if (!m_colorDialog) {
        m_colorDialog = new QColorDialog(&m_form);
        m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);
    }
    return m_colorDialog;
}

void TagCommands::TagsColorClick(QObject *sender)
{
    if (!m_form.running())
        return;
    QColorDialog *dialog = colorDialog();
    if (dialog->exec() != QDialog::Accepted)
        return;
    const QColor colour = dialog->selectedColor();
    // Each channel takes two lower-case hex digits with a leading zero where needed: red 255,
    // green 128, blue 0 gives "#ff8000". The transparency of the colour is not used.
    const QString value = QString::asprintf("#%.2x%.2x%.2x", colour.red(), colour.green(), colour.blue());
    m_form.insertStartEndTextCommand(sender, value, QString(), 0);
}

// Reads the date and time pictures from the engine's current configuration. They are read anew for
// each use, so that a change made in the options shows at once.
datetimestamps::Pictures TagCommands::enginePictures() const
{
    datetimestamps::Pictures pictures;
    // Without the engine's entry point or the program data both pictures stay empty, and the
    // callers go on with those.
    if (!pyx.PYXGetStringW || !prg || !prg->vol)
        return pictures;
    const int32_t configuration = currentEngineConfiguration();
    pictures.date = qx::support::toQString(pyx.PYXGetStringW(configuration, qx::engine::id::kCfgDatePicture));
    pictures.time = qx::support::toQString(pyx.PYXGetStringW(configuration, qx::engine::id::kCfgTimePicture));
    return pictures;
}

void TagCommands::TagsInsertTimeDateSubmenuPopup()
{
    if (!m_form.running())
        return;
    // Pictures and clock are read once before the loop, so that the captions all show the same
    // moment, even when the minute changes while they are being built.
    const datetimestamps::Pictures pictures = enginePictures();
    const SYSTEMTIME now = getLocalSystemTime();
    for (const StampRow &row : kStamps) {
        if (QAction *item = m_form.commands().action(row.command))
            item->setText(datetimestamps::stampCaption(row.stamp, datetimestamps::stampText(row.stamp, pictures, now)));
    }
}

void TagCommands::insertStamp(Stamp stamp, QObject *sender)
{
    if (!m_form.running())
        return;
    // The clock is read again at the click. The inserted time can therefore be later than the
    // caption if the menu stayed open for a while.
    const QString stampText = datetimestamps::stampText(stamp, enginePictures(), getLocalSystemTime());
    // With kNever the upper-case tags option leaves the stamp alone, since it is plain text and no
    // tag.
    m_form.insertStartEndTextCommand(sender, stampText, QString(), kNever);
}

void TagCommands::TagsDateTimeSetFormatClick()
{
    // Asks for more than running(): the dialog below needs the handle of a main window that is
    // ready.
    if (!m_form.running() || !prg->vol->mainWindowReady)
        return;
    // The tip is shown before the options dialog opens. The flag word and the bit go with it, as
    // for the other tips.
    showTip(nullptr, QString::fromUtf16(kCustomizeTip), &prg->ifc->tipFlags, kCustomizeTipBit, kTipModal);
    openValidatorOptions(m_form.mainWindowHandle(), kToolsOptionsPage);
}

// Puts the Tags menu into the editor's context menu as an Insert submenu. The work waits until
// that menu is filled, because the new item goes in front of its first entry.
void TagCommands::addEditorPopupInsertMenu()
{
    CommandRegistry &commands = m_form.commands();
    QMenu *popup = commands.lazyMenu(cmd::EditorPopupMenu);
    if (!popup)
        return;
    // The registry is captured by reference: it belongs to the form, which also owns this object.
    commands.whenFilled(cmd::EditorPopupMenu, [this, &commands](QMenu *menu) {
        QMenu *tags = commands.menu(cmd::TagsMenu);
        if (!tags)
            return;
        m_insertMenu = new QMenu(QStringLiteral("&Insert"), menu);
        m_insertMenu->setObjectName(QStringLiteral("EditorPopupInsert"));
        // The submenu shares the very actions of the Tags menu and makes no copies, so their
        // handlers and captions are the same in both places.
        m_insertMenu->addActions(tags->actions());
        // In an empty menu there is no first action; with null, insertMenu appends instead.
        QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        menu->insertMenu(before, m_insertMenu);
    });
    // Nothing may be inserted into a read-only view.
    connect(popup, &QMenu::aboutToShow, this, [this] {
        QsciScintilla *view = m_form.currentEditView();
        // The pointer is tested because the submenu is made in the fill step above, which gives up
        // when there is no Tags menu. Without a current editor the submenu is disabled too.
        if (m_insertMenu)
            m_insertMenu->setEnabled(view && !editorIsReadOnly(view));
    });
}

// Collects the bindings from the tables, hands them to the registry in one call, and then prepares
// the submenus that need more than a handler.
void TagCommands::bind()
{
    CommandRegistry &commands = m_form.commands();
    std::vector<CommandBinding> bindings;
    TPYXQEForm *form = &m_form;
    for (const PairedRow &row : kPairedElements) {
        const QString name = text(row.element);
        // The action is looked up once here and passed as the sender, which is what Repeat Last
        // records and triggers later. The name is copied, because the loop variable is gone when
        // the handler runs.
        bindings.push_back({row.command, [form, name, item = commands.action(row.command)] {
                                const uint32_t flags = form->isCurrentDocumentXHTML(1) ? kNever : 0;
                                form->insertStartEndTextCommand(item, u'<' + name + u'>', u"</"_qs + name + u'>',
                                                                flags);
                            }});
    }
    for (const InsertRow &row : kInsertions) {
        // The row is copied into the handler; its pointers lead to string literals, which last as
        // long as the program.
        bindings.push_back({row.command, [form, row, item = commands.action(row.command)] {
                                const bool xhtml = form->isCurrentDocumentXHTML(1);
                                // For an image in XHTML the start has no text of its own and stays
                                // "<img src=\"", while the end becomes "\" alt=\"\" />".
                                const char16_t *start = xhtml && row.xhtmlStart ? row.xhtmlStart : row.start;
                                const char16_t *end = xhtml && row.xhtmlEnd ? row.xhtmlEnd : row.end;
                                form->insertStartEndTextCommand(item, text(start), text(end),
                                                                xhtml ? row.xhtmlFlags : row.flags);
                            }});
    }
    for (const DeclarationRow &row : kDeclarations) {
        bindings.push_back({row.command, [form, row, item = commands.action(row.command)] {
                                // One use for Repeat Last: only the first part is remembered.
                                form->insertStartEndTextCommand(item, text(row.parts[0]), QString(),
                                                                kDeclarationFlags);
                                // The later parts go through insertStartEndText and so are not
                                // recorded. The HTML5 row has one part and the loop ends at once;
                                // an XHTML 1.1 row adds parts 1 and 2 and then stops at the
                                // array's size.
                                for (size_t i = 1; i < std::size(row.parts) && row.parts[i]; ++i)
                                    form->insertStartEndText(text(row.parts[i]), QString(), nullptr,
                                                             kDeclarationFlags);
                            }});
    }
    for (const StampRow &row : kStamps) {
        bindings.push_back({row.command, [this, stamp = row.stamp, item = commands.action(row.command)] {
                                insertStamp(stamp, item);
                            }});
    }
    bindings.push_back({cmd::TagsColor, [this, item = commands.action(cmd::TagsColor)] { TagsColorClick(item); }});
    bindings.push_back({cmd::TagsDateTimeSetFormat, [this] { TagsDateTimeSetFormatClick(); }});
    commands.bind(bindings);

    if (QMenu *stamps = commands.lazyMenu(cmd::TagsDateTime)) {
        stamps->menuAction()->setStatusTip(QStringLiteral("Insert current time and date stamps."));
        // The engine's pictures in two pairs, Customize, then the fixed ones in two pairs.
        commands.whenFilled(cmd::TagsDateTime, [&commands](QMenu *menu) {
            // Places are found by neighbouring action and not by index, and the action list is
            // read anew each time, so separators already inserted do not shift the later ones.
            for (const char *below : kStampSeparatorsAfter)
                if (QAction *item = commands.action(below))
                    menu->insertSeparator(nextAction(menu, item));
        });
        // The captions show the current time, so they are rebuilt at each opening rather than
        // once.
        connect(stamps, &QMenu::aboutToShow, this, [this] { TagsInsertTimeDateSubmenuPopup(); });
    }
    // Hides the submenu's entry in its parent menu. The frame commands themselves are still bound
    // through the tables above.
    if (QMenu *frames = commands.lazyMenu(cmd::TagsFrames))
        frames->menuAction()->setVisible(false);
    addEditorPopupInsertMenu();
}

void bindTagCommands(TPYXQEForm &form)
{
    (new TagCommands(form))->bind(); // owned by the form
}
