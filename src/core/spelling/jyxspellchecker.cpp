/*
 * Checks words and offers suggestions, with Hunspell reading the dictionaries named in
 * m_dictionaries. A check goes through lookUp, which loads on demand and then asks the user's
 * words, the ignored words, the cache and last the dictionaries. Changes to the dictionary list
 * call dropLoaded, so the next check or suggestion loads the files afresh. Members that touch
 * shared state take the recursive m_mutex, which lets them call one another, while lookUp,
 * ensureLoaded, loadUserWords and dropLoaded expect it to be held. Signals are emitted after the
 * function's own lock is released.
 */
#include "core/spelling/jyxspellchecker.h"

#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "support/jyxregistryexw.h"
#include "support/strstorew.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char16_t *kOptionsValue = u"Options";
constexpr const char16_t *kDictionariesValue = u"MainDictionaries";
constexpr char16_t kListSeparator = u';';
constexpr const char *kSystemDictionaryFolder = "/usr/share/hunspell";

// The name becomes part of the registry path, so an unset or empty USER falls back to the password
// database and then to a fixed word.
QString userName()
{
    const QString fromEnvironment = qEnvironmentVariable("USER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QStringLiteral("user");
}

// A dictionary name is a plain file name without its extension.
bool isDictionaryName(QStringView name)
{
    // The name is joined into a file path in Loaded::open and into a separated list in
    // saveConfiguration, so slashes, ".." and ';' are refused: "a;b" would come back from the
    // registry as two names.
    return !name.isEmpty() && name.size() <= 100 && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(u"..") && !name.contains(kListSeparator);
}

std::u16string key(QStringView word) { return std::u16string(reinterpret_cast<const char16_t *>(word.utf16()), word.size()); }

bool isAllUpper(QStringView word)
{
    // Digits and signs do not matter, but one letter is needed: "A-1" counts as upper case, "123"
    // does not, and "McA" fails at its first lower-case letter.
    bool letter = false;
    for (QChar c : word) {
        if (c.isLower())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool hasDigit(QStringView word)
{
    for (QChar c : word)
        if (c.isDigit())
            return true;
    return false;
}

bool looksLikeAddress(QStringView word)
{
    return word.contains(u"://") || word.contains(u'@') || word.startsWith(u"www.", Qt::CaseInsensitive);
}

} // namespace

// One Hunspell object per main dictionary, with its text encoding.
struct JyxSpellChecker::Loaded {
    struct Dictionary {
        std::unique_ptr<Hunspell> speller;
        QByteArray encoding; // empty: UTF-8
    };
    std::vector<Dictionary> dictionaries;
    QStringList missing;

    // Both files must exist in the same folder, and the first folder that has the pair wins, so a
    // user's copy hides a shipped or system one.
    static std::optional<Dictionary> open(const QString &name)
    {
        for (const QString &folder : JyxSpellChecker::dictionaryFolders()) {
            const QString aff = folder + u'/' + name + u".aff"_qs;
            const QString dic = folder + u'/' + name + u".dic"_qs;
            if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
                continue;
            Dictionary d;
            d.speller = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
            const QString encoding = QString::fromStdString(d.speller->get_dict_encoding());
            // Only an encoding that differs from UTF-8 and that Qt can convert is kept; otherwise
            // the field stays empty and words are passed as UTF-8.
            if (encoding.compare(u"UTF-8"_qs, Qt::CaseInsensitive) != 0 && QStringEncoder(encoding.toLatin1()).isValid())
                d.encoding = encoding.toLatin1();
            return d;
        }
        return std::nullopt;
    }

    std::string encode(const Dictionary &d, QStringView word) const
    {
        if (d.encoding.isEmpty())
            return word.toUtf8().toStdString();
        QStringEncoder encoder(d.encoding.constData());
        return QByteArray(encoder.encode(word)).toStdString();
    }
};

JyxSpellChecker::JyxSpellChecker(QObject *parent) : QObject(parent)
{
    m_dictionaries << QString::fromUtf16(kDefaultDictionary);
}

JyxSpellChecker::~JyxSpellChecker() = default;

QString JyxSpellChecker::userKeyPath() { return QString::fromUtf16(kRegistryKey) + u'\\' + userName(); }

QString JyxSpellChecker::userWordsPath()
{
    return qx::platform::appDataFolder() + u'/' + QString::fromUtf16(kUserWordsFile);
}

QStringList JyxSpellChecker::dictionaryFolders()
{
    return {qx::platform::appDataFolder() + u"/Dictionary"_qs, qx::platform::shareFolder() + u"/Dictionary"_qs,
            QString::fromLatin1(kSystemDictionaryFolder)};
}

void JyxSpellChecker::setUpAgain()
{
    {
        std::lock_guard guard(m_mutex);
        dropLoaded();
    }
    emit configurationChanged();
}

void JyxSpellChecker::loadConfiguration()
{
    {
        std::lock_guard guard(m_mutex);
        JyxRegistryExW registry;
        if (registry.openKeyReadOnly(userKeyPath())) {
            uint32_t options = m_options;
            registry.readUnsignedInteger(kOptionsValue, options, 0);
            m_options = options & kAllOptions;
            // The list starts as the current one, and what comes back is trimmed, checked, freed
            // of duplicates and cut at kMaxDictionaries: "en_US; de_DE;en_US" gives en_US and
            // de_DE, in that order.
            StrStoreW list;
            list.setQString(m_dictionaries.join(kListSeparator));
            registry.readString(kDictionariesValue, list, 0);
            QStringList names;
            for (const QString &name : list.toQString().split(kListSeparator, Qt::SkipEmptyParts))
                if (isDictionaryName(name.trimmed()) && !names.contains(name.trimmed()) && names.size() < kMaxDictionaries)
                    names << name.trimmed();
            m_dictionaries = names;
        }
        dropLoaded();
    }
    emit configurationChanged();
}

bool JyxSpellChecker::saveConfiguration() const
{
    std::lock_guard guard(m_mutex);
    JyxRegistryExW registry;
    if (!registry.openKey(userKeyPath(), true))
        return false;
    const bool options = registry.writeInteger(kOptionsValue, int32_t(m_options));
    const bool list = registry.writeString(kDictionariesValue, m_dictionaries.join(kListSeparator));
    return options && list;
}

bool JyxSpellChecker::saveCustomDictionaries() const
{
    std::lock_guard guard(m_mutex);
    if (!m_userWordsLoaded)
        return true; // never read, so never changed
    QStringList words = userWords();
    // The set has no order of its own, so sorting keeps the file the same for the same words.
    words.sort();
    QByteArray bytes = words.join(u'\n').toUtf8();
    if (!bytes.isEmpty())
        bytes.append('\n');
    return qx::platform::writeFileAtomically(userWordsPath(), bytes, 0600);
}

uint32_t JyxSpellChecker::options() const
{
    std::lock_guard guard(m_mutex);
    return m_options;
}

void JyxSpellChecker::setOptions(uint32_t options)
{
    std::lock_guard guard(m_mutex);
    // Cached answers depend on which dictionaries were asked, so only a change of kPrimaryOnly
    // makes them stale; the ignore options are applied outside the cache.
    if ((options ^ m_options) & kPrimaryOnly)
        m_cache.clear();
    m_options = options & kAllOptions;
}

// The cache goes together with m_loaded because its answers came from those dictionaries; the
// user's words and the ignored words stay.
void JyxSpellChecker::dropLoaded()
{
    m_loaded.reset();
    m_cache.clear();
}

void JyxSpellChecker::ensureLoaded()
{
    loadUserWords();
    if (m_loaded)
        return;
    // Set even when no dictionary is found, so later checks do not search the folders again until
    // dropLoaded; names without files are kept in missing.
    m_loaded = std::make_unique<Loaded>();
    for (const QString &name : std::as_const(m_dictionaries)) {
        if (auto d = Loaded::open(name))
            m_loaded->dictionaries.push_back(std::move(*d));
        else
            m_loaded->missing << name;
    }
}

void JyxSpellChecker::loadUserWords()
{
    if (m_userWordsLoaded)
        return;
    // Set before the file is opened, so a missing file is not tried again at every check.
    m_userWordsLoaded = true;
    QFile file(userWordsPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString text = QStringDecoder(QStringDecoder::Utf8).decode(file.readAll());
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        line = line.trimmed();
        if (!line.isEmpty() && line.size() <= kMaxWordLength)
            m_userWords.insert(key(line));
    }
}

bool JyxSpellChecker::lookUp(QStringView word)
{
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return false;
    ensureLoaded();
    const std::u16string k = key(word);
    // The word lists are asked before the cache, which holds dictionary answers only. That is why
    // addUserWord and ignoreAll need not clear it, even for a word cached as wrong.
    if (m_userWords.count(k) || m_ignored.count(k))
        return true;
    if (auto it = m_cache.find(k); it != m_cache.end())
        return it->second;
    bool ok = false;
    // With kPrimaryOnly the first dictionary that loaded is asked, which is the second of the list
    // when the first has no files. With none loaded, last is 0 and ok stays false.
    const size_t last = (m_options & kPrimaryOnly) ? std::min<size_t>(1, m_loaded->dictionaries.size())
                                                   : m_loaded->dictionaries.size();
    for (size_t i = 0; i < last && !ok; ++i) {
        const Loaded::Dictionary &d = m_loaded->dictionaries[i];
        ok = d.speller->spell(m_loaded->encode(d, word));
    }
    m_cache.emplace(k, ok);
    return ok;
}

bool JyxSpellChecker::isWordOk(QStringView word)
{
    std::lock_guard guard(m_mutex);
    return lookUp(word);
}

std::optional<bool> JyxSpellChecker::tryIsWordOk(QStringView word)
{
    // Only the wait for the lock is avoided: once it is taken, lookUp may still load the
    // dictionaries on this thread.
    std::unique_lock guard(m_mutex, std::try_to_lock);
    if (!guard.owns_lock())
        return std::nullopt;
    return lookUp(word);
}

bool JyxSpellChecker::ignoredByOptions(QStringView word) const
{
    std::lock_guard guard(m_mutex);
    if ((m_options & kIgnoreUpperCase) && isAllUpper(word))
        return true;
    if ((m_options & kIgnoreNumbers) && hasDigit(word))
        return true;
    if ((m_options & kIgnoreInternet) && looksLikeAddress(word))
        return true;
    // Only a final full stop is looked at, so "etc." is left out and "etc" is not.
    return (m_options & kIgnoreAbbreviations) && word.endsWith(u'.');
}

bool JyxSpellChecker::postCheckIgnore(QStringView word) const
{
    std::lock_guard guard(m_mutex);
    return m_ignored.count(key(word)) != 0 || ignoredByOptions(word);
}

QStringList JyxSpellChecker::suggestions(QStringView word)
{
    std::lock_guard guard(m_mutex);
    QStringList out;
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return out;
    ensureLoaded();
    for (const Loaded::Dictionary &d : m_loaded->dictionaries) {
        for (const std::string &s : d.speller->suggest(m_loaded->encode(d, word))) {
            // Hunspell answers in the dictionary's encoding, so each suggestion is decoded before
            // duplicates are compared; the same word from dictionaries with different encodings is
            // then listed once.
            const QByteArray bytes = QByteArray::fromStdString(s);
            const QString text =
                d.encoding.isEmpty() ? QString::fromUtf8(bytes) : QString(QStringDecoder(d.encoding.constData()).decode(bytes));
            if (!out.contains(text))
                out << text;
        }
        if (m_options & kPrimaryOnly)
            break;
    }
    return out;
}

void JyxSpellChecker::addUserWord(QStringView word)
{
    word = word.trimmed();
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return;
    {
        std::lock_guard guard(m_mutex);
        // The file must be read before the insert, because saveCustomDictionaries writes the whole
        // set and writes nothing while m_userWordsLoaded is false.
        loadUserWords();
        m_userWords.insert(key(word));
    }
    emit configurationChanged();
}

QStringList JyxSpellChecker::userWords() const
{
    std::lock_guard guard(m_mutex);
    QStringList out;
    for (const std::u16string &w : m_userWords)
        out << QString::fromStdU16String(w);
    return out;
}

void JyxSpellChecker::ignoreAll(QStringView word)
{
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return;
    {
        std::lock_guard guard(m_mutex);
        // Kept as given, without trimming, and matched by its exact text, so ignoring "Foo" does
        // not cover "foo".
        m_ignored.insert(key(word));
    }
    emit configurationChanged();
}

int JyxSpellChecker::dictionaryCount() const
{
    std::lock_guard guard(m_mutex);
    return int(m_dictionaries.size());
}

QString JyxSpellChecker::dictionaryName(int index) const
{
    std::lock_guard guard(m_mutex);
    return index >= 0 && index < m_dictionaries.size() ? m_dictionaries.at(index) : QString();
}

QStringList JyxSpellChecker::dictionaries() const
{
    std::lock_guard guard(m_mutex);
    return m_dictionaries;
}

int JyxSpellChecker::addDictionary(QStringView name)
{
    int index = -1;
    {
        std::lock_guard guard(m_mutex);
        if (!isDictionaryName(name))
            return -1;
        index = int(m_dictionaries.indexOf(name));
        // A name already listed keeps its place, and its index is returned without a reload or a
        // signal.
        if (index >= 0)
            return index;
        if (m_dictionaries.size() >= kMaxDictionaries)
            return -1;
        m_dictionaries << name.toString();
        index = int(m_dictionaries.size()) - 1;
        dropLoaded();
    }
    emit configurationChanged();
    return index;
}

int JyxSpellChecker::removeDictionary(QStringView name)
{
    int index = -1;
    {
        std::lock_guard guard(m_mutex);
        index = int(m_dictionaries.indexOf(name));
        if (index < 0)
            return -1;
        // Later names move up one place: with three names, removing index 0 turns 1 and 2 into 0
        // and 1.
        m_dictionaries.removeAt(index);
        dropLoaded();
    }
    emit configurationChanged();
    return index;
}

bool JyxSpellChecker::hasDictionary(QStringView name) const
{
    std::lock_guard guard(m_mutex);
    return m_dictionaries.contains(name);
}

void JyxSpellChecker::clearDictionaries()
{
    {
        std::lock_guard guard(m_mutex);
        m_dictionaries.clear();
        dropLoaded();
    }
    emit configurationChanged();
}

bool JyxSpellChecker::hasLoadedDictionary() const
{
    std::lock_guard guard(m_mutex);
    return m_loaded && !m_loaded->dictionaries.empty();
}

QStringList JyxSpellChecker::missingDictionaries()
{
    std::lock_guard guard(m_mutex);
    // Loads when needed, so the answer fits the current list; hasLoadedDictionary does not load
    // and stays false until something else has.
    ensureLoaded();
    return m_loaded->missing;
}
