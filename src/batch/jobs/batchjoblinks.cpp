// The link records a run keeps: its documents' links shared, counted and
// let go once settled, and what the records let go said of web hosts.
#include "batch/jobs/batchjobinternal.h"
#include "batch/jobs/sharedlinkstore.h"
#include "batch/reports/targetreport.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "support/textcompare.h"

#include <QUrl>

#include <optional>
#include <unordered_set>

namespace id = qx::engine::id;

namespace {

// scheme://host:port of a web address, lower-cased.
QString hostKeyOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + u"://"_qs + url.host().toLower() + u':' + QString::number(url.port(scheme == u"https"_qs ? 443 : 80));
}

// What a checked link to a web host says of that host.
struct LinkHostNote {
    QString key;  // hostKeyOf
    QString host; // the host name, lower-cased
    bool answered = false;
};

// None for a link that says nothing of a web host: a local one, one not
// checked, one that is no http(s) address.
std::optional<LinkHostNote> hostNoteOf(const EditorLinkStore_Main &link)
{
    if (link.isLocal || link.status == linkstatus::kNotChecked)
        return std::nullopt;
    // Most links of a site on disk are files: no URL is parsed for them.
    const std::u16string_view address = link.absoluteURL.view();
    if (!qx::support::startsWith(address, u"http:", true) && !qx::support::startsWith(address, u"https:", true))
        return std::nullopt;
    const QUrl url(link.absoluteURL.toQString());
    // Any answer of a server, even an error, reached its host.
    const std::u16string_view text = link.statusText ? link.statusText->view() : std::u16string_view();
    const bool answered = link.status == linkstatus::kGood || link.status == linkstatus::kWarning ||
                          (!text.empty() && text[0] >= u'1' && text[0] <= u'5') ||
                          text == std::u16string_view(id::kLinkAnchorNotFound);
    return LinkHostNote{hostKeyOf(url), url.host().toLower(), answered};
}

} // namespace

void BatchWizardJobClass::shareTargetLinks(BatchWizTargetClass *target)
{
    if (!target || !target->linkTable)
        return;
    if (!sharedLinks) {
        sharedLinks = std::make_unique<SharedLinkStore>(
            jobLinkPools, [this](const EditorLinkStore_Main &link) { noteFreedLinkHost(link); });
    }
    if (hookDefined(kHookLinkCanLinkCheck))
        sharedLinks->keepAll();
    sharedLinks->share(*target->linkTable);
}

void BatchWizardJobClass::settleTargetLinks(BatchWizTargetClass &target)
{
    LinkOccurrenceArray *links = target.linkTable.get();
    if (!links || target.linksExtracted >= 0 || !sharedLinks)
        return;
    // Counted while every link is there; the counts stand from now on.
    fileinfoclass::updateLinkArray(links, 8 | 2);
    const auto named = [this](const EditorLinkStore_Main &link) {
        return link.status == linkstatus::kBad || link.status == linkstatus::kWarning ||
               (report && linkTableListsStatus(optionFlags1, link.status));
    };
    const uint32_t total = links->inarray;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < total; ++i) {
        std::unique_ptr<EditorLinkStore_Loc> loc(links->items[i]);
        links->items[i] = nullptr;
        if (!loc || !loc->link)
            continue;
        if (named(*loc->link)) {
            loc->place = i + 1;
            links->items[kept++] = loc.release();
        } else if (!loc->ownsLink) {
            sharedLinks->release(loc->link);
        }
    }
    links->inarray = kept;
    links->shrinkArrayLength();
    target.linksExtracted = int32_t(total);
}

void BatchWizardJobClass::noteFreedLinkHost(const EditorLinkStore_Main &link)
{
    const std::optional<LinkHostNote> note = hostNoteOf(link);
    if (!note)
        return;
    FreedHostNote &freed = m_freedLinkHosts[note->key];
    freed.host = note->host;
    freed.answered = freed.answered || note->answered;
}

bool BatchWizardJobClass::noOutsideHostReached(const LinkArray &links) const
{
    std::unordered_set<QString> ownHosts;
    for (uint32_t i = 0; i < tempTargets.inarray; ++i) {
        if (const BatchWizTargetClass *target = tempTargets.items[i]; target && target->isUrl())
            ownHosts.insert(hostKeyOf(QUrl(target->targetText.toQString())));
    }
    std::unordered_set<QString> tried;
    // False once a server other than the run's own answered.
    const auto take = [&](const QString &key, const QString &host, bool answered) {
        if (ownHosts.count(key))
            return true;
        if (answered)
            return false;
        tried.insert(host);
        return true;
    };
    for (const auto &[key, freed] : m_freedLinkHosts) {
        if (!take(key, freed.host, freed.answered))
            return false;
    }
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Main *link = links.items[i];
        const std::optional<LinkHostNote> note = link ? hostNoteOf(*link) : std::nullopt;
        if (note && !take(note->key, note->host, note->answered))
            return false;
    }
    // One dead host says little of the network.
    return tried.size() >= 2;
}
