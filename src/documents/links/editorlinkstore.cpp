// The link store's records and their filling from an engine result.
#include "documents/links/editorlinkstore.h"

#include "core/engine/engineentrypoints.h"
#include "core/interfaceclass.h"
#include "core/prgclass.h"
#include "documents/fileinfoclass.h"
#include "documents/links/linkcheck.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "script/variablestore.h"
#include "support/encoders.h"
#include "support/fileurls.h"
#include "support/jyxexception.h"
#include "support/jyxurl.h"
#include "support/linkpaths.h"
#include "support/textcompare.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace id = qx::engine::id;

namespace {

// Interface Flags2V45: credentials go to every link of the document's site.
constexpr uint32_t kSendCredentialsToDomain = 0x1;
constexpr const char16_t *kUserAgentMember = u"useragent";

// The engine's link kinds and the link flags they give, in the order tested.
struct KindRow {
    uint32_t engineBit;
    uint32_t linkFlag;
};
constexpr KindRow kKinds[] = {
    {id::kLinkScript, EditorLinkStore_Main::kScript}, {id::kLinkStyleSheet, EditorLinkStore_Main::kStyleSheet},
    {id::kLinkImage, EditorLinkStore_Main::kImage},   {id::kLinkAudio, EditorLinkStore_Main::kAudio},
    {id::kLinkVideo, EditorLinkStore_Main::kVideo},   {id::kLinkXml, EditorLinkStore_Main::kXml},
    {id::kLinkPng, EditorLinkStore_Main::kPng},
};

std::unique_ptr<StrStoreW> copyOf(const char16_t *text)
{
    return std::make_unique<StrStoreW>(text ? text : u"");
}

bool hasText(const char16_t *text) { return text && *text; }

// The named result arrays the links come from.
struct ResultArrays {
    int32_t h;
    int32_t links, types, chars, lines, comments, flags, status, statusText, mediaType;

    explicit ResultArrays(int32_t handle) : h(handle)
    {
        links = find(id::kArrLinks);
        types = find(id::kArrLinkTypes);
        chars = find(id::kArrLinkChar);
        lines = find(id::kArrLinkLine);
        comments = find(id::kArrLinkComments);
        flags = find(id::kArrLinkFlags);
        if (flags < 0)
            flags = find(id::kArrLinkIsLocal);
        status = find(id::kArrLinkStatus);
        statusText = find(id::kArrLinkStatusText);
        mediaType = find(id::kArrLinkMediaType);
    }
    int32_t find(const char16_t *name) const
    {
        return pyx.PYXGetInteger4EZW ? pyx.PYXGetInteger4EZW(h, id::kArrayIdByName, name) : -1;
    }
    uint32_t count() const
    {
        if (links < 0 || !pyx.PYXGetInteger2EZ)
            return 0;
        return uint32_t(std::max(0, pyx.PYXGetInteger2EZ(h, id::kArrayCount, links)));
    }
    // The element's text copied (the engine's buffer lasts until its next
    // call); false when the array is absent or gives none.
    bool text(int32_t array, uint32_t i, StrStoreW &out) const
    {
        if (array < 0 || !pyx.PYXGetString4W)
            return false;
        const char16_t *t = pyx.PYXGetString4W(h, id::kArrayText, array, int32_t(i));
        if (!t)
            return false;
        out.setString(t);
        return true;
    }
    int32_t number(int32_t array, uint32_t i) const
    {
        return array < 0 || !pyx.PYXGetInteger7EZ ? 0 : pyx.PYXGetInteger7EZ(h, id::kArrayNumber, array, int32_t(i));
    }
};

// Scheme, host and port of two absolute URLs agree (credentials never go to
// another origin, whatever the prefix says).
int portOf(const QUrl &url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool sameOrigin(const StrStoreW &a, const StrStoreW &b)
{
    const QUrl ua(a.toQString());
    const QUrl ub(b.toQString());
    return ua.isValid() && ub.isValid() && ua.scheme().compare(ub.scheme(), Qt::CaseInsensitive) == 0 &&
           ua.host().compare(ub.host(), Qt::CaseInsensitive) == 0 && portOf(ua) == portOf(ub);
}

// The site root or the document's folder whose links get the request's
// credentials; empty when none do.
StrStoreW credentialsPrefix(const fileinfoextraclass *request)
{
    if (!request || !(request->flags & fileinfoextraclass::kSendCredentials) || request->url.isEmpty())
        return StrStoreW();
    return credentialsFolder(request->url);
}

bool beginsWithNoCase(const StrStoreW &text, const StrStoreW &prefix)
{
    return qx::support::startsWith(text.view(), prefix.view(), true);
}

// A new counters list marking the array as holding a result's links whose
// counts are stale.
void markFilled(LinkOccurrenceArray &array)
{
    array.counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
    (*array.counters)[linkcounter::kHoldsResult] = 1;
}

// "/path", not "//host/path".
bool isRootRelative(const StrStoreW &text)
{
    const std::u16string_view t = text.view();
    return t.size() > 0 && t[0] == u'/' && (t.size() == 1 || t[1] != u'/');
}

// The URL of a link from the site's root ("/path") of a document read from
// disk. A folder checked on its own may be one section of a larger site
// (python3-doc's tutorial/ beside its license.html): a page that is not
// below the folder but below a folder above it is taken from the nearest
// such folder, as the whole site served would give it. The folder itself
// stays the root of a page found nowhere, which is then a bad link.
QString inSiteRoot(const QString &siteRoot, const QString &path)
{
    const QString inFolder = siteRoot + path;
    const QUrl folderUrl(siteRoot);
    const QString pagePath = QUrl(inFolder).toLocalFile();
    if (!folderUrl.isLocalFile() || pagePath.isEmpty() || QFileInfo::exists(pagePath))
        return inFolder;
    const QString relative = pagePath.mid(folderUrl.toLocalFile().size());
    for (QDir above(folderUrl.toLocalFile()); above.cdUp() && !above.isRoot();) {
        if (QFileInfo::exists(above.path() + relative))
            return QUrl::fromLocalFile(above.path()).toString(QUrl::FullyEncoded) + path;
    }
    return inFolder;
}

// One record from element i; null when the engine gives no link text.
EditorLinkStore_Loc *readLink(const ResultArrays &a, uint32_t i, EditorLinkStoreSupport *pools,
                              const fileinfoextraclass *request, const StrStoreW &prefix, bool hasBase,
                              const char16_t *siteRoot)
{
    StrStoreW text;
    if (!a.text(a.links, i, text))
        return nullptr;
    const uint32_t f = uint32_t(std::max(0, a.number(a.flags, i)));
    StrStoreW scriptUrl;
    if (getUrlFromScriptLink(text.getString(), &scriptUrl, ScriptLink::kJavascriptOpenWindow))
        text = scriptUrl;
    StrStoreW work(text);
    if (!(f & id::kLinkNoReferenceDecoding))
        work.decodeCharacterReferences(0);
    work.trim();
    // On disk "/" is the file system's root, not the site's.
    const bool rootRelative = siteRoot && !(f & (id::kLinkNoAbsoluteUrl | id::kLinkLocal)) && isRootRelative(work);
    const bool noSiteRoot = rootRelative && !*siteRoot;
    if (rootRelative && *siteRoot)
        work.setQString(inSiteRoot(QString::fromUtf16(siteRoot), work.toQString()));
    StrStoreW absolute;
    if (!(f & id::kLinkNoAbsoluteUrl) && pyx.PYXGetString8W) {
        if (const char16_t *t = pyx.PYXGetString8W(a.h, id::kAbsoluteUrl, work.getString()))
            absolute.setString(t);
    }

    auto loc = std::make_unique<EditorLinkStore_Loc>();
    loc->link = new EditorLinkStore_Main;
    EditorLinkStore_Main &link = *loc->link;
    link.support = pools;
    for (const KindRow &row : kKinds) {
        if (f & row.engineBit) {
            link.flags |= row.linkFlag;
            break;
        }
    }
    if (a.lines >= 0) {
        loc->line = uint32_t(std::max(0, a.number(a.lines, i)));
        loc->character = uint32_t(std::max(0, a.number(a.chars, i)));
    }
    if (request) {
        if (!request->agentText().isEmpty())
            link.userAgent = EditorLinkStoreSupport::intern(pools->agents, request->agentText().getString());
        if (!request->acceptLanguage.isEmpty()) // none is the common case: no record for it
            link.setAcceptLanguage(std::make_unique<StrStoreW>(request->acceptLanguage));
    }
    StrStoreW element;
    const bool typed = a.text(a.types, i, element) && !element.isEmpty();
    link.linkType = EditorLinkStoreSupport::intern(pools->types, typed ? element.getString() : EditorLinkStore::kNoType);
    if (a.text(a.comments, i, element) && !element.isEmpty())
        link.setComment(std::make_unique<StrStoreW>(element));

    if (f & id::kLinkNoAbsoluteUrl) {
        link.absoluteURL.setString(EditorLinkStore::kNotAvailable);
    } else if (!absolute.isEmpty()) {
        link.absoluteURL = absolute;
        if (!prefix.isEmpty() && beginsWithNoCase(absolute, prefix) && sameOrigin(absolute, prefix)) {
            link.flags |= EditorLinkStore_Main::kCredentials;
            link.setUserName(std::make_unique<StrStoreW>(request->userName()));
            link.setPassword(std::make_unique<StrStoreW>(request->password()));
        }
        StrStoreW decoded(absolute);
        decoded.urlDecode(0);
        link.setCheckURL(decoded);
    } else {
        link.absoluteURL.setString(EditorLinkStore::kErrorComputingPath);
        link.absoluteURL += u" (";
        link.absoluteURL += work;
        link.absoluteURL += u")";
        link.flags |= EditorLinkStore_Main::kNoAbsolutePath | EditorLinkStore_Main::kQueued;
    }
    link.setLinkText(text);
    if ((f & id::kLinkNoAbsoluteUrl) || absolute.isEmpty()) {
        if (link.getCheckURL() == &link.absoluteURL)
            throw JyxException(EditorLinkStore::kCheckURLOnRecord);
    }
    if (a.text(a.mediaType, i, element) && !element.isEmpty()) {
        element.truncateAtChar(u';');
        element.trim();
        link.expectedMediaType = EditorLinkStoreSupport::intern(pools->mediaTypes, element.getString());
    }

    if (f & id::kLinkLocal) {
        link.isLocal = true;
        link.status = a.status >= 0 ? int8_t(a.number(a.status, i)) : linkstatus::kBad;
        const bool given = a.text(a.statusText, i, element);
        link.statusText = EditorLinkStoreSupport::intern(pools->statusTexts,
                                                         given ? element.getString() : EditorLinkStore::kNotCheckedText);
    } else if (link.flags & EditorLinkStore_Main::kNoAbsolutePath) {
        const bool error = hasBase || beginsWithKnownScheme(work.getString());
        link.status = error ? linkstatus::kBad : linkstatus::kNotChecked;
        link.statusText = EditorLinkStoreSupport::intern(pools->statusTexts, EditorLinkStore::kCantComputePath);
        const char16_t *why = pyx.PYXGetStringW ? pyx.PYXGetStringW(a.h, id::kResBaseError) : nullptr;
        if (hasText(why)) {
            auto detail = std::make_unique<StrStoreW>(error ? u"Error(s): " : u"Info: ");
            *detail += why;
            link.setDetail(std::move(detail));
        } else if (hasBase) {
            link.setDetail(copyOf(EditorLinkStore::kCheckRelativePath));
        }
        link.flags |= EditorLinkStore_Main::kPathErrorFinal;
    } else {
        link.status = linkstatus::kNotChecked;
        link.statusText = EditorLinkStoreSupport::intern(pools->statusTexts, EditorLinkStore::kNotCheckedText);
        if (noSiteRoot) {
            link.flags |= EditorLinkStore_Main::kQueued | EditorLinkStore_Main::kPathErrorFinal;
            link.setDetail(copyOf(EditorLinkStore::kNoSiteRoot));
        }
    }
    return loc.release();
}

} // namespace

StrStoreW credentialsFolder(const StrStoreW &url)
{
    StrStoreW prefix;
    const bool domain = prg && prg->ifc && (prg->ifc->flags2 & kSendCredentialsToDomain);
    if (resolveLink(prefix, url, StrStoreW(domain ? u"/" : u"./"), kResolveSlash | kResolveDocumentBase) < 0)
        prefix.clear();
    return prefix;
}

// ---- pools ----

const StrStoreW *EditorLinkStoreSupport::intern(StringArrayStoreExW &pool, const char16_t *text)
{
    try {
        return pool.internText(text);
    } catch (const std::exception &) {
        return nullptr; // a pool that cannot grow leaves the field empty
    }
}

// ---- EditorLinkStore_Main ----

// A batch run holds one record per distinct link of the pages still waiting
// for their links' verdicts: a hundred thousand in a large site's crawl.
static_assert(sizeof(void *) != 8 || sizeof(EditorLinkStore_Main) <= 128, "a link record grew past 128 bytes");

EditorLinkStore_Main::EditorLinkStore_Main() = default;
EditorLinkStore_Main::~EditorLinkStore_Main() = default;

void EditorLinkStore_Main::setCheckURL(const StrStoreW &text)
{
    m_checkIsAbsolute = text.view() == absoluteURL.view();
    setRare(&Rare::checkURL, m_checkIsAbsolute ? nullptr : std::make_unique<StrStoreW>(text));
    localPath.reset();
    const StrStoreW *check = getCheckURL();
    if (check && qx::support::startsWith(check->view(), u"file:", true)) {
        localPath = std::make_unique<StrStoreW>(*check);
        if (!pathFromFileURL(*localPath))
            localPath.reset();
    }
}

QString EditorLinkStore_Main::shownAddress() const
{
    const QString url = absoluteURL.toQString();
    const QString lead = QString::fromUtf16(EditorLinkStore::kErrorComputingPath) + u" ("_qs;
    if (!(flags & kNoAbsolutePath) || !url.startsWith(lead) || !url.endsWith(u')'))
        return url;
    return url.mid(lead.size(), url.size() - lead.size() - 1);
}

const StrStoreW *EditorLinkStore_Main::getCheckURL() const
{
    if (m_checkIsAbsolute)
        return &absoluteURL;
    return m_rare ? m_rare->checkURL.get() : nullptr;
}

const char16_t *EditorLinkStore_Main::getUserAgent() const
{
    if (const VariableStore *value = scriptValue()) {
        if (VariableStore::ArrayData *array = value->getArray()) {
            const int k = array->findKey(std::u16string_view(kUserAgentMember));
            if (k >= 0) {
                if (VariableStore *member = array->at(uint32_t(k)); member && member->isString())
                    return member->getTextStore()->getString();
            }
        }
    }
    return userAgent ? userAgent->getString() : nullptr;
}

void EditorLinkStore_Main::getComment(StrStoreW &out) const
{
    out.clear();
    if (const StrStoreW *d = detail())
        out = *d;
    const StrStoreW *c = comment();
    if (!c || c->isEmpty())
        return;
    if (!out.isEmpty())
        out += out.endsWith(u".") ? u" " : u"; ";
    out += *c;
}

void EditorLinkStore_Main::setVariable(VariableStore *value)
{
    if (!value) {
        if (m_rare)
            m_rare->scriptValue.reset();
        return;
    }
    std::unique_ptr<VariableStore> &kept = rare().scriptValue;
    if (!kept)
        kept = std::make_unique<VariableStore>();
    kept->moveFrom(*value);
}

EditorLinkStore_Main::Rare &EditorLinkStore_Main::rare()
{
    if (!m_rare)
        m_rare = std::make_unique<Rare>();
    return *m_rare;
}

void EditorLinkStore_Main::setRare(std::unique_ptr<StrStoreW> Rare::*member, std::unique_ptr<StrStoreW> text)
{
    if (!text && !m_rare)
        return;
    rare().*member = std::move(text);
}

void EditorLinkStore_Main::setLinkText(const StrStoreW &text)
{
    const std::u16string_view url = absoluteURL.view();
    const std::u16string_view t = text.view();
    if (t.size() <= url.size() && url.substr(url.size() - t.size()) == t) {
        m_linkText.reset();
        m_linkTextEnd = uint32_t(t.size());
        return;
    }
    m_linkText = std::make_unique<StrStoreW>(text);
    m_linkTextEnd = kNoTextEnd;
}

std::u16string_view EditorLinkStore_Main::linkText() const
{
    if (m_linkText)
        return m_linkText->view();
    if (m_linkTextEnd == kNoTextEnd)
        return {};
    const std::u16string_view url = absoluteURL.view();
    return url.substr(url.size() - std::min<size_t>(m_linkTextEnd, url.size()));
}

void EditorLinkStore_Main::compact()
{
    for (std::unique_ptr<StrStoreW> *text : {&m_linkText, &localPath}) {
        if (*text)
            (*text)->shrinkToFit();
    }
    if (!m_rare)
        return;
    for (std::unique_ptr<StrStoreW> *text : {&m_rare->userName, &m_rare->password, &m_rare->detail,
                                             &m_rare->acceptLanguage, &m_rare->comment, &m_rare->checkURL}) {
        if (*text)
            (*text)->shrinkToFit();
    }
    if (m_rare->scriptValue)
        m_rare->scriptValue->getTextStore()->shrinkToFit();
}

EditorLinkStore_Loc::~EditorLinkStore_Loc()
{
    if (ownsLink)
        delete link;
}

// ---- filling ----

namespace EditorLinkStore {

void createStores(std::unique_ptr<LinkOccurrenceArray> &array, std::unique_ptr<EditorLinkStoreSupport> &pools)
{
    if (!pools)
        pools = std::make_unique<EditorLinkStoreSupport>();
    if (array)
        array->counters.reset();
    array = std::make_unique<LinkOccurrenceArray>();
    array->counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
}

void createStores(std::unique_ptr<LinkArray> &array, std::unique_ptr<EditorLinkStoreSupport> &pools)
{
    if (!pools)
        pools = std::make_unique<EditorLinkStoreSupport>();
    if (array)
        array->counters.reset();
    array = std::make_unique<LinkArray>();
    array->counters = std::make_unique<IntStoreW>(linkcounter::kCount, 0);
}

int setString(int32_t h, std::unique_ptr<LinkOccurrenceArray> &array, std::unique_ptr<LinkArray> *linkArray,
              std::unique_ptr<EditorLinkStoreSupport> &pools, const fileinfoextraclass *request,
              uint32_t *outCount, const char16_t *base, const char16_t *siteRoot)
{
    if (linkArray && *linkArray && array)
        throw JyxException(kOnlyOneArray);
    if (h < 0) {
        if (array) {
            array->clear();
            markFilled(*array);
        }
        return 1;
    }
    if (!array)
        createStores(array, pools);
    else if (!pools)
        pools = std::make_unique<EditorLinkStoreSupport>();
    const bool hasBase = hasText(base);
    if (array->counters && array->counters->getCount() > 0 && (*array->counters)[linkcounter::kHoldsResult] == 1)
        return 2;
    array->clear();
    array->counters.reset();
    if (pyx.PYXSetStringW)
        pyx.PYXSetStringW(h, id::kResBase, base);
    const ResultArrays arrays(h);
    const uint32_t n = arrays.count();
    if (outCount)
        *outCount = n;
    const StrStoreW prefix = credentialsPrefix(request);
    array->reserveSlots(n);
    for (uint32_t i = 0; i < n; ++i) {
        EditorLinkStore_Loc *loc = readLink(arrays, i, pools.get(), request, prefix, hasBase, siteRoot);
        if (!loc)
            continue;
        array->isUnchanged = false;
        array->appendPointer(loc);
    }
    markFilled(*array);
    return 0;
}

} // namespace EditorLinkStore

// ---- batch order ----

namespace {

int compareViews(std::u16string_view a, std::u16string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int compareTexts(const StrStoreW *a, const StrStoreW *b)
{
    return compareViews(a ? a->view() : std::u16string_view(), b ? b->view() : std::u16string_view());
}

} // namespace

int compareLinkCheckTargets(const EditorLinkStore_Main *a, const EditorLinkStore_Main *b)
{
    if (int c = compareTexts(&a->absoluteURL, &b->absoluteURL))
        return c;
    if (int c = compareViews(a->linkText(), b->linkText()))
        return c;
    if (a->linkType != b->linkType) {
        if (int c = compareTexts(a->linkType, b->linkType))
            return c;
    }
    // Check URLs that are the absolute URLs were compared above; a batch
    // run compares hundreds of thousands of long URLs.
    if (!(a->checkURLIsAbsolute() && b->checkURLIsAbsolute())) {
        if (int c = compareTexts(a->getCheckURL(), b->getCheckURL()))
            return c;
    }
    if (a->userAgent != b->userAgent) {
        if (int c = compareTexts(a->userAgent, b->userAgent))
            return c;
    }
    if (int c = compareTexts(a->acceptLanguage(), b->acceptLanguage()))
        return c;
    if ((a->flags | b->flags) & EditorLinkStore_Main::kCredentials) {
        if (int c = compareTexts(a->userName(), b->userName()))
            return c;
        if (int c = compareTexts(a->password(), b->password()))
            return c;
    }
    return int(a->isLocal) - int(b->isLocal);
}

// ---- the documents layer's hooks ----

namespace {

int readDocumentLinks(fileinfoclass &doc);
void updateDocumentLinkArray(fileinfoclass &doc, uint32_t options);
void startDocumentLinkChecks(fileinfoclass &doc);

} // namespace

DocumentLinkHooks &documentLinkHooks()
{
    static DocumentLinkHooks hooks{&readDocumentLinks, &updateDocumentLinkArray, &startDocumentLinkChecks};
    return hooks;
}

namespace {

int readDocumentLinks(fileinfoclass &doc)
{
    const char16_t *base = doc.baseLocation.isEmpty() ? nullptr : doc.baseLocation.getString();
    return EditorLinkStore::setString(doc.resultHandle, doc.links, nullptr, doc.linkSupport, doc.webRequest.get(),
                                      &doc.linkCount, base);
}

void updateDocumentLinkArray(fileinfoclass &doc, uint32_t options)
{
    fileinfoclass::updateLinkArray(doc.links.get(), options);
}

void startDocumentLinkChecks(fileinfoclass &doc) { startBackgroundLinkChecks(doc.links.get(), nullptr); }

} // namespace
