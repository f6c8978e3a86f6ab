#include "Overlays.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <sstream>

#include "platform/ads/AdService.h"
#include "platform/prefs/PrefStore.h"

namespace cl::frontend {

bool Overlays::Init(const Fonts& fonts, std::string& error) {
    fonts_ = fonts;
    painter_ = std::make_unique<WidgetPainter>(fonts_);
    renderer_ = std::make_unique<WidgetRenderer>();
    if (!renderer_->Init(error)) {
        error = "the widget shaders do not build: " + error;
        return false;
    }
    // One nearly invisible frame into one pixel (ImGui leaves out shapes of alpha 0), so a software
    // driver builds a shader variant for each way the widgets are drawn now rather than in the
    // first frame that shows one: an opaque fill, a blended one and text, clipped as well, drawn
    // directly and through a layer.
    ImGui_ImplOpenGL3_NewFrame();
    if (platformNewFrame) {
        platformNewFrame();
    }
    ImGui::NewFrame();
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 0, 255));
    dl->PushClipRect(ImVec2(0, 0), ImVec2(1, 1));
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(1, 1), IM_COL32(0, 0, 0, 1));
    dl->AddText(ImVec2(0, 0), IM_COL32(0, 0, 0, 1), "Ag");
    dl->PopClipRect();
    ImGui::Render();
    renderer_->WarmUp(*ImGui::GetDrawData());
    return true;
}

void Overlays::Prepare(Engine& engine, const WidgetList& widgets, const PointerInput& pointers,
                       const AdOverlay& overlay, glm::vec2 mouse, bool mouseInside, glm::vec2 size,
                       glm::ivec2 drawable) {
    ImGui_ImplOpenGL3_NewFrame();
    if (platformNewFrame) {
        platformNewFrame();
    }
    ImGui::NewFrame();
    const CanvasMapping mapping = CanvasMapping::ForWindow(size.x, size.y);
    const SimulatedAdService& ads = Ads(engine);
    WidgetHit hover;
    const glm::vec2 mouseRef = mapping.ToReference(mouse);
    if (mouseInside && !overlay.Captures(ads, mouseRef)) {
        hover = widgets.HitTest(mouseRef);
    }
    painter_->Paint(ImGui::GetBackgroundDrawList(), widgets, mapping, pointers, hover);
    if (drawCards) {
        drawCards(mapping);
    }
    overlay.Paint(ImGui::GetForegroundDrawList(), fonts_, ads, mapping, size);
    if (renderer_->checkFrames && checkFailure_.empty()) {
        // Named now: by the time a failure is told, a step may have destroyed the object.
        partNames_.clear();
        partNames_[ImGui::GetBackgroundDrawList()] = "the widgets' list before its first widget";
        partNames_[ImGui::GetForegroundDrawList()] = "the ad overlays and notices";
        for (const WidgetEntry& e : widgets.entries()) {
            std::string path = e.object->name();
            for (const GameObject* o = e.object->parent(); o != nullptr; o = o->parent()) {
                path = o->name() + "/" + path;
            }
            if (e.text != nullptr) {
                path += " \"" + e.text->text + "\"";
            }
            partNames_[e.object] = path;
        }
    }
    if (const PrefStore* prefs = engine.FindSystem<PrefStore>(); prefs && prefs->saveFailed()) {
        // Until a save succeeds: the player must know that progress is not being kept.
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        const float h = 40.0f * mapping.scale;
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(size.x, h), IM_COL32(140, 24, 24, 235));
        DrawTextIn(dl, fonts_, prefs->notice(), 22.0f * mapping.scale, ImVec2(8, 0),
                   ImVec2(size.x - 8, h), TextAlign::Center, IM_COL32_WHITE, true);
    }
    ImGui::Render();
    if (renderer_->checkFrames && checkFailure_.empty()) {
        const ImDrawData& data = *ImGui::GetDrawData();
        for (int l = 0; l < data.CmdListsCount; ++l) {
            const ImDrawList* list = data.CmdLists[l];
            if (!partNames_.contains(list) && list->_OwnerName != nullptr) {
                partNames_[list] = std::string("the ImGui window ") + list->_OwnerName;
            }
        }
    }
    renderer_->Prepare(*ImGui::GetDrawData(), drawable.x, drawable.y);
}

void Overlays::Draw() {
    if (!renderer_) {
        return;
    }
    renderer_->Draw();
    const WidgetRenderer::Mismatch* m = mismatch();
    if (m == nullptr || !checkFailure_.empty()) {
        return;
    }
    const auto name = partNames_.find(m->part);
    const auto colour = [](const uint8_t c[4]) {
        return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " +
               std::to_string(c[2]) + ", " + std::to_string(c[3]) + ")";
    };
    std::ostringstream out;
    out << "frame " << m->frame << ": ";
    if (m->part == nullptr) {
        out << "outside every part";
    } else {
        out << (name != partNames_.end() ? name->second : std::string("an unnamed part"))
            << (m->laid ? " (laid from the layer)" : " (drawn directly)");
    }
    out << " at pixel (" << m->x << ", " << m->y << ") is " << colour(m->drawn)
        << " but painted whole " << colour(m->whole) << "; " << m->pixels << " pixels differ";
    checkFailure_ = out.str();
}

void Overlays::CheckFrames(bool on) {
    if (renderer_) {
        renderer_->checkFrames = on;
    }
}

}  // namespace cl::frontend
