// A second process for the registry tests: it writes and reads the same
// registry file as the test, through the same layer.
//   registry_child write <key> <name> <text>     one string value, then exit
//   registry_child unclosed <key> <name> <text>  writes, leaves the key open and exits
//   registry_child read <key> <name>             prints the string; 1 when missing
//   registry_child many <key> <prefix> <count>   <prefix>0.. each saved on its own
//   registry_child churn <key> <chars> <saves> <cut>
//       makes <saves> saves of ever newer big values, printing each generation,
//       then a last one that the kernel kills after <cut> bytes of the new file
//       (negative: that many bytes before the end of the previous file)
#include "platform/registry.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

using qx::platform::Registry;

namespace {

int write(const QString &key, const QString &name, const QString &text)
{
    Registry reg;
    if (!reg.openKey(key, true) || !reg.writeString(name, text))
        return 2;
    return reg.closeKey() ? 0 : 3;
}

int writeUnclosed(const QString &key, const QString &name, const QString &text)
{
    // Held by a static, never closed: only the save at exit keeps the value.
    static Registry *open = new Registry;
    return open->openKey(key, true) && open->writeString(name, text) ? 0 : 2;
}

int read(const QString &key, const QString &name)
{
    Registry reg;
    if (!reg.openKeyReadOnly(key))
        return 1;
    const auto v = reg.readString(name);
    if (!v)
        return 1;
    std::fputs(v->toUtf8().constData(), stdout);
    return 0;
}

int many(const QString &key, const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        Registry reg;
        if (!reg.openKey(key, true) || !reg.writeDword(prefix + QString::number(i), uint32_t(i)) || !reg.closeKey())
            return 2;
    }
    return 0;
}

bool saveGeneration(const QString &key, int chars, uint32_t gen)
{
    Registry reg;
    if (!reg.openKey(key, true))
        return false;
    reg.writeString(QStringLiteral("Blob"), QString(chars, QChar(u'a' + gen % 26)));
    reg.writeDword(QStringLiteral("Gen"), gen);
    return reg.closeKey();
}

// From here on a write past `bytes` of any file raises SIGXFSZ, which ends
// the process in the middle of that write (no core file).
bool limitFileSize(rlim_t bytes)
{
    const rlimit noCore{0, 0};
    const rlimit size{bytes, bytes};
    return ::setrlimit(RLIMIT_CORE, &noCore) == 0 && ::setrlimit(RLIMIT_FSIZE, &size) == 0;
}

int churn(const QString &key, int chars, uint32_t saves, qint64 cut)
{
    for (uint32_t gen = 1; gen <= saves; ++gen) {
        if (!saveGeneration(key, chars, gen))
            return 3;
        std::printf("%u\n", gen);
        std::fflush(stdout);
    }
    if (cut < 0)
        cut += QFileInfo(Registry::storeFilePath()).size();
    if (cut < 0 || !limitFileSize(rlim_t(cut)))
        return 2;
    saveGeneration(key, chars, saves + 1);
    return 4; // not cut short
}

} // namespace

int main(int argc, char **argv)
{
    auto arg = [&](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (argc == 5 && !std::strcmp(argv[1], "write"))
        return write(arg(2), arg(3), arg(4));
    if (argc == 5 && !std::strcmp(argv[1], "unclosed"))
        return writeUnclosed(arg(2), arg(3), arg(4));
    if (argc == 4 && !std::strcmp(argv[1], "read"))
        return read(arg(2), arg(3));
    if (argc == 5 && !std::strcmp(argv[1], "many"))
        return many(arg(2), arg(3), arg(4).toInt());
    if (argc == 6 && !std::strcmp(argv[1], "churn"))
        return churn(arg(2), arg(3).toInt(), arg(4).toUInt(), arg(5).toLongLong());
    std::fputs("usage: registry_child write|unclosed|read|many|churn ...\n", stderr);
    return 64;
}
