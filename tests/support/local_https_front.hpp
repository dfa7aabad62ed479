#pragma once

// HTTPS for tests: a TLS front on 127.0.0.1 that relays each connection's request to a
// LocalHttpServer behind it and its answer back. Its certificate is self-signed, made once per
// test program and written to a PEM file that the HTTP client is told to trust; TLS
// verification stays on.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "support/loopback_listener.hpp"

namespace testing_support {

// A key and a certificate for the address 127.0.0.1, valid for a day.
struct TestCertificate {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
    std::filesystem::path pemFile;
};

inline void AddExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

inline const TestCertificate& TheTestCertificate()
{
    static const TestCertificate made = [] {
        TestCertificate result;
        result.key = EVP_EC_gen("P-256");
        result.certificate = X509_new();
        X509* certificate = result.certificate;
        X509_set_version(certificate, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(getpid()));
        X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, result.key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1");
        if (result.key == nullptr || X509_sign(certificate, result.key, EVP_sha256()) == 0)
            throw std::runtime_error("Could not make the test certificate.");
        result.pemFile = std::filesystem::temp_directory_path() /
                         ("corvanta-test-ca-" + std::to_string(getpid()) + ".pem");
        FILE* file = std::fopen(result.pemFile.c_str(), "w");
        PEM_write_X509(file, certificate);
        std::fclose(file);
        return result;
    }();
    return made;
}

class LocalHttpsFront {
public:
    explicit LocalHttpsFront(int backendPort) : backendPort_(backendPort) {}

    ~LocalHttpsFront()
    {
        listener_.Stop();
        SSL_CTX_free(context_);
    }

    LocalHttpsFront(const LocalHttpsFront&) = delete;
    LocalHttpsFront& operator=(const LocalHttpsFront&) = delete;

    std::string Url(const std::string& path) const
    {
        return "https://127.0.0.1:" + std::to_string(listener_.Port()) + path;
    }

    // The PEM file of the certificate every front presents.
    static std::string CertificateFile() { return TheTestCertificate().pemFile.string(); }

private:
    static SSL_CTX* MakeContext()
    {
        const TestCertificate& certificate = TheTestCertificate();
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(context, certificate.certificate);
        SSL_CTX_use_PrivateKey(context, certificate.key);
        return context;
    }

    bool Readable(int socket)
    {
        while (!listener_.Stopping()) {
            pollfd poller{socket, POLLIN, 0};
            int ready = poll(&poller, 1, 20);
            if (ready != 0)
                return ready > 0;
        }
        return false;
    }

    // The first of the two sockets with something to read (or hung up), the backend first; 0
    // when the front stops.
    int ReadableOf(int backend, int client)
    {
        while (!listener_.Stopping()) {
            pollfd pollers[2] = {{backend, POLLIN, 0}, {client, POLLIN, 0}};
            if (poll(pollers, 2, 20) < 0)
                return 0;
            if (pollers[0].revents != 0)
                return backend;
            if (pollers[1].revents != 0)
                return client;
        }
        return 0;
    }

    int ConnectBackend()
    {
        int backend = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(backendPort_));
        if (connect(backend, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(backend);
            return -1;
        }
        return backend;
    }

    // One request per connection, as the server behind answers: the head goes on, then every
    // byte of the answer comes back until the server closes.
    void Relay(int connection)
    {
        // TLS writes to a client that hung up raise SIGPIPE on the writing thread; here they
        // should only fail.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context_), SSL_free);
        SSL_set_fd(tls.get(), connection);
        // A client that never finishes the handshake must not hold the front open for ever.
        timeval limit{5, 0};
        setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string head;
        char buffer[16384];
        int backend = -1;
        if (SSL_accept(tls.get()) == 1) {
            while (head.find("\r\n\r\n") == std::string::npos && (SSL_pending(tls.get()) > 0 || Readable(connection))) {
                int count = SSL_read(tls.get(), buffer, sizeof buffer);
                if (count <= 0)
                    break;
                head.append(buffer, static_cast<size_t>(count));
            }
            backend = head.find("\r\n\r\n") == std::string::npos ? -1 : ConnectBackend();
        }
        if (backend >= 0 && send(backend, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size())) {
            while (const int ready = ReadableOf(backend, connection)) {
                if (ready == connection) {
                    // Nothing more is asked on this connection: the client has hung up.
                    if (SSL_read(tls.get(), buffer, sizeof buffer) <= 0)
                        break;
                    continue;
                }
                ssize_t count = recv(backend, buffer, sizeof buffer, 0);
                if (count <= 0 || SSL_write(tls.get(), buffer, static_cast<int>(count)) <= 0)
                    break;
            }
            SSL_shutdown(tls.get());
        }
        if (backend >= 0)
            close(backend);
        close(connection);
    }

    int backendPort_ = 0;
    SSL_CTX* context_ = MakeContext();
    // Last, so that it starts relaying after the rest is made.
    LoopbackListener listener_{[this](int connection) { Relay(connection); }};
};

}  // namespace testing_support
