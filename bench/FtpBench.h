#pragma once

#include "../tests/ftp/FtpTestServers.h"

#include <QString>
#include <cstdint>
#include <vector>

// What the FTP benchmarks share: the loopback server they publish to and
// lftp's `mirror -R` as the reference, both measured in the same run.
namespace FtpBench {

// proftpd when running as root, pyftpdlib otherwise, with user "test" and
// `home` as its root, plain FTP and explicit TLS with the test certificates.
// `name` receives the server's name; false when it did not start.
// `behindProxy`: it listens on 127.0.0.2 and names 127.0.0.1 in its
// passive replies, for StartDelayProxy in front of it. `dataPorts`: a block
// whose ports all serve data connections (the 15 of `ports` run out when
// connections come and go quickly for minutes).
bool StartServer(FtpTest::TServerProcess& server, FtpTest::TPortBlock& ports, const QString& home,
                 const QString& workDir, const FtpTest::TCertificates& certs, QString& name,
                 bool behindProxy = false, const FtpTest::TPortBlock* dataPorts = nullptr);

// delay_proxy.py on 127.0.0.1 at the server's control and passive ports,
// forwarding to 127.0.0.2 with `delayMs` each way: the round trips of a
// network where the kernel has no netem.
bool StartDelayProxy(FtpTest::TServerProcess& proxy, const FtpTest::TPortBlock& ports, int delayMs,
                     const FtpTest::TPortBlock* dataPorts = nullptr);

// Seconds lftp's `mirror -R --only-newer` takes from `local` to `remote`
// (passive mode, TLS with PROT P when `tls`, `--parallel=N` above 1), or -1
// with lftp's output on stderr after `who`.
double LftpMirror(const char* who, uint16_t port, const QString& ca, const QString& local,
                  const QString& remote, bool tls, int parallel = 1);

double Median(std::vector<double> v);

} // namespace FtpBench
