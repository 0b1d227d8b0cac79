// gen_ass [--seed N] [--crlf] SIZE OUT
// Writes a realistic .ass script of about SIZE bytes (a number, optionally ending in K or M).

#include "testsupport/assgenerator.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    quint32 seed = 1;
    bool crlf = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (std::strcmp(argv[arg], "--seed") == 0 && arg + 1 < argc)
            seed = quint32(std::strtoul(argv[++arg], nullptr, 10));
        else if (std::strcmp(argv[arg], "--crlf") == 0)
            crlf = true;
        else
            break;
    }
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: gen_ass [--seed N] [--crlf] SIZE[K|M] OUT\n");
        return 2;
    }
    char *unit = nullptr;
    qsizetype size = qsizetype(std::strtoll(argv[arg], &unit, 10));
    if (*unit == 'K' || *unit == 'k')
        size *= 1024;
    else if (*unit == 'M' || *unit == 'm')
        size *= 1024 * 1024;

    QByteArray script = AssGenerator::realisticScript(size, seed);
    if (crlf)
        script.replace("\n", "\r\n");
    QFile out(QString::fromLocal8Bit(argv[arg + 1]));
    if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size() || !out.flush()) {
        std::fprintf(stderr, "gen_ass: %s: %s\n", argv[arg + 1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
