/*
 * interfaceclass: defaults, the file-open filter list and the lookups over
 * it.
 */
#include "core/interfaceclass.h"

#include "core/prgclass.h"
#include "support/jyxregistryexw.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// Added one by one at the front, so "All Files" ends on top and the rest in
// ascending order of name.
constexpr const char16_t *kDefaultFilters[] = {
    u"XML Files (*.xml,*.xsd)",
    u"WML Files (*.wml)",
    (u"Web Files (*.css;*.htm;*.html;*.php;*.php?;*.asp;*.xht;*.?html;*.shtm;*.asa;*.?spx;*.js;*.jsp;*.cfm;*.cfml;"
     u"*.dwt;*.smi;*.smil;*.tpl;*.wml;*.appcache;*.json;*.htaccess)"),
    u"VBScript Files (*.vb;*.vbs;*.bas)",
    u"Text Files (*.txt)",
    u"SMIL Files (*.smi;*.smil)",
    u"RealText Files (*.rt)",
    u"PHP/ASP/JSP/CFM Files (*.php;*.php?;*.asa;*.asp;*.?spx;*.jsp;*.cfm;*.cfml)",
    u"Perl Files (*.perl;*.pl;*.pls,*.plx;*.pm;*.cgi)",
    u"Pascal/Delphi Files (*.pas)",
    u"JavaScript Files (*.js)",
    u"HTML Files (*.htm;*.html;*.xht;*.?html;*.shtm;*.tpl)",
    u"Graphic Files (*.bmp;*.gif;*.jpg;*.jpeg;*.png)",
    u"CSV Files (*.csv)",
    u"CSS Files (*.css)",
    u"C/C++ Files (*.c;*.cpp;*.h;*.hpp)",
    u"All Files (*.*)",
};

struct KindPrefix {
    const char16_t *prefix;
    interfaceclass::FilterKind kind;
};

// Case-sensitive name prefixes that mark a kind's filter.
constexpr KindPrefix kKindPrefixes[] = {
    {u"CSS Files", interfaceclass::kCss},
    {u"CSV Files", interfaceclass::kCsv},
    {u"HTML Files", interfaceclass::kHtml},
    {u"JavaScript Files", interfaceclass::kJavaScript},
    {u"PHP/ASP/JSP/CFM Files", interfaceclass::kPhp},
    {u"Text Files", interfaceclass::kText},
    {u"Web Files", interfaceclass::kWeb},
    {u"XML Files", interfaceclass::kXml},
};

struct KindExtension {
    int32_t documentKind;
    const char16_t *extension;
    interfaceclass::FilterKind kind;
};

// Document kinds whose own extension (or none) selects their filter.
constexpr KindExtension kKindExtensions[] = {
    {8, u".txt", interfaceclass::kText},       {11, u".css", interfaceclass::kCss},
    {13, u".js", interfaceclass::kJavaScript}, {22, u".xml", interfaceclass::kXml},
    {40, u".csv", interfaceclass::kCsv},
};

// Not in kKindExtensions, where an empty extension would match too: kind 1 without an extension
// gets the kWeb position.
constexpr int32_t kHtmlDocumentKind = 1;

// The pattern part of a filter entry: between the first "(" and a final ")"
// (after trimming); empty when the entry has none.
QStringView patternPart(QStringView entry)
{
    // For "CSS Files (*.css)" the rest is "*.css)" and the result "*.css"; "Notes (*.txt" has no
    // closing bracket and gives an empty view. The result points into the entry's text and must
    // not outlive it.
    const qsizetype open = entry.indexOf(u'(');
    if (open < 0)
        return {};
    const QStringView rest = entry.mid(open + 1).trimmed();
    if (!rest.endsWith(u')'))
        return {};
    return rest.chopped(1).trimmed();
}

// Builds the path once and then returns the kept one; without prg the cache stays empty and the
// next call tries again. GlobalConfigClass::initFolders must have filled programFolder first,
// since a path built earlier would be kept. The tail brings its own slash because that folder's
// trailing ones were removed.
const StrStoreW &folderBelowProgram(StrStoreW &cache, const char16_t *tail)
{
    if (cache.isEmpty() && prg) {
        cache = prg->global.programFolder;
        cache.append(tail);
    }
    return cache;
}

} // namespace

interfaceclass::interfaceclass(JyxRegistryExW *registry, volatileclass * /*vol*/)
{
    setScreenDefaults();
    batchWizardFormPosition.setString(kBatchWizardDefaultPlace);

    recentFiles.maxCount = 15;
    recentFolders.maxCount = 15;
    for (StringArrayStoreW *list : {&openFromWebAddresses, &openFromWebAgents, &openFromWebAcceptLanguages,
                                    &openFromWebPostData})
        list->maxCount = 30;
    openFromWebUserNames.maxCount = 20;
    openFromWebPasswords.maxCount = 20;
    webBrowserAddresses.maxCount = 20;
    fileFilters.maxCount = kFileFilterMaximum;
    buildFileFilters(registry);
}

interfaceclass::~interfaceclass() = default;

void interfaceclass::setScreenDefaults()
{
    // Without a GUI application there is no screen to ask, and the members keep their initial
    // values.
    const bool gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    const QScreen *screen = gui ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen)
        return;
    const QSize size = screen->size();
    const QRect work = screen->availableGeometry();
    // The test uses the full screen, the result the work area: on a screen 1920 wide with a work
    // area just as wide, the form gets left 20 and width 1880. At 1023 or less the initial values
    // stay.
    if (size.width() > 1023) {
        mainFormLeft = 20;
        mainFormWidth = work.width() - 40;
    }
    if (size.height() > 767) {
        mainFormTop = 20;
        mainFormHeight = work.height() - 40;
    }
    // The main window starts at the work area's top left corner: the drop
    // window starts at the right, halfway down, clear of its menus and
    // toolbars.
    dropWindowLeft = work.x() + work.width() - kDropWindowStartMargin;
    dropWindowTop = work.y() + work.height() / 2;
}

// Loads the stored list, merges the defaults into it, saves the result and only then counts
// positions, so these match the final order. A null registry skips the save, but the defaults are
// still added.
void interfaceclass::buildFileFilters(JyxRegistryExW *registry)
{
    const QStringView key(kFileFiltersKey);
    fileFilters.loadFromRegistry(registry, HKEY_CURRENT_USER, key, StringArrayStoreW::kCountMaximum, 0);
    constexpr uint32_t kReplaceByName = StringArrayStoreW::kRemoveEqual | StringArrayStoreW::kCompareBeforeParen |
                                        StringArrayStoreW::kKeepOlderText;
    for (const char16_t *filter : kDefaultFilters)
        fileFilters.addStringEx2(filter, nullptr, kReplaceByName);
    // A settings file that cannot take this write cannot take the settings
    // either: the settings load that follows at start-up reports it, once.
    if (registry)
        fileFilters.saveToRegistry(registry, HKEY_CURRENT_USER, key, StringArrayStoreW::kCountMaximum, 0);
    computeFilterPositions();
}

// Builds the dialog's text as name|patterns pairs and notes each kind's place among them, counted
// from 1. If the list starts with "All Files (*.*)", "C/C++ Files (*.c)" and "CSS Files (*.css)",
// kCss gets 3. When two names share a prefix, the later one wins.
void interfaceclass::computeFilterPositions()
{
    // A kind whose filter is not in the list points at the first entry.
    for (int32_t &position : filterPositions)
        position = 1;
    QString text;
    int32_t counter = 1;
    for (int i = 0; i < fileFilters.count(); ++i) {
        const QStringView entry = fileFilters.item(i)->toQStringView();
        // An entry without patterns must not advance the counter, or the positions would no longer
        // fit the pairs in the text.
        const QStringView patterns = patternPart(entry);
        if (patterns.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u'|';
        text += entry;
        text += u'|';
        text += patterns;
        for (const KindPrefix &k : kKindPrefixes) {
            if (entry.startsWith(QStringView(k.prefix)))
                filterPositions[k.kind] = counter;
        }
        ++counter;
    }
    dialogFilterText.setQString(text);
}

// Kind 11 with ".css" or no extension gives the kCss position, kind 11 with ".less" falls through
// to kWeb, and kind 1 with ".php" gives kPhp. Computed positions start at 1, so 0 can stand for no
// match.
int32_t interfaceclass::fileTypeFlagsForExtension(int32_t kind, const StrStoreW &extension) const
{
    int32_t position = 0;
    // The suffix is tested without its dot, so ".xhtml" and ".shtml" count as HTML too.
    if (kind == kHtmlDocumentKind && (extension.endsWithNoCase(u"html") || extension.endsWithNoCase(u"htm"))) {
        position = filterPositions[kHtml];
    } else {
        bool found = false;
        for (const KindExtension &k : kKindExtensions) {
            if (k.documentKind == kind && (extension.isEmpty() || extension.endsWithNoCase(k.extension))) {
                position = filterPositions[k.kind];
                found = true;
                break;
            }
        }
        if (!found && extension.endsWithNoCase(u".php"))
            position = filterPositions[kPhp];
    }
    return position != 0 ? position : filterPositions[kWeb];
}

const StrStoreW &interfaceclass::getHighlightingColorsKey()
{
    return folderBelowProgram(m_highlightingColorsKey, u"/EditorHighlighting/Colors");
}

const StrStoreW &interfaceclass::getHighlightingHighlightersKey()
{
    return folderBelowProgram(m_highlightingHighlightersKey, u"/EditorHighlighting/Highlighters");
}
