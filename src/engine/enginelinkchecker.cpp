/*
 * The link checker behind the engine's ids. Texts cross as UTF-16; a missing
 * text counts as empty.
 */
#include "engine/enginelinkchecker.h"

#include "engine/cookiestore.h"
#include "engine_ids.h"
#include "engine/enginejob.h"
#include "engine/engineresult.h"
#include "engine/handletable.h"
#include "engine/linkcheck/linktarget.h"
#include "engine/linkcheck/mediatypes.h"
#include "engine/pageanchorindex.h"
#include "support/qtext.h"

#include <QUrl>

#include <array>
#include <utility>

namespace qx::engine {

namespace {

using linkcheck::LinkField;

QString toQString(TextArg text) { return text ? qx::support::toQString(*text) : QString(); }

std::u16string toU16(const QString &text)
{
    return std::u16string(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
}

constexpr std::array<std::pair<int32_t, LinkField>, 5> kQueueFields{{
    {id::kQueueUserName, LinkField::User},
    {id::kQueuePassword, LinkField::Password},
    {id::kQueueUserAgent, LinkField::UserAgent},
    {id::kQueueAcceptLanguage, LinkField::AcceptLanguage},
    {id::kQueueLinkType, LinkField::LinkType},
}};

// The anchors a link's fragment is judged by: a local HTML file's, or a web
// page's that the run checked; null when none is known.
std::shared_ptr<const PageAnchors> anchorsFor(const QString &url, const linkcheck::LinkResult &r)
{
    const linkcheck::LinkTarget target = linkcheck::classifyLink(url);
    PageAnchorIndex &index = PageAnchorIndex::instance();
    if (target.kind == linkcheck::LinkTarget::File) {
        // A bare path may hold a "#" of its own.
        const QString type = linkcheck::essenceOf(r.contentType);
        const bool page = type == QLatin1String("text/html") || type == QLatin1String("application/xhtml+xml");
        return page && url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? index.file(target.path) : nullptr;
    }
    if (target.kind != linkcheck::LinkTarget::Http)
        return nullptr;
    auto anchors = index.page(url);
    return anchors || r.finalUrl.isEmpty() ? anchors : index.page(r.finalUrl);
}

// Fragment verdicts kept per shard (of 64).
constexpr qsizetype kFragmentVerdictsPerShard = 512;

constexpr const char16_t *kAlreadyRunning = u"The link checker is already running.";
constexpr const char16_t *kNothingQueued = u"No links are queued for checking.";

// What the configuration asks of a check: the time one link may take (a
// limit of each request too), and the proxy: none, its own, or the system's.
linkcheck::LinkCheckOptions configuredOptions(EngineObject &cfg)
{
    linkcheck::LinkCheckOptions o;
    if (const IntAnswer seconds = cfg.getInteger(id::kCfgLinkCheckSeconds); seconds.ok() && seconds.value > 0) {
        const int ms = int(std::min<int64_t>(int64_t(seconds.value) * 1000, INT32_MAX));
        o.totalTimeoutMs = ms;
        o.responseTimeoutMs = std::min(o.responseTimeoutMs, ms);
        o.connectTimeoutMs = std::min(o.connectTimeoutMs, ms);
    }
    const uint32_t mode = uint32_t(cfg.getInteger(id::kCfgProxyMode).value);
    const auto text = [&](int32_t textId) {
        const TextAnswer t = cfg.getString(textId);
        return t ? qx::support::toQString(*t).trimmed() : QString();
    };
    if (mode & id::kProxySystem) {
        o.systemProxy = true;
        return o;
    }
    if (!(mode & id::kProxyConfigured) || text(id::kCfgProxyHost).isEmpty())
        return o;
    o.proxy = text(id::kCfgProxyHost);
    if (!text(id::kCfgProxyPort).isEmpty())
        o.proxy += QLatin1Char(':') + text(id::kCfgProxyPort);
    o.proxyUser = text(id::kCfgProxyUser);
    o.proxyPassword = text(id::kCfgProxyPassword);
    return o;
}

// The engine's cookie store, as the checker sees it.
class StoreCookies : public linkcheck::CookieSource {
public:
    QString cookiesFor(const QString &url) override
    {
        const std::u16string u = toU16(url);
        PYXCookieObject *object = CookieStore::instance().cookiesFor(std::u16string_view(u));
        if (!object)
            return {};
        const QString text = object->cookieText ? QString::fromUtf16(object->cookieText) : QString();
        CookieStore::instance().release(object);
        return text;
    }
    void storeCookie(const QString &url, const QString &setCookie) override
    {
        const std::u16string u = toU16(url);
        const std::u16string c = toU16(setCookie);
        CookieStore::instance().set(std::u16string_view(c), std::u16string_view(u));
    }
};

} // namespace

EngineLinkChecker &EngineLinkChecker::instance()
{
    static EngineLinkChecker checker;
    return checker;
}

EngineLinkChecker::EngineLinkChecker()
{
    m_checker.setCookieSource(std::make_shared<StoreCookies>());
    // The anchors of a local page are read on the checker's thread, beside
    // the run, rather than by the first caller to ask about a link with a
    // fragment (a batch run's one thread that hands its pages over in
    // order). The link checked first may have no fragment where later
    // links to the same page have one.
    m_checker.setFileCheckedHook([](const QString &url, const linkcheck::LinkResult &r) {
        if (r.status == linkcheck::StatusGood)
            anchorsFor(url, r);
    });
}

std::optional<IntAnswer> EngineLinkChecker::getInteger(int32_t integerId)
{
    switch (integerId) {
    case id::kLinksToCheck:
        return IntAnswer::of(m_checker.toCheck());
    case id::kLinkChecksRunning:
        return IntAnswer::of(m_checker.running());
    case id::kLinksChecked:
        return IntAnswer::of(m_checker.checked());
    case id::kLinkCheckWaitStart:
        return IntAnswer::of(m_checker.options().lingerMs);
    default:
        return std::nullopt;
    }
}

std::optional<int32_t> EngineLinkChecker::setInteger(int32_t integerId, int32_t value)
{
    switch (integerId) {
    case id::kLinksToCheck:
        if (value == 0) {
            m_checker.resetCache();
            PageAnchorIndex::instance().clear();
            forgetFragments();
        }
        return 0;
    case id::kLinkCheckWaitStart: {
        // How long a run waits for more links once it ran out (ms).
        linkcheck::LinkCheckOptions o = m_checker.options();
        o.lingerMs = std::max(0, value);
        m_checker.setOptions(o);
        return 0;
    }
    default:
        return std::nullopt;
    }
}

int32_t EngineLinkChecker::queueUrl(TextArg url)
{
    if (!url)
        return id::kBadArgument;
    linkcheck::LinkRequest request(toQString(url));
    request.flags = linkcheck::FlagHold; // released by the caller's 39000 call
    const int32_t index = m_checker.queue(request);
    // A skip is no failure: negative answers of the ABI are failures, and
    // every page that repeats a link meets one.
    return index < 0 ? id::kQueueNoIndex : index;
}

std::optional<int32_t> EngineLinkChecker::setQueueString(int32_t stringId, int32_t index, TextArg text)
{
    for (const auto &[fieldId, field] : kQueueFields)
        if (fieldId == stringId)
            return m_checker.setField(index, field, toQString(text)) ? 0 : id::kBadArgument;
    return std::nullopt;
}

std::optional<int32_t> EngineLinkChecker::setQueueFlag(int32_t word, int32_t index, uint32_t mask, bool on)
{
    if (word != id::kQueueFlags)
        return std::nullopt;
    return m_checker.setFlags(index, mask, on) ? 0 : id::kBadArgument;
}

const linkcheck::LinkResult *EngineLinkChecker::resultOf(std::u16string_view url, bool *final) const
{
    // A caller reads a link's result field by field, one call after the
    // other on its thread: a final answer is kept for the next call. It is
    // lent, not copied: the checker's texts are shared by many results,
    // and copies from every thread at once fight over their counts.
    struct Last {
        uint64_t generation = 0;
        bool final = false;
        std::u16string url;
        std::optional<linkcheck::LinkResult> result;
    };
    thread_local Last last;
    const uint64_t generation = m_generation.load(std::memory_order_acquire);
    if (!(last.final && last.generation == generation && std::u16string_view(last.url) == url)) {
        bool judged = false;
        last.result = judgedResultOf(toQString(url), judged);
        last.final = judged;
        last.generation = generation;
        last.url.assign(url);
    }
    if (final)
        *final = last.final;
    return last.result ? &*last.result : nullptr;
}

std::optional<linkcheck::LinkResult> EngineLinkChecker::judgedResultOf(const QString &text, bool &final) const
{
    std::optional<linkcheck::LinkResult> r = m_checker.result(text);
    if (!r || r->status < 0)
        return r;
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    if ((r->status != linkcheck::StatusGood && r->status != linkcheck::StatusWarning) || hash < 0 ||
        hash + 1 == text.size()) {
        final = true;
        return r;
    }
    // A link's result is read field by field: its fragment is judged once.
    std::optional<bool> found;
    FragmentShard &shard = fragmentShard(text);
    {
        std::lock_guard lock(shard.lock);
        if (const auto known = shard.found.constFind(text); known != shard.found.cend())
            found = *known;
    }
    if (!found) {
        // No verdict without anchors: a web page may yet be checked later in the run.
        const std::shared_ptr<const PageAnchors> anchors = anchorsFor(text, *r);
        if (!anchors)
            return r;
        const std::u16string name = toU16(QUrl(text, QUrl::TolerantMode).fragment(QUrl::FullyDecoded));
        found = fragmentFound(name, [&](std::u16string_view n) { return anchors->contains(n); });
        std::lock_guard lock(shard.lock);
        // Verdicts are kept for the links asked about again soon, not for
        // every link of a run: judged again, one comes out the same.
        if (shard.found.size() >= kFragmentVerdictsPerShard)
            shard.found.clear();
        shard.found.insert(text, *found);
    }
    final = true;
    if (*found)
        return r;
    const QString fragment = QUrl(text, QUrl::TolerantMode).fragment(QUrl::FullyDecoded);
    r->status = linkcheck::StatusBad;
    r->statusText = QString::fromUtf16(id::kLinkAnchorNotFound);
    r->detail = QStringLiteral("The page has no id or anchor name \"%1\".").arg(fragment);
    return r;
}

void EngineLinkChecker::forgetFragments()
{
    for (FragmentShard &shard : m_fragments) {
        std::lock_guard lock(shard.lock);
        shard.found.clear();
    }
    // After the clearing: an answer kept meanwhile may be an old one.
    m_generation.fetch_add(1, std::memory_order_acq_rel);
}

EngineLinkChecker::FragmentShard &EngineLinkChecker::fragmentShard(const QString &url) const
{
    return m_fragments[qHash(url) % m_fragments.size()];
}

std::optional<IntAnswer> EngineLinkChecker::resultInteger(int32_t integerId, std::u16string_view url)
{
    if (integerId != id::kLinkStatus && integerId != id::kLinkBytes && integerId != id::kLinkResponseTime &&
        integerId != id::kLinkFinalStatus)
        return std::nullopt;
    bool final = false;
    const linkcheck::LinkResult *r = resultOf(url, &final);
    if (integerId == id::kLinkStatus)
        return IntAnswer::of(r ? r->status : linkcheck::StatusNotChecked);
    if (integerId == id::kLinkFinalStatus)
        return IntAnswer::of(r && final ? r->status : linkcheck::StatusNotChecked);
    if (integerId == id::kLinkBytes)
        return IntAnswer::of(r ? int32_t(std::min<qint64>(r->bytes, INT32_MAX)) : 0);
    return IntAnswer::of(r ? r->responseMs : -1);
}

std::optional<TextAnswer> EngineLinkChecker::resultString(int32_t stringId, std::u16string_view url)
{
    if (stringId != id::kLinkStatusText && stringId != id::kLinkDetail && stringId != id::kLinkContentType)
        return std::nullopt;
    const linkcheck::LinkResult *r = resultOf(url);
    if (!r || r->status < 0)
        return TextAnswer(); // no value until the link was checked
    const QString &text = stringId == id::kLinkStatusText ? r->statusText
        : stringId == id::kLinkDetail                   ? r->detail
                                                         : r->contentType;
    return TextAnswer(toU16(text));
}

void EngineLinkChecker::resetQueue()
{
    m_checker.resetQueue();
}

int32_t EngineLinkChecker::startJob(const linkcheck::LinkCheckOptions &options, const QString &progressSocket)
{
    if (m_checker.running() > 0)
        return id::kRunBusy;
    if (m_checker.waiting() == 0)
        return id::kRunNothingToDo;
    linkcheck::LinkCheckOptions o = options;
    o.lingerMs = m_checker.options().lingerMs;
    m_checker.setOptions(o);
    PageAnchorIndex::instance().forgetFiles();
    forgetFragments();
    return m_checker.start(progressSocket) ? 0 : id::kRunBusy;
}

void EngineLinkChecker::applyProgramFlag(uint32_t mask, bool on)
{
    if (on && (mask & id::kProgramForceShutdown))
        m_checker.forceStop();
    else if (on && (mask & id::kProgramAbortLinkCheck))
        m_checker.abort();
    if (!on && (mask & id::kProgramLinkCheckAborted))
        m_checker.clearStopped();
}

uint32_t EngineLinkChecker::programFlagBits() const
{
    return m_checker.stopped() ? id::kProgramLinkCheckAborted : 0u;
}

void EngineLinkChecker::shutdown()
{
    m_checker.stopAndWait();
}

int32_t runLinkCheckJob(EngineJob &job, int32_t configuration, std::u16string_view jobText)
{
    linkcheck::LinkCheckOptions options;
    if (const auto cfg = HandleTable::instance().find(configuration)) {
        std::lock_guard lock(cfg->mutex());
        options = configuredOptions(*cfg);
    }
    // The first line names the editor's socket; the rest is a message number
    // a window would have needed.
    const std::u16string_view socket = jobText.substr(0, jobText.find(u'\n'));
    const int32_t started = EngineLinkChecker::instance().startJob(options, toQString(socket));
    std::lock_guard lock(job.mutex());
    if (started < 0) {
        job.setFailureText(started == id::kRunBusy ? kAlreadyRunning : kNothingQueued);
        return started;
    }
    job.setFailureText({});
    ResultInput in;
    in.documentKind = id::kDocLinkCheck;
    in.resultFlags = id::kResNoOutput;
    return HandleTable::instance().add(std::make_shared<EngineResult>(std::move(in)));
}

} // namespace qx::engine
