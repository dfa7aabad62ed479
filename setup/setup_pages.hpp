#pragma once

// The setup window's pages: a sidebar with the logo, the name, the version and the steps, and a
// rounded panel with the page's body and its buttons at the bottom right. Drawn once per frame
// between the ImGui frame's start and its render. Main thread only.

#include <string>

#include <imgui.h>

namespace setup {

// The address of the product's privacy page.
inline constexpr const char* kPrivacyPage = "https://corvanta.app/privacy";

// The whole frame's interface.
void DrawSetupPage();
// The page to start on: the uninstall page when asked for, the installed page when an
// installation was found, else the welcome page.
int FirstSetupPage(bool uninstall);
// Text in the kit's font of the design size, in a colour, wrapped as the kit wraps (a path
// only after a slash) at the wrap position (0: the content's edge).
void StyledText(const std::string& text, ImU32 colour, float size, float wrapPosition, bool bold);
// A card with a title, a description and a chevron; true when clicked.
bool ActionCard(const char* id, const char* title, const std::string& description);
// A labelled switch in a rounded row; flips the value when clicked.
void SetupSwitchRow(const char* label, bool& value);

}  // namespace setup
