#include "Overlays.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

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
    if (const PrefStore* prefs = engine.FindSystem<PrefStore>(); prefs && prefs->saveFailed()) {
        // Until a save succeeds: the player must know that progress is not being kept.
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        const float h = 40.0f * mapping.scale;
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(size.x, h), IM_COL32(140, 24, 24, 235));
        DrawTextIn(dl, fonts_, prefs->notice(), 22.0f * mapping.scale, ImVec2(8, 0),
                   ImVec2(size.x - 8, h), TextAlign::Center, IM_COL32_WHITE, true);
    }
    ImGui::Render();
    renderer_->Prepare(*ImGui::GetDrawData(), drawable.x, drawable.y);
}

}  // namespace cl::frontend
