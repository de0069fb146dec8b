// A loopback HTTP or HTTPS server for the client's tests and benchmark, started and stopped by its owner.
#pragma once

#include "platform/ZeChildProcess.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

/// Runs tests/data/io/http_test_server.py on a free port of 127.0.0.1 for the object's lifetime.
/// With TLS, a fresh self-signed certificate for 127.0.0.1 is made with the openssl tool; clients
/// trust it through CertificatePath(). IsRunning() is false when the server did not come up
/// within ten seconds.
class ZeHTTPTestServer
{
public:
    enum class Scheme
    {
        Plain,
        TLS,
    };

    explicit ZeHTTPTestServer(Scheme scheme)
    {
        std::random_device random;
        m_folder = std::filesystem::temp_directory_path() /
                   ("ze-http-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(m_folder);
        const std::string portFile = (m_folder / "port").string();
        std::vector<std::string> arguments = {"python3", std::string(ZE_TEST_DATA_DIR) + "/io/http_test_server.py",
                                              portFile};
        if (scheme == Scheme::TLS)
        {
            const std::string cert = (m_folder / "cert.pem").string();
            const std::string key = (m_folder / "key.pem").string();
            const ZeChildProcessResult made =
                ZeChildProcess::Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", cert, "-days",
                                     "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                    {}, (m_folder / "openssl.out").string(), (m_folder / "openssl.err").string());
            if (!made.started || made.exitStatus != 0)
                return;
            m_certificate = cert;
            arguments.push_back(cert);
            arguments.push_back(key);
        }
        m_process = ZeChildProcess::Start(arguments, "", (m_folder / "server.err").string());
        if (m_process < 0)
            return;
        for (int i = 0; i < 500 && m_port == 0; ++i)
        {
            std::ifstream in(portFile);
            if (!(in >> m_port))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_base = std::string(scheme == Scheme::TLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
    }
    ~ZeHTTPTestServer()
    {
        if (m_process > 0)
            ZeChildProcess::Terminate(m_process);
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
    ZeHTTPTestServer(const ZeHTTPTestServer&) = delete;
    ZeHTTPTestServer& operator=(const ZeHTTPTestServer&) = delete;

    bool IsRunning() const noexcept { return m_port != 0; }
    /// The server's own folder (the port file and whatever the script keeps there).
    const std::filesystem::path& Folder() const noexcept { return m_folder; }
    /// "http://127.0.0.1:port" or "https://..." without a trailing '/'.
    const std::string& Base() const noexcept { return m_base; }
    std::string URL(const std::string& path) const { return m_base + path; }
    /// The PEM certificate to trust (empty for plain HTTP).
    const std::string& CertificatePath() const noexcept { return m_certificate; }

private:
    std::filesystem::path m_folder;
    std::string m_certificate;
    std::string m_base;
    int m_process = -1;
    int m_port = 0;
};

/// The bytes the server's /data answers carry: (i % 251) for i in [offset, size).
inline std::string ZeHTTPTestPattern(int64_t offset, int64_t size)
{
    std::string bytes;
    bytes.reserve(size > offset ? size_t(size - offset) : 0);
    for (int64_t i = offset; i < size; ++i)
        bytes.push_back(char(i % 251));
    return bytes;
}
