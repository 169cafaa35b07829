/*
 * Profiles files and the tidy run. A profile's options are checked by libtidy
 * itself when they are applied, so a misspelt option or value fails the run
 * with its name instead of being ignored.
 */
#include "engine/tools/tidyprofiles.h"

#include "engine/check/checker.h"
#include "engine/check/memory/largestack.h"
#include "engine/check/tidy/tidyarena.h"
#include "engine/check/tidy/tidydocument.h"
#include "engine/check/tidy/tidyinternals.h"

#include "platform/atomicfile.h"
#include "support/qtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <cstring>
#include <memory>
#include <string_view>

namespace qx::engine::tools {

namespace {

constexpr const char *kDefaultProfiles =
    "# HTML Tidy profiles for the Pretty Print/Fix tool.\n"
    "# \"[Name]\" starts a profile, \"hint:\" describes it, and every other\n"
    "# \"option: value\" line is an HTML Tidy option of that profile.\n"
    "\n"
    "[Indent and wrap]\n"
    "hint: Fixes the markup, indents blocks and wraps lines at 80 columns.\n"
    "tidy-mark: no\n"
    "indent: auto\n"
    "wrap: 80\n"
    "\n"
    "[Fix only]\n"
    "hint: Fixes the markup and keeps lines as long as they are.\n"
    "tidy-mark: no\n"
    "wrap: 0\n"
    "\n"
    "[XHTML]\n"
    "hint: Fixes the markup and writes it as XHTML.\n"
    "tidy-mark: no\n"
    "output-xhtml: yes\n"
    "indent: auto\n"
    "wrap: 80\n";

constexpr std::u16string_view kHintKey = u"hint";
constexpr int kMaxErrorLines = 3;

std::u16string u(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())); }

struct TidyDocDeleter {
    void operator()(TidyDoc doc) const { tidyRelease(doc); }
};
using TidyDocPtr = std::unique_ptr<std::remove_pointer_t<TidyDoc>, TidyDocDeleter>;

struct TidyBufferGuard {
    TidyBuffer buffer{};
    TidyBufferGuard() { tidyBufInit(&buffer); }
    ~TidyBufferGuard() { tidyBufFree(&buffer); }
    TidyBufferGuard(const TidyBufferGuard &) = delete;
    TidyBufferGuard &operator=(const TidyBufferGuard &) = delete;
    QByteArray bytes() const
    {
        return buffer.bp ? QByteArray(reinterpret_cast<const char *>(buffer.bp), qsizetype(buffer.size)) : QByteArray();
    }
};

TidyLineEnding lineEndingOf(std::u16string_view text)
{
    const size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos || text[at] == u'\n')
        return TidyLF;
    return at + 1 < text.size() && text[at + 1] == u'\n' ? TidyCRLF : TidyCR;
}

/// The first errors libtidy reported, one per line.
std::u16string errorLines(const QByteArray &report)
{
    QStringList lines;
    for (const QByteArray &line : report.split('\n'))
        if (line.contains("Error:") && lines.size() < kMaxErrorLines)
            lines << QString::fromUtf8(line).trimmed();
    return u(lines.join(QLatin1Char('\n')));
}

} // namespace

std::optional<std::vector<TidyProfile>> parseTidyProfiles(std::u16string_view text, std::u16string &error)
{
    std::vector<TidyProfile> profiles;
    const QStringList lines = qx::support::toQString(text).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("//")))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
                error = u(QStringLiteral("Line %1: a profile name is written as [Name].").arg(n + 1));
                return std::nullopt;
            }
            profiles.push_back({u(line.mid(1, line.size() - 2).trimmed()), {}, {}});
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0 || profiles.empty()) {
            error = u(QStringLiteral("Line %1: expected \"option: value\" inside a profile.").arg(n + 1));
            return std::nullopt;
        }
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (u(key.toLower()) == kHintKey)
            profiles.back().hint = u(value);
        else
            profiles.back().options.emplace_back(key.toStdString(), value.toUtf8().toStdString());
    }
    return profiles;
}

const char *defaultTidyProfilesText() { return kDefaultProfiles; }

std::optional<std::vector<TidyProfile>> loadTidyProfiles(const QString &path, bool createMissing,
                                                         std::u16string &error)
{
    if (!QFileInfo::exists(path) && createMissing) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString why;
        if (!qx::platform::writeFileAtomically(path, QByteArray(kDefaultProfiles), 0644, &why)) {
            error = u(QStringLiteral("Cannot write the HTML Tidy profiles file \"%1\": %2").arg(path, why));
            return std::nullopt;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u(QStringLiteral("Cannot open the HTML Tidy profiles file \"%1\": %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    std::u16string why;
    auto profiles = parseTidyProfiles(u(QString::fromUtf8(file.readAll())), why);
    if (!profiles)
        error = u(QStringLiteral("The HTML Tidy profiles file \"%1\" is not valid. %2").arg(path, qx::support::toQString(why)));
    return profiles;
}

const TidyProfile *findTidyProfile(const std::vector<TidyProfile> &profiles, std::u16string_view name)
{
    if (name.empty())
        return profiles.empty() ? nullptr : &profiles.front();
    for (const TidyProfile &p : profiles)
        if (p.name == name)
            return &p;
    return nullptr;
}

namespace {

constexpr std::u16string_view kNotRepaired = u"HTML Tidy could not repair the document; it was not changed.";
constexpr std::u16string_view kNoMemory = u"Not enough memory to repair the document; it was not changed.";

Bool TIDY_CALL countReport(TidyMessage message)
{
    if (auto *guard = static_cast<TidyReportGuard *>(tidyGetAppData(tidyGetMessageDoc(message))))
        guard->count(); // back into parseAndRepair() past the limit
    return yes; // into the error buffer, for the failure details
}

constexpr int kStopped = -1000;

void recase(TidyNode node, TidyAttr attribute, const char *name)
{
    const std::string_view mixed = name ? foreignMixedCase(name) : std::string_view();
    if (!mixed.empty())
        qxTidyRecaseName(node, attribute, mixed.data(), mixed.size());
}

// libtidy lowers every name of an HTML page; SVG and MathML write some in
// mixed case ("viewBox", "linearGradient"), which XML and XHTML tell apart:
// inside svg and math they get it back. No HTML name is one of those, so
// the HTML an integration point holds keeps its names. The names are
// rewritten in place in libtidy's tree; the walk holds nothing a stop
// would have to free.
void restoreForeignCase(TidyNode parent, bool foreign)
{
    for (TidyNode node = tidyGetChild(parent); node; node = tidyGetNext(node)) {
        const char *name = tidyNodeGetName(node);
        const bool inside = foreign || (name && (std::strcmp(name, "svg") == 0 || std::strcmp(name, "math") == 0));
        if (inside && name) {
            recase(node, nullptr, name);
            for (TidyAttr attribute = tidyAttrFirst(node); attribute; attribute = tidyAttrNext(attribute))
                recase(node, attribute, tidyAttrName(attribute));
        }
        restoreForeignCase(node, inside);
    }
}

// Holds no object with a destructor: a stopped run jumps back into it.
int parseRepairAndSave(TidyDoc doc, const char *input, TidyBuffer *output, TidyReportGuard &guard)
{
    if (setjmp(guard.stop) != 0)
        return kStopped;
    guard.armed = true;
    const int parsed = tidyParseString(doc, input);
    if (parsed >= 0) {
        tidyCleanAndRepair(doc);
        if (!tidyOptGetBool(doc, TidyXmlTags)) // XML keeps the case it was written in
            restoreForeignCase(tidyGetRoot(doc), false);
        tidySaveBuffer(doc, output);
    }
    guard.armed = false;
    return parsed;
}

// libtidy recurses once per nesting level: it runs where deep markup cannot
// overflow the stack.
constexpr size_t kLargeStackBytes = size_t(512) << 20;

} // namespace

TidyOutput tidyWithProfile(std::u16string_view text, const TidyProfile &profile)
{
    TidyOutput out;
    TidyArena arena; // outlives the document
    TidyDocPtr doc(createTidyDocument(arena.allocator()));
    TidyBufferGuard report;
    tidySetErrorBuffer(doc.get(), &report.buffer);
    tidyOptSetInt(doc.get(), TidyNewline, lineEndingOf(text));
    for (const auto &[name, value] : profile.options) {
        if (!tidyGetOptionByName(doc.get(), name.c_str())) {
            out.error = u(QStringLiteral("HTML Tidy has no option \"%1\" (profile \"%2\").")
                              .arg(QString::fromStdString(name), qx::support::toQString(profile.name)));
            return out;
        }
        if (!tidyOptParseValue(doc.get(), name.c_str(), value.c_str())) {
            out.error = u(QStringLiteral("HTML Tidy does not accept \"%1\" for the option \"%2\" (profile \"%3\").")
                              .arg(QString::fromStdString(value), QString::fromStdString(name), qx::support::toQString(profile.name)));
            return out;
        }
    }
    // The document travels as UTF-8 whatever the profile says; the caller
    // writes the result in the document's own encoding.
    tidySetInCharEncoding(doc.get(), "utf8");
    tidySetOutCharEncoding(doc.get(), "utf8");
    tidyOptSetInt(doc.get(), TidyOutputBOM, TidyNoState);
    const QByteArray input = qx::support::toQString(text).toUtf8();
    TidyReportGuard guard;
    guard.limit = tidyReportLimit(size_t(input.size()));
    arena.setGuard(&guard);
    tidySetAppData(doc.get(), &guard);
    tidySetMessageCallback(doc.get(), &countReport);
    TidyBufferGuard output;
    int parsed = kStopped;
    const bool ran = runWithLargeStack(
        kLargeStackBytes, [&] { parsed = parseRepairAndSave(doc.get(), input.constData(), &output.buffer, guard); });
    if (!ran || parsed == kStopped) {
        doc.release(); // half-built: the arena frees its memory
        out.error = guard.outOfMemory ? std::u16string(kNoMemory) : std::u16string(kNotRepaired);
        return out;
    }
    const QByteArray printed = output.bytes();
    if (parsed < 0 || (printed.isEmpty() && !input.isEmpty())) {
        const std::u16string details = errorLines(report.bytes());
        out.error = std::u16string(kNotRepaired) + (details.empty() ? std::u16string() : u"\n" + details);
        return out;
    }
    out.ok = true;
    out.text = u(QString::fromUtf8(printed));
    return out;
}

} // namespace qx::engine::tools
