/*
 * Pages and rows are tables; every row makes one widget plus a binding that
 * loads it from the copy and stores it back. Widgets are named after what
 * they edit ("flag1021_100000", "int4017", "text7008", "page4") so that the
 * dialog can be driven by name.
 */
#include "engine/dialogs/validatoroptionsdialog.h"

#include "engine/dialogs/dialoghost.h"
#include "engine/dialogs/messageideditor.h"
#include "engine/dialogs/pathmappingeditor.h"
#include "engine/dialogs/spellingoptionsdialog.h"
#include "engine_ids.h"
#include "engine/engineconfiguration.h"
#include "engine/messageflags.h"
#include "engine/pathmappingstore.h"
#include "engine/textutil.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace qx::engine {

// Builds a paged options dialog from the tables below and moves values between its widgets and a
// configuration copy. A row of kRows names its page and its RowKind; addRows uses the kind as an
// index to pick the builder that makes the widgets. All builders but those for path mappings and
// dictionaries also append a load/store pair to m_bindings, which loadAll and storeAll run in
// building order. accept() stores the widgets, checks the path mappings, calls the opener's apply
// callback and closes the dialog if no step reports an error. The enumerators must stay in the
// order of kBuilders in addRows.
enum class RowKind {
    Flag,
    MessageFlags,
    Number,
    NumberChoice,
    Text,
    TextChoice,
    Password,
    ProxyMode,
    MessageIds,
    Dictionaries,
    PathMappings
};

// One entry of kRows. The load and store lambdas capture a row by value, so they stay valid after
// the loop in addRows has ended. Fields that a kind does not use are 0 or null.
struct OptionRow {
    int32_t page;
    RowKind kind;
    int32_t id;      ///< flag word, integer id or text id
    uint32_t mask;   ///< Flag: its bit; MessageFlags: the bits shown
    // Null where the builder gets its text elsewhere: message flag boxes take it from
    // describeMessageFlag, proxy buttons from kProxyChoices. Qt turns an & into the keyboard
    // shortcut of the letter after it.
    const char *label;
    int32_t choices = 0; ///< TextChoice: the indexed texts offered (PYXGetString2W id)
};

namespace {

// The page bits a caller may pass to the dialog. Each must be a single bit, because pageFor tests
// one bit at a time and would miss a page whose value combined two. The order on screen comes from
// kPages, not from these values.
constexpr int32_t kPageClassic = 0x1;
constexpr int32_t kPageProxy = 0x2;
constexpr int32_t kPageGeneral = 0x4;
constexpr int32_t kPageTools = 0x8;
constexpr int32_t kPageLogging = 0x10;
constexpr int32_t kPageLinks = 0x20;
constexpr int32_t kPageMessageIds = 0x40;
constexpr int32_t kPagePathMapping = 0x80;
constexpr int32_t kPageFlags = 0x100;
constexpr int32_t kPageStyleFlags = 0x200;
constexpr int32_t kPageSpelling = 0x400;

// An entry's position in kPages is both its row in the page list and its index in the stack, since
// the constructor fills the two in one loop.
struct PageInfo {
    int32_t bit;
    const char *title;
};
// In the order listed; the first is shown for page 0.
constexpr std::array<PageInfo, 11> kPages{{
    {kPageGeneral, "General"},
    {kPageClassic, "Classic"},
    {kPageFlags, "Flags"},
    {kPageStyleFlags, "Style Flags"},
    {kPageMessageIds, "Message IDs"},
    {kPageSpelling, "Spelling"},
    {kPageLinks, "Link Checking"},
    {kPageProxy, "Proxy"},
    {kPageTools, "Tools"},
    {kPagePathMapping, "Path Mapping"},
    {kPageLogging, "Logging"},
}};

// The choices of all NumberChoice rows share one array; addNumberChoice picks those whose id
// equals the row's, in array order.
struct NumberChoice {
    int32_t id; ///< the integer option
    int32_t value;
    const char *label;
};
constexpr std::array kNumberChoices{
    NumberChoice{id::kCfgConvertLineBreak, id::kLineBreakCrLf, "CR LF (Windows)"},
    NumberChoice{id::kCfgConvertLineBreak, id::kLineBreakLf, "LF (Unix, Linux, macOS)"},
    NumberChoice{id::kCfgConvertLineBreak, id::kLineBreakCr, "CR (classic Mac OS)"},
};

/// A list the configuration answers by index can be this long at most.
constexpr int32_t kMaxChoices = 1000;

// Rows appear on their page in this order, and their bindings are stored in it too. The message ID
// file therefore has to stand before the message ID table: storing a changed file name reloads the
// file, which would otherwise replace the table just stored. An option may stand on two pages, as
// the CSS switch does on General and Style Flags; mirrorTwins keeps such boxes equal.
constexpr std::array kRows{
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsAccessibility, id::kAccessibilityOn, "Enable &accessibility checking"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsCss, id::kCssOn, "Enable &CSS syntax checking"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsTidy, id::kTidyMessagesOn, "Enable HTML &Tidy messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsJsHint, id::kJsHintOn, "Enable JS&Hint messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsJsLint, id::kJsLintOn, "Enable &JSLint messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsJavaScriptLint, id::kJavaScriptLintOn, "Enable Ja&vaScript Lint messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsMobile, id::kMobileOn, "Enable &mobile messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsNsgmls, id::kNsgmlsOn, "Enable &nsgmls messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsPhp, id::kPhpOn, "Enable &PHP syntax messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsGeneral, id::kGeneralExtendedMessages, "Enable e&xtended messages"},
    OptionRow{kPageGeneral, RowKind::Flag, id::kFlagsScriptFunctions, id::kScriptFunctionsAllowed,
              "Allow script functions that change &files"},
    OptionRow{kPageGeneral, RowKind::Text, id::kCfgFilePath, 0, "Configuration file:"},
    OptionRow{kPageClassic, RowKind::Flag, id::kFlagsGeneral, id::kGeneralOpenInEditor, "&Open in editor instead"},
    OptionRow{kPageClassic, RowKind::Flag, id::kFlagsDrop, id::kDropNoPause, "Do not &pause between dropped files"},
    OptionRow{kPageFlags, RowKind::MessageFlags, id::kFlagsMessages, kKnownMessageFlags, nullptr},
    OptionRow{kPageStyleFlags, RowKind::Flag, id::kFlagsCss, id::kCssOn, "Enable &CSS syntax checking"},
    OptionRow{kPageStyleFlags, RowKind::MessageFlags, id::kFlagsMessages, kStyleMessageFlags, nullptr},
    OptionRow{kPageMessageIds, RowKind::Text, id::kCfgMessageIdFile, 0, "Message ID file:"},
    OptionRow{kPageMessageIds, RowKind::MessageIds, 0, 0, nullptr},
    OptionRow{kPageSpelling, RowKind::MessageFlags, id::kFlagsMessages, kSpellingMessageFlag, nullptr},
    OptionRow{kPageSpelling, RowKind::Flag, id::kFlagsSpelling, id::kSpellingRepeatedWords, "Report &repeated words"},
    OptionRow{kPageSpelling, RowKind::Dictionaries, 0, 0, "Spelling &Dictionaries..."},
    OptionRow{kPageLinks, RowKind::Flag, id::kFlagsNetwork, id::kNetworkOffline, "O&ffline mode (no link checks over the network)"},
    OptionRow{kPageLinks, RowKind::Flag, id::kFlagsLinkChecker, id::kLinkCheckRecheckBad,
              "Check &bad links again in automatic link checks"},
    OptionRow{kPageLinks, RowKind::Flag, id::kFlagsBatchLinks, id::kBatchLinksCheck, "Check &links in batch runs"},
    OptionRow{kPageLinks, RowKind::Flag, id::kFlagsBatchLinks, id::kBatchLinksNoMediaType,
              "Do not check the &media types of links in batch runs"},
    OptionRow{kPageLinks, RowKind::Number, id::kCfgFastResponseMs, 0, "Fast response below (ms):"},
    OptionRow{kPageLinks, RowKind::Number, id::kCfgSlowResponseMs, 0, "Slow response above (ms):"},
    OptionRow{kPageLinks, RowKind::Text, id::kCfgLinkCheckerFile, 0, "Link checker file:"},
    OptionRow{kPageProxy, RowKind::ProxyMode, id::kCfgProxyMode, 0, nullptr},
    OptionRow{kPageProxy, RowKind::Text, id::kCfgProxyHost, 0, "Proxy host:"},
    OptionRow{kPageProxy, RowKind::Text, id::kCfgProxyPort, 0, "Proxy port:"},
    OptionRow{kPageProxy, RowKind::Text, id::kCfgProxyUser, 0, "User name:"},
    OptionRow{kPageProxy, RowKind::Password, id::kCfgProxyPassword, 0, "Password (kept until the program ends):"},
    OptionRow{kPageTools, RowKind::Text, id::kCfgTimePicture, 0, "Template time picture:"},
    OptionRow{kPageTools, RowKind::Text, id::kCfgDatePicture, 0, "Template date picture:"},
    OptionRow{kPageTools, RowKind::TextChoice, id::kCfgTidyProfile, 0, "HTML Tidy profile:", id::kCfgTidyProfileName},
    OptionRow{kPageTools, RowKind::Text, id::kCfgTidyProfilesFile, 0, "HTML Tidy profiles file:"},
    OptionRow{kPageTools, RowKind::NumberChoice, id::kCfgConvertLineBreak, 0, "Line breaks written by Convert:"},
    OptionRow{kPagePathMapping, RowKind::PathMappings, 0, 0, nullptr},
    OptionRow{kPageLogging, RowKind::Flag, id::kFlagsLogging, id::kLoggingOn, "&Enable logging"},
    OptionRow{kPageLogging, RowKind::Text, id::kCfgLogPath, 0, "Log file:"},
};

// The bits double as the button's id in its group and as the number in its object name, so they
// must differ between choices.
struct ProxyChoice {
    uint32_t bits;
    const char *label;
};
constexpr std::array<ProxyChoice, 3> kProxyChoices{{
    {0, "&No proxy"},
    {id::kProxyConfigured, "&Use this proxy:"},
    {id::kProxySystem, "Use the &system's proxy settings"},
}};
// The part of the proxy mode that the radio buttons own; the store in addProxyMode leaves the
// other bits as they were.
constexpr uint32_t kProxyBits = id::kProxyConfigured | id::kProxySystem;

constexpr const char *kVeoFilter = "Validator Engine Options (*.veo);;All Files (*)";

// Table texts are read as Latin-1, so a literal with UTF-8 characters beyond ASCII would show
// garbled.
QString label(const char *text) { return QString::fromLatin1(text); }

uint32_t flagWord(EngineConfiguration &c, int32_t word) { return uint32_t(c.getFlagWord(word).value); }

// A text without a value reads as empty. An untouched empty field therefore equals it in storeText
// and is not written.
QString textOf(EngineConfiguration &c, int32_t textId) { return toQString(c.getString(textId).value_or(std::u16string())); }

void storeText(EngineConfiguration &c, int32_t textId, const QString &text)
{
    // Only a change is stored: setting the message-ID file reloads it.
    if (text != textOf(c, textId))
        c.setString(textId, toU16String(text));
}

// The word is written in decimal and the mask in hexadecimal: word 1021 with mask 0x100000 gives
// "flag1021_100000". Two boxes for the same bit get the same name, and mirrorTwins finds them by
// it.
QString flagName(int32_t word, uint32_t mask) { return QStringLiteral("flag%1_%2").arg(word).arg(mask, 0, 16); }

} // namespace

QString ValidatorOptionsDialog::title()
{
    return QStringLiteral("Validator Engine Options - PYX Quillox Pro ") + shortVersionText();
}

// Goes through the bits from the lowest up and returns the first that kPages knows. For 0x18 that
// is 0x8, Tools, although Logging (0x10) is set as well; 0 and values with unknown bits alone give
// General.
int32_t ValidatorOptionsDialog::pageFor(int32_t page)
{
    // Unsigned, so that shifting the top bit out gives 0 and ends the loop.
    for (uint32_t bit = 1; bit != 0; bit <<= 1)
        if (uint32_t(page) & bit)
            for (const PageInfo &p : kPages)
                if (uint32_t(p.bit) == bit)
                    return p.bit;
    return kPages.front().bit;
}

// Builds all pages at once, not when they are first shown, so that loadAll and storeAll cover
// every option whichever pages the user opens.
ValidatorOptionsDialog::ValidatorOptionsDialog(EngineConfiguration &copy, int32_t page, Apply apply, QWidget *parent)
    : QDialog(parent), m_copy(copy), m_apply(std::move(apply)), m_pageList(new QListWidget(this)),
      m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("TValOptionsForm"));
    setWindowTitle(title());
    m_pageList->setObjectName(QStringLiteral("pages"));
    m_stack->setObjectName(QStringLiteral("stack"));
    for (const PageInfo &p : kPages) {
        m_pageList->addItem(label(p.title));
        m_stack->addWidget(buildPage(p.bit));
    }
    m_pageList->setMaximumWidth(160);
    // Passing the row on as the stack index works because both were filled in the order of kPages.
    // The connection has to exist before the row is set below, or the stack would stay on its
    // first page.
    connect(m_pageList, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Buttons with ActionRole emit neither accepted nor rejected, so importing and exporting leave
    // the dialog open.
    QPushButton *importButton = buttons->addButton(QStringLiteral("&Import..."), QDialogButtonBox::ActionRole);
    QPushButton *exportButton = buttons->addButton(QStringLiteral("E&xport..."), QDialogButtonBox::ActionRole);
    importButton->setObjectName(QStringLiteral("import"));
    exportButton->setObjectName(QStringLiteral("export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(importButton, &QPushButton::clicked, this, [this] { importFile(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportFile(); });

    auto *body = new QHBoxLayout;
    body->addWidget(m_pageList);
    body->addWidget(m_stack, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(buttons);

    // Has to follow the loop above, since buildPage is what fills m_bindings.
    loadAll();
    const int32_t shown = pageFor(page);
    // Selecting the row is enough: the connection to the stack turns the page. pageFor returns a
    // bit from kPages, so one row matches.
    for (size_t i = 0; i < kPages.size(); ++i)
        if (kPages[i].bit == shown)
            m_pageList->setCurrentRow(int(i));
}

// The number in the name is the page bit in decimal, so the message ID page (0x40) is "page64".
QWidget *ValidatorOptionsDialog::buildPage(int32_t pageBit)
{
    auto *page = new QWidget(m_stack);
    page->setObjectName(QStringLiteral("page%1").arg(pageBit));
    addRows(page, pageBit);
    return page;
}

// Makes the widgets of one page by walking the whole of kRows and skipping the rows of other
// pages.
void ValidatorOptionsDialog::addRows(QWidget *page, int32_t pageBit)
{
    // One builder per row kind, in RowKind order.
    static constexpr RowBuilder kBuilders[] = {
        &ValidatorOptionsDialog::addFlag,       &ValidatorOptionsDialog::addMessageFlags,
        &ValidatorOptionsDialog::addNumber,     &ValidatorOptionsDialog::addNumberChoice,
        &ValidatorOptionsDialog::addText,       &ValidatorOptionsDialog::addTextChoice,
        &ValidatorOptionsDialog::addText,       &ValidatorOptionsDialog::addProxyMode,
        &ValidatorOptionsDialog::addMessageIds, &ValidatorOptionsDialog::addDictionaries,
        &ValidatorOptionsDialog::addPathMappings};
    // This catches a kind added without a builder, but not two builders in the wrong order.
    // PathMappings has to stay the last enumerator for the count to hold.
    static_assert(std::size(kBuilders) == size_t(RowKind::PathMappings) + 1);

    auto *column = new QVBoxLayout(page);
    const RowPlace place{page, column, new QFormLayout};
    for (const OptionRow &row : kRows) {
        if (row.page == pageBit)
            (this->*kBuilders[size_t(row.kind)])(place, row);
    }
    // Added after the loop, so the labelled fields come below the column's check boxes and buttons
    // even where kRows mixes them. From here on the column owns the form, which was made without a
    // parent.
    column->addLayout(place.form);
    column->addStretch();
}

// Makes the check box for one bit of a flag word; used by addFlag and, once per bit, by
// addMessageFlags.
void ValidatorOptionsDialog::addFlagBox(const RowPlace &place, int32_t word, uint32_t bit, const QString &text)
{
    auto *box = new QCheckBox(text, place.page);
    box->setObjectName(flagName(word, bit));
    mirrorTwins(box);
    place.column->addWidget(box);
    // The load turns any nonzero result of the mask into a checked box; the store passes the bit
    // alone, so neighbouring options in the same word are left to their own boxes.
    m_bindings.push_back({[this, box, word, bit] { box->setChecked(flagWord(m_copy, word) & bit); },
                          [this, box, word, bit] { m_copy.setFlag(word, bit, box->isChecked()); }});
}

void ValidatorOptionsDialog::addFlag(const RowPlace &place, const OptionRow &row)
{
    addFlagBox(place, row.id, row.mask, label(row.label));
}

// Turns one row into a box for each bit set in its mask, lowest first: a mask of 0x5 would give
// boxes for 0x1 and 0x4. Where the masks of two pages overlap, the shared bits get boxes of the
// same name, which then act as twins.
void ValidatorOptionsDialog::addMessageFlags(const RowPlace &place, const OptionRow &row)
{
    for (uint32_t bit = 1; bit != 0; bit <<= 1) {
        if (row.mask & bit)
            addFlagBox(place, row.id, bit, toQString(describeMessageFlag(bit)));
    }
}

void ValidatorOptionsDialog::addNumber(const RowPlace &place, const OptionRow &row)
{
    auto *spin = new QSpinBox(place.page);
    spin->setObjectName(QStringLiteral("int%1").arg(row.id));
    // A QSpinBox ends at 99 by default. Without this range a larger response time would be cut to
    // 99 on loading and stored back that way.
    spin->setRange(0, std::numeric_limits<int32_t>::max());
    place.form->addRow(label(row.label), spin);
    m_bindings.push_back({[this, spin, row] { spin->setValue(m_copy.getInteger(row.id).value); },
                          [this, spin, row] { m_copy.setInteger(row.id, spin->value()); }});
}

// Offers a fixed set of values; the number itself travels as the item's data, so labels can change
// without touching what is stored.
void ValidatorOptionsDialog::addNumberChoice(const RowPlace &place, const OptionRow &row)
{
    auto *combo = new QComboBox(place.page);
    combo->setObjectName(QStringLiteral("int%1").arg(row.id));
    for (const NumberChoice &c : kNumberChoices) {
        if (c.id == row.id)
            combo->addItem(label(c.label), c.value);
    }
    place.form->addRow(label(row.label), combo);
    // For a value that is not among the choices findData gives -1, which leaves the box with
    // nothing selected.
    m_bindings.push_back({[this, combo, row] { combo->setCurrentIndex(combo->findData(m_copy.getInteger(row.id).value)); },
                          [this, combo, row] {
                              // With nothing selected the option is left alone, so a value this
                              // dialog does not know survives until the user picks another.
                              if (combo->currentIndex() >= 0)
                                  m_copy.setInteger(row.id, combo->currentData().toInt());
                          }});
}

void ValidatorOptionsDialog::addText(const RowPlace &place, const OptionRow &row)
{
    auto *edit = new QLineEdit(place.page);
    edit->setObjectName(QStringLiteral("text%1").arg(row.id));
    // Password rows share this builder and differ in the hidden input alone; loading and storing
    // work as for other texts.
    if (row.kind == RowKind::Password)
        edit->setEchoMode(QLineEdit::Password);
    place.form->addRow(label(row.label), edit);
    m_bindings.push_back({[this, edit, row] { edit->setText(textOf(m_copy, row.id)); },
                          [this, edit, row] { storeText(m_copy, row.id, edit->text()); }});
}

// Fills the list by asking the configuration for the texts of row.choices by index until one has
// no value. This happens once, while the dialog is built; loadAll later sets the current text but
// not the list.
void ValidatorOptionsDialog::addTextChoice(const RowPlace &place, const OptionRow &row)
{
    auto *combo = new QComboBox(place.page);
    combo->setObjectName(QStringLiteral("text%1").arg(row.id));
    // Editable, so that a stored name missing from the list can still be shown and another can be
    // typed.
    combo->setEditable(true);
    for (int32_t i = 0; i < kMaxChoices; ++i) {
        const TextAnswer choice = m_copy.getStringAt(row.choices, i);
        if (!choice)
            break;
        combo->addItem(toQString(*choice));
    }
    place.form->addRow(label(row.label), combo);
    m_bindings.push_back({[this, combo, row] { combo->setCurrentText(textOf(m_copy, row.id)); },
                          [this, combo, row] { storeText(m_copy, row.id, combo->currentText()); }});
}

// Maps the two proxy bits of one integer option to three radio buttons that exclude one another.
void ValidatorOptionsDialog::addProxyMode(const RowPlace &place, const OptionRow &row)
{
    auto *group = new QButtonGroup(place.page);
    for (const ProxyChoice &c : kProxyChoices) {
        auto *radio = new QRadioButton(label(c.label), place.page);
        radio->setObjectName(QStringLiteral("proxy%1").arg(c.bits));
        group->addButton(radio, int(c.bits));
        place.column->addWidget(radio);
    }
    // Reduces a mode to one of the button ids. If both bits are set, the system setting wins, and
    // the next store clears the other bit.
    const auto chosen = [](uint32_t mode) {
        return (mode & id::kProxySystem) ? id::kProxySystem : (mode & id::kProxyConfigured);
    };
    m_bindings.push_back(
        {[this, group, row, chosen] {
             group->button(int(chosen(uint32_t(m_copy.getInteger(row.id).value))))->setChecked(true);
         },
         [this, group, row] {
             // The mode is read again at store time, so its bits outside kProxyBits are the
             // current ones. They are kept while the chosen button's id replaces the two proxy
             // bits; "No proxy" has id 0 and so just clears them.
             const uint32_t mode = uint32_t(m_copy.getInteger(row.id).value);
             m_copy.setInteger(row.id, int32_t((mode & ~kProxyBits) | uint32_t(group->checkedId())));
         }});
}

// The table is loaded and stored as a whole through one binding, so importing an options file
// refreshes it along with the other widgets.
void ValidatorOptionsDialog::addMessageIds(const RowPlace &place, const OptionRow &)
{
    m_messageIds = new MessageIdEditor(place.page);
    place.column->addWidget(m_messageIds);
    m_bindings.push_back({[this] { m_messageIds->setData(m_copy.messageIdData()); },
                          [this] { m_copy.setMessageIdData(m_messageIds->data()); }});
}

// Makes no binding, because path mappings are not part of the configuration copy: import and
// export pass them by, and accept() reads the editor directly. accept() uses m_pathMappings
// without a null check, so kRows must keep its PathMappings row.
void ValidatorOptionsDialog::addPathMappings(const RowPlace &place, const OptionRow &)
{
    m_pathMappings = new PathMappingEditor(place.page);
    place.column->addWidget(m_pathMappings);
}

// Makes no binding either. The spelling dialog applies its own list when it is accepted, so
// cancelling this dialog afterwards does not take those changes back.
void ValidatorOptionsDialog::addDictionaries(const RowPlace &place, const OptionRow &row)
{
    auto *button = new QPushButton(label(row.label), place.page);
    button->setObjectName(QStringLiteral("dictionaries"));
    connect(button, &QPushButton::clicked, this, [this] { openDictionaries(); });
    place.column->addWidget(button);
}

void ValidatorOptionsDialog::mirrorTwins(QCheckBox *box)
{
    // Some options show on two pages; both boxes always agree, so storing
    // them one after the other cannot undo a change.
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
        // The search runs at toggle time, when all pages exist, and finds the box itself too. It
        // cannot loop: toggled is emitted on a change alone, so setting a box to the state it
        // already has ends the chain.
        for (QCheckBox *twin : m_stack->findChildren<QCheckBox *>(box->objectName()))
            twin->setChecked(on);
    });
}

// Overwrites what the bound widgets show with the values in the copy. Edits not yet stored are
// lost, which is why importFile calls storeAll first.
void ValidatorOptionsDialog::loadAll()
{
    for (const Binding &b : m_bindings)
        b.load();
}

// Writes to the copy and not to the configuration in use; that is left to the apply callback.
void ValidatorOptionsDialog::storeAll()
{
    for (const Binding &b : m_bindings)
        b.store();
}

// Closes the dialog if every step succeeds. After an error it stays open with the user's input in
// place, so the cause can be corrected and OK pressed again.
void ValidatorOptionsDialog::accept()
{
    storeAll();
    // Checked before anything is applied, so a refused table changes nothing.
    std::vector<tools::PathMapping> mappings;
    // Fills the vector and returns an error text, empty when the table is acceptable. An error
    // here skips both the apply callback and the write below.
    QString error = m_pathMappings->mappings(mappings);
    // An empty callback is allowed and counts as success.
    if (error.isEmpty() && m_apply)
        error = m_apply();
    // Path mappings are program-wide, not part of the configuration copy.
    if (error.isEmpty() && mappings != readPathMappings() && !writePathMappings(mappings))
        error = QStringLiteral("The path mappings could not be saved.");
    if (!error.isEmpty()) {
        QMessageBox::warning(this, title(), error);
        return;
    }
    QDialog::accept();
}

// Reads an options file into the copy and shows the result; nothing takes effect before the dialog
// is accepted.
void ValidatorOptionsDialog::importFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Import Validator Engine Options"), QString(),
                                                      label(kVeoFilter));
    if (path.isEmpty())
        return;
    // Puts the edits on screen into the copy before the import changes it. Otherwise the loadAll
    // below would discard edits to options the import leaves untouched.
    storeAll();
    QString error;
    if (m_copy.importOptions(path, error) < 0)
        QMessageBox::warning(this, title(), error);
    // Runs after a failed import too, so the widgets show what the copy then holds.
    loadAll();
}

void ValidatorOptionsDialog::exportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export Validator Engine Options"), QString(),
                                                      label(kVeoFilter));
    if (path.isEmpty())
        return;
    // Brings the copy up to date first, so the file gets what is on screen. The copy keeps these
    // values even if the dialog is cancelled later, but they are not applied.
    storeAll();
    QString error;
    if (m_copy.exportOptions(path, error) < 0)
        QMessageBox::warning(this, title(), error);
}

void ValidatorOptionsDialog::openDictionaries()
{
    openSpellingOptions(this);
}

} // namespace qx::engine
