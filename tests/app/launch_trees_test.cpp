// Random launch trees, each made from a seed and run against the program under Xvfb and a window
// manager: the listed file (a shell, bash, dash, env -S or Python script, the game's own program
// or a launcher program) is reached through moves that players' launchers make (exec, fork and
// wait, fork and exit, setsid, a double fork, a child subreaper, interpreters, env, pipelines, a
// process-id namespace; where one can be made, a control group of its own, as desktops start what
// they launch), beside a launcher or helper window before, with or after the game's, a
// reader of the listed file and an unrelated program whose window opens with the game's. Windows
// open when the test tells the tree's processes to, never on a timer. Each tree knows its answer:
// the game's window; the sentence that the game could not be told where one process opened two
// windows at once; or nothing attached and nothing said where the file was only read.
//
// CORVANTA_LAUNCH_TREE_SEEDS sets how many trees run (12 unless given), from
// CORVANTA_LAUNCH_TREE_FIRST_SEED (1 unless given); a failing tree is printed with its seed, which
// replays it alone with CORVANTA_LAUNCH_TREE_FIRST_SEED=seed CORVANTA_LAUNCH_TREE_SEEDS=1.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/processes/processes.hpp"
#include "platform/windows/window.hpp"
#include "platform/x11/x11_connection.hpp"
#include "support/desktop_program_test.hpp"
#include "support/running_program.hpp"
#include "support/test_files.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadAll;
using testing_support::WaitFor;

const std::string TreeProcess = CORVANTA_BINARY_DIR "/corvanta_test_tree_process";
constexpr int AnswerMilliseconds = 20000;

uint64_t EnvironmentNumber(const char* name, uint64_t fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// ---- The trees ----

enum class Listed { Sh, Bash, Dash, EnvS, Python, Game, Launcher };
enum class Hop {
    Exec,
    ForkWait,
    ForkExit,
    Setsid,
    DoubleFork,
    Reaper,
    Sh,
    Bash,
    Dash,
    Python,
    Env,
    EnvS,
    Pipeline,
    PidNamespace,
    Launcher
};
enum class Start { Path, Interpreter, Env, Setsid, Pipeline, PidNamespace };
enum class Moment { Never, Before, Same, After };
enum class Reader { Never, Before, Only };
enum class Answer { Game, Sentence, Nothing };

const char* const ListedNames[] = {"sh script",     "bash script",        "dash script",       "env -S script",
                                   "Python script", "the game's program", "a launcher program"};
const char* const HopNames[] = {"exec",     "fork and wait", "fork and exit", "setsid",  "double fork", "reaper",
                                "sh",       "bash",          "dash",          "python3", "env",         "env -S",
                                "pipeline", "pid namespace", "launcher"};
const char* const StartNames[] = {"by path",        "by its interpreter", "through env",
                                  "through setsid", "in a pipeline",      "in a pid namespace"};
const char* const MomentNames[] = {"none", "before the game's", "with the game's", "after the game's"};
const char* const ReaderNames[] = {"none", "read before the run", "only read"};

struct Tree {
    uint64_t seed = 0;
    Listed listed = Listed::Sh;
    Start start = Start::Path;
    std::string interpreter;  // for Start::Interpreter
    std::vector<Hop> hops;    // from the listed file to the game; for a listed game, from the start to it
    Moment launcher = Moment::Never;
    Moment helper = Moment::Never;  // a window the listed script starts beside the game it execs
    int gameWindows = 1;
    bool gameDetaches = false;  // the game daemonises itself before its window
    Reader reader = Reader::Never;
    std::string readerTool;
    bool unrelated = false;
    bool unrelatedIsGame = false;  // the game's own file, started by no run
    // Started in a control group of its own, as desktops start what they launch: the group keeps
    // every process the run starts, however its parents end.
    bool scoped = false;

    Answer Expected() const
    {
        if (reader == Reader::Only) return Answer::Nothing;
        return gameWindows == 2 ? Answer::Sentence : Answer::Game;
    }
    // A process whose parents may all end before anything the follower is told of lets it look:
    // a fork whose parent exits, a double fork, a game that daemonises itself; or a script given
    // to its interpreter, which the kernel tells only as read, that becomes another program at
    // once. No event tells an unprivileged program of a fork or an exec, so such a process may be
    // seen only once nothing ties it to the run, or to the launcher that started it. Its tree is
    // right with its answer, or with what the run's other windows give (RunTree); never with a
    // window of another program or a sentence about a run that did not happen. A run started in
    // a control group of its own keeps such a process, once the follower has seen the run; a
    // script that starts its game and ends may end before that, beside a load.
    bool MayLoseTheGame() const
    {
        const bool orphaned = gameDetaches || std::any_of(hops.begin(), hops.end(), [](Hop hop) {
                                  return hop == Hop::ForkExit || hop == Hop::DoubleFork;
                              });
        return orphaned || (start == Start::Interpreter && !hops.empty() && hops.front() != Hop::ForkWait);
    }
    bool IsScript() const { return listed != Listed::Game && listed != Listed::Launcher; }
    // A launcher starts the game when told: one with a window, or the listed launcher program.
    bool HasLauncher() const { return launcher != Moment::Never || listed == Listed::Launcher; }

    // What the tree is made of, for the count of right answers by move.
    std::vector<std::string> Features() const
    {
        std::vector<std::string> features = {std::string("listed ") + ListedNames[static_cast<int>(listed)]};
        if (reader != Reader::Only) {  // a tree that is only read never runs its moves
            features.push_back(std::string("started ") + StartNames[static_cast<int>(start)]);
            for (const Hop hop : hops) features.push_back(HopNames[static_cast<int>(hop)]);
        }
        if (launcher != Moment::Never)
            features.push_back(std::string("launcher window ") + MomentNames[static_cast<int>(launcher)]);
        if (helper != Moment::Never)
            features.push_back(std::string("helper window ") + MomentNames[static_cast<int>(helper)]);
        if (reader != Reader::Never) features.push_back(ReaderNames[static_cast<int>(reader)]);
        if (unrelated) features.push_back(unrelatedIsGame ? "the game's file run alone" : "an unrelated program");
        if (gameWindows == 2) features.push_back("two windows at once");
        if (gameDetaches) features.push_back("a game that daemonises itself");
        if (scoped) features.push_back("in a control group of its own");
        std::sort(features.begin(), features.end());
        features.erase(std::unique(features.begin(), features.end()), features.end());
        return features;
    }

    std::string Describe() const
    {
        std::ostringstream text;
        text << "tree of seed " << seed << ": listed " << ListedNames[static_cast<int>(listed)] << ", started "
             << StartNames[static_cast<int>(start)] << (interpreter.empty() ? "" : " " + interpreter)
             << (scoped ? " in a control group of its own" : "") << "; hops:";
        for (const Hop hop : hops) text << " " << HopNames[static_cast<int>(hop)] << ",";
        text << " game with " << gameWindows << " window(s)" << (gameDetaches ? ", daemonising itself" : "")
             << "; launcher window " << MomentNames[static_cast<int>(launcher)] << "; helper window "
             << MomentNames[static_cast<int>(helper)] << "; reader " << ReaderNames[static_cast<int>(reader)]
             << (readerTool.empty() ? "" : " (" + readerTool + ")") << "; unrelated window: "
             << (unrelated ? (unrelatedIsGame ? "the game's file started on its own" : "another program") : "none")
             << "; answer: "
             << (Expected() == Answer::Game       ? "the game's window"
                 : Expected() == Answer::Sentence ? "the sentence"
                                                  : "nothing");
        return text.str();
    }
};

template <typename T>
T Pick(std::mt19937_64& random, std::initializer_list<T> choices)
{
    return *(choices.begin() + random() % choices.size());
}

constexpr Listed ListedKinds[] = {Listed::Sh,     Listed::Bash, Listed::Dash,    Listed::EnvS,
                                  Listed::Python, Listed::Game, Listed::Launcher};
constexpr Start Starts[] = {Start::Path,   Start::Interpreter, Start::Env,
                            Start::Setsid, Start::Pipeline,    Start::PidNamespace};
constexpr Hop Moves[] = {Hop::Exec,   Hop::ForkWait, Hop::ForkExit, Hop::Setsid,      Hop::DoubleFork,
                         Hop::Reaper, Hop::Sh,       Hop::Bash,     Hop::Dash,        Hop::Python,
                         Hop::Env,    Hop::EnvS,     Hop::Pipeline, Hop::PidNamespace};
constexpr size_t MoveCount = sizeof Moves / sizeof Moves[0];

// Each seed takes its listed kind, its start, two moves, its launcher's moment and its other
// parts in turn, so that a dozen seeds hold every move; the rest is drawn from the seed.
Tree MakeTree(uint64_t seed, bool withNamespace, bool withGroups)
{
    std::mt19937_64 random(seed);
    Tree tree;
    tree.seed = seed;
    tree.listed = ListedKinds[seed % 7];
    tree.start = Starts[seed % 6];
    if ((tree.start == Start::Interpreter && !tree.IsScript()) || (tree.start == Start::PidNamespace && !withNamespace))
        tree.start = Start::Path;
    if (tree.start == Start::Interpreter) {
        switch (tree.listed) {
        case Listed::Sh: tree.interpreter = Pick(random, {"sh", "bash", "dash"}); break;
        case Listed::Dash: tree.interpreter = Pick(random, {"sh", "dash"}); break;
        case Listed::Python: tree.interpreter = "python3"; break;
        default: tree.interpreter = "bash"; break;
        }
    }
    const bool shell = tree.IsScript() && tree.listed != Listed::Python;
    // Beside a game that the listed script itself runs, as packaged games start a splash or a
    // crash reporter: the script's text, which names the game, tells the two apart.
    if (shell && seed % 3 == 0) {
        tree.helper = Pick(random, {Moment::Before, Moment::Same, Moment::After});
    } else {
        std::vector<Hop> hops = {Moves[(2 * seed) % MoveCount], Moves[(2 * seed + 1) % MoveCount]};
        if (random() % 2 == 0) hops.push_back(Moves[random() % MoveCount]);
        std::shuffle(hops.begin(), hops.end(), random);
        bool namespaced = tree.start == Start::PidNamespace;
        for (Hop hop : hops) {
            if (hop == Hop::PidNamespace && (namespaced || !withNamespace)) hop = Hop::Exec;
            namespaced = namespaced || hop == Hop::PidNamespace;
            tree.hops.push_back(hop);
        }
    }
    if (seed % 5 == 1) tree.reader = Reader::Only;
    if (seed % 5 == 3) tree.reader = Reader::Before;
    if (tree.reader == Reader::Only) tree.helper = Moment::Never;  // nothing runs the script
    if (tree.reader != Reader::Never)
        tree.readerTool = Pick(random, {"cat", "grep -c exec", "less", "sha256sum", "cp", "head -c 64"});
    // Two windows at once of a game the listed file starts; a listed program's own two windows are
    // left out, where the first in the window list is the game.
    if (seed % 6 == 2 && tree.listed != Listed::Game && tree.helper == Moment::Never) tree.gameWindows = 2;
    tree.gameDetaches = seed % 5 == 0;
    if (tree.gameWindows == 1 && tree.reader != Reader::Only && tree.helper == Moment::Never)
        tree.launcher =
            std::initializer_list<Moment>{Moment::Never, Moment::Before, Moment::Same, Moment::After}.begin()[seed % 4];
    if (tree.launcher != Moment::Never && tree.listed != Listed::Launcher)
        tree.hops.insert(tree.hops.begin() + static_cast<long>(random() % (tree.hops.size() + 1)), Hop::Launcher);
    tree.unrelated = seed % 3 == 1 || tree.reader == Reader::Only;
    tree.unrelatedIsGame = tree.listed != Listed::Game && (seed / 3) % 2 == 0;
    // Where the start becomes the listed file by exec, as a desktop entry's does.
    tree.scoped = withGroups && seed % 2 == 0 && tree.start != Start::Pipeline && tree.start != Start::PidNamespace;
    return tree;
}

std::string Quote(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// The files of a tree in its folder, and the command line that starts it.
class TreeFiles {
public:
    TreeFiles(const Tree& tree, const fs::path& folder, std::string namespaceCommand)
        : tree_(tree), folder_(folder), namespace_(std::move(namespaceCommand))
    {
        switch (tree.listed) {
        case Listed::Sh: listed_ = Script("start.sh", "#!/bin/sh\n" + Helper() + ShellBody(0)); break;
        case Listed::Bash: listed_ = Script("start.sh", "#!/bin/bash\n" + Helper() + ShellBody(0)); break;
        case Listed::Dash: listed_ = Script("start.sh", "#!/bin/dash\n" + Helper() + ShellBody(0)); break;
        case Listed::EnvS: listed_ = Script("start", "#!/usr/bin/env -S bash -e\n" + Helper() + ShellBody(0)); break;
        case Listed::Python: listed_ = Script("start.py", "#!/usr/bin/python3\n" + PythonBody(0)); break;
        case Listed::Game: listed_ = folder_ / "game"; break;
        case Listed::Launcher: listed_ = folder_ / "launcher"; break;
        }
        std::string command;
        if (tree.listed == Listed::Game) {
            command = Words(0);  // the moves come before the run, which the game's own start is
        } else if (tree.listed == Listed::Launcher) {
            command = Quote(listed_) + " --role launcher -- " + Words(0);
        } else {
            command = (tree.interpreter.empty() ? "" : tree.interpreter + " ") + Quote(listed_);
        }
        switch (tree.start) {
        case Start::Env: command = "env CORVANTA_TREE_START=1 " + command; break;
        case Start::Setsid: command = "setsid " + command; break;
        case Start::Pipeline: command += " 2>&1 | tee -a " + Quote(folder_ / "start.log"); break;
        case Start::PidNamespace: command = namespace_ + " " + command; break;
        default: break;
        }
        start_ = tree.scoped ? "exec " + command : command;
    }

    const fs::path& Listed() const { return listed_; }
    const std::string& StartCommand() const { return start_; }
    // Every file written for the tree, with its text, for a failure's message.
    std::string Texts() const
    {
        std::string text;
        for (const auto& [name, content] : texts_) text += "--- " + name + "\n" + content;
        return text + "--- started as: " + start_ + "\n";
    }

private:
    fs::path Script(const std::string& name, const std::string& text)
    {
        const fs::path path = folder_ / name;
        testing_support::WriteFile(path, text);
        fs::permissions(path, fs::perms::owner_all);
        texts_[name] = text;
        return path;
    }

    std::string Helper() const
    {
        return tree_.helper == Moment::Never ? "" : Quote(folder_ / "helper") + " --role helper &\n";
    }

    std::string GameCommand() const
    {
        return Quote(folder_ / "game") + " --role game" + (tree_.gameWindows == 2 ? " --windows 2" : "") +
               (tree_.gameDetaches ? " --detach" : "");
    }

    // A simple command that runs the hops from the index on, and then the game.
    std::string Words(size_t i)
    {
        if (i == tree_.hops.size()) return GameCommand();
        const std::string stage = "stage" + std::to_string(i);
        switch (tree_.hops[i]) {
        case Hop::Exec:
        case Hop::ForkWait:
        case Hop::ForkExit:
        case Hop::Pipeline: return "sh " + Quote(Script(stage + ".sh", "#!/bin/sh\n" + ShellBody(i)));
        case Hop::Setsid: return "setsid " + Words(i + 1);
        case Hop::DoubleFork: return Quote(TreeProcess) + " double-fork " + Words(i + 1);
        case Hop::Reaper: return Quote(TreeProcess) + " reaper " + Words(i + 1);
        case Hop::Sh: return "sh " + Quote(Script(stage + ".sh", "#!/bin/sh\n" + ShellBody(i + 1)));
        case Hop::Bash: return "bash " + Quote(Script(stage + ".sh", "#!/bin/bash\n" + ShellBody(i + 1)));
        case Hop::Dash: return "dash " + Quote(Script(stage + ".sh", "#!/bin/dash\n" + ShellBody(i + 1)));
        case Hop::Python: return "python3 " + Quote(Script(stage + ".py", PythonBody(i + 1)));
        case Hop::Env: return "env CORVANTA_TREE_HOP=" + std::to_string(i) + " " + Words(i + 1);
        case Hop::EnvS: return Quote(Script(stage, "#!/usr/bin/env -S bash -e\n" + ShellBody(i + 1)));
        case Hop::PidNamespace: return namespace_ + " " + Words(i + 1);
        case Hop::Launcher: return Quote(folder_ / "launcher") + " --role launcher -- " + Words(i + 1);
        }
        return "";
    }

    // Shell lines that run the hops from the index on.
    std::string ShellBody(size_t i)
    {
        if (i == tree_.hops.size()) return "exec " + Words(i) + "\n";
        switch (tree_.hops[i]) {
        case Hop::Exec: return "exec " + Words(i + 1) + "\n";
        case Hop::ForkWait: return Words(i + 1) + "\nexit $?\n";
        case Hop::ForkExit: return Words(i + 1) + " &\nexit 0\n";
        case Hop::Pipeline: return Words(i + 1) + " 2>&1 | tee -a " + Quote(folder_ / "pipe.log") + "\nexit 0\n";
        default: return "exec " + Words(i) + "\n";
        }
    }

    std::string PythonBody(size_t i)
    {
        const Hop hop = i < tree_.hops.size() ? tree_.hops[i] : Hop::Exec;
        const bool own = i < tree_.hops.size() && (hop == Hop::Exec || hop == Hop::ForkWait || hop == Hop::ForkExit);
        const std::string head =
            "import os, shlex, subprocess, sys\ncommand = shlex.split(r\"\"\"" + Words(own ? i + 1 : i) + "\"\"\")\n";
        if (own && hop == Hop::ForkWait) return head + "sys.exit(subprocess.call(command))\n";
        if (own && hop == Hop::ForkExit) return head + "subprocess.Popen(command)\nsys.exit(0)\n";
        return head + "os.execvp(command[0], command)\n";
    }

    const Tree& tree_;
    fs::path folder_;
    std::string namespace_;
    fs::path listed_;
    std::string start_;
    std::map<std::string, std::string> texts_;
};

// ---- Talking with the tree's processes ----

class Control {
public:
    explicit Control(const fs::path& path)
    {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 16) != 0)
            error_ = "cannot listen at " + path.string();
    }
    ~Control()
    {
        for (auto& [role, connection] : connections_) close(connection.socket);
        for (int socket : unnamed_) close(socket);
        close(listener_);
    }
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Error() const { return error_; }

    // Waits until the process of that role said hello.
    bool Await(const std::string& role)
    {
        return Until([&] { return connections_.count(role) > 0; });
    }
    // Asks each role to open its windows at once and waits for them; the ids by role.
    bool Open(const std::vector<std::string>& roles)
    {
        for (const std::string& role : roles) Send(role, "open");
        return Until([&] {
            for (const std::string& role : roles)
                if (windows_.count(role) == 0) return false;
            return true;
        });
    }
    bool StartChild(const std::string& role)
    {
        Send(role, "start");
        return Until([&] { return connections_[role].started; });
    }
    const std::vector<unsigned long>& Windows(const std::string& role) { return windows_[role]; }
    std::vector<unsigned long> AllWindows() const
    {
        std::vector<unsigned long> all;
        for (const auto& [role, ids] : windows_) all.insert(all.end(), ids.begin(), ids.end());
        return all;
    }
    // Lets every process go: each ends when its connection does.
    void CloseAll()
    {
        for (auto& [role, connection] : connections_) close(connection.socket);
        connections_.clear();
    }

private:
    struct Connection {
        int socket = -1;
        std::string pending;
        bool started = false;
    };

    void Send(const std::string& role, const std::string& line)
    {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t sent = send(connections_[role].socket, text.data(), text.size(), MSG_NOSIGNAL);
    }

    // Reads what comes until the condition holds; false after the time.
    template <typename Condition>
    bool Until(Condition condition)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(AnswerMilliseconds) * CORVANTA_TEST_WAIT_SCALE;
        while (!condition()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            const size_t unnamed = unnamed_.size();
            std::vector<pollfd> sources = {{listener_, POLLIN, 0}};
            for (int socket : unnamed_) sources.push_back({socket, POLLIN, 0});
            for (auto& [role, connection] : connections_) sources.push_back({connection.socket, POLLIN, 0});
            if (poll(sources.data(), sources.size(), static_cast<int>(left)) <= 0) continue;
            if (sources[0].revents & POLLIN) {
                const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (socket >= 0) unnamed_.push_back(socket);
            }
            for (size_t i = 1; i < sources.size(); ++i) {
                if ((sources[i].revents & (POLLIN | POLLHUP)) == 0) continue;
                char chunk[512];
                const ssize_t got = recv(sources[i].fd, chunk, sizeof chunk, 0);
                if (got <= 0 && i <= unnamed) {
                    close(sources[i].fd);
                    unnamed_.erase(std::find(unnamed_.begin(), unnamed_.end(), sources[i].fd));
                    break;  // the sources moved
                }
                if (got <= 0) continue;
                const std::string text(chunk, static_cast<size_t>(got));
                if (i <= unnamed) {
                    // A hello names the connection's role.
                    const size_t end = text.find('\n');
                    if (text.rfind("hello ", 0) == 0 && end != std::string::npos)
                        connections_[text.substr(6, end - 6)].socket = sources[i].fd;
                    unnamed_.erase(std::find(unnamed_.begin(), unnamed_.end(), sources[i].fd));
                    break;  // the sources moved
                }
                for (auto& [role, connection] : connections_) {
                    if (connection.socket != sources[i].fd) continue;
                    connection.pending += text;
                    for (size_t cut; (cut = connection.pending.find('\n')) != std::string::npos;) {
                        const std::string line = connection.pending.substr(0, cut);
                        connection.pending.erase(0, cut + 1);
                        if (line == "started") connection.started = true;
                        if (line.rfind("shown", 0) == 0) {
                            std::istringstream ids(line.substr(5));
                            for (std::string id; ids >> id;) windows_[role].push_back(std::stoul(id, nullptr, 16));
                        }
                    }
                }
            }
        }
        return true;
    }

    int listener_ = -1;
    std::vector<int> unnamed_;  // connections that did not say hello yet
    std::string error_;
    std::map<std::string, Connection> connections_;
    std::map<std::string, std::vector<unsigned long>> windows_;
};

// Starts the command line through sh in the folder, with the environment, from a child subreaper
// of the test's that waits for every process of the tree, so that it ends once they all did.
// group: where given, the folder of the control group the tree starts in.
pid_t StartTree(const std::string& command, const fs::path& folder, const std::vector<std::string>& environment,
                const fs::path& group = {})
{
    // Made before the fork: the child of a process with threads only execs.
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    const std::string output = (folder / "output.txt").string();
    const std::string groupProcesses = group.empty() ? "" : (group / "cgroup.procs").string();
    std::fflush(nullptr);  // what is buffered is printed once, by this process
    const pid_t runner = fork();
    if (runner != 0) return runner;
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (fork() == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(nothing, 0);
        dup2(file, 1);
        dup2(file, 2);
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!groupProcesses.empty()) {
            const int procs = open(groupProcesses.c_str(), O_WRONLY | O_CLOEXEC);
            if (procs < 0 || write(procs, "0", 1) != 1) _exit(125);
            close(procs);
        }
        execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    while (wait(nullptr) > 0 || errno == EINTR) {}
    _exit(0);
}

// Waits for the runner (and so the whole tree) to end; one that does not is ended.
bool EndTree(pid_t runner)
{
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(runner, &status, WNOHANG) == runner; }, 20000);
    if (!ended) {
        kill(runner, SIGKILL);
        waitpid(runner, nullptr, 0);
    }
    return ended;
}

// The windows that the log says were attached under the title, in order.
std::vector<unsigned long> AttachedUnder(const std::string& log, const std::string& title)
{
    std::vector<unsigned long> windows;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Attaching: window=");
        if (at == std::string::npos || line.find(", title=" + title + ", executable=") == std::string::npos) continue;
        windows.push_back(std::stoul(line.substr(at + 18)));
    }
    return windows;
}

// ---- The test ----

class LaunchTreesTest : public DesktopProgramTest {
protected:
    void TearDown() override
    {
        StopLoad();
        program_run_.reset();
        platform::x11::CloseMainDisplay();
        // A control group goes once its processes have.
        if (!groups_.empty()) {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(groups_, error))
                if (entry.is_directory(error)) rmdir(entry.path().c_str());
            rmdir(groups_.c_str());
        }
    }

    // Runs the seeds' trees against one run of the program; the trees' outcomes are printed, and
    // each wrong one fails with its seed, its files and its part of the log.
    void RunTrees()
    {
        ASSERT_EQ(suiteError_, "");
        ASSERT_EQ(access(TreeProcess.c_str(), X_OK), 0) << TreeProcess;
        const std::string namespaceCommand = FindNamespaceCommand();
        if (namespaceCommand.empty())
            std::printf(
                "Neither bwrap --unshare-pid nor unshare --pid can run here: the trees have no process-id "
                "namespace.\n");
        groups_ = MakeGroups();
        if (groups_.empty())
            std::printf("No control group can be made here: no tree starts in a control group of its own.\n");
        const uint64_t count = EnvironmentNumber("CORVANTA_LAUNCH_TREE_SEEDS", 12);
        const uint64_t first = EnvironmentNumber("CORVANTA_LAUNCH_TREE_FIRST_SEED", 1);

        const fs::path sentinel = root_.path() / "sentinel" / "sentinel-game";
        fs::create_directories(sentinel.parent_path());
        fs::copy_file(TreeProcess, sentinel);
        std::vector<Tree> trees;
        std::vector<std::unique_ptr<TreeFiles>> files;
        std::string list = "[Games]\r\nCount=" + std::to_string(count + 1) +
                           "\r\n\r\n[Game0]\r\nExecutable=" + sentinel.string() + "\r\nName=Sentinel\r\nEnabled=1\r\n";
        for (uint64_t seed = first; seed < first + count; ++seed) {
            trees.push_back(MakeTree(seed, !namespaceCommand.empty(), !groups_.empty()));
            const fs::path folder = root_.path() / ("tree" + std::to_string(seed));
            fs::create_directories(folder);
            for (const char* program : {"game", "launcher", "helper", "viewer", "other"})
                fs::copy_file(TreeProcess, folder / program);
            files.push_back(std::make_unique<TreeFiles>(trees.back(), folder, namespaceCommand));
            list += "\r\n[Game" + std::to_string(trees.size()) + "]\r\nExecutable=" + files.back()->Listed().string() +
                    "\r\nName=" + Name(seed) + "\r\nEnabled=1\r\n";
        }
        LayOutDataFolder(testing_support::InvertEffect, list);
        program_run_ = std::make_unique<testing_support::RunningProgram>(
            program_, home_, std::vector<std::string>{}, root_.path() / "output.txt", std::vector<std::string>{});
        ASSERT_TRUE(WaitFor([&] { return Log().find("Waiting for a supported game...") != std::string::npos; }, 90000))
            << Log();

        size_t right = 0;
        std::map<std::string, std::pair<size_t, size_t>> byFeature;  // right, all
        for (size_t i = 0; i < trees.size(); ++i) {
            const auto began = std::chrono::steady_clock::now();
            const size_t lostBefore = lost_;
            const bool ok = RunTree(trees[i], *files[i], sentinel);
            const bool lost = lost_ != lostBefore;
            right += ok && !lost ? 1 : 0;
            for (const std::string& feature : trees[i].Features()) {
                byFeature[feature].first += ok && !lost ? 1 : 0;
                ++byFeature[feature].second;
            }
            const auto took =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
            std::printf("%s in %.1f s: %s\n",
                        lost ? "not followed"
                        : ok ? "right"
                             : "WRONG",
                        static_cast<double>(took.count()) / 1000, trees[i].Describe().c_str());
        }
        for (const auto& [feature, counts] : byFeature)
            std::printf("  %s: %zu of %zu right\n", feature.c_str(), counts.first, counts.second);
        std::printf(
            "%zu of %zu launch trees answered rightly; %zu whose game was not seen as its run's answered from the "
            "run's other windows\n",
            right, trees.size(), lost_);
        // The sentinel, a listed program, was attached each time: a sentence that it could not be
        // told is false, even where its process ended before the follower looked again.
        const std::string log = Log();
        size_t falseSentences = 0;
        for (size_t at = log.find("could not tell which window of " + sentinel.string()); at != std::string::npos;
             at = log.find("could not tell which window of " + sentinel.string(), at + 1))
            ++falseSentences;
        EXPECT_EQ(falseSentences, 0u) << "The sentinel, attached in every tree, was said to be untold.";
        program_run_->Signal(SIGTERM);
        EXPECT_EQ(program_run_->Wait(15000), 0) << program_run_->Ending();
    }

    void StartLoad()
    {
        const auto spawn = [&](std::vector<std::string> arguments) {
            std::vector<char*> argv;
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                execv(argv[0], argv.data());
                _exit(127);
            }
            load_.push_back(pid);
        };
        for (int i = 0; i < 2; ++i) spawn({TreeProcess, "busy"});
        spawn({TreeProcess, "starts", "200"});
    }
    void StopLoad()
    {
        for (const pid_t pid : load_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        load_.clear();
    }

private:
    static std::string Name(uint64_t seed) { return "Tree " + std::to_string(seed); }
    std::string Log() const { return ReadAll(data_ / "Corvanta.log"); }

    std::vector<std::string> TreeEnvironment(const fs::path& folder) const
    {
        std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=" + home_.string(), "LANG=C",
                                                "CORVANTA_TREE_SOCKET=" + (folder / "control.sock").string(),
                                                std::string("DISPLAY=") + std::getenv("DISPLAY")};
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
        return environment;
    }

    // A process-id namespace that an unprivileged player can make: bwrap's, or unshare's inside
    // a user namespace of its own.
    std::string FindNamespaceCommand() const
    {
        for (const std::string command : {"bwrap --unshare-pid --dev-bind / /",
                                          "unshare --user --map-root-user "
                                          "--pid --fork --mount-proc"}) {
            // The runner ends well whatever its child did: the command itself tells.
            const fs::path probe = root_.path() / "probe";
            fs::remove(probe);
            const pid_t check =
                StartTree(command + " /bin/sh -c 'echo ran > probe'", root_.path(), TreeEnvironment(root_.path()));
            waitpid(check, nullptr, 0);
            if (ReadAll(probe) == "ran\n") return command;
        }
        return "";
    }

    // A control group for the trees' own, beside the test's, as a desktop makes one for each
    // program it launches; empty where none can be made (an unprivileged user without a
    // delegated group).
    fs::path MakeGroups() const
    {
        const fs::path own = platform::ControlGroupFolder(platform::ReadControlGroup(getpid()));
        if (own.empty()) return {};
        const fs::path groups = own / ("corvanta-trees-" + std::to_string(getpid()));
        std::error_code error;
        if (!fs::create_directory(groups, error)) return {};
        // Whether a process may be moved into one: only a probe that moved itself is in it.
        const fs::path probe = groups / "probe";
        if (fs::create_directory(probe, error)) {
            std::fflush(nullptr);
            const pid_t check = fork();
            if (check == 0) {
                const int procs = open((probe / "cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
                _exit(procs >= 0 && write(procs, "0", 1) == 1 ? 0 : 1);
            }
            int status = 1;
            waitpid(check, &status, 0);
            WaitFor([&] { return rmdir(probe.c_str()) == 0 || errno != EBUSY; }, 5000);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return groups;
        }
        rmdir(groups.c_str());
        return {};
    }

    // Starts a program of the tree on its own (the unrelated one, the viewer), not from the run.
    pid_t StartAlone(const std::string& command, const fs::path& folder)
    {
        return StartTree(command, folder, TreeEnvironment(folder));
    }

    bool RunTree(const Tree& tree, const TreeFiles& files, const fs::path& sentinel)
    {
        const fs::path folder = files.Listed().parent_path();
        const std::string name = Name(tree.seed);
        const size_t logStart = Log().size();
        std::string trouble;
        Control control(folder / "control.sock");
        std::vector<pid_t> started;
        std::vector<std::string> together;
        if (!control.Error().empty()) trouble = control.Error();
        if (trouble.empty() && tree.unrelated) {
            const fs::path program = folder / (tree.unrelatedIsGame ? "game" : "other");
            started.push_back(StartAlone(Quote(program) + " --role unrelated", folder));
            if (!control.Await("unrelated")) trouble = "the unrelated program did not come";
            together.push_back("unrelated");
        }
        if (trouble.empty() && tree.reader != Reader::Never) {
            const std::string tool = tree.readerTool == "cp"
                                         ? "cp " + Quote(files.Listed()) + " " + Quote(folder / "backup")
                                         : tree.readerTool + " " + Quote(files.Listed()) + " >> reader.txt";
            const pid_t reader = StartAlone(tool, folder);
            waitpid(reader, nullptr, 0);
            if (tree.reader == Reader::Only) {
                started.push_back(
                    StartAlone(Quote(folder / "viewer") + " --role viewer --read " + Quote(files.Listed()), folder));
                if (!control.Await("viewer")) trouble = "the viewer did not come";
                together.push_back("viewer");
            }
        }
        if (trouble.empty() && tree.reader != Reader::Only) {
            fs::path group;
            std::error_code error;
            if (tree.scoped && fs::create_directory(groups_ / ("tree" + std::to_string(tree.seed)), error))
                group = groups_ / ("tree" + std::to_string(tree.seed));
            if (tree.scoped && group.empty()) trouble = "its control group could not be made";
            started.push_back(StartTree(files.StartCommand(), folder, TreeEnvironment(folder), group));
            if (tree.HasLauncher()) {
                if (!control.Await("launcher")) trouble = "the launcher did not come";
                if (trouble.empty() && tree.launcher == Moment::Before && !control.Open({"launcher"}))
                    trouble = "the launcher's window did not come";
                if (trouble.empty() && !control.StartChild("launcher")) trouble = "the launcher started nothing";
                if (tree.launcher == Moment::Same) together.push_back("launcher");
            }
            if (trouble.empty() && !control.Await("game")) trouble = "the game did not come";
            together.push_back("game");
            if (tree.helper != Moment::Never) {
                if (trouble.empty() && !control.Await("helper")) trouble = "the helper did not come";
                if (trouble.empty() && tree.helper == Moment::Before && !control.Open({"helper"}))
                    trouble = "the helper's window did not come";
                if (tree.helper == Moment::Same) together.push_back("helper");
            }
        }
        if (trouble.empty() && !control.Open(together)) trouble = "the windows did not come";
        if (trouble.empty() && tree.launcher == Moment::After && !control.Open({"launcher"}))
            trouble = "the launcher's window did not come";
        if (trouble.empty() && tree.helper == Moment::After && !control.Open({"helper"}))
            trouble = "the helper's window did not come";

        // The answer, or the time it may take.
        const Answer expected = tree.Expected();
        const std::string untold =
            "Corvanta could not tell which window of " + files.Listed().string() + " is the game.";
        if (trouble.empty() && expected == Answer::Game) {
            const unsigned long game = control.Windows("game").front();
            WaitFor(
                [&] {
                    const std::vector<unsigned long> attached = AttachedUnder(Log().substr(logStart), name);
                    return std::find(attached.begin(), attached.end(), game) != attached.end();
                },
                AnswerMilliseconds);
        }
        if (trouble.empty() && expected == Answer::Sentence)
            WaitFor([&] { return Log().find(untold, logStart) != std::string::npos; }, AnswerMilliseconds);

        // The sentinel, a listed program brought to the front: once it is attached the program
        // looked at the screen with the tree's windows on it.
        std::optional<platform::Window> sentinelWindow;
        if (trouble.empty()) {
            started.push_back(StartAlone(Quote(sentinel) + " --role sentinel", folder));
            if (!control.Await("sentinel") || !control.Open({"sentinel"})) trouble = "the sentinel did not come";
        }
        if (trouble.empty()) {
            const unsigned long id = control.Windows("sentinel").front();
            if (!WaitFor(
                    [&] {
                        const std::optional<platform::Window> window = platform::WindowFromHandle(id);
                        if (window) platform::ActivateWindow(*window);
                        return AttachedUnder(Log().substr(logStart), "Sentinel").size() > 0;
                    },
                    AnswerMilliseconds))
                trouble = "the sentinel was not attached";
        }
        const std::string log = Log().substr(logStart);
        const std::vector<unsigned long> windows = control.AllWindows();

        control.CloseAll();
        for (const pid_t pid : started)
            if (!EndTree(pid)) trouble += (trouble.empty() ? "" : "; ") + std::string("a process did not end");
        for (const unsigned long id : windows)
            WaitFor([&] { return !platform::WindowFromHandle(id); }, AnswerMilliseconds);

        // The verdict.
        const std::vector<unsigned long> attached = AttachedUnder(log, name);
        const bool said = log.find(untold) != std::string::npos;
        std::string wrong = trouble;
        if (wrong.empty()) {
            if (expected == Answer::Game) {
                const unsigned long game = control.Windows("game").front();
                // A window that came before the game's may be taken until the game's is.
                std::vector<unsigned long> earlier;
                if (tree.launcher == Moment::Before) earlier = control.Windows("launcher");
                if (tree.helper == Moment::Before) earlier = control.Windows("helper");
                const auto gameAt = std::find(attached.begin(), attached.end(), game);
                if (gameAt == attached.end()) wrong = "the game's window was not attached";
                for (auto id = attached.begin(); id != attached.end(); ++id)
                    if (*id != game && (std::find(earlier.begin(), earlier.end(), *id) == earlier.end() || id > gameAt))
                        wrong = "another window was attached: " + std::to_string(*id);
                if (said) wrong += " the sentence was said";
            } else if (expected == Answer::Sentence) {
                if (!said) wrong = "the sentence was not said";
                if (!attached.empty()) wrong += " a window was attached: " + std::to_string(attached.front());
            } else {
                if (said) wrong = "the sentence was said";
                if (!attached.empty()) wrong += " a window was attached: " + std::to_string(attached.front());
            }
        }
        if (wrong.empty()) return true;
        // A game not seen as the run's leaves the run's other windows: nothing attached, the
        // sentence that they cannot be told apart, or the launcher's window as the run's only one.
        const std::vector<unsigned long> launchers = control.Windows("launcher");
        const bool onlyLaunchers = std::all_of(attached.begin(), attached.end(), [&](unsigned long id) {
            return std::find(launchers.begin(), launchers.end(), id) != launchers.end();
        });
        if (trouble.empty() && tree.reader != Reader::Only && tree.MayLoseTheGame() && onlyLaunchers &&
            (attached.empty() || !said)) {
            ++lost_;
            return true;
        }
        ADD_FAILURE() << tree.Describe() << "\nreplayed alone with CORVANTA_LAUNCH_TREE_FIRST_SEED=" << tree.seed
                      << " CORVANTA_LAUNCH_TREE_SEEDS=1\n"
                      << wrong << "\nwindows:" <<
            [&] {
                std::string text;
                for (const std::string role : {"game", "launcher", "helper", "unrelated", "viewer", "sentinel"})
                    for (const unsigned long id : control.Windows(role)) text += " " + role + "=" + std::to_string(id);
                return text;
            }() << "\n"
                      << files.Texts() << "--- output\n"
                      << ReadAll(folder / "output.txt") << "--- log\n"
                      << log;
        return false;
    }

    std::unique_ptr<testing_support::RunningProgram> program_run_;
    std::vector<pid_t> load_;
    size_t lost_ = 0;  // trees whose game was not followed, where that is allowed
    fs::path groups_;  // the trees' control groups, where they can be made
};

TEST_F(LaunchTreesTest, RandomLaunchTreesAttachTheirGameOrSayTheyCannot)
{
    RunTrees();
}

// The same trees beside two busy processes and a program starting two hundred short ones a
// second; the sanitized runs run it too.
class LaunchTreesUnderLoadTest : public LaunchTreesTest {};

TEST_F(LaunchTreesUnderLoadTest, RandomLaunchTreesAttachTheirGameBesideALoad)
{
    StartLoad();
    RunTrees();
}

}  // namespace
