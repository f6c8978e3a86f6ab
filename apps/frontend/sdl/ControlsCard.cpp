#include "sdl/ControlsCard.h"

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

void ControlsCard::Draw(Where where, KeyBindings& bindings, const CanvasMapping& mapping,
                        const Fonts& fonts, int controllers, bool fullscreen) {
    if (where == Where::Hidden) {
        settings_ = false;
        waiting_.reset();
        return;
    }
    const glm::vec2 min = mapping.ToScreen(kCardMin);
    ImGui::SetNextWindowPos(ImVec2(min.x, min.y));
    ImGui::SetNextWindowSize(ImVec2(kCardWidth * mapping.scale, 0.0f));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(22, 27, 38, 235));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 14.0f * mapping.scale);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(12 * mapping.scale, 10 * mapping.scale));
    const ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("##controls", nullptr, flags)) {
        ImFont* font = fonts.regular != nullptr ? fonts.regular : ImGui::GetFont();
        ImGui::PushFont(font);
        ImGui::SetWindowFontScale(kTextSize * mapping.scale / font->FontSize);
        if (settings_) {
            DrawSettings(bindings, fullscreen);
        } else {
            DrawControls(bindings, controllers);
        }
        ImGui::PopFont();
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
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
    ImGui::Spacing();
    if (ImGui::Button("Settings", ImVec2(-1.0f, 0.0f))) {
        OpenSettings();
    }
}

void ControlsCard::DrawSettings(KeyBindings& bindings, bool fullscreen) {
    const ImVec4 accent(0.96f, 0.65f, 0.14f, 1.0f);
    ImGui::TextColored(accent, "Settings");
    ImGui::Separator();
    bool full = fullscreen;
    if (ImGui::Checkbox("Fullscreen", &full)) {
        fullscreenRequest_ = full;
    }
    ImGui::Separator();
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = Action(i);
        ImGui::PushID(i);
        const bool waiting = waiting_ == a;
        if (ImGui::Button(waiting ? "press a key" : bindings.KeysText(a).c_str(),
                          ImVec2(ImGui::GetWindowWidth() * 0.42f, 0.0f))) {
            WaitForKey(a);
        }
        ImGui::SameLine();
        ImGui::TextUnformatted(ActionLabel(a).data(),
                               ActionLabel(a).data() + ActionLabel(a).size());
        ImGui::PopID();
    }
    if (ImGui::Button("Default keys")) {
        bindings = KeyBindings::Defaults();
        waiting_.reset();
        Save(bindings);
    }
    ImGui::SameLine();
    if (ImGui::Button("Done", ImVec2(-1.0f, 0.0f))) {
        settings_ = false;
        waiting_.reset();
    }
    if (!status_.empty()) {
        ImGui::TextWrapped("%s", status_.c_str());
    }
}

bool ControlsCard::Consumes(const SDL_Event& e, KeyBindings& bindings, bool imguiWantsMouse) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!waiting_) {
                return false;
            }
            if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
                if (e.key.keysym.sym == SDLK_ESCAPE) {
                    status_.clear();
                } else {
                    bindings.Bind(*waiting_, e.key.keysym.sym);
                    Save(bindings);
                }
                waiting_.reset();
            }
            return true;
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

void ControlsCard::WaitForKey(Action a) {
    waiting_ = a;
    status_ = "Press a key for " + std::string(ActionLabel(a)) + " (Esc: keep)";
}

std::optional<bool> ControlsCard::TakeFullscreenRequest() {
    const std::optional<bool> r = fullscreenRequest_;
    fullscreenRequest_.reset();
    return r;
}

void ControlsCard::Save(const KeyBindings& bindings) {
    if (bindingsFile_.empty()) {
        status_ = "Kept for this run (no data folder)";
        return;
    }
    std::string error;
    if (bindings.Save(bindingsFile_, error)) {
        status_ = "Saved";
    } else {
        status_ = "Not saved: " + error;
        Log::Warning("Key bindings: ", error);
    }
}

}  // namespace cl::frontend
