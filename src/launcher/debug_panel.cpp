/*
 * Draws a report as a panel of outlined text and small charts over the screen and, when the report
 * is interactive, lets the user move, resize, reorder and hide its parts. Each frame DrawDebugView
 * derives the Metrics, Measure turns the report into a Layout, and the drawing functions place
 * everything from those two. Only the caller's PanelState lasts between frames; it carries drags
 * in progress and the remembered column width. The report itself is not changed: a new position,
 * size or row order goes to the Host.
 */
#include "launcher/debug_view.hpp"

#include "launcher/tray/interface_context.hpp"
#include "ui/fields.hpp"
#include "ui/fonts.hpp"
#include "ui/palette.hpp"
#include "ui/style.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

namespace debug_view {

namespace {

// With ImGui's default packing the top byte is alpha and the lowest is red, so 0xFF46AAFB is red
// 0xFB, green 0xAA and blue 0x46.
constexpr ImU32 LabelColour = 0xFFC2ACA6;
constexpr ImU32 ValueColour = 0xFFFFFFFF;
constexpr ImU32 WarningColour = 0xFF46AAFB;
constexpr ImU32 BadColour = 0xFF7171F8;
constexpr ImU32 BackgroundColour = 0x73000000;
constexpr ImU32 ZebraColour = 0x14FFFFFF;
using ui::Black;

// What one frame of the panel measures, and the state it draws with.
struct Metrics {
    float p = 1;       // panel scale
    float o = 1;       // outline
    float digit = 0;   // the widest digit
    float line = 18;   // L
    float offset = 0;  // t
    float fontSize = 15;
    PanelState* panel = nullptr;  // what the panel's owner keeps between frames
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Calls the work for each run of the text: every digit alone in a cell of the digit width, the
// other characters together up to the next digit. Returns the width.
float ForEachRun(const Metrics& m, std::string_view text,
                 const std::function<void(float x, std::string_view run, float cell)>& work)
{
    float x = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A digit ends its run at once, while other text grows to the next digit: "12 ms" gives
        // the runs "1", "2" and " ms".
        size_t end = start + 1;
        if (!IsDigit(text[start]))
            while (end < text.size() && !IsDigit(text[end])) ++end;
        const std::string_view run = text.substr(start, end - start);
        const float width = ImGui::CalcTextSize(run.data(), run.data() + run.size()).x;
        // Equal cells for digits keep the text from shifting sideways when a value changes from
        // 111 to 888.
        const float cell = IsDigit(text[start]) ? m.digit : width;
        // The work is empty when only the width is wanted, as in RunWidth, so measuring and
        // drawing share the same steps.
        if (work) work(x, run, cell);
        x += cell;
        start = end;
    }
    return x;
}

float RunWidth(const Metrics& m, std::string_view text)
{
    return ForEachRun(m, text, nullptr);
}

// Draws each run eight times in black, shifted by the outline in every direction, and then once in
// its colour on top.
void DrawOutlined(ImDrawList* drawList, const Metrics& m, ImVec2 position, std::string_view text, ImU32 colour,
                  float alpha = 1)
{
    // The eight black copies overlap and add up, so a faded text needs a much weaker shadow: an
    // alpha of 0.5 gives each copy 0.125.
    const ImU32 shadow = ui::WithAlpha(Black, alpha * alpha * alpha);
    const ImU32 ink = ui::WithAlpha(colour, alpha);
    ForEachRun(m, text, [&](float x, std::string_view run, float cell) {
        const float width = ImGui::CalcTextSize(run.data(), run.data() + run.size()).x;
        // Centres a narrow digit in its cell at a whole-pixel shift: a width of 6 in a cell of 9
        // moves it by 2.
        const float left = position.x + x + (IsDigit(run[0]) ? std::round((cell - width) / 2) : 0);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0)
                    drawList->AddText(ImGui::GetFont(), m.fontSize, ImVec2(left + dx * m.o, position.y + dy * m.o),
                                      shadow, run.data(), run.data() + run.size());
        drawList->AddText(ImGui::GetFont(), m.fontSize, ImVec2(left, position.y), ink, run.data(),
                          run.data() + run.size());
    });
}

// The height of a row in the panel: two lines for a chart, otherwise a line per entry and at least
// one. Stripes, buttons, drags and the panel size all stack rows by this value, so it must agree
// with what DrawRow draws.
float RowHeight(const Row& row, const Metrics& m)
{
    if (row.Chart) return 2 * m.line;
    return m.line * static_cast<float>(std::max<size_t>(1, row.Entries.size()));
}

// Draws the newest samples as bars against the right edge of the chart, with an optional line over
// them. The vertical scale follows the largest value shown, but does not go below MinScale.
void DrawChart(ImDrawList* drawList, const Chart& chart, const Metrics& m, ImVec2 q, float height)
{
    const float bar = std::max(1.0f, std::round(m.p * chart.BarWidth));
    const size_t count = std::min<size_t>(chart.Slots, chart.Samples.size());
    // Skips older samples that have no slot: 150 samples in 100 slots start at index 50.
    const size_t first = chart.Samples.size() - count;
    // A positive floor keeps the division in heightOf valid when MinScale and all samples are 0.
    float top = std::max(chart.MinScale, FLT_MIN);
    for (size_t j = 0; j < count; ++j) {
        top = std::max(top, chart.Samples[first + j].Bar);
        if (chart.HasLine) top = std::max(top, chart.Samples[first + j].Line);
    }
    const float right = q.x + static_cast<float>(chart.Slots) * bar;
    const float bottom = q.y + height;
    // Negative values count as 0, and even those get a bar one pixel high. With a height of 30 and
    // a top of 20, a value of 5 gives 7.5, rounded to 8.
    const auto heightOf = [&](float value) { return std::max(1.0f, std::round(std::max(0.0f, value) * height / top)); };
    // Counts back from the right edge, so the newest bar ends there and a chart with few samples
    // leaves its empty slots on the left.
    const auto left = [&](size_t j) { return right - static_cast<float>(count - j) * bar; };
    // All black outlines are drawn before any coloured bar; in a single pass each outline would
    // cover the edge of the bar before it.
    for (size_t j = 0; j < count; ++j) {
        const float x = left(j);
        drawList->AddRectFilled(ImVec2(x - m.o, bottom - heightOf(chart.Samples[first + j].Bar) - m.o),
                                ImVec2(x + bar + m.o, bottom + m.o), Black);
    }
    for (size_t j = 0; j < count; ++j) {
        const Sample& sample = chart.Samples[first + j];
        const ImU32 colour = sample.Level == 2 ? BadColour : sample.Level == 1 ? WarningColour : LabelColour;
        const float x = left(j);
        drawList->AddRectFilled(ImVec2(x, bottom - heightOf(sample.Bar)), ImVec2(x + bar, bottom), colour);
    }
    // A line needs at least two points.
    if (!chart.HasLine || count < 2) return;
    std::vector<ImVec2> points;
    for (size_t j = 0; j < count; ++j)
        points.emplace_back(left(j) + bar / 2, bottom - heightOf(chart.Samples[first + j].Line));
    // The black line is three outlines wide and the bright one on top is one wide, which leaves
    // one outline of black on each side.
    drawList->AddPolyline(points.data(), static_cast<int>(points.size()), Black, 0, 3 * m.o);
    drawList->AddPolyline(points.data(), static_cast<int>(points.size()), ValueColour, 0, m.o);
}

// Draws one row at the height y below the content corner c. A row with entries shows the entry
// names in place of its own label, and the warning colour applies only to a single value.
void DrawRow(ImDrawList* drawList, const Row& row, const Metrics& m, ImVec2 c, float labelColumn, float y)
{
    if (row.Chart) {
        DrawOutlined(drawList, m, ImVec2(c.x, c.y + y + m.offset), row.Label, LabelColour);
        // The chart starts one text offset down and is two offsets shorter than its two lines, so
        // the gap is equal above and below.
        DrawChart(drawList, *row.Chart, m, ImVec2(c.x + labelColumn, c.y + y + m.offset), 2 * m.line - 2 * m.offset);
        return;
    }
    if (row.Entries.empty()) {
        DrawOutlined(drawList, m, ImVec2(c.x, c.y + y + m.offset), row.Label, LabelColour);
        DrawOutlined(drawList, m, ImVec2(c.x + labelColumn, c.y + y + m.offset), row.Value,
                     row.Warn ? WarningColour : ValueColour);
        return;
    }
    for (size_t i = 0; i < row.Entries.size(); ++i) {
        const float top = c.y + y + m.offset + static_cast<float>(i) * m.line;
        DrawOutlined(drawList, m, ImVec2(c.x, top), row.Entries[i].first, LabelColour);
        DrawOutlined(drawList, m, ImVec2(c.x + labelColumn, top), row.Entries[i].second, ValueColour);
    }
}

// Shows the tip at the scale of the overlay, not of the panel, whose size the user can change. The
// scope lasts until the function returns. Callers use it while the button it describes is still
// ImGui's last item.
void TooltipAtOverlayScale(const char* text, float scale)
{
    const launcher::ContextScope overlayScale(launcher::CurrentContext(), scale);
    ui::Tooltip(text);
}

// A clickable text of the panel: an invisible button of the text's size with an underline.
bool TextButton(const char* label, const Metrics& m, ImVec2 position, const char* tooltip, float scale)
{
    const float width = RunWidth(m, label);
    ImGui::SetCursorScreenPos(position);
    // ImGui does not accept an invisible button of zero width, hence the minimum of 1.
    const bool clicked = ImGui::InvisibleButton(label, ImVec2(std::max(1.0f, width), m.line));
    const bool hovered = ImGui::IsItemHovered();
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    TooltipAtOverlayScale(tooltip, scale);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    const ImU32 colour = hovered ? ValueColour : LabelColour;
    const float underline = position.y + m.line - m.offset;
    // The black bar reaches one outline beyond the underline on every side, matching the outlined
    // text.
    drawList->AddRectFilled(ImVec2(position.x - m.o, underline - m.o),
                            ImVec2(position.x + width + m.o, underline + 2 * m.o), Black);
    drawList->AddRectFilled(ImVec2(position.x, underline), ImVec2(position.x + width, underline + m.o), colour);
    DrawOutlined(drawList, m, ImVec2(position.x, position.y + m.offset), label, colour);
    return clicked;
}

// Where everything goes in one frame. The visible and hidden lists hold indices into the report's
// rows, split from order and kept in its sequence. The position is the panel's outer corner, and
// content is the corner inside the padding where the labels start.
struct Layout {
    Order order;
    std::vector<size_t> visible;
    std::vector<size_t> hidden;
    float labelColumn = 0;
    float valueColumn = 0;
    ImVec2 size{0, 0};
    ImVec2 position{0, 0};
    ImVec2 content{0, 0};
    float margin = 8;
};

// Identifies the visible labels, their sequence and the panel scale. Values are left out on
// purpose, so that Measure can tell a changed number from a changed set of rows.
size_t HashLabels(const Report& report, const std::vector<size_t>& visible, float p)
{
    size_t hash = std::hash<float>()(p);
    for (size_t index : visible) {
        const Row& row = report.Rows[index];
        hash = hash * 31 + std::hash<std::string>()(row.Label);
        for (const auto& entry : row.Entries) hash = hash * 31 + std::hash<std::string>()(entry.first);
    }
    return hash;
}

// Computes the frame's layout from the text widths and the row heights. It also updates the column
// width kept in the panel state, so it is more than a pure calculation.
Layout Measure(const Report& report, const Metrics& m, float scale)
{
    Layout layout;
    layout.order = ParseLines(report);
    for (const auto& [index, shown] : layout.order) (shown ? layout.visible : layout.hidden).push_back(index);
    float labels = 0, values = 0, heights = 0;
    for (size_t index : layout.visible) {
        const Row& row = report.Rows[index];
        heights += RowHeight(row, m);
        if (row.Entries.empty()) {
            labels = std::max(labels, RunWidth(m, row.Label));
            values = std::max(values, RunWidth(m, row.Value));
        }
        for (const auto& [name, value] : row.Entries) {
            labels = std::max(labels, RunWidth(m, name));
            values = std::max(values, RunWidth(m, value));
        }
        if (row.Chart)
            values = std::max(
                values, std::max(1.0f, std::round(m.p * row.Chart->BarWidth)) * static_cast<float>(row.Chart->Slots));
    }
    // Adds a gap of 12 scaled units between the columns: at scale 1 a widest label of 80 puts the
    // values at 92.
    layout.labelColumn = layout.visible.empty() ? 0 : std::ceil(12 * m.p + labels);
    layout.valueColumn = std::ceil(values);
    const size_t hash = HashLabels(report, layout.visible, m.p);
    // While labels and scale stay the same the value column only grows: after a width of 64,
    // values that need 50 still get 64, so the panel does not jitter. Another hash starts the
    // width afresh.
    if (hash == m.panel->labelHash) layout.valueColumn = std::max(layout.valueColumn, m.panel->valueColumn);
    m.panel->labelHash = hash;
    m.panel->valueColumn = layout.valueColumn;
    float width = layout.labelColumn + layout.valueColumn;
    float extra = 0;
    if (report.Interactive) {
        for (size_t index : layout.hidden) width = std::max(width, RunWidth(m, report.Rows[index].Label));
        // The first gap must match the place where DrawInteractive puts the "Save CSV" button, or
        // that button could stick out of the panel.
        width = std::max(width, std::ceil(RunWidth(m, "Copy") + 14 * m.p + RunWidth(m, "Save CSV") + 14 * m.p));
        // Room for one line per hidden row, a gap of 4 units and the line of buttons, in the same
        // amounts that DrawHiddenRows and DrawInteractive use.
        extra = static_cast<float>(layout.hidden.size()) * m.line + 4 * m.p + m.line;
    }
    // Padding is 16 units on the left and 12 on the other sides. At scale 1, a width of 200 and
    // 180 units of rows and extras give 228 by 204. The left and top parts must match the content
    // corner computed below.
    layout.size = ImVec2(std::round(16 * m.p + width + 12 * m.p), std::round(12 * m.p + heights + extra + 12 * m.p));
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    layout.margin = std::round(8 * scale);
    ImVec2 position(display.x * report.X, display.y * report.Y);
    // During a move the mouse decides the position instead of the report, less the point where the
    // panel was grabbed.
    if (m.panel->moving)
        position = ImVec2(ImGui::GetIO().MousePos.x - m.panel->grab.x, ImGui::GetIO().MousePos.y - m.panel->grab.y);
    const float m0 = layout.margin;
    // Keeps the panel inside the margins: on a 1920 wide display a 300 wide panel with X at 1 and
    // a margin of 8 lands at 1612. The inner max stops the upper bound from falling below the
    // lower one when the panel is larger than the display, which std::clamp does not allow.
    layout.position = ImVec2(std::round(std::clamp(position.x, m0, std::max(m0, display.x - layout.size.x - m0))),
                             std::round(std::clamp(position.y, m0, std::max(m0, display.y - layout.size.y - m0))));
    layout.content = ImVec2(layout.position.x + std::round(16 * m.p), layout.position.y + std::round(12 * m.p));
    return layout;
}

// Fills the whole panel and then shades every second of the given rows. The stripes depend on the
// place in the list, not on the row, so they stay put while rows are reordered.
void DrawBackground(ImDrawList* drawList, const Report& report, const Layout& layout, const Metrics& m,
                    const std::vector<size_t>& rows)
{
    drawList->AddRectFilled(layout.position,
                            ImVec2(layout.position.x + layout.size.x, layout.position.y + layout.size.y),
                            BackgroundColour, 8 * m.p);
    float y = layout.content.y;
    for (size_t i = 0; i < rows.size(); ++i) {
        const float height = RowHeight(report.Rows[rows[i]], m);
        if (i % 2 == 1)
            drawList->AddRectFilled(ImVec2(layout.position.x, y), ImVec2(layout.position.x + layout.size.x, y + height),
                                    ZebraColour);
        y += height;
    }
}

void DrawGrip(ImDrawList* drawList, ImVec2 a, ImVec2 b, const Metrics& m, bool lit)
{
    drawList->AddLine(a, b, Black, 3 * m.o);
    drawList->AddLine(a, b, lit ? ValueColour : LabelColour, m.o);
}

// The border, the move strip and the size grip of the panel while it can be edited.
void DrawFrame(ImDrawList* drawList, const Report& report, const Layout& layout, const Metrics& m, Host& host,
               float scale)
{
    const ImVec2 pos = layout.position;
    const ImVec2 end(pos.x + layout.size.x, pos.y + layout.size.y);
    drawList->AddRect(ImVec2(pos.x + 0.5f, pos.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f),
                      ui::WithAlpha(Black, 0.4f), 8 * m.p, 0, 3 * m.o);
    drawList->AddRect(ImVec2(pos.x + 0.5f, pos.y + 0.5f), ImVec2(end.x - 0.5f, end.y - 0.5f),
                      ui::WithAlpha(ValueColour, 0.5f), 8 * m.p, 0, m.o);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 mouse = ImGui::GetIO().MousePos;

    ImGui::SetCursorScreenPos(pos);
    // The strip is as high as the top padding, so it ends about where the row buttons begin.
    ImGui::InvisibleButton("move", ImVec2(layout.size.x, 12 * m.p));
    const bool moveHovered = ImGui::IsItemHovered();
    if (moveHovered || m.panel->moving) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    if (ImGui::IsItemActivated()) {
        m.panel->moving = true;
        // Remembers where inside the panel the mouse took hold; Measure subtracts this on later
        // frames, so the panel does not jump to the mouse.
        m.panel->grab = ImVec2(mouse.x - pos.x, mouse.y - pos.y);
    }
    // The host hears of the position only on release; until then the panel follows the mouse
    // through the panel state.
    if (ImGui::IsItemDeactivated() && m.panel->moving) {
        m.panel->moving = false;
        const float m0 = layout.margin;
        const float largestX = std::max(m0, display.x - layout.size.x - m0);
        const float largestY = std::max(m0, display.y - layout.size.y - m0);
        // A panel resting at an edge is stored as exactly 1 or 0, so it stays at that edge when
        // its size changes. With a display of 1920 and a largest x of 1612, 1612 is stored as 1
        // and 960 as 0.5. The half unit absorbs the rounding of the position.
        const float x = pos.x >= largestX - 0.5f ? 1 : pos.x <= m0 + 0.5f ? 0 : pos.x / display.x;
        const float y = pos.y >= largestY - 0.5f ? 1 : pos.y <= m0 + 0.5f ? 0 : pos.y / display.y;
        host.MoveText(x, y);
    }
    TooltipAtOverlayScale("Drag to move", scale);
    const ImVec2 grip(std::round((pos.x + end.x) / 2), pos.y + std::round(6 * m.p) + m.o);
    const ImVec2 half(16 * m.p, 1.5f * m.p);
    drawList->AddRectFilled(ImVec2(grip.x - half.x - m.o, grip.y - half.y - m.o),
                            ImVec2(grip.x + half.x + m.o, grip.y + half.y + m.o), Black, 1.5f * m.p + m.o);
    drawList->AddRectFilled(ImVec2(grip.x - half.x, grip.y - half.y), ImVec2(grip.x + half.x, grip.y + half.y),
                            moveHovered || m.panel->moving ? ValueColour : LabelColour, 1.5f * m.p);

    // The grip sits at the bottom right, except for a panel at the right edge, which has its grip
    // at the bottom left, where there is room to drag outward.
    const bool atRight = report.X < 1;
    const float side = 14 * m.p;
    const ImVec2 corner(atRight ? end.x - side : pos.x, end.y - side);
    ImGui::SetCursorScreenPos(corner);
    ImGui::InvisibleButton("size", ImVec2(side, side));
    const bool sizeHovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    if (sizeHovered || held) ImGui::SetMouseCursor(atRight ? ImGuiMouseCursor_ResizeNWSE : ImGuiMouseCursor_ResizeNESW);
    if (ImGui::IsItemActivated()) {
        m.panel->resizing = true;
        // The drag is measured from its starting size and from the panel edge opposite the grip,
        // so rounding does not build up from frame to frame.
        m.panel->startSize = m.panel->liveSize;
        m.panel->pressX = mouse.x;
        m.panel->anchorX = atRight ? pos.x : end.x;
    }
    // Scales the size by the mouse's distance from the anchor: pressed 200 units away at size 100,
    // a mouse now 300 away asks for 150. With the grip on the left both distances are negative and
    // the ratio still holds. The test avoids dividing by almost nothing.
    if (held && std::abs(m.panel->pressX - m.panel->anchorX) > 1)
        m.panel->liveSize = ClampedTextSize(
            static_cast<int>(std::lround((mouse.x - m.panel->anchorX) * static_cast<float>(m.panel->startSize) /
                                         (m.panel->pressX - m.panel->anchorX))));
    // The live size is stored by the host only on release; DrawDebugView does not reload it from
    // the report while resizing is set.
    if (ImGui::IsItemDeactivated() && m.panel->resizing) {
        m.panel->resizing = false;
        host.SetTextSize(m.panel->liveSize);
    }
    TooltipAtOverlayScale("Drag to make the text bigger or smaller", scale);
    // Points from the corner into the panel, so the same two strokes are mirrored for a grip on
    // the left.
    const float d = atRight ? -1.0f : 1.0f;
    const float cornerX = atRight ? end.x : pos.x;
    for (float a : {6.5f * m.p, 11 * m.p})
        DrawGrip(drawList, ImVec2(cornerX + d * a, end.y - 3 * m.p), ImVec2(cornerX + d * 3 * m.p, end.y - a), m,
                 sizeHovered || held);
}

// Moves the dragged row through the visible rows as the mouse passes half of its neighbours.
void Reorder(const Report& report, Layout& layout, const Metrics& m, float& draggedTop)
{
    // Rebuilds the order from the ids of the snapshot, because the report still holds the order
    // from before the drag.
    std::vector<size_t> rows;
    for (const std::string& id : m.panel->snapshot)
        for (size_t index : layout.visible)
            if (report.Rows[index].Id == id) rows.push_back(index);
    size_t j = rows.size();
    for (size_t i = 0; i < rows.size(); ++i)
        if (report.Rows[rows[i]].Id == m.panel->draggedRow) j = i;
    // The visible rows changed during the drag or the dragged one is gone, so the reordering ends
    // and the layout keeps the order from the report.
    if (rows.size() != layout.visible.size() || j == rows.size()) {
        m.panel->reordering = false;
        return;
    }
    const auto height = [&](size_t i) { return RowHeight(report.Rows[rows[i]], m); };
    float total = 0;
    for (size_t i = 0; i < rows.size(); ++i) total += height(i);
    // The top of the dragged row relative to the content, held between the first row's top and the
    // last place where the row still fits.
    const float top = std::clamp(ImGui::GetIO().MousePos.y - m.panel->grabY - layout.content.y, 0.0f,
                                 std::max(0.0f, total - height(j)));
    // Repeats so that a fast mouse can pass several rows in one frame. With rows 18 high, the
    // first row moves down once its top passes 9, and it moves back only below 9. Both directions
    // share one threshold, so the loop cannot swap the same pair back and forth.
    for (;;) {
        float before = 0;
        for (size_t i = 0; i < j; ++i) before += height(i);
        if (j + 1 < rows.size() && top > before + height(j + 1) / 2) {
            std::swap(rows[j], rows[j + 1]);
            ++j;
        } else if (j > 0 && top < before - height(j - 1) / 2) {
            std::swap(rows[j], rows[j - 1]);
            --j;
        } else {
            break;
        }
    }
    // Stores the new sequence for the next frame and puts it in the layout, which the rest of this
    // frame draws from.
    m.panel->snapshot.clear();
    for (size_t index : rows) m.panel->snapshot.push_back(report.Rows[index].Id);
    layout.visible = rows;
    draggedTop = top;
}

void DrawDot(ImDrawList* drawList, ImVec2 centre, const Metrics& m, bool filled, bool lit)
{
    const float radius = std::max(2.5f, 3.5f * m.p);
    const ImU32 colour = lit ? ValueColour : LabelColour;
    if (filled) {
        drawList->AddCircleFilled(centre, radius + m.o, Black);
        drawList->AddCircleFilled(centre, radius, colour);
        return;
    }
    drawList->AddCircleFilled(centre, radius + m.o, Black);
    // The ring is drawn half a stroke inside the radius, so a hollow dot is as large as a filled
    // one.
    drawList->AddCircle(centre, radius - m.o / 2, colour, 0, m.o);
}

// Follows the press of a visible row's "line" button: a hold that moves more than 4 units
// reorders; its release gives the new order.
void FollowRowDrag(const Report& report, const Layout& layout, const Metrics& m, const Row& row, float rowTop,
                   std::string& pending)
{
    const float mouseY = ImGui::GetIO().MousePos.y;
    // The item queries here refer to the "line" button, so this function has to run before another
    // widget is submitted.
    if (ImGui::IsItemActivated()) {
        m.panel->draggedRow = row.Id;
        m.panel->pressY = mouseY;
        // The distance from the row's top to the mouse, which Reorder subtracts to keep the row
        // under the same point of the cursor.
        m.panel->grabY = mouseY - rowTop;
        m.panel->reordering = false;
    }
    const bool held = m.panel->draggedRow == row.Id;
    if (held) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
        // Until the threshold is passed a press counts as a click and changes no order. The
        // snapshot starts from the rows as they are shown now.
        if (!m.panel->reordering && std::abs(mouseY - m.panel->pressY) > 4 * m.p) {
            m.panel->reordering = true;
            m.panel->snapshot.clear();
            for (size_t visible : layout.visible) m.panel->snapshot.push_back(report.Rows[visible].Id);
        }
    } else if (ImGui::IsItemHovered()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
    }
    if (!held || !ImGui::IsItemDeactivated()) return;
    if (m.panel->reordering) {
        // Hidden rows keep their places; the visible ones take the new order.
        Order order = layout.order;
        // With the order A, H, B, C, where H is hidden, and the visible rows now C, A, B, the
        // result is C, H, A, B.
        size_t next = 0;
        for (auto& entry : order)
            if (entry.second && next < layout.visible.size()) entry.first = layout.visible[next++];
        pending = WriteLines(report, order);
    }
    // Runs for each release, also when the press never became a drag; otherwise the row would
    // still count as held.
    m.panel->draggedRow.clear();
    m.panel->reordering = false;
}

// The visible rows with their drag lines and hide dots; the height they took.
float DrawVisibleRows(ImDrawList* drawList, const Report& report, const Layout& layout, const Metrics& m,
                      float draggedTop, float scale, std::string& pending)
{
    const ImVec2 c = layout.content;
    const float panelRight = layout.position.x + layout.size.x;
    float y = 0;
    for (size_t index : layout.visible) {
        const Row& row = report.Rows[index];
        const float height = RowHeight(row, m);
        const bool dragged = m.panel->reordering && row.Id == m.panel->draggedRow;
        // Only the drawing follows the mouse; the buttons and the running height y stay at the
        // row's slot in the list.
        const float top = dragged ? draggedTop : y;
        // The ids come from the row and not from its place, so ImGui keeps the pressed button
        // active while the row changes slots.
        ImGui::PushID(row.Id.c_str());
        ImGui::SetCursorScreenPos(ImVec2(c.x, c.y + y));
        // This button starts at the labels and the "on" button below covers the padding to their
        // left, so the two do not compete for the mouse.
        ImGui::InvisibleButton("line", ImVec2(std::max(1.0f, panelRight - c.x), height));
        FollowRowDrag(report, layout, m, row, c.y + y, pending);
        if (!m.panel->reordering) TooltipAtOverlayScale("Drag to change the order", scale);
        ImGui::SetCursorScreenPos(ImVec2(layout.position.x, c.y + y));
        const bool hide = ImGui::InvisibleButton("on", ImVec2(std::max(1.0f, c.x - layout.position.x), m.line));
        const bool dotHovered = ImGui::IsItemHovered();
        if (dotHovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        TooltipAtOverlayScale("Hide", scale);
        if (hide) pending = SetRowShown(report, layout.order, index, false);
        DrawRow(drawList, row, m, c, layout.labelColumn, top);
        DrawDot(drawList, ImVec2(std::round((c.x + layout.position.x) / 2), c.y + top + m.line / 2), m, true,
                dotHovered);
        ImGui::PopID();
        y += height;
    }
    return y;
}

// The hidden rows below the visible ones, each a line that shows it again.
float DrawHiddenRows(ImDrawList* drawList, const Report& report, const Layout& layout, const Metrics& m, float y,
                     float scale, std::string& pending)
{
    // Each hidden row takes a single line, even a chart or a row with several entries, which is
    // what Measure reserved.
    const ImVec2 c = layout.content;
    for (size_t index : layout.hidden) {
        const Row& row = report.Rows[index];
        ImGui::PushID(row.Id.c_str());
        ImGui::SetCursorScreenPos(ImVec2(layout.position.x, c.y + y));
        // The button spans the full panel width, since a hidden row has no drag area to share it
        // with.
        const bool show = ImGui::InvisibleButton("on", ImVec2(layout.size.x, m.line));
        const bool hovered = ImGui::IsItemHovered();
        if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        TooltipAtOverlayScale("Show", scale);
        if (show) pending = SetRowShown(report, layout.order, index, true);
        DrawDot(drawList, ImVec2(std::round((c.x + layout.position.x) / 2), c.y + y + m.line / 2), m, false, hovered);
        DrawOutlined(drawList, m, ImVec2(c.x, c.y + y + m.offset), row.Label, LabelColour, 0.5f);
        ImGui::PopID();
        y += m.line;
    }
    return y;
}

void DrawInteractive(const Report& report, Layout& layout, const Metrics& m, Host& host, float scale)
{
    // Position and size are set anew each frame from the layout, and the flags turn off ImGui's
    // own moving, resizing and saving.
    ImGui::SetNextWindowPos(layout.position);
    ImGui::SetNextWindowSize(layout.size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##debug view", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    // The two style values matter only to Begin, so they are removed right after it.
    ImGui::PopStyleVar(2);
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    float draggedTop = 0;
    // Runs before anything is drawn, so that stripes, rows and buttons all use the same sequence.
    // It can also clear the reordering flag, in which case the dragged top of 0 is not used.
    if (m.panel->reordering) Reorder(report, layout, m, draggedTop);
    DrawBackground(drawList, report, layout, m, layout.visible);
    DrawFrame(drawList, report, layout, m, host, scale);
    std::string pending;
    float y = DrawVisibleRows(drawList, report, layout, m, draggedTop, scale, pending);
    y = DrawHiddenRows(drawList, report, layout, m, y, scale, pending);
    const ImVec2 c = layout.content;
    const float buttons = c.y + y + std::round(4 * m.p);
    const bool copy = TextButton("Copy", m, ImVec2(c.x, buttons), "Copy every number as text", scale);
    const bool save = TextButton("Save CSV", m, ImVec2(c.x + std::ceil(RunWidth(m, "Copy") + 14 * m.p), buttons),
                                 "Save a CSV file with a row for each frame shown lately", scale);
    ImGui::End();
    // An empty text means that nothing changed, and a row dropped where it started gives no call
    // when the text equals the report's lines.
    if (!pending.empty() && pending != report.Lines) host.SetLines(pending);
    if (copy) host.CopyText(ReportText(report));
    if (save) host.SaveFrameTimes();
}

}  // namespace

// Draws the panel for one frame, either as plain output or as an editable window. The panel state
// must be the same object from frame to frame, or drags and the steady column width are lost.
void DrawDebugView(const Report& report, Host& host, float scale, PanelState& panel)
{
    Metrics m;
    m.panel = &panel;
    // During a resize the live size belongs to the drag, and reloading it would undo each step.
    if (!panel.resizing) panel.liveSize = ClampedTextSize(report.Size);
    // The text size is a percentage: a size of 80 at an overlay scale of 1.5 gives a panel scale
    // of 1.2.
    m.p = static_cast<float>(m.panel->liveSize) * scale / 100;
    const launcher::ContextScope panelScale(launcher::CurrentContext(), m.p);
    ui::PushFont(15, true);
    // Read back after the push, so that the outline and the offset follow the font size actually
    // in use.
    m.fontSize = ImGui::GetFontSize();
    m.o = std::max(1.0f, std::round(m.fontSize / 15));
    for (char digit = '0'; digit <= '9'; ++digit)
        m.digit = std::max(m.digit, ImGui::CalcTextSize(&digit, &digit + 1).x);
    // Rounded up so that every digit fits its cell and cells are whole pixels wide.
    m.digit = std::ceil(m.digit);
    m.line = std::round(18 * m.p);
    // Centres the text in its line: a line of 18 and a font of 15 leave 3, and half of that rounds
    // to 2.
    m.offset = std::round((m.line - m.fontSize) / 2);

    if (!report.Interactive) {
        // Without the widgets no release would be noticed, so drags in progress are dropped here;
        // a moving flag left set would tie the panel to the mouse.
        m.panel->moving = m.panel->resizing = m.panel->reordering = false;
        m.panel->draggedRow.clear();
        m.panel->liveSize = ClampedTextSize(report.Size);
    }
    Layout layout = Measure(report, m, scale);
    // An interactive panel is drawn even when all its rows are hidden, as its list is where they
    // can be shown again.
    if (!layout.visible.empty() || (report.Interactive && !layout.hidden.empty())) {
        if (!report.Interactive) {
            // The foreground list needs no window, so the plain panel lies on top and takes no
            // mouse input.
            ImDrawList* drawList = ImGui::GetForegroundDrawList();
            DrawBackground(drawList, report, layout, m, layout.visible);
            float y = 0;
            for (size_t index : layout.visible) {
                DrawRow(drawList, report.Rows[index], m, layout.content, layout.labelColumn, y);
                y += RowHeight(report.Rows[index], m);
            }
        } else {
            // Keeps a copy of the whole style, because ApplyTheme writes into the current one and
            // the text drawn elsewhere must find it as it was.
            ImGuiStyle saved = ImGui::GetStyle();
            {
                // The widgets' style at the overlay's scale, their text at the panel's.
                const launcher::ContextScope overlayScale(launcher::CurrentContext(), scale);
                ui::ApplyTheme(ImGui::GetStyle());
            }
            DrawInteractive(report, layout, m, host, scale);
            ImGui::GetStyle() = saved;
        }
    }
    ui::PopFont();
}

}  // namespace debug_view
