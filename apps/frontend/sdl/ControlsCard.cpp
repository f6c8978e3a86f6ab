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

void ControlsCard::Draw(Where where, KeyBindings& bindings, const CanvasMapping& mapping,
                        const Fonts& fonts, int controllers, bool fullscreen) {
    if (where == Where::Hidden) {
        drawn_.reset();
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
        if (settings_) {
            DrawSettings(bindings, fullscreen);
        } else {
            DrawControls(bindings, controllers);
        }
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
    // One button per key, so changing one leaves the action's other keys as they are; an
    // action with one key or none offers a button for another.
    const float keyWidth = ImGui::GetWindowWidth() * 0.2f;
    for (int i = 0; i < kActionCount; ++i) {
        const Action a = Action(i);
        ImGui::PushID(i);
        const std::vector<SDL_Keycode>& keys = bindings.KeysFor(a);
        const size_t slots = std::max<size_t>(keys.size() + 1, 2);
        for (size_t slot = 0; slot < slots; ++slot) {
            ImGui::PushID(int(slot));
            const bool waiting = waiting_ == KeySlot{a, slot};
            const std::string label = waiting              ? std::string("...")
                                      : slot < keys.size() ? SDL_GetKeyName(keys[slot])
                                                           : std::string("+");
            if (ImGui::Button(label.c_str(), ImVec2(keyWidth, 0.0f))) {
                WaitForKey(a, slot);
            }
            ImGui::SameLine();
            ImGui::PopID();
        }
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
                    bindings.Bind(waiting_->action, waiting_->slot, e.key.keysym.sym);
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

void ControlsCard::WaitForKey(Action a, size_t slot) {
    waiting_ = KeySlot{a, slot};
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
