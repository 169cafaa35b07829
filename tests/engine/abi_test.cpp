// The library as the editor sees it: names, handles, flags, returned texts
// and answers to bad input.
#include "engineapi.h"
#include "buildpaths.h"

#include <QFile>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qx::engine;

namespace qxtest {
namespace {

// The names of the defined global symbols in an ELF64 library's dynamic
// symbol table (what `nm -D --defined-only` lists); empty when unreadable.
std::set<std::string> exportedNames(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray image = file.readAll();
    const auto at = [&image](size_t offset, size_t size) -> const char * {
        return offset <= size_t(image.size()) && size <= size_t(image.size()) - offset ? image.constData() + offset
                                                                                       : nullptr;
    };
    Elf64_Ehdr header;
    if (!at(0, sizeof header))
        return {};
    std::memcpy(&header, image.constData(), sizeof header);
    std::set<std::string> names;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        const char *raw = at(header.e_shoff + size_t(i) * header.e_shentsize, sizeof section);
        if (!raw)
            return {};
        std::memcpy(&section, raw, sizeof section);
        if (section.sh_type != SHT_DYNSYM)
            continue;
        Elf64_Shdr strings;
        const char *rawStrings = at(header.e_shoff + size_t(section.sh_link) * header.e_shentsize, sizeof strings);
        if (!rawStrings)
            return {};
        std::memcpy(&strings, rawStrings, sizeof strings);
        for (size_t k = 1; k < section.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym symbol;
            const char *rawSymbol = at(section.sh_offset + k * sizeof symbol, sizeof symbol);
            if (!rawSymbol)
                return {};
            std::memcpy(&symbol, rawSymbol, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            if (const char *name = at(strings.sh_offset + symbol.st_name, 1))
                names.insert(std::string(name, ::strnlen(name, image.size() - (name - image.constData()))));
        }
    }
    return names;
}

TEST(EngineLibrary, ExportsExactlyTheListedEntryPoints)
{
    std::set<std::string> listed;
    PyxEntryPoints{}.forEach([&listed](const char *name, bool) { listed.insert(name); });
    ASSERT_EQ(listed.size(), size_t(kPyxEntryPointCount)) << "a name is listed twice";
    const std::set<std::string> exported = exportedNames(QX_ENGINE_LIBRARY);
    ASSERT_FALSE(exported.empty()) << QX_ENGINE_LIBRARY;
    for (const std::string &name : listed)
        EXPECT_TRUE(exported.count(name)) << name << " is listed but not exported";
    for (const std::string &name : exported)
        EXPECT_TRUE(listed.count(name)) << name << " is exported but not listed";
}

TEST(EngineLibrary, BindsAllEntryPointsUnderBothNames)
{
    ASSERT_EQ(engine().bound, 59);
    const EngineApi fallback = loadEngine(QX_ENGINE_FALLBACK_LIBRARY);
    ASSERT_EQ(fallback.bound, 59);
    // The fallback name is the same library: it shares the program state.
    EXPECT_EQ(fallback.PYXGetInteger3EZ, engine().PYXGetInteger3EZ);
    EXPECT_EQ(engine().PYXGetInteger3EZ(id::kVersion), id::kEngineVersion);
}

class EngineAbi : public EngineTest {};

// A library opened with dlopen keeps its thread-locals either in the static
// TLS block set aside at start or in blocks each thread takes from the heap
// on first use. LeakSanitizer (clang 14) guesses the bounds of a heap block
// from the bytes before it, and for a block at page offset 16 it scans a
// made-up range and dies at exit. The libraries loaded at run time keep
// theirs static: a thread that never called them already has them.
TEST_F(EngineAbi, LoadedLibrariesKeepTheirThreadLocalsInStaticStorage)
{
    // A script makes the engine map its script compiler.
    HandleGuard result(validate(u"<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n"
                                u"<script>let a = 1;</script>\n</body></html>"));
    ASSERT_GE(result.get(), 0);
    for (const char *path : {QX_ENGINE_LIBRARY, QX_SCRIPT_COMPILER_LIBRARY, QX_NET_MODULE_LIBRARY}) {
        // Kept mapped, as the editor and the engine keep them.
        void *module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(module, nullptr) << path << ": " << ::dlerror();
        size_t id = 0;
        EXPECT_EQ(::dlinfo(module, RTLD_DI_TLS_MODID, &id), 0) << path << ": " << ::dlerror();
        void *block = nullptr;
        std::thread fresh([&] { ::dlinfo(module, RTLD_DI_TLS_DATA, &block); });
        fresh.join();
        EXPECT_TRUE(id == 0 || block != nullptr) << path << " takes its thread-locals from the heap";
        ::dlclose(module);
    }
}

TEST_F(EngineAbi, HandlesOfEachKindLiveUntilFreed)
{
    for (int32_t kind : {id::kKindConfiguration, id::kKindJob, id::kKindBatchConfiguration}) {
        const int32_t h = api().PYXGetNewHandle(kind);
        ASSERT_GT(h, 0) << kind;
        EXPECT_EQ(api().PYXHandle(h), kind);
        EXPECT_EQ(api().PYXFreeHandle(h, 0), 0);
        EXPECT_LT(api().PYXHandle(h), 0);
        EXPECT_LT(api().PYXFreeHandle(h, 0), 0) << "a handle is freed once";
        EXPECT_LT(api().PYXSetInteger(h, id::kJobKind, 6), 0) << "a freed handle answers nothing";
    }
    EXPECT_LT(api().PYXGetNewHandle(3), 0);
    EXPECT_LT(api().PYXGetNewHandle(-1), 0);
}

TEST_F(EngineAbi, FreeAllReleasesEveryHandle)
{
    const int32_t a = api().PYXGetNewHandle(id::kKindJob);
    const int32_t b = api().PYXGetNewHandle(id::kKindBatchConfiguration);
    ASSERT_GT(api().PYXGetNumberOfHandles(), 2);
    EXPECT_EQ(api().PYXFreeHandle(0, id::kFreeAll), 0);
    EXPECT_EQ(api().PYXGetNumberOfHandles(), 0);
    EXPECT_LT(api().PYXHandle(a), 0);
    EXPECT_LT(api().PYXHandle(b), 0);
    const int32_t c = api().PYXGetNewHandle(id::kKindJob);
    EXPECT_NE(c, a) << "handles are not reused";
    EXPECT_NE(c, b);
}

TEST_F(EngineAbi, AHandleFreedOnAnotherThreadIsRefusedHere)
{
    for (int32_t kind : {id::kKindConfiguration, id::kKindJob}) {
        const int32_t h = api().PYXGetNewHandle(kind);
        ASSERT_GT(h, 0) << kind;
        // This thread uses the handle again and again, so the engine knows it well.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(api().PYXHandle(h), kind);
        std::thread freer([&] { EXPECT_EQ(api().PYXFreeHandle(h, 0), 0); });
        freer.join();
        EXPECT_LT(api().PYXHandle(h), 0) << kind;
        EXPECT_LT(api().PYXSetInteger(h, id::kJobKind, 6), 0) << kind;
        EXPECT_TRUE(isNull(api().PYXGetStringW(h, id::kJobName))) << kind;
    }
}

TEST_F(EngineAbi, AJobsTextIsItsOwnLinesAfterLongerTextsWereFreed)
{
    // A long text, freed with its job, and one freed by a reset: later
    // jobs' texts hold only their own lines.
    const std::u16string longLine(3000, u'x');
    {
        HandleGuard first(api().PYXGetNewHandle(id::kKindJob));
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(api().PYXSetStringW(first, id::kJobLine, longLine.c_str()), 0);
        HandleGuard second(api().PYXGetNewHandle(id::kKindJob));
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(api().PYXSetStringW(second, id::kJobLine, longLine.c_str()), 0);
        ASSERT_EQ(api().PYXSetInteger(second, id::kJobReset, 0), 0);
        ASSERT_EQ(api().PYXSetStringW(second, id::kJobLine, u"<p>again</p>"), 0);
        EXPECT_EQ(copyText(api().PYXGetString2W(second, id::kJobSourceLine, 0)), u"<p>again</p>");
        EXPECT_TRUE(isNull(api().PYXGetString2W(second, id::kJobSourceLine, 1)));
    }
    for (const char16_t *first : {u"<p>one</p>", u""}) {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        ASSERT_EQ(api().PYXSetStringW(job, id::kJobLine, first), 0);
        ASSERT_EQ(api().PYXSetStringW(job, id::kJobLine, u"<p>two</p>"), 0);
        EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 0)), std::u16string(first));
        EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, 1)), u"<p>two</p>");
        EXPECT_TRUE(isNull(api().PYXGetString2W(job, id::kJobSourceLine, 2)));
    }
}

TEST_F(EngineAbi, ALineIsReadToItsEndWhereverItStartsAndEnds)
{
    // The engine measures a caller's text a block at a time: each length,
    // from each unit of a block on, is read whole, though the units before
    // it in its block are ends of texts and the units after it are not.
    for (size_t start = 0; start < 8; ++start) {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        std::vector<std::u16string> lines;
        for (size_t length = 0; length <= 40; ++length) {
            std::u16string line;
            for (size_t i = 0; i < length; ++i) // units with a zero low byte and with a zero high byte
                line += static_cast<char16_t>(i % 2 ? 0x100 * (i % 5 + 1) : u'a' + i % 26);
            std::u16string buffer(start, u'\0');
            buffer += line;
            buffer += u'\0';
            buffer.append(16, u'y');
            ASSERT_EQ(api().PYXSetStringW(job, id::kJobLine, buffer.c_str() + start), 0);
            lines.push_back(line);
        }
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(copyText(api().PYXGetString2W(job, id::kJobSourceLine, int32_t(i))), lines[i])
                << "start " << start << ", length " << i;
    }
}

TEST_F(EngineAbi, FlagWithoutMaskIsTheWholeWordWithMaskAnyBit)
{
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    ASSERT_EQ(api().PYXSetFlag(job, id::kJobFlags, 0x4000 | 0x10, 1), 0);
    EXPECT_EQ(api().PYXGetFlag(job, id::kJobFlags, 0), 0x4010);
    EXPECT_EQ(api().PYXGetFlag(job, id::kJobFlags, 0x10), 1);
    EXPECT_EQ(api().PYXGetFlag(job, id::kJobFlags, 0x10 | 0x1), 1) << "any bit of the mask";
    EXPECT_EQ(api().PYXGetFlag(job, id::kJobFlags, 0x1), 0);
    ASSERT_EQ(api().PYXSetFlag(job, id::kJobFlags, 0x10, 0), 0);
    EXPECT_EQ(api().PYXGetFlag(job, id::kJobFlags, 0), 0x4000);

    // Exactly 1 when set: the editor's offline toggle compares with 1.
    ASSERT_EQ(api().PYXSetFlag(m_config, id::kFlagsNetwork, id::kNetworkOffline, 1), 0);
    EXPECT_EQ(api().PYXGetFlag(m_config, id::kFlagsNetwork, id::kNetworkOffline), 1);

    EXPECT_LT(api().PYXGetFlag(job, 1234, 1), 0) << "unknown flag word";
    EXPECT_LT(api().PYXGetFlag(-1, id::kJobFlags, 1), 0);
}

TEST_F(EngineAbi, ProgramFlagWords)
{
    ASSERT_EQ(api().PYXSetFlag2(id::kProgramFlags, id::kProgramEditorPresent, 1), 0);
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags, id::kProgramEditorPresent), 1);
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags, 0) & int32_t(id::kProgramEditorPresent), int32_t(id::kProgramEditorPresent));
    // An abort with no link check running leaves nothing behind.
    ASSERT_EQ(api().PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1), 0);
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck), 0);
    ASSERT_EQ(api().PYXSetFlag2(id::kProgramFlags2, id::kProgramJustUpdated, 0), 0);
    EXPECT_EQ(api().PYXGetFlag2(id::kProgramFlags2, id::kProgramJustUpdated), 0);
    EXPECT_LT(api().PYXGetFlag2(12345, 1), 0);
}

TEST_F(EngineAbi, ReturnedTextsStayUntilTheThreadsNextCall)
{
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    ASSERT_EQ(api().PYXSetStringW(job, id::kJobName, u"first.html"), 0);
    ASSERT_EQ(api().PYXSetStringW(job, id::kJobUrl, u"https://example.org/x"), 0);
    const char16_t *name = api().PYXGetStringW(job, id::kJobName);
    ASSERT_FALSE(isNull(name));
    const std::u16string copy(name);
    // Another thread's calls leave this thread's text alone.
    std::thread other([&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(copyText(api().PYXGetStringW(job, id::kJobUrl)), u"https://example.org/x");
    });
    other.join();
    EXPECT_EQ(std::u16string(name), copy);
    // The caller's own buffer is not the engine's.
    std::u16string mine = u"second.html";
    ASSERT_EQ(api().PYXSetStringW(job, id::kJobName, mine.c_str()), 0);
    mine[0] = u'X';
    EXPECT_EQ(copyText(api().PYXGetStringW(job, id::kJobName)), u"second.html");
    EXPECT_TRUE(isNull(api().PYXGetStringW(job, id::kJobCharset))) << "a missing value is null";
}

TEST_F(EngineAbi, BadInputIsRefusedWithoutHarm)
{
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    int32_t out = 7;
    // Unknown handles, unknown ids, null texts and pointers, indexes out of range.
    EXPECT_LT(api().PYXGetIntegerEZ(999999, id::kJobKind), 0);
    EXPECT_LT(api().PYXGetIntegerEZ(job, 424242), 0);
    EXPECT_LT(api().PYXGetInteger(job, id::kJobKind, nullptr), 0);
    EXPECT_LT(api().PYXGetInteger3(id::kVersion, nullptr), 0);
    EXPECT_LT(api().PYXGetInteger(job, 424242, &out), 0);
    EXPECT_EQ(out, 7) << "a failed read leaves the out value alone";
    EXPECT_EQ(api().PYXGetInteger(job, id::kJobKind, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_LT(api().PYXSetStringW(job, id::kJobName, nullptr), 0);
    EXPECT_LT(api().PYXGetInteger4EZW(m_config, id::kCfgModeByName, nullptr), 0);
    EXPECT_LT(api().PYXSetInteger4W(m_config, id::kCfgExactTextEnabled, nullptr, 0), 0);
    EXPECT_TRUE(isNull(api().PYXGetString5W(id::kCssPropertyText, nullptr)));
    EXPECT_TRUE(isNull(api().PYXGetString8W(job, id::kAbsoluteUrl, nullptr)));
    EXPECT_TRUE(isNull(api().PYXGetString2W(m_config, id::kCfgModeName, -1)));
    EXPECT_TRUE(isNull(api().PYXGetString2W(m_config, id::kCfgModeName, 1 << 30)));
    EXPECT_TRUE(isNull(api().PYXGetString4W(job, id::kArrayText, 1, 0)));
    EXPECT_TRUE(isNull(api().PYXGetString6W(id::kMessageTypeName, 99)));
    EXPECT_TRUE(isNull(api().PYXGetString9W(job, 1, 2, u"x")));
    EXPECT_LT(api().PYXRunJob(0, m_config, m_config, 0), 0) << "a configuration is not a job";
    EXPECT_LT(api().PYXRunJob(0, job, job, 0), 0) << "a job is not a configuration";
    EXPECT_LT(api().PYXHTMLConfiguration(0, job, id::kCfgLoad), 0);
    EXPECT_LT(api().PYXReadFromRegistry(job, 0), 0);
    EXPECT_LT(api().PYXWriteToRegistry(0, -5, 0), 0);
    EXPECT_LT(api().PYXFreeHandle(job, 7), 0);
    EXPECT_LT(api().PYXSetInteger2(job, id::kMsgLine, 1, 3), 0);
    EXPECT_LT(api().PYXSetString2W(job, 1, 1, u"x"), 0);
    EXPECT_LT(api().PYXSetString8W(job, 1, u"x", u"y"), 0);
    EXPECT_LT(api().PYXGetInteger6EZ(1, 1), 0);
    EXPECT_LT(api().PYXSetInteger6(1, 1, 1), 0);
    EXPECT_LT(api().PYXSetPointer(12345, nullptr), 0);
    EXPECT_LT(api().PYXSetInteger(job, id::kJobLineBreak, 9), 0);
    api().PYXFreeObject(nullptr);
    api().PYXFreeObject(reinterpret_cast<PYXCookieObject *>(&out)); // not the engine's: ignored
}

TEST_F(EngineAbi, EngineWindowsRefuseBadCallsWithoutShowing)
{
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    for (int32_t handle : {-1, 999999, job.get()}) {
        EXPECT_EQ(api().PYXOpenConfigurationEditor(0, handle, 0), id::kBadHandle) << handle;
        EXPECT_EQ(api().PYXOpenValidatorOptions(0, handle, 1), id::kBadHandle) << handle;
    }
    EXPECT_EQ(api().PYXDisplayMessage(0, 34002, 0), id::kUnknownId);
    EXPECT_EQ(api().PYXSpellCheckW(31001), id::kUnknownId);
    EXPECT_EQ(api().PYXSpellCheckW(id::kSpellingOptions), id::kFail) << "no spell checker lent";
    // Windows belong to the application's thread; another thread is refused.
    int32_t answers[3] = {};
    std::thread([&] {
        answers[0] = api().PYXDisplayMessage(0, id::kMessageAskToolOnOtherType, 0);
        answers[1] = api().PYXOpenValidatorOptions(0, m_config, 0);
        answers[2] = api().PYXOpenConfigurationEditor(0, m_config, 0);
    }).join();
    for (int32_t answer : answers)
        EXPECT_EQ(answer, id::kFail);
}

} // namespace
} // namespace qxtest
