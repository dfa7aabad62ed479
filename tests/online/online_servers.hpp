#pragma once

// One local server for every address of the online services: each test sets the answers by
// path, with its query or without one for any query. The server is reached over HTTPS through
// a TLS front and over plain HTTP directly.

#include <map>
#include <mutex>
#include <string>

#include "online/online_settings.hpp"
#include "platform/http_transport.hpp"
#include "support/local_http_server.hpp"
#include "support/local_https_front.hpp"

namespace online_test {

class OnlineServers {
public:
    OnlineServers() : server_([this](const std::string& path) { return Answer(path); }), front_(server_.Port())
    {
        platform::SetHttpCertificateAuthorities(testing_support::LocalHttpsFront::CertificateFile());
    }

    void Set(const std::string& path, testing_support::HttpReply reply)
    {
        std::lock_guard<std::mutex> guard(lock_);
        replies_[path] = std::move(reply);
    }

    std::string Https(const std::string& path = "") const { return front_.Url(path); }
    std::string Http(const std::string& path = "") const { return server_.Url(path); }

    int Count(const std::string& path) const
    {
        int count = 0;
        for (const auto& request : server_.Requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    std::vector<testing_support::HttpRequestSeen> Requests() const { return server_.Requests(); }

    // Every address over HTTPS; the fallback too, unless a test wants it plain.
    OnlineSettings Settings() const
    {
        OnlineSettings settings;
        settings.productServer = Https();
        settings.fallbackServer = Https();
        settings.codeHostApi = Https();
        settings.codeHostWeb = Https();
        settings.discordApi = Https();
        settings.discordImages = "https://images.test";
        settings.logoImageUrl = "https://logo.test/logo.png";
        return settings;
    }

private:
    testing_support::HttpReply Answer(const std::string& path)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = replies_.find(path);
        if (found == replies_.end())
            found = replies_.find(path.substr(0, path.find('?')));
        return found == replies_.end() ? testing_support::Reply(404, "not here") : found->second;
    }

    std::mutex lock_;
    std::map<std::string, testing_support::HttpReply> replies_;
    testing_support::LocalHttpServer server_;
    testing_support::LocalHttpsFront front_;
};

}  // namespace online_test
