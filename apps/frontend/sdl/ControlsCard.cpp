#include "sdl/ControlsCard.h"

#include <algorithm>

#include <imgui.h>

#include "content/SceneBuilders.h"
#include "platform/core/Log.h"
#include "sdl/Gamepad.h"

namespace cl::frontend {

namespace {

// In reference-canvas units: the strip left of the pause panel and of the objective card, below
// the pause and camera buttons.
constexpr glm::vec2 kCardMin{12.0f, 100.0f};
constexpr float kCardWidth = 268.0f;  // ends left of the objective card (x 290)
constexpr float kTextSize = 15.0f;

bool Shows(const WidgetList& widgets, const char* name) {
    for (const WidgetEntry& e : widgets.entries()) {
        if (e.button != nullptr && e.object->name() == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

ControlsCard::Where ControlsCard::Placement(const WidgetList& widgets, int currentLevel) {
    if (Shows(widgets, content::names::kResumeButton)) {
        return Where::BesidePause;
    }
    if (currentLevel == 1 && Shows(widgets, content::names::kObjectiveOk)) {
        return Where::WithObjective;
    }
    return Where::Hidden;
}

void ControlsCard::Draw(Where where, const KeyBindings& bindings, const CanvasMapping& mapping,
                        const Fonts& fonts, int controllers) {
    if (where == Where::Hidden) {
        drawn_.reset();
        return;
    }
    const glm::vec2 min = mapping.ToScreen(kCardMin);
    ImGui::SetNextWindowPos(ImVec2(min.x, min.y));
    ImGui::SetNextWindowSize(ImVec2(kCardWidth * mapping.scale, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(22, 27, 38, 235));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14.0f * mapping.scale);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(12 * mapping.scale, 10 * mapping.scale));
    // The spacing scales with the canvas like the text, so the card covers the same part of the
    // canvas in every window (unscaled, it is taller in a small one and reaches the turn slider).
    const ImGuiStyle& style = ImGui::GetStyle();
    const auto scaled = [&](ImVec2 v) { return ImVec2(v.x * mapping.scale, v.y * mapping.scale); };
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, scaled(style.ItemSpacing));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, scaled(style.ItemInnerSpacing));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, scaled(style.FramePadding));
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, scaled(style.CellPadding));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##controls", nullptr, flags)) {
        ImFont* font = fonts.regular != nullptr ? fonts.regular : ImGui::GetFont();
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(kTextSize * mapping.scale / font->FontSize);
        DrawControls(bindings, controllers);
        ImGui::PopFont();
        const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        drawn_ = Place{mapping.ToReference({pos.x, pos.y}),
                       mapping.ToReference({pos.x + size.x, pos.y + size.y})};
    }
    ImGui::End();
    ImGui::PopStyleVar(6);
    ImGui::PopStyleColor();
}

void ControlsCard::DrawControls(const KeyBindings& bindings, int controllers) {
    const ImVec4 accent(0.96f, 0.65f, 0.14f, 1.0f);
    const ImVec4 dim(0.72f, 0.76f, 0.82f, 1.0f);
    ImGui::TextColored(accent, "Controls");
    ImGui::SameLine();
    ImGui::TextColored(dim, controllers > 0 ? "(controller connected)" : "(keys / controller)");
    ImGui::Separator();
    if (ImGui::BeginTable("##bindings", 2, ImGuiTableFlags_SizingStretchProp)) {
        for (int i = 0; i < kActionCount; ++i) {
            const Action a = Action(i);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(ActionLabel(a).data(),
                                   ActionLabel(a).data() + ActionLabel(a).size());
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(bindings.KeysText(a).c_str());
            const std::string_view pad = GamepadMapper::ButtonsText(a);
            if (!pad.empty()) {
                ImGui::TextColored(dim, "%.*s", int(pad.size()), pad.data());
            }
        }
        ImGui::EndTable();
    }
}

bool ControlsCard::Consumes(const SDL_Event& e, bool imguiWantsMouse) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            pressTaken_ = imguiWantsMouse;
            return pressTaken_;
        case SDL_MOUSEBUTTONUP: {
            // The release goes where its press went, so a widget pressed in the game is let go.
            const bool taken = pressTaken_;
            pressTaken_ = false;
            return taken;
        }
        case SDL_MOUSEWHEEL:
            return imguiWantsMouse;
        default:
            return false;
    }
}

}  // namespace cl::frontend
