#pragma once

// The official add-on repository on a local HTTPS server: releases with their assets and the
// files they list, and the listing pages.

#include <map>
#include <string>
#include <vector>

#include "addons/official_releases.hpp"
#include "effects/effect_installer.hpp"
#include "online/online_servers.hpp"

namespace addons_test {

using testing_support::Reply;

// The official repository on a local server: releases with their assets, listed on pages.
class OfficialServer {
public:
    OfficialServer() {
        OfficialAddonSources sources;
        sources.releasesUrl = servers.Https("/repos/official/releases");
        sources.downloadBase = servers.Https("/download/");
        SetOfficialAddonSources(sources);
    }
    ~OfficialServer() { SetOfficialAddonSources(OfficialAddonSources{}); }

    struct Asset {
        std::string name;
        std::string bytes;
        bool listedRight = true;  // its SHA256SUMS.txt line matches
    };

    // A release whose assets are served; files are the library and a data file, each served too.
    void AddRelease(const std::string& tag, const std::string& id, const std::string& version,
                    const std::string& extraIni = "", bool brokenFilesIni = false) {
        const std::string base = "/download/" + tag + "/";
        const std::string library = "library of " + tag;
        const std::string model = "model of " + tag;
        servers.Set(base + "files/demo.so", Reply(200, library));
        servers.Set(base + "files/model.bin", Reply(200, model));
        const std::string filesIni = "[linux-x64]\ndemo.so = " + Sha256Hex(library) + " " +
                                     servers.Https(base + "files/demo.so") + "\nbin/model.bin = " + Sha256Hex(model) +
                                     " " + servers.Https(base + "files/model.bin") + "\n";
        const std::vector<Asset> assets = {
            {"addon.ini", "[Addon]\nId=" + id + "\nName=Demo\nVersion=" + version + "\nApi=1\nIcon=art/icon.png\n" +
                              extraIni + "\n[linux-x64]\nLibrary=demo.so\n"},
            {"files.ini", filesIni, !brokenFilesIni},
            {"icon.png", "PNG of " + tag},
        };
        std::string sums;
        for (const Asset& asset : assets) {
            servers.Set(base + asset.name, Reply(200, asset.bytes));
            sums += (asset.listedRight ? Sha256Hex(asset.bytes) : std::string(64, '0')) + "  " + asset.name + "\n";
        }
        servers.Set(base + "SHA256SUMS.txt", Reply(200, sums));
        libraries[tag] = library;
    }

    void SetPage(int page, const std::string& json) {
        servers.Set("/repos/official/releases?per_page=100&page=" + std::to_string(page), Reply(200, json));
    }

    int Count(const std::string& path) const { return servers.Count(path); }

    online_test::OnlineServers servers;
    std::map<std::string, std::string> libraries;
};

}  // namespace addons_test
