/*
 * Builds a dialog from a BoxDescription, top to bottom, and turns what the user did into a
 * BoxAnswer. The constructor calls the add functions in the order their parts appear; they also
 * record the buttons, check boxes and input control that the later methods look up. Clicks, letter
 * keys, Escape and the close box all end in finish(), which notes the id and closes the dialog.
 * The caller runs exec() and then reads answer(), not the dialog's result code.
 */
#include "core/windows/jyxtaskdialogform.h"

#include "core/windows/jyxtdinfo.h"
#include "platform/shellopen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMainIconSize = 32;
constexpr int kFooterIconSize = 16;
// Least width of the instruction. It keeps a box with short texts from shrinking around them, as
// the layout fixes the window to its content.
constexpr int kContentWidth = 420;

struct IconRow {
    BoxIcon icon;
    QStyle::StandardPixmap pixmap;
};

// BoxIcon::None has no row, so iconLabel returns null for it and no space is set aside.
constexpr IconRow kIcons[] = {
    {BoxIcon::Error, QStyle::SP_MessageBoxCritical},
    {BoxIcon::Question, QStyle::SP_MessageBoxQuestion},
    {BoxIcon::Warning, QStyle::SP_MessageBoxWarning},
    {BoxIcon::Information, QStyle::SP_MessageBoxInformation},
};

struct FooterIconRow {
    int32_t footerIcon;
    BoxIcon icon;
};

constexpr FooterIconRow kFooterIcons[] = {
    {JyxTDInfo::kFooterWarning, BoxIcon::Warning},
    {JyxTDInfo::kFooterError, BoxIcon::Error},
    {JyxTDInfo::kFooterInformation, BoxIcon::Information},
};

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A label otherwise guesses the format from its text, and a message containing tags would be
    // rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Lets the user select and copy a message, such as a path in an error text.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The host is required, so a web address without one is refused, as are file and mail
    // addresses.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_qs || scheme == u"https"_qs);
}

// The footer as rich text in which only its well-formed http/https anchors
// are live and everything else is escaped; empty when it has no such anchor.
QString linkedFooterHtml(const QString &footer)
{
    // Accepts an anchor whose only attribute is a double-quoted href and whose label contains no
    // other tag. An anchor with a further attribute does not match and is shown as text. Being
    // static, the expression is built once.
    static const QRegularExpression anchor(QStringLiteral(R"re(<a\s+href="([^"<>]*)"\s*>([^<]*)</a>)re"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString html;
    // End of the part of the footer already copied to html. With a link from position 4 to 40,
    // characters 0 to 3 are copied escaped, then the link, and done becomes 40.
    qsizetype done = 0;
    bool live = false;
    for (auto it = anchor.globalMatch(footer); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QUrl url(m.captured(1), QUrl::StrictMode);
        // Leaves done where it was, so the refused anchor is copied as escaped text along with
        // what follows it.
        if (!isWebLink(url))
            continue; // stays escaped text
        html += footer.mid(done, m.capturedStart() - done).toHtmlEscaped();
        // Address and label are both escaped again, so that neither can end the attribute or bring
        // tags of its own.
        html += u"<a href=\""_qs + url.toString(QUrl::FullyEncoded).toHtmlEscaped() + u"\">"_qs +
                m.captured(2).toHtmlEscaped() + u"</a>"_qs;
        done = m.capturedEnd();
        live = true;
    }
    // Empty tells footerLabel to keep the plain label; otherwise the rest after the last link is
    // added.
    return live ? html + footer.mid(done).toHtmlEscaped() : QString();
}

// A footer label: plain text, or with hyperlinks allowed and a web link in
// it, that link live and opened by the desktop.
QLabel *footerLabel(const QString &footer, bool hyperlinks, QWidget *parent)
{
    QLabel *label = plainLabel(footer, parent);
    const QString html = hyperlinks ? linkedFooterHtml(footer) : QString();
    if (html.isEmpty())
        return label;
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    // Links must go through the handler below, which checks the address once more before the
    // desktop opens it.
    label->setOpenExternalLinks(false);
    // Replaces the flags set by plainLabel, so text selection has to be named again beside the
    // link flags.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                   Qt::LinksAccessibleByKeyboard);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
        const QUrl url(link, QUrl::StrictMode);
        if (isWebLink(url))
            qx::platform::openUrl(url);
    });
    return label;
}

// Returns null when the icon has no row; callers then leave the label out of their layout.
QLabel *iconLabel(const QStyle *style, BoxIcon icon, int size, QWidget *parent)
{
    for (const IconRow &row : kIcons) {
        if (row.icon != icon)
            continue;
        auto *label = new QLabel(parent);
        label->setPixmap(style->standardIcon(row.pixmap).pixmap(size, size));
        label->setAlignment(Qt::AlignTop);
        return label;
    }
    return nullptr;
}

BoxIcon footerBoxIcon(int32_t footerIcon)
{
    for (const FooterIconRow &row : kFooterIcons)
        if (row.footerIcon == footerIcon)
            return row.icon;
    // Footer icon values outside the table show the footer text without an icon.
    return BoxIcon::None;
}

// One format serves for reading the initial text and for display, so the text returned has the
// form in which an initial text is expected. The time format below works the same way.
QString dateFormat() { return QLocale::system().dateFormat(QLocale::ShortFormat); }
QString timeFormat() { return QLocale::system().timeFormat(QLocale::ShortFormat); }

} // namespace

JyxTaskDialogForm::JyxTaskDialogForm(const BoxDescription &desc, QWidget *parent) : QDialog(parent), m_desc(desc)
{
    setWindowTitle(desc.title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Without an escape answer the close button is taken away, since pressing it would do nothing.
    setWindowFlag(Qt::WindowCloseButtonHint, desc.escapeAnswer >= 0);
    auto *layout = new QVBoxLayout(this);
    // Ties the window to the size of its content: it grows and shrinks with the expanded text, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    addHeader(layout);
    if (desc.progressBar) {
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0); // busy indicator
        bar->setTextVisible(false);
        layout->addWidget(bar);
    }
    addInput(layout);
    addCommandLinks(layout);
    addExpander(layout);
    addButtonRow(layout);
    addFooter(layout);

    // Has to follow the add functions, because button() finds only what they have recorded.
    if (QAbstractButton *def = button(desc.defaultButton)) {
        if (auto *push = qobject_cast<QPushButton *>(def))
            push->setDefault(true);
        // An input control takes the focus instead, so the user can type at once. Enter in a
        // one-line input still presses the default button.
        if (!m_input)
            def->setFocus();
    }
    if (m_input)
        m_input->setFocus();
}

void JyxTaskDialogForm::addHeader(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    if (QLabel *icon = iconLabel(style(), m_desc.icon, kMainIconSize, this))
        row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    QLabel *instruction = plainLabel(m_desc.instruction, this);
    instruction->setObjectName(QStringLiteral("instruction"));
    QFont big = instruction->font();
    // Relative to the user's font: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    instruction->setFont(big);
    QPalette palette = instruction->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x33, 0x99));
    instruction->setPalette(palette);
    instruction->setMinimumWidth(kContentWidth);
    texts->addWidget(instruction);
    // The instruction is shown even when empty, as it carries the minimum width; an empty content
    // gets no label.
    if (!m_desc.content.isEmpty()) {
        QLabel *content = plainLabel(m_desc.content, this);
        content->setObjectName(QStringLiteral("content"));
        texts->addWidget(content);
    }
    row->addLayout(texts, 1);
    layout->addLayout(row);
}

void JyxTaskDialogForm::addInput(QVBoxLayout *layout)
{
    if (m_desc.kind != BoxKind::InputDialog)
        return;
    const QString &text = m_desc.inputText;
    switch (m_desc.inputType) {
    case JyxTDInfo::kInputMemo: {
        auto *memo = new QPlainTextEdit(text, this);
        m_input = memo;
        break;
    }
    case JyxTDInfo::kInputComboEdit:
    case JyxTDInfo::kInputComboList: {
        auto *combo = new QComboBox(this);
        combo->setEditable(m_desc.inputType == JyxTDInfo::kInputComboEdit);
        // Added first because a combo box that cannot be edited selects only from its entries;
        // setCurrentText alone would leave it empty.
        if (!text.isEmpty())
            combo->addItem(text);
        combo->setCurrentText(text);
        m_input = combo;
        break;
    }
    case JyxTDInfo::kInputDate: {
        // A text that does not parse, an empty one included, gives an invalid date, and the
        // control starts at today. The time below starts at the current time in the same way.
        QDate date = QLocale::system().toDate(text, dateFormat());
        auto *edit = new QDateEdit(date.isValid() ? date : QDate::currentDate(), this);
        edit->setDisplayFormat(dateFormat());
        m_input = edit;
        break;
    }
    case JyxTDInfo::kInputTime: {
        QTime time = QLocale::system().toTime(text, timeFormat());
        auto *edit = new QTimeEdit(time.isValid() ? time : QTime::currentTime(), this);
        edit->setDisplayFormat(timeFormat());
        m_input = edit;
        break;
    }
    // Also takes input types without a case of their own, so an input dialog has a control in any
    // case and m_input is set below.
    default: {
        auto *line = new QLineEdit(text, this);
        if (m_desc.inputType == JyxTDInfo::kInputPassword)
            line->setEchoMode(QLineEdit::Password);
        m_input = line;
        break;
    }
    }
    m_input->setObjectName(QStringLiteral("input"));
    layout->addWidget(m_input);
}

// Finds the kind of control by casting instead of by input type. Each cast gives null for another
// kind of control, or for none.
QString JyxTaskDialogForm::inputValue() const
{
    if (auto *line = qobject_cast<QLineEdit *>(m_input))
        return line->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(m_input))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(m_input))
        return combo->currentText();
    // Date and time come back as displayed, in the system's short format.
    if (auto *time = qobject_cast<QTimeEdit *>(m_input))
        return time->text();
    if (auto *date = qobject_cast<QDateEdit *>(m_input))
        return date->text();
    // Without an input control, the described text is returned as it came.
    return m_desc.inputText;
}

void JyxTaskDialogForm::addCommandLinks(QVBoxLayout *layout)
{
    for (const BoxButton &b : m_desc.buttons) {
        // Command links stand one below the other above the expander; addButtonRow skips them and
        // takes the rest, so each button is created once.
        if (!b.commandLink)
            continue;
        auto *link = new QCommandLinkButton(b.caption, this);
        // The id is captured by value, because b refers to the loop's element and the click comes
        // long after.
        connect(link, &QAbstractButton::clicked, this, [this, id = b.id] { finish(id); });
        m_buttons.append({b.id, link});
        layout->addWidget(link);
    }
}

void JyxTaskDialogForm::addExpander(QVBoxLayout *layout)
{
    if (m_desc.expandedText.isEmpty())
        return;
    m_expander = new QToolButton(this);
    m_expander->setObjectName(QStringLiteral("expander"));
    m_expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expander->setAutoRaise(true);
    m_expander->setCheckable(true);
    // Created at once and only hidden, so opening and closing it needs no rebuilding of the
    // layout.
    m_expandedLabel = plainLabel(m_desc.expandedText, this);
    m_expandedLabel->setObjectName(QStringLiteral("expandedText"));
    connect(m_expander, &QToolButton::toggled, this, &JyxTaskDialogForm::setExpanded);
    layout->addWidget(m_expander, 0, Qt::AlignLeft);
    layout->addWidget(m_expandedLabel);
    // Sets the first caption and arrow and hides the text; without it the control would start
    // blank.
    setExpanded(false);
}

void JyxTaskDialogForm::setExpanded(bool expanded)
{
    if (!m_expander)
        return;
    // setChecked would emit toggled, which is connected to this very method. Blocking the signal
    // keeps a call from code from running it twice.
    const QSignalBlocker block(m_expander);
    m_expander->setChecked(expanded);
    m_expander->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    m_expander->setText(expanded ? m_desc.expandCaption : m_desc.collapseCaption);
    // The layout's fixed size makes the window follow this change.
    m_expandedLabel->setVisible(expanded);
}

void JyxTaskDialogForm::addButtonRow(QVBoxLayout *layout)
{
    // The second check box has a line of its own above the row, while the verification box shares
    // the row with the buttons.
    if (!m_desc.secondCheckText.isEmpty()) {
        m_secondCheck = new QCheckBox(m_desc.secondCheckText, this);
        m_secondCheck->setChecked(m_desc.secondCheckChecked);
        layout->addWidget(m_secondCheck);
    }
    auto *row = new QHBoxLayout;
    if (!m_desc.verificationText.isEmpty()) {
        m_verification = new QCheckBox(m_desc.verificationText, this);
        m_verification->setChecked(m_desc.verificationChecked);
        row->addWidget(m_verification);
    }
    // Pushes the buttons to the right edge and leaves the verification box at the left.
    row->addStretch(1);
    for (const BoxButton &b : m_desc.buttons) {
        if (b.commandLink)
            continue;
        auto *push = new QPushButton(b.caption, this);
        connect(push, &QAbstractButton::clicked, this, [this, id = b.id] { finish(id); });
        m_buttons.append({b.id, push});
        row->addWidget(push);
    }
    layout->addLayout(row);
}

void JyxTaskDialogForm::addFooter(QVBoxLayout *layout)
{
    if (m_desc.footer.isEmpty())
        return;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto *row = new QHBoxLayout;
    // A null icon is skipped, and the footer text then begins at the left edge.
    if (QLabel *icon = iconLabel(style(), footerBoxIcon(m_desc.footerIcon), kFooterIconSize, this))
        row->addWidget(icon);
    QLabel *footer = footerLabel(m_desc.footer, m_desc.hyperlinks, this);
    footer->setObjectName(QStringLiteral("footer"));
    row->addWidget(footer, 1);
    layout->addLayout(row);
}

QAbstractButton *JyxTaskDialogForm::button(int32_t id) const
{
    // Covers command links and push buttons alike, and gives null for an id that is not shown.
    for (const auto &entry : m_buttons)
        if (entry.first == id)
            return entry.second;
    return nullptr;
}

void JyxTaskDialogForm::finish(int32_t id)
{
    m_pressed = id;
    // QDialog::Rejected is 0, so an id of 0 would close the dialog as rejected; Accepted is passed
    // instead. The true id stays in m_pressed.
    done(id == QDialog::Rejected ? QDialog::Accepted : id);
}

// When Escape is not allowed, the base class is not called and the box stays open. The close box
// arrives here too, through the dialog's close handling.
void JyxTaskDialogForm::reject()
{
    // Escape and the close box answer only where the box allows it.
    if (m_desc.escapeAnswer >= 0)
        finish(m_desc.escapeAnswer);
}

void JyxTaskDialogForm::keyPressEvent(QKeyEvent *event)
{
    // Shift is left out on purpose of the check: a capital letter presses the button as well.
    constexpr Qt::KeyboardModifiers kCommandKeys = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Lets a bare letter press a button, so "&Yes" answers to Y as well as to Alt+Y. Only keys the
    // focused control did not use arrive here, so typing into a text input presses nothing.
    if (!(event->modifiers() & kCommandKeys) && !event->text().isEmpty()) {
        for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
            const QKeySequence letter = b->shortcut();
            // Compares the key without its modifiers, as a caption's shortcut includes Alt. The
            // emptiness test must come first, because letter[0] needs an entry. Hidden or disabled
            // buttons do not react.
            if (!letter.isEmpty() && letter[0].key() == event->key() && b->isVisible() && b->isEnabled()) {
                b->click();
                // Stops at the first match, as the click may already have ended the dialog.
                return;
            }
        }
    }
    // Keys without a matching button go on to the dialog, which handles Enter and Escape; Escape
    // comes back through reject().
    QDialog::keyPressEvent(event);
}

BoxAnswer JyxTaskDialogForm::answer() const
{
    BoxAnswer a;
    a.button = m_pressed;
    // A check box that was not created reports the state it was described with, so the caller's
    // setting is kept.
    a.verificationChecked = m_verification ? m_verification->isChecked() : m_desc.verificationChecked;
    a.secondCheckChecked = m_secondCheck ? m_secondCheck->isChecked() : m_desc.secondCheckChecked;
    // Only an input dialog reports text; for the other kinds it is empty.
    a.inputText = m_desc.kind == BoxKind::InputDialog ? inputValue() : QString();
    return a;
}
