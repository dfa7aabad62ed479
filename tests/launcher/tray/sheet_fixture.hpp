#pragma once

// Sheets drawn straight into the harness window at a known corner and width, with the header's
// button places worked out as the sheet header lays them out.

#include "launcher/tray/tray_fixture.hpp"
#include "launcher/tray/tray_sheets.hpp"
#include "ui/buttons.hpp"
#include "ui/text.hpp"

#include <algorithm>

class SheetTest : public TrayTest {
protected:
    using Sheet = float (*)(launcher::tray::Frame&, ImVec2, float, float);

    std::function<void()> DrawSheet(Sheet sheet)
    {
        return [this, sheet] {
            launcher::CurrentContext().inCard = inCard;
            launcher::CurrentContext().tray = &States[inCard ? 1 : 0];
            launcher::tray::Frame frame = launcher::tray::MakeFrame(model, host);
            frame.sideDocked = sideDocked;
            frame.contentWidth = width + 9.6f;
            launcher::tray::SyncWithPreset(frame);
            used = sheet(frame, corner, width, 2000);
        };
    }

    // A frame first, so that the sheet's windows are there to be hovered.
    void ClickSheet(ImVec2 at, Sheet sheet, int button = 0)
    {
        ui.Frame(DrawSheet(sheet));
        ui.Click(at, DrawSheet(sheet), button);
    }

    // The centre of header button i.
    ImVec2 HeaderButton(const std::string& heading, const std::string& text,
                        const std::vector<launcher::tray::Action>& buttons, size_t i, bool wrap = false)
    {
        ImVec2 centre;
        ui.Frame([&] {
            std::vector<float> widths;
            float all = 0;
            for (const launcher::tray::Action& button : buttons) {
                widths.push_back(ui::ButtonWidth(button.label, button.kind));
                all += widths.back() + 6.4f;
            }
            all -= 6.4f;
            float f = width - all - 12.8f;
            const bool beside = f >= 160;
            if (!beside) f = width;
            const float headingHeight =
                heading.empty() ? 0 : ui::MeasureText(heading, sideDocked ? 26.88f : 34.56f, true, wrap ? f : -1).y;
            const float textHeight = text.empty() ? 0 : ui::MeasureText(text, 19.2f, false, f).y;
            const float block = headingHeight + (heading.empty() || text.empty() ? 0 : 4.8f) + textHeight;
            const float total = beside ? std::max(41.6f, block) : block + 9.6f + 41.6f;
            float x = corner.x + width - all;
            for (size_t k = 0; k < i; ++k) x += widths[k] + 6.4f;
            centre = ImVec2(x + widths[i] / 2, corner.y + total - 20.8f);
            headerHeight = total;
        });
        return centre;
    }

    // The top of the fields under a header of the given height.
    float FieldsTop() const { return corner.y + headerHeight + 14.4f; }

    ImVec2 corner{20, 20};
    float width = 600;
    bool sideDocked = false;
    bool inCard = false;
    float used = 0;
    float headerHeight = 0;
};
