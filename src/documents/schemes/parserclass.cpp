/*
 * Builds the list of file types with their extensions, delimiters and scheme files, and moves it
 * between the built-in table, the registry and the scheme library. addDefaultParserSchemes has to
 * fill the list first, because the registry functions visit only entries already in it and find
 * each subkey from the entry's name and colour bit. Loading comes after that, since the registry
 * can replace the path that loadParserScheme hands to SchemeLibrary. The find functions walk the
 * list in order and return the first match, so list order decides between entries that match
 * equally.
 */
#include "documents/schemes/parserclass.h"

#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "documents/schemes/schemelibrary.h"
#include "platform/paths.h"
#include "support/jyxregistryexw.h"

#include <QFileInfo>

namespace {

// The prefix keeps colour and syntax entries apart under one key: the built-in rows give
// V9_COLOR_default and V9_SYNTAX_HTML, for example. Settings saved under one prefix are not found
// under another.
constexpr const char16_t *kColorPrefix = u"V9_COLOR_";
constexpr const char16_t *kSyntaxPrefix = u"V9_SYNTAX_";

// The bits are added to kNewEntryOptions, so a row with 0 still has highlighting on. A null
// schemeFile gives an entry without a path, as for Text File.
struct BuiltInScheme {
    const char16_t *description;
    const char16_t *name;
    int32_t typeId;
    const char16_t *extensions;
    const char16_t *schemeFile;
    uint32_t bits;
};

// A name is part of the registry subkey and the key in the scheme library, so renaming a row cuts
// it off from its saved settings. The type ids are distinct, which lets a search by id pick out
// one row; the colour scheme takes -1.
constexpr BuiltInScheme kBuiltInSchemes[] = {
    {u"Default Color Scheme", u"default", -1, nullptr, u"default.xml", parserclass::kColorScheme},
    {u"HTML", u"HTML", 1,
     u"htm,html,shtm,shtml,asa,asp,aspx,cfm,cfml,dwt,inc,jsp,php,php3,php4,rt,sgml,sgm,smi,smil,tpl,vtm,vtml,wml,xhtml",
     u"HTML.xml", parserclass::kLiveSpelling},
    {u"JavaScript", u"JavaScript", 13, u"js", u"JavaScript.xml", 0},
    {u"VBScript", u"VB", 6, u"vb,vbs", u"VB.xml", 0},
    {u"PHP", u"PHP", 33, u"", u"PHP.xml", 0},
    {u"CSS", u"CSS", 11, u"css,less,scss", u"CSS.xml", 0},
    {u"C", u"C", 2, u"c", u"C.xml", 0},
    {u"C++", u"CPP", 34, u"cpp,h,hpp", u"CPP.xml", 0},
    {u"Delphi", u"DELPHI", 3, u"pas", u"Pascal.xml", 0},
    {u"DFM Files", u"DFM", 25, u"dfm", u"DFM.xml", 0},
    {u"Lua", u"Lua", 35, u"lua", u"Lua.xml", 0},
    {u"Perl", u"Perl", 4, u"perl,pl,pls,plx,pm,cgi", u"Perl.xml", 0},
    {u"Python", u"Python", 16, u"pw,pyw", u"Python.xml", 0},
    {u"Rexx", u"Rexx", 36, u"rex", u"Rexx.xml", 0},
    {u"SQL", u"SQL", 9, u"sql", u"SQL.xml", 0},
    {u"Tcl/Tk", u"TCL", 29, u"tcl,tk", u"TCL.xml", 0},
    {u"Text File", u"TEXTFILE", 8, u"txt,bak,bat,cmd,val,appcache,json,csv,htaccess", nullptr, parserclass::kLiveSpelling},
    {u"XML", u"XML", 22, u"manifest,xml,xsd,xsl", u"xml.xml", 0},
};

QString subkeyPath(const char16_t *keyPath, const parserclass &entry)
{
    return QString::fromUtf16(keyPath) + u'\\' + parserSchemeSubkey(entry).toQString();
}

} // namespace

parserclass::parserclass() = default;

const char16_t *parserclass::getText(const parserclass *entry, int kind, int32_t typeId)
{
    if (!entry)
        return nullptr;
    switch (kind) {
    case 1:
        return (typeId == -1 || typeId == entry->typeId) ? entry->extensions.getString() : nullptr;
    case 2:
        return entry->description.getString();
    case 3:
        return (entry->options & kHighlighting) ? u"On" : u"Off";
    default:
        return nullptr;
    }
}

ParserSchemeList &parserSchemes()
{
    // Made empty on the first call and shared by reference from then on; addDefaultParserSchemes
    // does the filling.
    static ParserSchemeList list;
    return list;
}

StrStoreW parserSchemeSubkey(const parserclass &entry)
{
    StrStoreW key((entry.options & parserclass::kColorScheme) ? kColorPrefix : kSyntaxPrefix);
    key.append(entry.name);
    return key;
}

void addParserScheme(ParserSchemeList *list, const char16_t *description, const char16_t *name, int32_t typeId,
                     const char16_t *extensions, const char16_t *schemeFileName, const char16_t *delimiters,
                     uint32_t optionBits)
{
    if (!list)
        return;
    auto entry = std::make_unique<parserclass>();
    entry->description = description;
    entry->name = name;
    entry->typeId = typeId;
    entry->extensions = extensions;
    // Or-ing keeps the defaults of a new entry: 0x7FFF0003 with kLiveSpelling (0x4) becomes
    // 0x7FFF0007.
    entry->options |= optionBits;
    if (schemeFileName && *schemeFileName) {
        entry->schemeFileName = schemeFileName;
        // Beside the program when installed there, else the shipped data.
        QString root = (prg ? prg->global.programFolder.toQString() : QString()) + QStringLiteral("/ParserSchemes");
        // The test is for the folder, not for the single file: once a ParserSchemes folder exists
        // beside the program, the path points there even if this scheme's file is not in it.
        if (!QFileInfo(root).isDir())
            root = qx::platform::shareFolder() + QStringLiteral("/ParserSchemes");
        const QString folder =
            root + QString::fromUtf16((optionBits & parserclass::kColorScheme) ? u"/color/" : u"/syntax/");
        entry->schemeFilePath.setQString(folder + QString::fromUtf16(schemeFileName));
    }
    // Null keeps kDefaultDelimiters from the member's initializer, while an empty text would
    // replace them.
    if (delimiters)
        entry->delimiters = delimiters;
    // The list stores a raw pointer, so the unique_ptr has to let go of it here. Nothing looks for
    // an equal name or type id first, so filling the same list twice doubles its entries.
    list->appendPointer(entry.release());
}

int addDefaultParserSchemes(ParserSchemeList *list)
{
    if (!list)
        return -1;
    for (const BuiltInScheme &s : kBuiltInSchemes)
        addParserScheme(list, s.description, s.name, s.typeId, s.extensions, s.schemeFile, nullptr, s.bits);
    // On -2 the list still holds every built-in row; only the registry step had a failure.
    return readParserSchemesFromRegistry(list, kParserSchemesKey) < 0 ? -2 : 0;
}

const char16_t *builtInSchemeExtensions(int32_t typeId)
{
    for (const BuiltInScheme &s : kBuiltInSchemes) {
        // The colour scheme's null extensions are passed over, so -1 ends at the empty text below
        // and the result is never null.
        if (s.typeId == typeId && s.extensions)
            return s.extensions;
    }
    return u"";
}

int readParserSchemesFromRegistry(ParserSchemeList *list, const char16_t *keyPath)
{
    if (!list || !keyPath)
        return -1;
    bool failed = false;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        parserclass *entry = list->items[i];
        if (!entry)
            continue;
        JyxRegistryExW reg;
        // The subkey is formed from the options as they stand now, before ParserFlags is read into
        // them. An entry whose key does not open keeps its values, and the loop goes on with the
        // next one.
        if (!reg.openKey(subkeyPath(keyPath, *entry), true)) {
            failed = true;
            continue;
        }
        // The value is read as unsigned, so a type id of -1 goes in as 0xFFFFFFFF and is cast back
        // to -1 below.
        uint32_t type = uint32_t(entry->typeId);
        // The chain stops at the first read that fails, and the fields after it keep what they
        // had. The scheme path is the one value read without kWriteBack.
        const bool ok = reg.readUnsignedInteger(u"ParserFlags", entry->options, JyxRegistryExW::kWriteBack) &&
                        reg.readUnsignedInteger(u"FileType", type, JyxRegistryExW::kWriteBack) &&
                        reg.readString(u"Delimiters", entry->delimiters, JyxRegistryExW::kWriteBack) &&
                        reg.readString(u"Description", entry->description, JyxRegistryExW::kWriteBack) &&
                        reg.readString(u"FileExtensions", entry->extensions, JyxRegistryExW::kWriteBack) &&
                        reg.readString(u"SchemeFileV170", entry->schemeFilePath, 0);
        entry->typeId = int32_t(type);
        failed = failed || !ok;
        reg.closeKey();
    }
    return failed ? -2 : 0;
}

int saveParserSchemesToRegistry(ParserSchemeList *list, const char16_t *keyPath)
{
    if (!list || !keyPath)
        return -1;
    bool failed = false;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        const parserclass *entry = list->items[i];
        if (!entry)
            continue;
        JyxRegistryExW reg;
        if (!reg.openKey(subkeyPath(keyPath, *entry), true)) {
            failed = true;
            continue;
        }
        // The value names must match those in readParserSchemesFromRegistry. The first failed
        // write skips the rest of this entry, but the other entries are still saved.
        const bool ok = reg.writeInteger(u"ParserFlags", int32_t(entry->options)) &&
                        reg.writeInteger(u"FileType", entry->typeId) &&
                        reg.writeString(u"Delimiters", entry->delimiters) &&
                        reg.writeString(u"Description", entry->description) &&
                        reg.writeString(u"FileExtensions", entry->extensions) &&
                        reg.writeString(u"SchemeFileV170", entry->schemeFilePath);
        failed = failed || !ok;
        // A failed close counts as a failed save, whereas the reading side ignores the result of
        // closing.
        if (!reg.closeKey())
            failed = true;
    }
    return failed ? -2 : 0;
}

void showSchemeLoadError(const parserclass &entry)
{
    // For the built-in HTML entry the text becomes "Could not load the editor parser syntax scheme
    // for HTML."; without a description it ends after "scheme".
    std::u16string content = u"Could not load the editor parser ";
    content += (entry.options & parserclass::kColorScheme) ? u"color" : u"syntax";
    content += u" scheme";
    if (!entry.description.isEmpty()) {
        content += u" for ";
        content += entry.description.view();
    }
    content += u".";
    JyxTDInfo info;
    std::u16string footer = u"File: ";
    footer += entry.schemeFilePath.view();
    info.setFooterInformation(footer.c_str(), 0);
    JyxTaskDialogMBW(nullptr, content.c_str(), u"PYX Quillox: Could Not Load Scheme", 0x10010, u"Can't load scheme.",
                     &info);
}

int loadParserScheme(const parserclass *entry)
{
    if (!entry)
        return -1;
    // The result is positive because having no file is no failure: loadParserSchemesInto tests for
    // values below 0 and goes on.
    if (entry->schemeFilePath.isEmpty())
        return 1;
    QString error;
    // The definition is stored under the entry's name, not its description, so the VBScript row is
    // later found as "VB".
    if (!SchemeLibrary::instance().loadFile(entry->name.toQString(), entry->schemeFilePath.toQString(),
                                            (entry->options & parserclass::kColorScheme) != 0, &error)) {
        showSchemeLoadError(*entry);
        return -3;
    }
    return 0;
}

int loadParserSchemesInto(ParserSchemeList *list)
{
    if (!list)
        return -1;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        // The first failure ends the loop, so at most one error box appears and the entries after
        // it are not loaded.
        if (list->items[i] && loadParserScheme(list->items[i]) < 0)
            return -2;
    }
    return 0;
}

parserclass *findParserScheme(ParserSchemeList *list, int kind, int32_t typeId, const char16_t *text)
{
    if (!list)
        return nullptr;
    for (uint32_t i = 0; i < list->logicalLength(); ++i) {
        parserclass *entry = list->items[i];
        if (!entry)
            continue;
        if (kind == 1 && text && entry->name.equalsNoCase(text))
            return entry;
        if (kind == 2 && entry->typeId == typeId)
            return entry;
    }
    return nullptr;
}

const char16_t *findParserSchemeText(ParserSchemeList *list, int kind, int32_t typeId, int startIndex)
{
    if (!list)
        return nullptr;
    // A negative start is raised to 0 before the cast; -1 would otherwise turn into 4294967295 and
    // the loop would not run. getText answers null for a null entry, so such slots are passed
    // over.
    for (uint32_t i = uint32_t(std::max(startIndex, 0)); i < list->logicalLength(); ++i) {
        if (const char16_t *text = parserclass::getText(list->items[i], kind, typeId))
            return text;
    }
    return nullptr;
}

const char16_t *findSchemeEntryValue(ParserSchemeList *list, int kind, const char16_t *text, int startIndex)
{
    if (!list || kind != 1)
        return nullptr;
    for (uint32_t i = uint32_t(std::max(startIndex, 0)); i < list->logicalLength(); ++i) {
        const parserclass *entry = list->items[i];
        // Turns a description into a name, ignoring case: "Delphi" gives "DELPHI". A null text
        // accepts the first entry at or after startIndex.
        if (entry && (!text || entry->description.equalsNoCase(text)))
            return entry->name.getString();
    }
    return nullptr;
}
