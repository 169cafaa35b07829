/*
 * Opens documents with the desktop, and help pages below a base address that can be configured.
 * Each help page starts from helpSiteAddress(), which reads the registry anew on every call, adds
 * its page and query, and goes to openHelpAddress. That calls the function in g_displayHelp or,
 * when it is null, hands the address to openDocumentWithShell, whose failure box then covers help
 * pages too. The stored pointer must be reset to null before the engine's function goes away.
 */
#include "core/windows/desktopdocuments.h"

#include "core/productinfo.h"
#include "core/windows/jyxtaskdialog.h"
#include "platform/shellopen.h"
#include "support/jyxregistryexw.h"
#include "support/proxysettings.h"

#include <QUrl>

#include <atomic>

namespace {

constexpr const char16_t *kFileUrlPrefix = u"file://";
constexpr const char16_t *kOpenFailedStart = u"The operating system was unable to open the document \"";
constexpr const char16_t *kOpenFailedEnd =
    u"\". If this document is a URL or HTML document, then you may need an installed web browser and/or an "
    u"active Internet connection to view it. Otherwise, you may need to tell Windows to associate a program "
    u"with the file extension of the document.";
constexpr const char16_t *kOpenFailedTitle = u"Error: Could Not Open Document";

constexpr const char16_t *kContactPage = u"contactus.php";
constexpr const char16_t *kMessageHelpPage = u"help.php";
constexpr const char16_t *kInterfaceKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
// Already ends in "&v=", so the version follows directly; the message query needs kVersionQuery
// for that.
constexpr const char16_t *kAskQuery = u"?s=Ask+a+Question&v=";
constexpr const char16_t *kMessageQuery = u"?m=";
constexpr const char16_t *kTextQuery = u"&h=";
constexpr const char16_t *kVersionQuery = u"&v=";
constexpr int32_t kDisplayAddress = 35001;

std::atomic<EngineDisplayHelpW> g_displayHelp{nullptr};

void appendUrlEncoded(StrStoreW &target, const char16_t *text)
{
    StrStoreW encoded;
    encoded.setUrlEncoded(text, 0);
    target.append(encoded);
}

// "&v=" part: the version and edition, URL-encoded.
void appendVersionQuery(StrStoreW &address)
{
    StrStoreW version(productinfo::kVersionText);
    version.append(productinfo::kEditionWord);
    appendUrlEncoded(address, version.getString());
}

} // namespace

QString helpSiteAddress()
{
    // Stays empty when the key cannot be opened; the address then has no host and the maker's site
    // is used.
    StrStoreW value;
    JyxRegistryExW registry;
    if (registry.openKeyReadOnly(kInterfaceKey))
        registry.readString(kHelpSiteAddressValue, value, 0);
    QString address = value.toQString().trimmed();
    const QUrl url(address, QUrl::StrictMode);
    // QUrl lower-cases the scheme, so "HTTP:" passes too. The host test turns away an address that
    // is a scheme alone, and the last test refuses others such as "file:".
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == u"http"_qs || url.scheme() == u"https"_qs);
    // The constant is returned as it is, so it has to end with "/" itself: callers append page
    // names directly.
    if (!web)
        return QString::fromUtf16(kMakerWebSite);
    if (!address.endsWith(u'/'))
        address += u'/';
    return address;
}

void openHelpAddress(const StrStoreW &address)
{
    // One load serves both the test and the call, so unbinding in between cannot lead to a call
    // through null.
    if (EngineDisplayHelpW displayHelp = g_displayHelp.load()) {
        displayHelp(0, kDisplayAddress, address.getString(), 0);
        return;
    }
    openDocumentWithShell(nullptr, address, 0);
}

void openHelpSitePage(const QString &path)
{
    StrStoreW address;
    address.setQString(helpSiteAddress() + path);
    openHelpAddress(address);
}

int32_t openDocumentWithShell(QWidget *owner, const StrStoreW &document, uint32_t options)
{
    (void)owner; // the desktop opens documents in their own windows
    StrStoreW target(document);
    target.trim();
    if (target.isEmpty())
        return 0;
    if ((options & kOpenAsFileUrl) && !target.toQStringView().startsWith(QStringView(kFileUrlPrefix), Qt::CaseInsensitive))
        target.prepend(kFileUrlPrefix);
    if (qx::platform::openDocument(target.toQString()))
        return 1;
    StrStoreW message(kOpenFailedStart);
    message.append(document);
    message.append(kOpenFailedEnd);
    jyxMessageBoxW(nullptr, message.getString(), kOpenFailedTitle, JyxMB::kIconError | JyxMB::kSetForeground);
    return 0;
}

void openAskAQuestionPage()
{
    StrStoreW address;
    address.setQString(helpSiteAddress());
    address.append(kContactPage);
    address.append(kAskQuery);
    appendVersionQuery(address);
    openHelpAddress(address);
}

int32_t openOnlineMessageHelp(int32_t messageNumber, const StrStoreW &messageText)
{
    if (messageNumber < 0 || messageText.isEmpty())
        return 0;
    StrStoreW address;
    address.setQString(helpSiteAddress());
    address.append(kMessageHelpPage);
    address.append(kMessageQuery);
    address.append(StrStoreW(messageNumber));
    address.append(kTextQuery);
    // For message 12 the address now ends in "help.php?m=12&h="; encoding keeps the text from
    // being read as further query parts.
    appendUrlEncoded(address, messageText.getString());
    address.append(kVersionQuery);
    appendVersionQuery(address);
    openHelpAddress(address);
    return 1;
}

void setEngineDisplayHelp(EngineDisplayHelpW displayHelp) { g_displayHelp.store(displayHelp); }
