/*
 * Runs the presence one step at a time against a fake Discord on a local socket, with both sides
 * on the test's own thread. Want sets the activity, Step does one round of work, and the test then
 * reads the frames, the status and the log. The status is 0 with nothing wanted, 1 after the
 * handshake, 3 once the activity is sent, 2 without a usable Discord and 4 after a refusal. The
 * last tests cover the side that decides which activity is wanted, and then the real worker
 * thread.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "online/discord_frames.hpp"
#include "online/discord_presence.hpp"
#include "online/fake_discord.hpp"
#include "online/online_servers.hpp"
#include "online/online_test_support.hpp"

namespace {

using online_test::FakeDiscord;
using online_test::LogCapture;
using testing_support::Reply;

const std::string kReady = R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY","nonce":null})";
const std::string kIcon = "https://images.test/app-icons/77/abc.png?size=512";

std::filesystem::path SocketPath(int number = 0)
{
    return online_test::RuntimeFolder() / ("discord-ipc-" + std::to_string(number));
}

class DiscordPresence : public testing::Test {
protected:
    void SetUp() override
    {
        settings.dataFolder = online_test::FreshFolder("presence");
        servers.Set("/api/v9/applications/detectable",
                    Reply(200, R"([{"id": "77", "icon_hash": "abc", "executables": [{"name": "game.exe"}]}])"));
        Want(PresenceActivity{"Some Game", "Bright", "/home/me/Games/Game.exe", 1700000000});
    }

    void Want(std::optional<PresenceActivity> wanted)
    {
        // Both copies must agree: activity is what Step passes on, and state.wantedActivity is the
        // shared one, written under its lock.
        activity = wanted;
        std::lock_guard<std::mutex> guard(state.lock);
        state.wantedActivity = wanted;
    }

    void Step() { RunPresenceStep(state, connection, activity, settings); }
    int32_t Status() { return GetPresenceStatus(state).code; }

    // Connects, reads the handshake and answers READY, after which the activity is sent; its
    // frame's payload goes to activity when asked for.
    void ConnectReady(FakeDiscord& discord, std::string* activity = nullptr)
    {
        // Connecting succeeds before Accept is called because the listening socket queues it,
        // which lets one thread play both sides.
        Step();
        ASSERT_TRUE(discord.Accept());
        uint32_t opcode = 9;
        std::string payload;
        ASSERT_TRUE(discord.ReadFrame(opcode, payload));
        discord.Send(kDiscordFrame, kReady);
        Step();
        ASSERT_TRUE(discord.ReadFrame(opcode, payload));
        ASSERT_EQ(opcode, kDiscordFrame);
        ASSERT_EQ(Status(), 3);
        // The parameter hides the fixture's member of the same name, so this writes to the
        // caller's string.
        if (activity) *activity = payload;
    }

    online_test::OnlineServers servers;
    // Must stay below servers, whose Settings() initialises it.
    OnlineSettings settings = servers.Settings();
    PresenceState state;
    // Lives across steps. Tests shift its times and its expected user directly instead of waiting
    // or changing accounts.
    DiscordConnection connection;
    std::optional<PresenceActivity> activity;
};

TEST_F(DiscordPresence, ShakesHandsThenShowsTheActivityOnceDiscordIsReady)
{
    // Number 3 with nothing at 0 to 2: the step has to go on past sockets that are not there.
    FakeDiscord discord(SocketPath(3));
    LogCapture log;
    Step();
    EXPECT_EQ(Status(), 1);
    ASSERT_TRUE(discord.Accept());
    const std::string handshake = std::string(R"({"v":1,"client_id":")") + DiscordApplicationId + "\"}";
    std::string bytes;
    ASSERT_TRUE(discord.ReadRaw(8 + handshake.size(), bytes));
    // Opcode 0, then the length with its low byte first. Putting the size in one byte holds only
    // while the handshake is shorter than 256 bytes.
    EXPECT_EQ(bytes, std::string("\0\0\0\0", 4) + static_cast<char>(handshake.size()) + std::string(3, '\0') + handshake);

    // READY and a ping in one read: the pong goes first, then the activity in the same step.
    const std::string ping = R"({"ping":"\u0001 \"x\""})";
    discord.SendRaw(EncodeFrame(kDiscordFrame, kReady) + EncodeFrame(kDiscordPing, ping));
    Step();
    uint32_t opcode = 9;
    std::string payload;
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    EXPECT_EQ(opcode, kDiscordPong);
    // The ping's payload comes back as the same bytes, so its escapes must not be decoded and
    // written anew.
    EXPECT_EQ(payload, ping);
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    EXPECT_EQ(opcode, kDiscordFrame);
    const std::string pid = std::to_string(getpid());
    EXPECT_EQ(payload, R"({"cmd":"SET_ACTIVITY","args":{"pid":)" + pid +
                           R"(,"activity":{"details":"Some Game","state":"Preset: Bright",)"
                           R"("timestamps":{"start":1700000000},"assets":{"large_image":")" + kIcon +
                           R"(","large_text":"Some Game","small_image":"https://logo.test/logo.png",)"
                           R"("small_text":"Corvanta"}}},"nonce":"1"})");
    EXPECT_EQ(Status(), 3);

    // Another preset: the next nonce, and no second line for the same game.
    Want(PresenceActivity{"Some Game", "Dark", "/home/me/Games/Game.exe", 1700000000});
    Step();
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    EXPECT_NE(payload.find(R"("state":"Preset: Dark")"), std::string::npos);
    EXPECT_NE(payload.find(R"("nonce":"2")"), std::string::npos);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Showing Some Game on Discord."});

    // No activity wanted: the connection closes, which removes the activity.
    Want(std::nullopt);
    Step();
    EXPECT_EQ(Status(), 0);
    EXPECT_TRUE(discord.PeerClosed());
    // Closing because nothing is wanted adds no line; the one counted is the earlier "Showing"
    // line.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(DiscordPresence, AGameDiscordDoesNotKnowShowsTheLogo)
{
    // Replaces the activity from SetUp. The path ends in /other, which the served list does not
    // hold, and the empty preset leaves out the state.
    Want(PresenceActivity{"Other Game", "", "/home/me/Games/other", 5});
    FakeDiscord discord(SocketPath());
    LogCapture log;
    std::string payload;
    // An ASSERT inside ConnectReady leaves only that function; this macro ends the test too,
    // before an unset payload is examined.
    ASSERT_NO_FATAL_FAILURE(ConnectReady(discord, &payload));
    EXPECT_NE(payload.find(R"("activity":{"details":"Other Game","timestamps":{"start":5},)"
                           R"("assets":{"large_image":"https://logo.test/logo.png"}})"),
              std::string::npos)
        << payload;
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Showing Other Game on Discord, without an icon."});
}

TEST_F(DiscordPresence, AFrameLongerThanDiscordSendsDropsTheConnection)
{
    FakeDiscord discord(SocketPath());
    ConnectReady(discord);
    // Made after ConnectReady, so the "Showing" line is not among the captured ones.
    LogCapture log;
    // The length bytes 00 00 01 00 read low byte first give 65536, the longest payload let
    // through. The frame's opcode 9 is passed over without a word.
    discord.SendRaw(std::string("\x09\0\0\0\0\0\x01\0", 8) + std::string(65536, ' '));
    Step();
    EXPECT_EQ(Status(), 3);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{});

    // The length is now 65537, one too many. The header alone is enough for the drop; no payload
    // follows it.
    discord.SendRaw(std::string("\x01\0\0\0\x01\0\x01\0", 8));
    Step();
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "Lost the connection to Discord: Discord sent a frame longer than any it sends",
                               "Discord is not running."}));
    // The fake still listens, yet the step ends at 2 and not at 1, so it does not start a new
    // handshake.
    EXPECT_EQ(Status(), 2);
    EXPECT_TRUE(discord.PeerClosed());
}

TEST_F(DiscordPresence, DiscordsOwnReasonsAreShown)
{
    FakeDiscord discord(SocketPath());
    ConnectReady(discord);
    LogCapture log;

    // A refused activity keeps the connection.
    discord.Send(kDiscordFrame, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","data":{"code":4000,"message":"Bad"}})");
    Step();
    EXPECT_EQ(GetPresenceStatus(state).text, "Bad");
    EXPECT_EQ(Status(), 4);
    // An answered ping shows that the connection outlived the refusal.
    discord.Send(kDiscordPing, "{}");
    Step();
    uint32_t opcode = 9;
    std::string payload;
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    EXPECT_EQ(opcode, kDiscordPong);

    discord.Send(kDiscordClose, R"({"code":4003,"message":"Invalid client ID"})");
    Step();
    EXPECT_EQ(GetPresenceStatus(state).text, "Invalid client ID");
    EXPECT_TRUE(discord.PeerClosed());
    // A close with a reason of its own is not followed by "Discord is not running.", unlike the
    // dropped frame above.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Discord refused the activity: Bad",
                                                     "Discord closed the connection: Invalid client ID"}));
}

TEST_F(DiscordPresence, ADiscordThatDoesNotAnswerIsLeft)
{
    FakeDiscord discord(SocketPath());
    LogCapture log;
    Step();
    ASSERT_TRUE(discord.Accept());
    // Moving the start of the handshake back stands in for waiting. At 9 seconds the step still
    // waits, at 9 + 2 = 11 it gives up, so the limit lies between.
    connection.handshakeTime -= std::chrono::seconds(9);
    Step();
    EXPECT_EQ(Status(), 1);
    connection.handshakeTime -= std::chrono::seconds(2);
    Step();
    EXPECT_EQ(Status(), 2);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"Discord did not answer.", "Discord is not running."}));
}

TEST_F(DiscordPresence, WithoutDiscordItTriesAgainAfterAWhileAndSaysSoOnce)
{
    LogCapture log;
    Step();
    EXPECT_EQ(Status(), 2);
    // Discord appears right after the failed attempt, but the next step must leave it alone until
    // reconnectTime has come.
    FakeDiscord discord(SocketPath(9));
    Step();
    EXPECT_FALSE(discord.Accept(std::chrono::milliseconds(50)));
    EXPECT_GT(connection.reconnectTime, std::chrono::steady_clock::now() + std::chrono::seconds(14));
    // An empty time point counts as reached, so the next step tries at once. It also finds the
    // socket at number 9.
    connection.reconnectTime = {};
    Step();
    EXPECT_TRUE(discord.Accept());
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"Discord is not running."});
}

// Anyone can make a socket in a shared folder; only one of the user's own programs is Discord.
TEST_F(DiscordPresence, ASocketServedByAnotherUserIsDropped)
{
    FakeDiscord discord(SocketPath());
    // Expecting another user id makes the test's own socket look foreign without a second account.
    connection.peerUser = platform::CurrentUserId() + 1;
    Step();
    // The connection itself succeeds, since the user at the other end can be asked for only once
    // connected; the presence then closes it.
    ASSERT_TRUE(discord.Accept());
    EXPECT_TRUE(discord.PeerClosed());
    EXPECT_EQ(Status(), 2);
}

TEST_F(DiscordPresence, ASocketOfAProgramRunningAsAnotherUserIsDropped)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "Only root can serve the socket as another user.";
    constexpr uid_t kNobody = 65534;
    const std::filesystem::path path = SocketPath();
    std::filesystem::remove(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    // The child writes to this pipe once it listens. Without that signal the first Step could come
    // before the socket is ready.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The credentials a client sees are those of the process at listen().
        int listener = socket(AF_UNIX, SOCK_STREAM, 0);
        // The order matters: bind while still root, so the socket can be made in the test's
        // folder, then the group before the user, because after setuid the process may no longer
        // change its group, and listen last.
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || setgid(kNobody) != 0 ||
            setuid(kNobody) != 0 || listen(listener, 4) != 0)
            _exit(1);
        (void)!write(ready[1], "r", 1);
        // Keeps the listening socket open until the parent kills the child.
        pause();
        _exit(0);
    }
    // With the parent's write end closed, a child that fails early makes the read below return 0
    // instead of blocking forever.
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);

    // First the socket's real user is expected and the handshake goes out. This proves that the
    // later refusal comes from the user id and not from a dead socket.
    connection.peerUser = kNobody;
    Step();
    EXPECT_EQ(Status(), 1);
    // Wanting nothing closes the connection, so the next wanted activity opens a new one and the
    // user is checked again.
    Want(std::nullopt);
    Step();
    Want(PresenceActivity{"Some Game", "", "", 1});
    connection.peerUser = platform::CurrentUserId();
    Step();
    EXPECT_EQ(Status(), 2);
    // The child only waits, so it has to be killed and then reaped. The socket's file is removed
    // by hand, as no FakeDiscord owns it here.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::filesystem::remove(path);
}

// The main thread's side: when the activity changes and what it holds.
TEST(DiscordPresenceWanted, FollowsTheAttachedWindowAndTheSetting)
{
    PresenceState state;
    state.workerStarted = true;  // no worker: this test reads what it would be handed
    PresencePublisher publisher;
    auto wanted = [&] {
        std::lock_guard<std::mutex> guard(state.lock);
        return state.wantedActivity;
    };
    PresenceInput input{true, 0x42, "Game", "/games/game", "/presets/Bright.ini", true};
    UpdateDiscordPresence(state, publisher, input, 1000);
    ASSERT_TRUE(wanted());
    // The preset's path is cut to its file name without folder and extension: /presets/Bright.ini
    // becomes Bright.
    EXPECT_EQ(*wanted(), (PresenceActivity{"Game", "Bright", "/games/game", 1000}));

    // The same window keeps its start; nothing new is handed over.
    state.wakeRequested = false;
    // Only the time differs from the first call. Had 2000 been taken as a new start, the activity
    // would have changed and set the cleared flag again.
    UpdateDiscordPresence(state, publisher, input, 2000);
    EXPECT_FALSE(state.wakeRequested);

    // Turning the setting off hands over an empty activity and asks for a wake, which is how the
    // worker learns to take the game down.
    input.presenceOn = false;
    UpdateDiscordPresence(state, publisher, input, 3000);
    EXPECT_FALSE(wanted());
    EXPECT_TRUE(state.wakeRequested);

    // Detached and attached again: the start is the new attachment's.
    input = {false, 0, "", "", "", true};
    // This update has to see the detachment; otherwise window 0x42 would count as the same one and
    // keep its start of 1000 instead of 5000.
    UpdateDiscordPresence(state, publisher, input, 4000);
    input = {true, 0x42, "Game", "/games/game", "", true};
    UpdateDiscordPresence(state, publisher, input, 5000);
    EXPECT_EQ(*wanted(), (PresenceActivity{"Game", "", "/games/game", 5000}));
}

TEST(DiscordPresenceWorker, ShowsAndRemovesTheActivityOnItsOwnThread)
{
    online_test::OnlineServers servers;
    OnlineSettings settings = servers.Settings();
    settings.dataFolder = online_test::FreshFolder("presence-worker");
    // UpdateDiscordPresence takes no settings, so they are set for the whole process here and put
    // back to the defaults at the end.
    SetOnlineSettings(settings);
    // The worker runs until the process ends, so its state must live as long.
    PresenceState& state = *new PresenceState;
    PresencePublisher publisher;
    FakeDiscord discord(SocketPath());

    {
        online_test::ThreadStartsFail failing;
        LogCapture log;
        UpdateDiscordPresence(state, publisher, {true, 7, "Game", "", "", true}, 100);
        // A failed start must leave this false, so that the next update tries to start the worker
        // again.
        EXPECT_FALSE(state.workerStarted);
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].rfind("Could not start showing the game on Discord: ", 0), 0u);
    }

    UpdateDiscordPresence(state, publisher, {true, 7, "Game 2", "", "", true}, 200);
    ASSERT_TRUE(discord.Accept());
    uint32_t opcode = 9;
    std::string payload;
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    discord.Send(kDiscordFrame, kReady);
    ASSERT_TRUE(discord.ReadFrame(opcode, payload));
    // The start is 100, from the update whose thread could not start: window 7 stayed attached,
    // and a new title does not begin a new attachment.
    EXPECT_NE(payload.find(R"("details":"Game 2","timestamps":{"start":100})"), std::string::npos) << payload;
    // The frame can arrive before the worker has set its status, so the status is waited for and
    // not read once.
    EXPECT_TRUE(online_test::WaitUntil([&] { return GetPresenceStatus(state).code == 3; }));

    UpdateDiscordPresence(state, publisher, {false, 0, "", "", "", true}, 300);
    EXPECT_TRUE(discord.PeerClosed());
    EXPECT_TRUE(online_test::WaitUntil([&] { return GetPresenceStatus(state).code == 0; }));
    SetOnlineSettings(OnlineSettings{});
}

}  // namespace
