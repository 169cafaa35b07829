/*
 * The program's list of colour and syntax schemes: one parserclass per file
 * type (type id, description, extensions, delimiters, option bits, scheme
 * file) plus the one colour scheme. The list is built from 18 built-in
 * entries and the registry, its scheme files are loaded into the scheme
 * library, and it is written back to the registry at exit.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <cstdint>

class JyxRegistryExW;

class parserclass {
public:
    // Option bits ("ParserFlags").
    static constexpr uint32_t kHighlighting = 0x1;
    static constexpr uint32_t kLiveSpelling = 0x4;
    static constexpr uint32_t kColorScheme = 0x8;
    static constexpr uint32_t kHidden = 0x10;
    static constexpr uint32_t kNewEntryOptions = 0x7FFF0003;
    static constexpr const char16_t *kDefaultDelimiters = u"!{}+-*()=,:;><$[]^|'\"#";

    parserclass();

    // kind 1: the extensions when typeId is -1 or the entry's; 2 the
    // description; 3 "On" or "Off" by kHighlighting. Null otherwise.
    static const char16_t *getText(const parserclass *entry, int kind, int32_t typeId);

    int32_t typeId = 0;
    uint32_t options = kNewEntryOptions;
    StrStoreW description;
    StrStoreW name;
    StrStoreW extensions;
    StrStoreW schemeFilePath;
    StrStoreW schemeFileName;
    StrStoreW delimiters{kDefaultDelimiters};
};

using ParserSchemeList = PointerArrayManagerT<parserclass>;

// The run-time state's scheme list.
ParserSchemeList &parserSchemes();

// The registry key of the schemes and the subkey of one entry.
inline constexpr const char16_t *kParserSchemesKey = u"Software\\Brembly\\PYX Quillox v4\\FileTypesAndParsers";
StrStoreW parserSchemeSubkey(const parserclass &entry);

void addParserScheme(ParserSchemeList *list, const char16_t *description, const char16_t *name, int32_t typeId,
                     const char16_t *extensions, const char16_t *schemeFileName, const char16_t *delimiters,
                     uint32_t optionBits);
int addDefaultParserSchemes(ParserSchemeList *list);
// The comma-separated extensions a file type has before any are loaded
// ("css,less,scss"); empty for a type without built-in ones.
const char16_t *builtInSchemeExtensions(int32_t typeId);
int readParserSchemesFromRegistry(ParserSchemeList *list, const char16_t *keyPath);
int saveParserSchemesToRegistry(ParserSchemeList *list, const char16_t *keyPath);
// Loads an entry's scheme file into the scheme library: 0, 1 when the entry
// names no file, -1 without an entry, -3 when the file cannot be loaded
// (said in a box).
int loadParserScheme(const parserclass *entry);
// Loads every entry's scheme file: 0, -1 without a list, -2 when one failed.
int loadParserSchemesInto(ParserSchemeList *list);
parserclass *findParserScheme(ParserSchemeList *list, int kind, int32_t typeId, const char16_t *text);
const char16_t *findParserSchemeText(ParserSchemeList *list, int kind, int32_t typeId, int startIndex);
const char16_t *findSchemeEntryValue(ParserSchemeList *list, int kind, const char16_t *text, int startIndex);
// The error box of a scheme file that cannot be loaded.
void showSchemeLoadError(const parserclass &entry);
