// The child of the kill tests: writes the two versions of one kind of file
// in turn until it is killed.
//   crash_writer document|configuration|project|macros|keys FILE

#include "CrashWriters.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const CrashWriters::TKind k = kind == QLatin1String("document") ? CrashWriters::ckDocument
                                  : kind == QLatin1String("configuration")
                                      ? CrashWriters::ckConfiguration
                                  : kind == QLatin1String("macros") ? CrashWriters::ckMacros
                                  : kind == QLatin1String("keys")   ? CrashWriters::ckKeys
                                                                    : CrashWriters::ckProject;
    const QString file = QString::fromLocal8Bit(argv[2]);
    for (int version = 1;; version ^= 1)
        if (!CrashWriters::Write(k, file, version)) {
            std::fprintf(stderr, "write failed\n");
            return 1;
        }
}
