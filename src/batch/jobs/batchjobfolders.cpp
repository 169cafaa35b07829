// Folder targets: each is read and replaced by file targets (HTML and CSS
// files) and sub-folder targets, which a later pass reads in turn. Report
// pages of earlier runs, the pattern lists and onTargetExpandFolder, the
// day limit and the "_"/CVS option leave entries out.
//
// A walk never leaves the folder it started in through a symbolic link,
// takes each real file and folder once, under its own name before any
// link's (a link cycle ends there; a link left out so is named, as is one
// that leads nowhere), takes only regular files (a FIFO or a device is
// never opened) and reports a folder it cannot read as a message; the run
// goes on.
#include "batch/jobs/batchjobinternal.h"
#include "batch/targets/targetlist.h"
#include "core/globalconfigclass.h"
#include "documents/scheme_assignment.h"
#include "support/documentkind.h"
#include "support/textwords.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QUrl>

#include <algorithm>
#include <unordered_map>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace batchjob;
using T = BatchWizTargetClass;

namespace {

constexpr int32_t kTypeHtml = 1;
constexpr uint32_t kAddFile = 0x189;
constexpr uint32_t kAddFolder = 0x1D1;

// One entry of a folder: its name and what it is once links are resolved.
struct FolderEntry {
    QByteArray name;
    QByteArray real; // the resolved path of a link
    bool directory = false;
    bool regular = false;
    bool link = false;
    bool outside = false; // a link that leads out of the walk's root
    int broken = 0;       // errno of a link that leads nowhere (ENOENT, ELOOP ...)
    struct stat info {};
};

std::pair<uint64_t, uint64_t> folderKey(const struct stat &info)
{
    return {uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The real path of path, or empty.
QByteArray realPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray out(resolved);
    ::free(resolved);
    return out;
}

// What a symbolic link says it leads to, as it says it.
QString linkText(const QString &path)
{
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(encoded(path).constData(), buffer.data(), buffer.size());
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer.data(), qsizetype(n)));
}

bool isInside(const QByteArray &path, const QByteArray &root)
{
    if (root == "/")
        return true;
    return path == root || (path.startsWith(root) && path.size() > root.size() && path[root.size()] == '/');
}

// The entries of a folder sorted by name (so that they join the sorted
// list at one place); false with errno when it cannot be read.
bool readFolder(const QByteArray &folder, const QByteArray &root, std::vector<FolderEntry> &out)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    while (const dirent *entry = ::readdir(dir)) {
        FolderEntry e;
        e.name = QByteArray(entry->d_name);
        if (e.name == "." || e.name == "..")
            continue;
        const QByteArray full = folder + '/' + e.name;
        if (::lstat(full.constData(), &e.info) != 0)
            continue;
        if (S_ISLNK(e.info.st_mode)) {
            e.link = true;
            e.real = realPath(full);
            if (e.real.isEmpty() || ::stat(full.constData(), &e.info) != 0) {
                // A dangling link or a loop of links: kept, to be named.
                e.broken = errno ? errno : ENOENT;
                e.real.clear();
                out.push_back(std::move(e));
                continue;
            }
            e.outside = !isInside(e.real, root);
        }
        e.directory = S_ISDIR(e.info.st_mode);
        e.regular = S_ISREG(e.info.st_mode);
        out.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(), [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return true;
}

// The folder path without a trailing separator ("/" stays).
QString withoutTrailingSeparator(QString path)
{
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The folder target a walk started from: the first one up the origins
// that the run did not make itself.
const BatchWizTargetClass *walkRoot(const BatchWizTargetClass *folder, const BatchWizardJobClass *job)
{
    while (folder->origin && folder->origin->job == job && (folder->origin->flags & T::kKindFolder))
        folder = folder->origin;
    return folder;
}

} // namespace

const BatchWizTargetClass *batchjob::siteRootFolder(const BatchWizTargetClass &target)
{
    const BatchWizTargetClass *root = nullptr;
    for (const BatchWizTargetClass *t = target.origin; t && t->job == target.job; t = t->origin) {
        if (t->flags & T::kKindFolder)
            root = t;
    }
    return root;
}

QString batchjob::siteRootUrl(const BatchWizTargetClass &folder)
{
    const QString path = withoutTrailingSeparator(folder.targetText.toQString());
    if (!path.startsWith(u'/'))
        return {};
    QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    if (url.endsWith(u'/'))
        url.chop(1); // the file system's root
    return url;
}

// One folder target's expansion: the counts of the whole call.
class BatchJobFolderWalk {
public:
    explicit BatchJobFolderWalk(BatchWizardJobClass &job) : m_job(job) {}

    // Expands one folder target; false when the expansion must end (stop,
    // maximum number of targets).
    bool expand(BatchWizTargetClass *folder, const QString &path);
    // Takes the links within the folders met so far, once every folder
    // they could lead to was read: each leads to a file or folder taken
    // under its own name, else it is taken itself. True when a folder was
    // added (to be expanded); false too when the expansion must end.
    bool takeLinks();

    int added = 0;
    int excluded = 0;

private:
    // A link within the walk's folder, taken after the real entries.
    struct LinkEntry {
        BatchWizTargetClass *folder = nullptr;
        QString path;
        FolderEntry entry;
    };

    bool limitReached();
    void addFile(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry, const QByteArray &real);
    void addSubfolder(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry);
    bool takeSubfolder(BatchWizTargetClass *folder, const QString &path);
    bool alreadyExpanded(const struct stat &info, const QString &path);
    // A link that leads to nothing the walk could take: named when a file
    // or folder of its name would have been taken.
    void leaveOutBrokenLink(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry);
    // An entry the user may have meant to check: the line is kept for the
    // run's outcome too, which a command line shows whatever the verbosity.
    void leaveOut(const QString &line);

    BatchWizardJobClass &m_job;
    std::vector<LinkEntry> m_links;
    // The files taken, by resolved path, and the name each was taken under.
    std::unordered_map<QByteArray, QString> m_files;
};

void BatchJobFolderWalk::leaveOut(const QString &line)
{
    m_job.m_leftOut.append(line);
    say(m_job, 2, line, kInfo);
}

bool BatchJobFolderWalk::limitReached()
{
    if (!m_job.isReportProducing() || m_job.targetsTowardLimit() < m_job.maxTargets)
        return false;
    m_job.reportMaximumTargetsReached();
    return true;
}

bool BatchJobFolderWalk::alreadyExpanded(const struct stat &info, const QString &path)
{
    return !m_job.m_expandedFolders.try_emplace(folderKey(info), path).second;
}

bool BatchJobFolderWalk::expand(BatchWizTargetClass *folder, const QString &path)
{
    const QByteArray native = encoded(path.isEmpty() ? QStringLiteral(".") : path);
    struct stat info {};
    if (path.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        say(m_job, 1, QStringLiteral("Can't expand folder target \"%1\". Does it exist?").arg(path), kErrorLine);
        return true;
    }
    if (alreadyExpanded(info, path)) {
        say(m_job, 2, QStringLiteral("Not expanding folder target \"%1\" again: it was reached before.").arg(path), kInfo);
        return true;
    }
    const BatchWizTargetClass *rootTarget = walkRoot(folder, &m_job);
    QByteArray root = realPath(encoded(withoutTrailingSeparator(rootTarget->targetText.toQString())));
    if (root.isEmpty())
        root = realPath(native);
    say(m_job, 1, QStringLiteral("Expanding folder target \"%1\"...").arg(path), kInfo);
    std::vector<FolderEntry> entries;
    const QByteArray realFolder = realPath(native);
    if (!readFolder(native, root, entries)) {
        say(m_job, 1,
            QStringLiteral("Can't read folder target \"%1\": %2.").arg(path, QString::fromLocal8Bit(std::strerror(errno))),
            kErrorMarked);
        return true;
    }
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    bool first = true;
    for (const FolderEntry &entry : entries) {
        if (m_job.stopRequested())
            return false;
        m_job.waitWhilePaused();
        if (!first && limitReached())
            return false;
        first = false;
        const QString full = prefix + QFile::decodeName(entry.name);
        if (entry.broken)
            leaveOutBrokenLink(folder, full, entry);
        else if (entry.link && !entry.outside && (entry.directory || entry.regular))
            m_links.push_back({folder, full, entry});
        else if (entry.directory)
            addSubfolder(folder, full, entry);
        else
            addFile(folder, full, entry, realFolder + '/' + entry.name);
    }
    return !m_job.stopRequested();
}

bool BatchJobFolderWalk::takeLinks()
{
    std::vector<LinkEntry> links;
    links.swap(m_links);
    bool folderAdded = false;
    for (const LinkEntry &link : links) {
        if (m_job.stopRequested())
            return false;
        if (link.entry.regular) {
            const auto taken = m_files.find(link.entry.real);
            if (taken != m_files.end()) {
                ++excluded;
                leaveOut(QStringLiteral("Excluding file target \"%1\" because it is a link to the file \"%2\", checked "
                                        "under that name.")
                             .arg(link.path, taken->second));
            } else if (limitReached()) {
                return false;
            } else {
                addFile(link.folder, link.path, link.entry, link.entry.real);
            }
            continue;
        }
        if (!(link.folder->flags & T::kIncludeSubfolders))
            continue;
        const auto expanded = m_job.m_expandedFolders.find(folderKey(link.entry.info));
        if (expanded == m_job.m_expandedFolders.end())
            folderAdded = takeSubfolder(link.folder, link.path) || folderAdded;
        else
            leaveOut(QStringLiteral("Excluding folder target \"%1\" because it is a link to the folder \"%2\", "
                                    "checked under that name.")
                         .arg(link.path, expanded->second));
    }
    return folderAdded;
}

void BatchJobFolderWalk::addFile(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry,
                                 const QByteArray &real)
{
    // The run's own lock beside its report is no file of the site.
    if (m_job.reportLock && path == m_job.reportLock->fileName())
        return;
    const StrStoreW text(path);
    const int32_t type = fileTypeByName(text);
    if (type != kTypeHtml && type != kTypeStyleSheet) {
        ++excluded;
        return;
    }
    if (!entry.regular || entry.outside) {
        ++excluded;
        leaveOut(entry.outside
                     ? QStringLiteral("Excluding file target \"%1\" because it is a link out of the folder.").arg(path)
                     : QStringLiteral("Excluding file target \"%1\" because it is not a regular file.").arg(path));
        return;
    }
    const bool reportFile = !m_job.reportBase.isEmpty() && path.startsWith(m_job.reportBase.toQString(), Qt::CaseInsensitive);
    const bool excludedByPattern = !m_job.fireTargetCanAdd(text);
    bool tooOld = false;
    double age = 0;
    if (!reportFile && !excludedByPattern && folder->daysLimit > 0) {
        const QDateTime written = QDateTime::fromSecsSinceEpoch(entry.info.st_mtime);
        age = double(written.msecsTo(QDateTime::currentDateTime())) / 86400000.0;
        tooOld = age > folder->daysLimit;
    }
    if (!reportFile && !excludedByPattern && !tooOld) {
        const auto [taken, fresh] = m_files.try_emplace(real, path);
        if (!fresh) {
            ++excluded;
            leaveOut(QStringLiteral("Excluding file target \"%1\" because it is the file \"%2\" under another name, "
                                    "checked under that name.")
                         .arg(path, taken->second));
            return;
        }
        AddTargetResult result = addTarget(&m_job, &m_job.tempTargets, &text, kAddFile);
        if (result.target) {
            result.target->origin = folder;
            result.target->copyOptionsFrom(*folder, 6);
            ++added;
            say(m_job, 2, QStringLiteral("Added file target \"%1\".").arg(path), kInfo);
        }
        return;
    }
    ++excluded;
    if (reportFile)
        say(m_job, 2,
            QStringLiteral("Excluding file target \"%1\" because it appears to be a report file from a previous Batch "
                           "Wizard run.")
                .arg(path),
            kInfo);
    if (excludedByPattern)
        say(m_job, 2,
            QStringLiteral("Excluding file target \"%1\" because the full path and filename matches an exclude string.")
                .arg(path),
            kInfo);
    if (tooOld)
        say(m_job, 2,
            QStringLiteral("Excluding file target \"%1\" because it's too old (%2 days old). The limit is %3 days.")
                .arg(path, twoDecimals(age), twoDecimals(folder->daysLimit)),
            kInfo);
}

void BatchJobFolderWalk::leaveOutBrokenLink(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry)
{
    const int32_t type = fileTypeByName(StrStoreW(path));
    const bool wouldTake = type == kTypeHtml || type == kTypeStyleSheet || (folder->flags & T::kIncludeSubfolders);
    ++excluded;
    if (!wouldTake)
        return;
    if (entry.broken == ELOOP) {
        leaveOut(QStringLiteral("Excluding target \"%1\" because it is a loop of symbolic links.").arg(path));
        return;
    }
    if (entry.broken == ENOENT) {
        leaveOut(QStringLiteral("Excluding target \"%1\" because it is a symbolic link to \"%2\", which does not exist.")
                     .arg(path, linkText(path)));
        return;
    }
    leaveOut(QStringLiteral("Excluding target \"%1\" because the symbolic link cannot be followed: %2.")
                 .arg(path, QString::fromLocal8Bit(std::strerror(entry.broken))));
}

void BatchJobFolderWalk::addSubfolder(BatchWizTargetClass *folder, const QString &path, const FolderEntry &entry)
{
    if (!(folder->flags & T::kIncludeSubfolders))
        return;
    const QString name = QFile::decodeName(entry.name);
    if (folder->flags & T::kSkipSpecialFolders) {
        if (name.startsWith(u'_')) {
            say(m_job, 2,
                QStringLiteral("Excluding folder target \"%1\" due to underscore and option set to do so.").arg(path),
                kInfo);
            return;
        }
        if (name.compare(QStringLiteral("CVS"), Qt::CaseInsensitive) == 0) {
            say(m_job, 2,
                QStringLiteral("Excluding folder target \"%1\" because the option is set to exclude this folder name.")
                    .arg(path),
                kInfo);
            return;
        }
    }
    if (entry.outside) {
        leaveOut(QStringLiteral("Excluding folder target \"%1\" because it is a link out of the folder.").arg(path));
        return;
    }
    takeSubfolder(folder, path);
}

bool BatchJobFolderWalk::takeSubfolder(BatchWizTargetClass *folder, const QString &path)
{
    const StrStoreW text(path);
    if (!m_job.fireTargetCanAdd(text)) {
        say(m_job, 2, QStringLiteral("Excluding folder target \"%1\" because the full path matches an exclude string.")
                          .arg(path),
            kInfo);
        return false;
    }
    AddTargetResult result = addTarget(&m_job, &m_job.tempTargets, &text, kAddFolder);
    if (!result.target)
        return false;
    ++m_job.folderTargetCount;
    result.target->origin = folder;
    result.target->copyOptionsFrom(*folder, 6);
    say(m_job, 2, QStringLiteral("Added folder target \"%1\".").arg(path), kInfo);
    return true;
}

void BatchWizardJobClass::expandFolderTargets()
{
    const uint64_t start = tickCount64();
    BatchJobFolderWalk walk(*this);
    bool expandedOne = true;
    bool ended = false;
    // The links met are taken once no folder is left to read, so that what
    // they lead to is taken under its own name first.
    while ((expandedOne || (!ended && walk.takeLinks())) && !ended) {
        expandedOne = false;
        const uint32_t count = tempTargets.inarray;
        // Entries are inserted in order, so a pass walks a snapshot of the
        // folder targets it began with.
        std::vector<BatchWizTargetClass *> folders;
        for (uint32_t i = 0; i < count; ++i) {
            BatchWizTargetClass *target = tempTargets.items[i];
            if (target && (target->flags & T::kKindFolder) && (target->flags & T::kProcess))
                folders.push_back(target);
        }
        for (BatchWizTargetClass *folder : folders) {
            if (stopRequested() || (isReportProducing() && targetsTowardLimit() >= maxTargets)) {
                if (!stopRequested())
                    reportMaximumTargetsReached();
                ended = true;
                break;
            }
            folder->flags &= ~T::kProcess;
            expandedOne = true;
            StrStoreW path(withoutTrailingSeparator(folder->targetText.toQString()));
            fireTargetExpandFolder(folder, path);
            if (!walk.expand(folder, path.toQString())) {
                ended = true;
                break;
            }
        }
    }
    if (stopRequested()) {
        addMessage(1, nullptr, kMsgAbort);
        return;
    }
    const double seconds = double(tickCount64() - start) / 1000.0;
    say(*this, 1,
        QStringLiteral("Finished expanding folders in %1 seconds. %2 file %3 added, %4 excluded.")
            .arg(twoDecimals(seconds))
            .arg(walk.added)
            .arg(plural("target", walk.added))
            .arg(walk.excluded),
        kInfo);
}

void BatchWizardJobClass::reportMaximumTargetsReached()
{
    if (noMoreTargets.exchange(true))
        return;
    targetsCutShort = BatchRunEnd::TargetLimit;
    say(*this, 1,
        QStringLiteral("No more new targets will be added for processing because maximum number of targets (%1) has "
                       "been reached.")
            .arg(maxTargets),
        0x1401);
}

int32_t batchjob::fileTypeByName(const StrStoreW &path)
{
    const int32_t type = getDocumentTypeForFileName(path, nullptr, 0);
    if (type != kDocumentTypeUnknown)
        return type;
    StrStoreW extension;
    getFileExtension(extension, path, kExtensionAfterSeparator);
    if (extension.equalsNoCase(u"css"))
        return kTypeStyleSheet;
    if (extension.equalsNoCase(u"js"))
        return kTypeScript;
    return getDocumentTypeFromExtension(extension);
}
