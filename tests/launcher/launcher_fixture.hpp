#pragma once

// The real App over a scripted desktop and a temporary data folder, with the launcher's state
// fresh for each test, its desktop calls recorded and its online services the test's own. The
// effect runtime is filled by hand: effects with their uniforms and the run list, no device.

#include <cstring>
#include <string>
#include <vector>

#include "app/app_fixture.hpp"
#include "app/names.hpp"
#include "core/game_settings.hpp"
#include "core/atomic_file.hpp"
#include "launcher/model/app_host.hpp"
#include "launcher/model/describe.hpp"
#include "launcher/model/launcher_state.hpp"
#include "online/discord_presence.hpp"
#include "online/update_state.hpp"

class LauncherTest : public AppTest {
protected:
    void SetUp() override
    {
        launcher::ResetLauncherState();
        launcher::LauncherState& state = launcher::TheLauncherState();
        state.update = &update;
        state.presence = &presence;
        state.open = [this](const std::string& target) { opened.push_back(target); };
        state.trash = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::remove(path, error);
        };
        state.browse = [this](std::function<void(const platform::DialogAnswer&)> answer) {
            browseAnswer = [answer](const std::string& path) { answer({path, {}}); };
            browseProblem = [answer](const std::string& problem) { answer({{}, problem}); };
        };
        ClearRecentMessages();
        // A found effect, so that nothing asks for the download unless a test wants it.
        std::filesystem::create_directories(data.path() / "Shaders");
        WriteFileAtomically(data.path() / "Shaders" / "Found.fx", "");
        app.settings.EffectSearchPaths = {data.path() / "Shaders"};
    }
    void TearDown() override { launcher::ResetLauncherState(); }

    // One frame's Model, its rows given back as the frame functions do.
    launcher::Model Frame()
    {
        launcher::Model model = launcher::DescribeLauncher(app);
        launcher::Model copy = model;
        launcher::ReturnModelCaches(model);
        return copy;
    }

    void Attach(const std::string& title, const std::string& executable, uint32_t processId = 40)
    {
        app.attachedWindow = platform::Window{processId * 10, title, processId};
        app.attachedExecutable = executable;
        app.attachedPaths = {executable};
        app.gameKey.clear();
        for (const GameEntry& game : app.games)
            if (game.Enabled && GameMatches(game, executable)) app.gameKey = GameFolderName(game.Name);
    }

    std::filesystem::path Preset(const std::string& relative, const std::string& text = "Techniques=\n")
    {
        const std::filesystem::path path = app.folders.presetsRoot / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFileAtomically(path, text);
        return path;
    }

    // A uniform of the given type and annotations at the next free place of the effect's buffer.
    static fx::UniformSetting& AddUniform(fx::Effect& effect, const std::string& name, uint32_t base, uint32_t rows)
    {
        fx::UniformSetting uniform;
        uniform.name = name;
        uniform.type.base = base;
        uniform.type.rows = rows;
        uniform.type.cols = 1;
        uniform.offset = static_cast<uint32_t>(effect.values.size());
        effect.values.resize(effect.values.size() + 16, 0);
        effect.settings.push_back(uniform);
        return effect.settings.back();
    }

    // An effect file with one technique per name, appended to the run list.
    fx::Effect& AddEffect(const std::string& folder, const std::string& file, std::vector<std::string> techniques)
    {
        fx::Effect effect;
        effect.path = data.path() / folder / file;
        effect.file_name = file;
        effect.compiled = true;
        app.runtime.effects.push_back(std::move(effect));
        ++app.runtime.effects_revision;  // as a load raises it
        const size_t index = app.runtime.effects.size() - 1;
        for (const std::string& name : techniques) {
            fx::Technique technique;
            technique.name = name;
            technique.effect_index = index;
            app.runtime.techniques.push_back(technique);
        }
        return app.runtime.effects.back();
    }

    static std::vector<std::string> MessageTexts()
    {
        std::vector<std::string> texts;
        for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
        return texts;
    }

    launcher::AppHost host{app};
    UpdateState update;
    PresenceState presence;
    std::vector<std::string> opened;
    std::function<void(const std::string&)> browseAnswer;
    std::function<void(const std::string&)> browseProblem;  // answers that no dialog opened, and why
};
