/*
 * JyxSpellChecker: the program's spell checker, Hunspell underneath. It
 * holds the list of main dictionaries (Hunspell dictionary names such as
 * "en_US", found in the user's "Dictionary" data folder, the shipped
 * share/Dictionary folder or the system's hunspell folder), the user's own
 * word list (a text file in the program's data folder, one word a line),
 * the words ignored for the run, and the spell options. Its configuration
 * (options and dictionary list) lives in the registry under
 * "Software\Brembly\PYX Quillox v4\DictionaryV10\<user name>".
 *
 * The main form owns one and lends it to the validator engine, whose
 * callbacks may run on the batch engine thread: every member takes the
 * checker's lock, so the object may be used from any thread. Dictionaries
 * load on first use. Word answers are cached until the dictionaries or the
 * word lists change.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Hunspell;

class JyxSpellChecker : public QObject {
    Q_OBJECT
public:
    // Spell options, in the order of the old checker's option set.
    static constexpr uint32_t kLiveSpelling = 0x1;
    static constexpr uint32_t kLiveCorrect = 0x2;
    static constexpr uint32_t kIgnoreUpperCase = 0x4;
    static constexpr uint32_t kIgnoreNumbers = 0x8;
    static constexpr uint32_t kIgnoreHtml = 0x10;
    static constexpr uint32_t kIgnoreInternet = 0x20;
    static constexpr uint32_t kIgnoreQuoted = 0x40;
    static constexpr uint32_t kIgnoreAbbreviations = 0x80;
    static constexpr uint32_t kPrimaryOnly = 0x100;
    static constexpr uint32_t kRepeatedWords = 0x200;
    static constexpr uint32_t kDualCapitals = 0x400;
    static constexpr uint32_t kAllOptions = 0x7FF;
    static constexpr uint32_t kDefaultOptions =
        kLiveSpelling | kIgnoreUpperCase | kIgnoreNumbers | kIgnoreHtml | kIgnoreInternet | kDualCapitals;

    static constexpr const char16_t *kRegistryKey = u"Software\\Brembly\\PYX Quillox v4\\DictionaryV10";
    static constexpr const char16_t *kDefaultDictionary = u"en_US";
    // The user's word list in the program's data folder.
    static constexpr const char16_t *kUserWordsFile = u"userwords.txt";
    // Words longer than this are never looked up (Hunspell's own limit).
    static constexpr int kMaxWordLength = 100;
    // A dictionary list longer than this is not believed.
    static constexpr int kMaxDictionaries = 64;

    explicit JyxSpellChecker(QObject *parent = nullptr);
    ~JyxSpellChecker() override;

    // Reads the options and the dictionary list from the registry (defaults
    // when missing), then sets the checker up again.
    void loadConfiguration();
    // Drops the loaded dictionaries and the cached answers, so the next
    // lookup loads the listed dictionaries again (request 2 of the engine's
    // spelling service, with saveConfiguration).
    void setUpAgain();
    // Writes the options and the dictionary list; false when it failed.
    bool saveConfiguration() const;
    // Writes the user's word list atomically; false when it failed.
    bool saveCustomDictionaries() const;

    uint32_t options() const;
    void setOptions(uint32_t options);

    // True when the word is spelt right: a word of the user's list or of the
    // run's ignore list, or one a main dictionary accepts (only the first
    // with kPrimaryOnly). False for an empty or over-long word, and when no
    // dictionary could be loaded.
    bool isWordOk(QStringView word);
    // The same without waiting: empty when another thread holds the lock.
    std::optional<bool> tryIsWordOk(QStringView word);
    // The check after a lookup (request 4): the words of the run's ignore
    // list, and those the options leave out (upper case, with digits,
    // internet addresses, abbreviations).
    bool postCheckIgnore(QStringView word) const;
    // Words the options leave out whatever the dictionaries say.
    bool ignoredByOptions(QStringView word) const;
    QStringList suggestions(QStringView word);

    // Adds to the user's list (saved by saveCustomDictionaries).
    void addUserWord(QStringView word);
    QStringList userWords() const;
    // Ignores the word for the rest of the run.
    void ignoreAll(QStringView word);

    // The main dictionaries, in order.
    int dictionaryCount() const;
    // Empty outside 0..count-1.
    QString dictionaryName(int index) const;
    QStringList dictionaries() const;
    // Adds a name (kept once): its index, or -1 for an empty or over-long
    // name, a name with a path in it, or a full list.
    int addDictionary(QStringView name);
    // Removes a name: its former index, or -1 when not listed.
    int removeDictionary(QStringView name);
    bool hasDictionary(QStringView name) const;
    void clearDictionaries();
    // Names of the listed dictionaries whose files were not found, after the
    // last load.
    QStringList missingDictionaries();
    // Whether any listed dictionary was found at the last load (false
    // before the first load).
    bool hasLoadedDictionary() const;
    // Whether the dictionaries are read (the first check reads them).
    bool isLoaded() const
    {
        std::lock_guard guard(m_mutex);
        return m_loaded != nullptr;
    }
    // The folders searched for "<name>.aff" and "<name>.dic", in order.
    static QStringList dictionaryFolders();
    // The registry subkey of the current user under kRegistryKey.
    static QString userKeyPath();
    static QString userWordsPath();

    // Locks the checker for a run of calls (recursive: members lock again);
    // tryLock gives an unowned lock when another thread holds it.
    std::unique_lock<std::recursive_mutex> lock() const { return std::unique_lock(m_mutex); }
    std::unique_lock<std::recursive_mutex> tryLock() const { return std::unique_lock(m_mutex, std::try_to_lock); }

signals:
    // The configuration changed (setUpAgain, dictionaries, the user's list):
    // emitted on the thread that changed it.
    void configurationChanged();

private:
    struct Loaded;
    void ensureLoaded();
    void dropLoaded();
    bool lookUp(QStringView word);
    void loadUserWords();

    mutable std::recursive_mutex m_mutex;
    uint32_t m_options = kDefaultOptions;
    QStringList m_dictionaries;
    std::unordered_set<std::u16string> m_userWords;
    std::unordered_set<std::u16string> m_ignored;
    std::unordered_map<std::u16string, bool> m_cache;
    std::unique_ptr<Loaded> m_loaded;
    bool m_userWordsLoaded = false;
};
