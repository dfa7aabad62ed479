/*
 * Draws the setup window anew for each frame and turns clicks into page changes and jobs.
 * DrawSetupPage is the way in: it takes what the jobs and the folder dialog have delivered, then
 * draws the sidebar, the page that Window.page names and the row of buttons under it. Clicks act
 * at once by writing to Window or starting a job. Window is used here without a lock, so the
 * callbacks of the dialog and the link opener leave it alone: they store their answer under a
 * mutex and post an empty event, and the next frame picks it up.
 */
#include "setup/setup_pages.hpp"

#include <cmath>
#include <mutex>

#include "platform/ascii_case.hpp"
#include "platform/desktop_services.hpp"
#include "setup/embedded_resources.hpp"
#include "setup/install_folder_check.hpp"
#include "setup/install_names.hpp"
#include "setup/installation_records.hpp"
#include "setup/setup_jobs.hpp"
#include "setup/setup_log.hpp"
#include "setup/setup_text.hpp"
#include "setup/setup_window_state.hpp"
#include "ui/animation.hpp"
#include "ui/buttons.hpp"
#include "ui/fonts.hpp"
#include "ui/icons.hpp"
#include "ui/imgui_compat.hpp"
#include "ui/palette.hpp"
#include "ui/shapes.hpp"
#include "ui/text.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace setup {

namespace {

// The dark theme's Text, MutedText and Track, fixed for the sidebar.
constexpr ImU32 kBrightText = 0xFFF5F4F4;
// In ImGui's default packing the bytes run alpha, blue, green, red from the top, so 0xFF938A8A is
// an opaque grey with blue 0x93 and red and green 0x8A.
constexpr ImU32 kMutedText = 0xFF938A8A;
constexpr ImU32 kLine = 0xFF403A3A;

// Design units. The text sizes go unscaled to StyledText, ui::PushFont and the drawing helpers,
// while the button height passes through S wherever it is used.
constexpr float kButtonHeight = 41.6f;
constexpr float kTitleSize = 34.56f;
constexpr float kBodySize = 19.2f;
constexpr float kSmallSize = 17.28f;

float S(float design)
{
    return design * ui::Scale;
}

void Gap(float design)
{
    ImGui::Dummy(ImVec2(0, S(design)));
}

void Title(const std::string& text)
{
    StyledText(text, ui::Palette.Text, kTitleSize, 0, true);
}

// A link drawn as text: the hand cursor while hovered; true when clicked.
bool TextLink(const char* label, ImU32 colour, float size)
{
    ui::PushFont(size, false);
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextUnformatted(label);
    ImGui::PopStyleColor();
    ui::PopFont();
    // Plain text has no ID of its own, so click and hover are asked of the item submitted last:
    // nothing may be submitted between the text and these calls. IsItemClicked answers on the
    // press of the button, not on its release.
    const bool clicked = ImGui::IsItemClicked();
    if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, colour, std::max(1.0f, S(1)));
    }
    return clicked;
}

// The dialog's answer, handed over from its thread.
std::mutex pickedLock;
std::optional<platform::DialogAnswer> pickedFolder;

// Why the privacy policy did not open, handed over from the opener's thread, and the page the
// user clicked it on: the reason belongs there and goes when the user moves on.
std::mutex linkLock;
std::string linkProblem;
int linkPage = -1;

// The old reason goes first, so a new try does not show the last one's failure. The lock is let go
// before the call, since the callback takes it too and std::mutex cannot be locked twice by one
// thread.
void OpenPrivacyPolicy()
{
    {
        std::lock_guard<std::mutex> guard(linkLock);
        linkProblem.clear();
        linkPage = Window.page;
    }
    platform::OpenWithShell(kPrivacyPage, [](const std::string& problem) {
        std::lock_guard<std::mutex> guard(linkLock);
        linkProblem = problem;
        // GLFW allows this call from any thread; it wakes a loop that sleeps in glfwWaitEvents, so
        // the reason shows without waiting for the user's next input.
        glfwPostEmptyEvent();
    });
}

// The reason stands over the link, where the user clicked.
void DrawLinkProblem(ImDrawList* drawList, float left, float linkTop)
{
    std::lock_guard<std::mutex> guard(linkLock);
    // A reason that arrives after the user has left the page is dropped here too, as linkPage
    // still names the page of the click.
    if (linkPage != Window.page) linkProblem.clear();
    if (linkProblem.empty()) return;
    const float right = left + S(194);
    const float height = ui::MeasureText(linkProblem, kSmallSize, false, right - left).y;
    ui::DrawWrappedText(drawList, ImVec2(left, linkTop - S(10) - height), right, linkProblem, ui::Palette.Danger,
                        kSmallSize, false);
}

// The installation gets a folder of its own inside the one the user picked.
std::string InstallFolderInside(const std::string& chosen)
{
    std::filesystem::path folder = NormalFolder(chosen);
    const std::string name = folder.filename().string();
    // Picking /home/me/Apps gives /home/me/Apps/Corvanta, while a folder already named corvanta,
    // in whatever case, is taken as it is.
    if (!platform::EqualsIgnoringAsciiCase(name, "Corvanta") && !platform::EqualsIgnoringAsciiCase(name, "Halvorind"))
        folder /= "Corvanta";
    return folder.string();
}

// The nearest existing folder from the start, for the dialog to open in.
std::string ExistingStart(std::filesystem::path path)
{
    // The error overload makes a folder that cannot be looked at count as missing instead of
    // throwing. For /home/me/a/b with just /home/me there, two steps up give /home/me; at the root
    // there is no relative part left and the loop ends.
    std::error_code error;
    while (!std::filesystem::is_directory(path, error) && path.has_relative_path()) path = path.parent_path();
    return path.string();
}

void BrowseForFolder()
{
    // Turns the Browse button off until TakePickedFolder has taken an answer, so a second dialog
    // cannot be opened over the first.
    Window.browsing = true;
    platform::BrowseForFolder(ExistingStart(FolderFromField()), [](const platform::DialogAnswer& answer) {
        std::lock_guard<std::mutex> guard(pickedLock);
        pickedFolder = answer;
        glfwPostEmptyEvent();
    });
}

void TakePickedFolder()
{
    std::lock_guard<std::mutex> guard(pickedLock);
    if (!pickedFolder) return;
    // A dialog that could not open says why under the field, where the user clicked.
    if (!pickedFolder->path.empty()) {
        SetFolderField(InstallFolderInside(pickedFolder->path));
        Window.folderError.clear();
    } else if (!pickedFolder->problem.empty()) {
        Window.folderError = pickedFolder->problem;
    }
    // An answer with neither a path nor a problem leaves the field as it was, but it too must end
    // the browsing, or the button would stay off.
    pickedFolder.reset();
    Window.browsing = false;
}

void DrawSetupSidebar(const std::vector<const char*>& steps, int current)
{
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetWindowPos();
    const float height = ImGui::GetWindowHeight();
    if (Window.logo != nullptr)
        drawList->AddImage(Window.logo, ImVec2(origin.x + S(22), origin.y + S(30)),
                           ImVec2(origin.x + S(22 + 80), origin.y + S(30 + 80)));
    ui::DrawTextFit(drawList, origin.x + S(30), origin.x + S(224), origin.y + S(134), "Corvanta", kBrightText, 24.96f,
                    true, false);
    ui::DrawTextFit(drawList, origin.x + S(30), origin.x + S(224), origin.y + S(160),
                    std::string("Setup ") + kSetupVersion, kMutedText, kSmallSize, false, false);
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const float y = origin.y + S(212 + 36 * i);
        const ImVec2 marker(origin.x + S(37), y);
        // Markers are 36 units apart, so a line from 10 to 26 below one ends 10 above the next;
        // the last step has no line.
        if (i + 1 < static_cast<int>(steps.size()))
            drawList->AddLine(ImVec2(marker.x, y + S(10)), ImVec2(marker.x, y + S(26)), kLine, S(1.5f));
        if (i < current)
            ui::DrawIcon(drawList, ui::Check, marker, S(14), kMutedText);
        else if (i == current)
            drawList->AddCircleFilled(marker, S(5), kBrightText);
        else
            drawList->AddCircle(marker, S(5), kLine, 0, S(1.5f));
        ui::DrawTextFit(drawList, origin.x + S(54), origin.x + S(224), y, steps[i],
                        i == current ? kBrightText : kMutedText, kBodySize, i == current, false);
    }
    DrawLinkProblem(drawList, origin.x + S(30), origin.y + height - S(74));
    ImGui::SetCursorScreenPos(ImVec2(origin.x + S(30), origin.y + height - S(74)));
    if (TextLink("Privacy policy", kMutedText, kSmallSize)) OpenPrivacyPolicy();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + S(30), origin.y + height - S(48)));
    // ImGui derives a popup's ID from the window it is opened in, so this has to be called in the
    // same window, outside the content child, as the DrawTextDialog that shows it.
    if (TextLink("Credits and licenses", kMutedText, kSmallSize)) ImGui::OpenPopup("Credits");
}

void DrawWelcomePage()
{
    Title("Install Corvanta");
    Gap(4);
    StyledText("Universal post-processing without injection.", ui::Palette.Text, kBodySize, 0, false);
    StyledText("Your frame rate will be lower while it runs.", ui::Palette.MutedText, kSmallSize, 0, false);
    Gap(18);
    StyledText("Install folder", ui::Palette.Text, 18.24f, 0, true);

    ui::PushFont(kBodySize, false);
    // Pads the field to the height of the button beside it: with a font 19.2 high at scale 1,
    // (41.6 - 19.2) / 2 gives 11.2 above and below.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(S(16), (S(kButtonHeight) - ImGui::GetFontSize()) / 2));
    const float browseWidth = ui::ButtonWidth("Browse", ui::Secondary);
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - browseWidth - S(8.8f));
    const ImVec2 row = ImGui::GetCursorScreenPos();
    // The end of a long path names the folder: it stays in view.
    if (ui::InputTextElideLeft("##directory", Window.folderField, sizeof Window.folderField))
        Window.folderError.clear();
    ImGui::PopStyleVar();
    ui::PopFont();
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    if (ui::Button("Browse", ImVec2(right - browseWidth, row.y), S(kButtonHeight), ui::Secondary, !Window.browsing))
        BrowseForFolder();
    if (!Window.folderError.empty()) StyledText(Window.folderError, ui::Palette.Danger, kSmallSize, 0, false);
}

void DrawInstalledPage()
{
    Title("Corvanta is installed");
    Gap(4);
    const bool versionKnown = Window.found && !Window.found->version.empty();
    StyledText((versionKnown ? "Version " + Window.found->version : std::string("Corvanta")) + " is installed in " +
                   Window.folderField + ".",
               ui::Palette.MutedText, kSmallSize, 0, false);
    if (Window.found && Window.found->version != kSetupVersion)
        StyledText(std::string("This setup installs version ") + kSetupVersion + ".", ui::Palette.MutedText, kSmallSize,
                   0, false);
    Gap(14);
    if (ActionCard("update", "Update",
                   std::string("Install Corvanta ") + kSetupVersion +
                       " and get the newest effects. Your settings and presets stay."))
        StartInstall();
    if (ActionCard("uninstall", "Uninstall", "Remove Corvanta and the effects from this computer."))
        Window.page = kUninstallPage;
}

void DrawProgressPage()
{
    const ProgressSnapshot snapshot = CurrentProgress ? CurrentProgress->Snapshot() : ProgressSnapshot{};
    // The heading follows the flag, not the job's end, so the click on Cancel is answered while
    // the job still runs.
    Title(CurrentProgress && CurrentProgress->cancel ? "Cancelling..." : "Installing");
    Gap(4);
    Gap(4);
    StyledText(snapshot.step.empty() ? "Starting..." : snapshot.step, ui::Palette.Text, kBodySize, 0, true);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, S(8));
    const ImVec2 max(min.x + size.x, min.y + size.y);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, max, ui::Palette.Fill, S(4));
    const float fraction =
        std::clamp(ui::Animate(ImGui::GetID("progress"), snapshot.fraction, 0.2f, ui::Linear), 0.0f, 1.0f);
    ui::DrawRainbowBar(drawList, min, max, fraction, 1.0f);
    ImGui::Dummy(size);
    // A space keeps the line's height, so the history below does not jump when the detail comes
    // and goes.
    StyledText(snapshot.detail.empty() ? " " : snapshot.detail, ui::Palette.MutedText, kSmallSize, 0, false);
    Gap(8);
    ImGui::BeginChild("history");
    // Asked before the lines are added: the list follows its end while the user is there, and
    // stays put once the user has scrolled up to read.
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    // Leaves out the last entry. Written as i + 1 < size() because size() - 1 would wrap round to
    // a huge number for an empty history.
    for (size_t i = 0; i + 1 < snapshot.history.size(); ++i)
        StyledText(snapshot.history[i], ui::Palette.MutedText, kSmallSize, 0, false);
    if (atBottom) ImGui::SetScrollHereY(1.0f);
    ImGui::EndChild();
}

void DrawFailedPage()
{
    Title(InstallJob.cancelled ? "Installation cancelled" : "Setup could not finish");
    Gap(4);
    if (!InstallJob.cancelled) StyledText(InstallJob.error, ui::Palette.Danger, kBodySize, 0, false);
    Gap(6);
    // Trying again as it is cannot mend what the sentence names; it says what can.
    if (!InstallJob.mendFirst) {
        StyledText("Go back to try again.", ui::Palette.MutedText, kBodySize, 0, false);
        Gap(6);
    }
    // The log is shown here rather than handed to whatever program the desktop picks for its
    // name: --log may name any file, and by now anybody's. It is read once, as it opens, from
    // the file this run wrote.
    const std::string failure = SetupLogFailure();
    if (!failure.empty()) {
        StyledText(failure, ui::Palette.MutedText, kBodySize, 0, false);
        return;
    }
    if (TextLink("Open the setup log", ui::Palette.Text, kBodySize)) {
        Window.shownLog.clear();
        if (!ReadSetupLog(Window.shownLog)) Window.shownLog = "Setup could not read its log.";
        // Opened within the content child, so DrawSetupPage has to draw this dialog before it ends
        // that child. The text stays in Window.shownLog, which is drawn again each frame while the
        // dialog is open.
        ImGui::OpenPopup("Setup log");
    }
}

void DrawDonePage()
{
    Title("Corvanta is ready");
    Gap(4);
    StyledText("Start Corvanta and open your game. Add games in the Corvanta window.", ui::Palette.MutedText, kBodySize,
               0, false);
    for (const std::string& warning : Window.doneWarnings) {
        Gap(4);
        StyledText(warning, ui::Palette.Warning, kSmallSize, 0, false);
    }
    Gap(14);
    // Left out when Corvanta already runs; startNow then keeps its value, so Finish tests
    // programRunning as well.
    if (!Window.programRunning) SetupSwitchRow("Start Corvanta now", Window.startNow);
}

void DrawSpinner()
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 centre(min.x + S(12), min.y + S(12));
    const float t = static_cast<float>(ImGui::GetTime());
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    // The arc spans 4.2 radians, about 240 degrees, and turns 5 radians a second, about one turn
    // in 1.26 seconds. Radius 10 and half the stroke of 3 make 11.5, which fits the 24-unit box.
    drawList->PathArcTo(centre, S(10), 5 * t, 5 * t + 4.2f, 32);
    drawList->PathStroke(ui::Palette.Text, 0, S(3));
    ImGui::Dummy(ImVec2(S(24), S(24)));
}

void DrawUninstallPage()
{
    Title("Uninstall Corvanta");
    Gap(4);
    StyledText(std::string("Removes Corvanta and the effects from ") + Window.folderField +
                   ", and its entries in the applications menu.",
               ui::Palette.MutedText, kBodySize, 0, false);
    Gap(10);
    SetupSwitchRow("Also delete my presets, settings, game list and add-ons", Window.deleteUserFiles);
    StyledText(
        "That deletes Corvanta.ini and games.ini, the settings of Corvanta 0.6.3 and earlier, and the presets, "
        "lumivane-shaders and Addons folders with everything in them. Other files in the folder, such as "
        "install-id.txt, stay.",
        ui::Palette.MutedText, kSmallSize, 0, false);
    if (UninstallJob.Running()) {
        Gap(10);
        DrawSpinner();
    }
}

void DrawUninstalledPage()
{
    if (!UninstallJob.error.empty()) {
        Title("Uninstall could not finish");
        Gap(4);
        StyledText(UninstallJob.error, ui::Palette.Danger, kBodySize, 0, false);
        return;
    }
    Title("Corvanta was uninstalled");
    Gap(4);
    // Three endings: user files kept, user files deleted with the folder still there, or the
    // folder gone too, which needs no sentence.
    if (!Window.deleteUserFiles)
        StyledText(std::string("Your presets and settings are still in ") + Window.folderField + ".",
                   ui::Palette.MutedText, kBodySize, 0, false);
    else if (Window.folderRemains)
        StyledText(std::string("Other files that you or Corvanta put there, such as install-id.txt, are still in ") +
                       Window.folderField + ".",
                   ui::Palette.MutedText, kBodySize, 0, false);
}

void DrawPageBody()
{
    // A page can change Window.page while it is drawn. DrawButtons comes later in the same frame
    // and then already shows the new page's buttons.
    switch (Window.page) {
    case kWelcomePage: DrawWelcomePage(); break;
    case kInstalledPage: DrawInstalledPage(); break;
    case kProgressPage: DrawProgressPage(); break;
    case kFailedPage: DrawFailedPage(); break;
    case kDonePage: DrawDonePage(); break;
    case kUninstallPage: DrawUninstallPage(); break;
    case kUninstalledPage: DrawUninstalledPage(); break;
    default: break;
    }
}

// One button of the bottom row, right to left: each is placed left of the one before.
struct ButtonRow {
    float right;
    float top;

    // Takes the width off before drawing and the gap after: with right at 700 and a button 100
    // wide, at scale 1 it is drawn from 600 and the next one ends at 591.2. The first call
    // therefore gives the rightmost button.
    bool Add(const char* label, int kind, bool enabled = true)
    {
        right -= ui::ButtonWidth(label, kind);
        const bool clicked = ui::Button(label, ImVec2(right, top), S(kButtonHeight), kind, enabled);
        right -= S(8.8f);
        return clicked;
    }
};

void DrawButtons(ButtonRow row)
{
    switch (Window.page) {
    case kWelcomePage:
        if (row.Add("Install", ui::Primary)) {
            // The folder is checked at the click, not while typing; a refusal stays under the
            // field until the text is edited, another folder is picked or Install is clicked
            // again.
            Window.folderError = CheckInstallFolder(FolderFromField());
            if (Window.folderError.empty()) StartInstall();
        }
        break;
    case kInstalledPage:
        if (row.Add("Close", ui::Secondary)) Window.closeRequested = true;
        break;
    case kProgressPage:
        // The button is drawn even without a job, but disabled; the second test of CurrentProgress
        // guards the line that follows. One click sets the flag and so disables the button from
        // the next frame on.
        if (row.Add("Cancel", ui::Secondary, CurrentProgress && !CurrentProgress->cancel) && CurrentProgress)
            CurrentProgress->cancel.exchange(true);
        break;
    case kFailedPage:
        if (row.Add("Back", ui::Primary)) Window.page = Window.found ? kInstalledPage : kWelcomePage;
        if (row.Add("Close", ui::Secondary)) Window.closeRequested = true;
        break;
    case kDonePage:
        if (row.Add("Finish", ui::Primary)) {
            if (Window.startNow && !Window.programRunning) LaunchProgram(FolderFromField());
            Window.closeRequested = true;
        }
        break;
    case kUninstallPage: {
        const bool idle = !UninstallJob.Running();
        if (row.Add("Uninstall", ui::Primary, idle)) StartUninstall();
        // The choice of label runs one Add, so one button is placed. Without a found installation
        // there is no page to go back to, and it closes the window instead.
        if (Window.found ? row.Add("Back", ui::Secondary, idle) : row.Add("Cancel", ui::Secondary, idle)) {
            if (Window.found)
                Window.page = kInstalledPage;
            else
                Window.closeRequested = true;
        }
        break;
    }
    case kUninstalledPage:
        if (row.Add("Close", ui::Primary)) Window.closeRequested = true;
        break;
    default: break;
    }
}

std::string NoticesText()
{
    // A resource that cannot be had becomes a text in the dialog, instead of an exception thrown
    // through a half-drawn frame.
    try {
        const std::span<const unsigned char> notices = EmbeddedResource(kNoticesResource);
        return std::string(reinterpret_cast<const char*>(notices.data()), notices.size());
    } catch (const std::exception& error) {
        return error.what();
    }
}

// A modal text dialog over the window: the title, the text in a scrolling field, and Close.
void DrawTextDialog(const char* id, const char* title, const std::string& text, bool copyable)
{
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x + viewport->Size.x / 2, viewport->Pos.y + viewport->Size.y / 2),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(S(640), S(480)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(S(28), S(24)));
    // ImGui 1.86 rounds modal popups with the window rounding, not the popup rounding.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, S(35.2f));
    const bool open = ImGui::BeginPopupModal(id, nullptr,
                                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar);
    // The window took both styles when it began. They are popped before the early return, which
    // would otherwise leave ImGui's style stack uneven; EndPopup belongs to the open case alone.
    ImGui::PopStyleVar(2);
    if (!open) return;
    StyledText(title, ui::Palette.Text, 24.96f, 0, true);
    const float textHeight = ImGui::GetContentRegionAvail().y - S(kButtonHeight) - ImGui::GetStyle().ItemSpacing.y;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(S(19.2f), S(16)));
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, S(17.6f));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ui::Palette.Fill);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ui::Palette.Fill);
    if (copyable) {
        // Read-only text that the user can select and copy.
        ui::PushFont(kSmallSize, false);
        ImGui::PushStyleColor(ImGuiCol_Text, ui::Palette.MutedText);
        // ImGui wants a buffer it could write to, so it gets a copy; the read-only flag keeps it
        // unchanged. The size passed counts the closing zero that std::string keeps after its
        // characters.
        std::string buffer = text;
        ImGui::InputTextMultiline("##text", buffer.data(), buffer.size() + 1,
                                  ImVec2(ImGui::GetContentRegionAvail().x, textHeight), ImGuiInputTextFlags_ReadOnly);
        ImGui::PopStyleColor();
        ui::PopFont();
    } else {
        ImGui::BeginChild("text", ImVec2(0, textHeight), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
        StyledText(text, ui::Palette.MutedText, kSmallSize, 0, false);
        ImGui::EndChild();
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowWidth() - S(28);
    const float width = ui::ButtonWidth("Close", ui::Primary);
    if (ui::Button("Close", ImVec2(right - width, ImGui::GetCursorScreenPos().y), S(kButtonHeight), ui::Primary))
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace

// A wrapPosition above 0 is a distance in pixels from the window's left edge; 0 wraps at the right
// end of the content area.
void StyledText(const std::string& text, ImU32 colour, float size, float wrapPosition, bool bold)
{
    // The kit's wrapping, which keeps the folders' paths these pages name whole between slashes.
    const float right = wrapPosition > 0 ? ImGui::GetWindowPos().x + wrapPosition
                                         : ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    ui::WrappedTextItem(text, colour, size, bold, right);
}

// Both texts are measured first, because the invisible button needs the full height before
// something is drawn. The description is measured at the width it is drawn with, or its lines
// could run out of the card. With a title 24 and a description 40 high at scale 1, the height is
// 19.2 + 19.2 + 24 + 4 + 40 = 106.4.
bool ActionCard(const char* id, const char* title, const std::string& description)
{
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float pad = S(19.2f);
    const float right = p.x + width - pad - S(36);
    const float titleHeight = ui::MeasureText(title, kBodySize, true).y;
    const float descriptionHeight = ui::MeasureText(description, kSmallSize, false, right - p.x - pad).y;
    const float height = pad + pad + titleHeight + S(4) + descriptionHeight;
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(width, height));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(p, ImVec2(p.x + width, p.y + height), hovered ? ui::Palette.FillHover : ui::Palette.Fill,
                            S(17.6f));
    ui::DrawTextFit(drawList, p.x + pad, right, p.y + pad + titleHeight / 2, title, ui::Palette.Text, kBodySize, true,
                    false);
    ui::DrawWrappedText(drawList, ImVec2(p.x + pad, p.y + pad + titleHeight + S(4)), right, description,
                        ui::Palette.MutedText, kSmallSize, false);
    ui::DrawIcon(drawList, ui::ChevronRight, ImVec2(p.x + width - pad - S(8), p.y + height / 2), S(17.6f),
                 hovered ? ui::Palette.Text : ui::Palette.MutedText);
    return clicked;
}

void SetupSwitchRow(const char* label, bool& value)
{
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 size(ImGui::GetContentRegionAvail().x, S(52.8f));
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(min, ImVec2(min.x + size.x, min.y + size.y), ui::Palette.Fill, S(17.6f));
    const float switchX = min.x + size.x - S(11.2f) - S(54.4f);
    ui::DrawTextFit(drawList, min.x + S(19.2f), switchX - S(12), min.y + size.y / 2, label, ui::Palette.Text, kBodySize,
                    false, false);
    // The switch has the same id in every row, so the label tells the rows apart; two rows in one
    // window need different labels.
    ImGui::PushID(label);
    if (ui::ToggleSwitch("switch", ImVec2(switchX, min.y + (size.y - S(32)) / 2), value)) value = !value;
    ImGui::PopID();
    // Placing the switch moved the cursor, so it goes back to the row's corner and a dummy claims
    // the full row for the layout.
    ImGui::SetCursorScreenPos(min);
    ImGui::Dummy(size);
}

// Uninstall wins even when no installation was found; its page then offers Cancel instead of Back.
int FirstSetupPage(bool uninstall)
{
    if (uninstall) return kUninstallPage;
    return Window.found ? kInstalledPage : kWelcomePage;
}

void DrawSetupPage()
{
    // Finished work is taken in before anything is drawn, so the sidebar, page and buttons start
    // from the same state.
    PollJobs();
    TakePickedFolder();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->Pos);
    ImGui::SetNextWindowSize(viewport->Size);
    ImGui::Begin("Setup", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    const bool uninstalling = Window.page == kUninstallPage || Window.page == kUninstalledPage;
    // The comparisons rest on the order of the page numbers: up to kInstalledPage is the first
    // step, up to kFailedPage the second, the rest the third. A new page has to be numbered within
    // its step. The uninstall pages have a list of two steps and are sorted out first.
    const int current = uninstalling                    ? (Window.page == kUninstallPage ? 0 : 1)
                        : Window.page <= kInstalledPage ? 0
                        : Window.page <= kFailedPage    ? 1
                                                        : 2;
    DrawSetupSidebar(uninstalling ? std::vector<const char*>{"Uninstall", "Done"}
                                  : std::vector<const char*>{"Welcome", "Install", "Done"},
                     current);

    const ImVec2 origin = ImGui::GetWindowPos();
    const ImVec2 panelMin(origin.x + S(236), origin.y + S(12));
    const ImVec2 panelMax(origin.x + ImGui::GetWindowWidth() - S(12), origin.y + ImGui::GetWindowHeight() - S(12));
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    drawList->AddRectFilled(panelMin, panelMax, ui::Palette.Surface, S(35.2f));
    drawList->AddRect(ImVec2(panelMin.x + 0.5f, panelMin.y + 0.5f), ImVec2(panelMax.x - 0.5f, panelMax.y - 0.5f),
                      ui::Palette.PanelEdge, S(35.2f), 0, 1.0f);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(S(36), S(36)));
    ImGui::SetCursorScreenPos(panelMin);
    // The 77.6 units left under the child hold the buttons: 24 of margin, 41.6 of height and 12
    // between. Without the flag ImGui gives a borderless child no padding.
    ImGui::BeginChild("content", ImVec2(panelMax.x - panelMin.x, panelMax.y - panelMin.y - S(77.6f)), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding);
    DrawPageBody();
    if (Window.page == kFailedPage) DrawTextDialog("Setup log", "Setup log", Window.shownLog, true);
    ImGui::EndChild();
    ImGui::PopStyleVar();

    DrawButtons({panelMax.x - S(24), panelMax.y - S(24) - S(kButtonHeight)});
    // The notices are the program's own and never change.
    static const std::string notices = NoticesText();
    DrawTextDialog("Credits", "Credits and licenses", notices, false);
    ImGui::End();
}

}  // namespace setup
