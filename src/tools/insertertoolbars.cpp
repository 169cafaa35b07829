/*
 * Builds, shows, hides and rebuilds the inserter toolbars. A request runs from updateInserters
 * through update2 to read and build, and ConstructMenu2 then makes the drop-downs. m_records and
 * m_states are parallel: one index names the record, its items and its toolbar. Menu entries carry
 * plain pointers into the state's items, so the items may be replaced only when the toolbar built
 * from them is gone. Which inserters are wanted is kept outside this class, in the visible word,
 * and is read anew at each decision.
 */
#include "tools/insertertoolbars.h"

#include "core/inserterclass.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/windowcontrol.h"
#include "support/errorstorew.h"
#include "support/jyxexception.h"
#include "tools/defaultinserterfiles.h"
#include "tools/inserterconfiguration.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr const char16_t *kBullet = u"\u2022 ";
constexpr uint32_t kErrorBox = JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground;

// The bullet marks the items that insert something more when Shift is held.
QString menuCaption(const ticlass &item)
{
    const QString caption = item.caption.toQString();
    return item.shiftPrependText ? QString::fromUtf16(kBullet) + caption : caption;
}

// Adds what Shift does to the item's own hint, for example: Bold (SHIFT prepends "x"). With an
// empty hint the bracketed part stands alone, without a leading space.
QString menuHint(ticlass &item)
{
    QString hint = item.displayHint();
    if (!item.shiftPrependText)
        return hint;
    if (!hint.isEmpty())
        hint.append(u' ');
    return hint + u"(SHIFT prepends \""_qs + item.shiftPrependText->toQString() + u"\")"_qs;
}

// Stores a plain pointer, which does not keep the item alive. It has to be stored as void *, the
// type itemOf asks the variant for; with another type itemOf would get null.
void setItem(QAction *entry, ticlass *item) { entry->setData(QVariant::fromValue<void *>(item)); }

// The first submenu of parent with exactly that title, or a new one at the
// end.
QMenu *submenuOf(QMenu *parent, const QString &title)
{
    // Ordinary entries and separators have no menu, so an entry with the same caption is not
    // mistaken for a submenu. The comparison is case-sensitive.
    for (QAction *a : parent->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return parent->addMenu(title);
}

// The drop-downs of one toolbar, as parallel lists: titles[i] belongs to menus[i], so both must
// grow together.
struct RootMenus {
    std::vector<QMenu *> menus;
    std::vector<QString> titles;
};

QMenu *rootMenuOf(QToolBar *toolbar, RootMenus &roots, QStringView title)
{
    for (size_t i = 0; i < roots.titles.size(); ++i)
        if (roots.titles[i] == title)
            return roots.menus[i];
    // The toolbar is the menu's parent. This ties their lifetimes, and visibleInserterOf relies on
    // it to get from an entry up to its toolbar.
    auto *menu = new QMenu(title.toString(), toolbar);
    toolbar->addAction(menu->menuAction());
    // The button exists only once the action is in the toolbar, hence the order. InstantPopup
    // makes a click anywhere on the button open the menu.
    if (auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(menu->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    roots.menus.push_back(menu);
    roots.titles.push_back(title.toString());
    return menu;
}

// The view points into the item's own string and is valid only while the item is unchanged. A
// missing text gives an empty view, so callers need not tell missing from empty.
QStringView viewOf(const std::unique_ptr<StrStoreW> &text) { return text ? text->toQStringView() : QStringView(); }

// Walks a submenu path ("A->B->C") below parent, making what is missing.
QMenu *walkPath(QMenu *parent, QStringView path)
{
    // For "A->B" the first round takes "A" and leaves "->B"; the second drops the arrow and takes
    // "B". An empty path returns parent itself.
    while (!path.isEmpty()) {
        if (path.startsWith(u"->"))
            path = path.mid(2);
        const qsizetype arrow = path.indexOf(u"->");
        const QStringView part = arrow < 0 ? path : path.left(arrow);
        path = arrow < 0 ? QStringView() : path.mid(arrow);
        parent = submenuOf(parent, part.toString());
    }
    return parent;
}

} // namespace

// The records are held by reference and must outlive this object.
InserterToolbars::InserterToolbars(Host host, PointerArrayManagerT<inserterclass> &records)
    : m_host(std::move(host)), m_records(records)
{
}

InserterToolbars::~InserterToolbars() = default;

// The smaller of the two sizes, so that an index below it is valid for the records and for the
// states, whichever is longer.
int InserterToolbars::count() const { return std::min(int(m_records.inarray), int(m_states.size())); }

// The range check for the whole class: toolbar and items ask it before they index m_states, so a
// bad index gives null.
inserterclass *InserterToolbars::record(int index) const
{
    return index >= 0 && index < count() ? m_records.items[index] : nullptr;
}

QToolBar *InserterToolbars::toolbar(int index) const { return record(index) ? m_states[index].toolbar : nullptr; }

PointerArrayManagerT<ticlass> *InserterToolbars::items(int index) const
{
    return record(index) ? m_states[index].items.get() : nullptr;
}

int InserterToolbars::findInserterById(uint32_t id) const
{
    // kind serves both as the id compared here and as the inserter's bit in the visible word.
    for (int i = 0; i < count(); ++i)
        if (m_records.items[i]->kind == id)
            return i;
    return -1;
}

// Without the program state no inserter counts as wanted, and setVisibleWord does nothing.
uint32_t InserterToolbars::visibleWord() { return prg && prg->ifc ? prg->ifc->textInserterFlags : 0; }

void InserterToolbars::setVisibleWord(uint32_t word)
{
    if (prg && prg->ifc)
        prg->ifc->textInserterFlags = word;
}

ticlass *InserterToolbars::itemOf(const QAction *entry)
{
    // An action whose data was never set holds an empty variant, which yields null.
    return entry ? static_cast<ticlass *>(entry->data().value<void *>()) : nullptr;
}

int InserterToolbars::visibleInserterOf(const QAction *entry) const
{
    if (!entry)
        return -1;
    for (int i = 0; i < count(); ++i) {
        QToolBar *bar = m_states[i].toolbar;
        if (!bar || !bar->isVisible())
            continue;
        // Climbs from the entry through its submenus and the drop-down to the toolbar. This works
        // only because every menu and entry is made with the menu or toolbar that holds it as its
        // parent.
        for (const QObject *p = entry->parent(); p; p = p->parent())
            if (p == bar)
                return i;
    }
    return -1;
}

void InserterToolbars::inserterItemSelect(QAction *entry, bool selecting)
{
    // During shutdown the toolbars are left alone.
    if (prg && prg->vol && prg->vol->shuttingDown)
        return;
    const int index = visibleInserterOf(entry);
    if (index < 0)
        return;
    const ticlass *item = itemOf(entry);
    QToolBar *bar = m_states[index].toolbar;
    // A submenu without a hint has no item, so highlighting it shows the inserter's caption like
    // leaving does.
    if (selecting && item)
        bar->setWindowTitle(ticlass::textOf(item->hint));
    else
        bar->setWindowTitle(record(index)->caption.toQString());
}

// Reads into an object of its own rather than into the state, so a failed reading leaves the items
// in use untouched. A negative result means failure.
std::unique_ptr<InserterToolbars::Reading> InserterToolbars::read(const inserterclass &ins)
{
    auto reading = std::make_unique<Reading>();
    reading->errors = std::make_unique<ErrorStoreW>();
    const QString folder = prg ? prg->global.programDataFolder.toQString() : QString();
    const QString file = inserterFileToRead(ins.configFile.toQString(), folder, ins.defaultFileName.toQString());
    reading->result = inserters::readConfiguration(StrStoreW(file), reading->items, *reading->errors);
    return reading;
}

void InserterToolbars::updateInserters(uint32_t flags)
{
    if (flags & kSkipSteps)
        return;
    // One wait cursor for all the toolbars about to be built.
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    if ((flags & kShowWanted) && anyToBuild())
        busy.setBusyCursor();
    for (int i = 0; i < count(); ++i) {
        // The two flag sets have different values (kShowWanted is 0x2, kShow is 0x1), so they are
        // translated here; only kNoLayoutLoad is handed on as it is. With both kShowWanted and
        // kHideAll an inserter is shown first and then hidden.
        if (flags & kShowWanted)
            update2(i, kShow | (flags & kNoLayoutLoad));
        if (flags & kHideAll)
            update2(i, kHide | (flags & kNoLayoutLoad));
    }
}

bool InserterToolbars::anyToBuild() const
{
    for (int i = 0; i < count(); ++i)
        if (!m_states[i].toolbar && (visibleWord() & m_records.items[i]->kind))
            return true;
    return false;
}

void InserterToolbars::update2(int index, uint32_t flags)
{
    inserterclass *ins = record(index);
    if (!ins || !prg)
        return;
    State &state = m_states[index];
    if ((flags & kShow) && ins->kind > 0) {
        if (!(visibleWord() & ins->kind)) {
            // Only noted here; the hiding happens at the end, after a possible kDestroy.
            flags |= kHide;
        } else {
            if (!state.toolbar) {
                WindowControl busy(WindowControl::kScreenCursor, nullptr);
                busy.setBusyCursor();
                const std::unique_ptr<Reading> reading = read(*ins);
                if (reading->result < 0)
                    reportLoadFailure(index, *reading->errors); // the items read before stay
                else
                    build(index, flags, std::move(reading->items));
            }
            // After a failed reading there is still no toolbar to show.
            if (state.toolbar)
                state.toolbar->show();
        }
    }
    // Destroying clears state.toolbar, so a kHide in the same call then finds nothing to hide.
    if (flags & kDestroy)
        destroyToolbar(index);
    if ((flags & kHide) && state.toolbar)
        state.toolbar->hide();
}

void InserterToolbars::reload(int index)
{
    inserterclass *ins = record(index);
    if (!ins)
        return;
    // A hidden inserter loses its toolbar; the file is read when it is shown.
    if (!(visibleWord() & ins->kind)) {
        destroyToolbar(index);
        return;
    }
    if (!m_states[index].toolbar) {
        update2(index, kShow);
        return;
    }
    // The file is read before the old toolbar is touched, so that a failure can still keep it.
    std::unique_ptr<Reading> reading = read(*ins);
    if (reading->result < 0) {
        // The menus built from the last good reading stay.
        reportLoadFailure(index, *reading->errors);
        return;
    }
    // Asked now, because the toolbar that knows the answer is deleted on the next line.
    const bool visible = m_states[index].toolbar->isVisible();
    destroyToolbar(index);
    // destroyToolbar saves the layout and build, given no kNoLayoutLoad, loads it again; the
    // rebuilt toolbar gets its place back that way.
    build(index, 0, std::move(reading->items));
    if (QToolBar *bar = m_states[index].toolbar)
        bar->setVisible(visible);
}

bool InserterToolbars::build(int index, uint32_t flags, std::unique_ptr<PointerArrayManagerT<ticlass>> readItems)
{
    inserterclass *ins = record(index);
    State &state = m_states[index];
    // The state owns the items before any entry points to them. This also frees the items of an
    // earlier build, so the caller must have destroyed the old toolbar first, as reload does;
    // update2 builds only when there is none.
    state.items = std::move(readItems);
    if (!m_host.window)
        throw JyxException(u"inserterclass::Update2(): 2010011800: can't create toolbar");
    const QString name = ins->toolbarName.toQString();
    auto *bar = new QToolBar(ins->caption.toQString(), m_host.window);
    // QMainWindow recognises a toolbar in a saved layout by its object name, so the name has to be
    // set before the layout is loaded and must stay the same between sessions.
    bar->setObjectName(name);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setFloatable(true);
    bar->setMovable(true);
    // The inserters share a row of their own below the window's bars: in
    // the row of the main toolbars they would be squeezed to an arrow.
    if (!insertersInTopArea())
        m_host.window->addToolBarBreak(Qt::TopToolBarArea);
    // Set only after the test for the line break, so that the test looks at the other inserters
    // and not at this one.
    state.toolbar = bar;
    m_host.window->addToolBar(Qt::TopToolBarArea, bar);
    // Must come before connectEntries, which walks the drop-downs made here and relies on its own
    // handlers being connected later than the filling one.
    ConstructMenu2(bar, state.items.get(), m_host.imageOf);
    connectEntries(index);
    QObject::connect(bar->toggleViewAction(), &QAction::triggered, this, [this, index](bool on) {
        if (!on && m_host.closedByUser)
            m_host.closedByUser(index);
    });
    // The layout can only place a toolbar that is already in the window, so this comes last.
    if (!(flags & kNoLayoutLoad) && m_host.loadLayout)
        m_host.loadLayout();
    return true;
}

bool InserterToolbars::insertersInTopArea() const
{
    // A toolbar the user has moved to another side does not count, so the next one built then gets
    // a row break of its own.
    for (const State &state : m_states)
        if (state.toolbar && m_host.window->toolBarArea(state.toolbar) == Qt::TopToolBarArea)
            return true;
    return false;
}

void InserterToolbars::connectEntries(int index)
{
    QToolBar *bar = m_states[index].toolbar;
    for (QAction *rootEntry : bar->actions()) {
        QMenu *root = rootEntry->menu();
        if (!root)
            continue;
        // A menu reports the entries chosen in it and in its submenus; the
        // drop-down menus of the toolbar hear of every entry.
        QObject::connect(root, &QMenu::triggered, this, [this](QAction *entry) {
            // A submenu with a hint also carries an item, for the highlighting; the test for a
            // menu keeps it from being taken for a choice.
            if (m_host.itemChosen && itemOf(entry) && !entry->menu())
                m_host.itemChosen(entry);
        });
        // The highlighting follows the menus once one is opened.
        auto wire = std::make_shared<QMetaObject::Connection>();
        *wire = QObject::connect(root, &QMenu::aboutToShow, this, [this, root, wire] {
            // Runs once per drop-down: the shared connection lets the handler remove itself, else
            // every opening would connect the menus again. The handler that fills the menus was
            // connected to the same signal earlier, and Qt calls handlers in that order, so the
            // submenus exist by now.
            QObject::disconnect(*wire);
            QList<QMenu *> menus = root->findChildren<QMenu *>();
            // findChildren does not include the menu it is called on, so the root is added by
            // hand.
            menus.prepend(root);
            for (QMenu *menu : menus) {
                QObject::connect(menu, &QMenu::hovered, this, [this](QAction *entry) { inserterItemSelect(entry, true); });
                // A closing menu has no highlighted entry to report, so its own action stands in;
                // it too leads up to the toolbar whose caption is put back.
                QObject::connect(menu, &QMenu::aboutToHide, this,
                                 [this, menu] { inserterItemSelect(menu->menuAction(), false); });
            }
        });
    }
}

void InserterToolbars::destroyToolbar(int index)
{
    State &state = m_states[index];
    if (!state.toolbar)
        return;
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    // Kept from before the removal, to be restored at the end.
    const uint32_t word = visibleWord();
    // Must run while the toolbar is still in the window, or its place would be missing from the
    // saved layout.
    if (m_host.saveLayout)
        m_host.saveLayout();
    QToolBar *bar = state.toolbar;
    // Cleared before the removal, so that anything the removal triggers already finds no toolbar.
    // The items stay in the state until the next build replaces them.
    state.toolbar = nullptr;
    if (m_host.window)
        m_host.window->removeToolBar(bar);
    delete bar;
    setVisibleWord(word); // a close raised by the removal changes nothing
}

void InserterToolbars::reportLoadFailure(int index, const ErrorStoreW &errors)
{
    inserterclass *ins = record(index);
    // Before the engine configuration is loaded (the first idle stages) a
    // failure is silent and the next synchronisation tries again.
    if (!prg || !prg->vol || prg->vol->engineConfigHandle == -1 || !(visibleWord() & ins->kind))
        return;
    // With no toolbar to fall back on the inserter is no longer wanted; otherwise each later
    // update would fail and raise the box again. A failed reload still has its old toolbar and
    // keeps the bit.
    if (!m_states[index].toolbar)
        setVisibleWord(visibleWord() & ~ins->kind);
    QString text = u"Failed to load inserter configuration file \""_qs + ins->configFile.toQString() +
                   u"\".\n\nMake sure that the file exists and that it is in the correct format."_qs;
    if (errors.hasError()) {
        StrStoreW reason;
        errors.getErrorString(reason);
        text += u"\n\nError(s): "_qs + reason.toQString();
    }
    const std::u16string content = text.toStdU16String();
    JyxTaskDialogMBW(m_host.window, content.c_str(), kLoadFailedTitle, kErrorBox, kLoadFailedInstruction, nullptr);
    // The bit may have been cleared above, so the buttons must follow.
    if (m_host.refreshViewButtons)
        m_host.refreshViewButtons();
}

void InserterToolbars::ConstructMenu2(QToolBar *toolbar, PointerArrayManagerT<ticlass> *items,
                                      const std::function<QIcon(int32_t)> &imageOf)
{
    if (!items)
        throw JyxException(u"ticlass::ConstructMenu2(): array is NULL");
    if (!toolbar)
        throw JyxException(u"ticlass::ConstructMenu2(): toolbar is NULL");
    // QToolBar::clear only takes the actions out and does not delete the menus, so they are
    // deleted first. actions() returns a copy of the list, which is why the loop may remove from
    // the toolbar.
    for (QAction *a : toolbar->actions())
        delete a->menu();
    toolbar->clear();
    // This first pass makes only the drop-downs and their buttons.
    placeItems(toolbar, items, imageOf, false);
    // The drop-downs' contents are made when the user first opens one: a
    // toolbar holds a few hundred entries nobody may look at in a session.
    auto fills = std::make_shared<std::vector<QMetaObject::Connection>>();
    // The handler runs long after this call, so it holds its own copy of imageOf; items is a plain
    // pointer and must still be valid then.
    const auto fill = [toolbar, items, imageOf, fills] {
        // The first opening of any drop-down fills them all, so the handlers of all of them are
        // removed; a second run would add every entry twice.
        for (const QMetaObject::Connection &c : *fills)
            QObject::disconnect(c);
        placeItems(toolbar, items, imageOf, true);
    };
    for (QAction *a : toolbar->actions())
        if (QMenu *root = a->menu())
            fills->push_back(QObject::connect(root, &QMenu::aboutToShow, toolbar, fill));
}

void InserterToolbars::placeItems(QToolBar *toolbar, PointerArrayManagerT<ticlass> *items,
                                  const std::function<QIcon(int32_t)> &imageOf, bool entries)
{
    RootMenus roots;
    // On the second pass the drop-downs exist already; collecting them lets rootMenuOf find them
    // instead of adding new ones.
    for (QAction *a : toolbar->actions()) {
        if (a->menu()) {
            roots.menus.push_back(a->menu());
            roots.titles.push_back(a->menu()->title());
        }
    }
    // Null until the first item has been placed, so the first item always looks up its menu.
    QMenu *parent = nullptr;
    QStringView lastMenu;
    QStringView lastSubmenu;
    for (uint32_t i = 0; i < items->inarray; ++i) {
        ticlass &item = *items->items[i];
        const QStringView menu = viewOf(item.menu);
        const QStringView submenu = viewOf(item.submenu);
        // Neighbouring items mostly share a submenu, so the path is walked only when it changes.
        // Within such a run case is ignored, while a new lookup distinguishes it.
        const bool sameParent = parent && !submenu.isEmpty() && menu.compare(lastMenu, Qt::CaseInsensitive) == 0 &&
                                submenu.compare(lastSubmenu, Qt::CaseInsensitive) == 0;
        if (!sameParent) {
            QMenu *root = rootMenuOf(toolbar, roots, menu);
            parent = entries ? walkPath(root, submenu) : root;
            lastMenu = menu;
            lastSubmenu = submenu;
        }
        // Without the entries only the roots and what decorates them (their
        // toolbar buttons) are made.
        if (!entries && (!submenu.isEmpty() || !item.caption.isEmpty() || (item.flags & ticlass::kSeparator)))
            continue;
        // Image 0 means that the item has none.
        const QIcon icon = item.image && imageOf ? imageOf(item.image) : QIcon();
        if (item.flags & ticlass::kSeparator) {
            parent->addSeparator();
            continue;
        }
        if (!item.caption.isEmpty()) {
            // The parent is needed here: QMenu::addAction does not take ownership of an action,
            // and visibleInserterOf climbs these parents.
            auto *entry = new QAction(menuCaption(item), parent);
            entry->setStatusTip(menuHint(item));
            if (!icon.isNull())
                entry->setIcon(icon);
            setItem(entry, &item);
            parent->addAction(entry);
            continue;
        }
        // An item without a caption decorates its submenu.
        QAction *own = parent->menuAction();
        // Attaching the item lets the highlighting show its hint for the whole submenu. For a root
        // item this action is the toolbar button's, and the second pass sets the same values on it
        // again.
        if (item.hint && !item.hint->isEmpty()) {
            own->setStatusTip(menuHint(item));
            setItem(own, &item);
        }
        if (!icon.isNull())
            own->setIcon(icon);
    }
}
