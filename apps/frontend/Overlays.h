#pragma once
// What is drawn over the 3D scene: the game's widgets (WidgetPainter, with the hover highlight
// under the mouse) and the ad overlays on top, through ImGui's draw lists and the one-buffer
// WidgetRenderer.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "gl/WidgetRenderer.h"
#include "platform/core/Engine.h"
#include "widgets/AdOverlay.h"
#include "widgets/PointerInput.h"
#include "widgets/WidgetLayout.h"
#include "widgets/WidgetPainter.h"

namespace cl::frontend {

class Overlays {
public:
    // Needs the ImGui context with its fonts and a current OpenGL context.
    [[nodiscard]] bool Init(const Fonts& fonts, std::string& error);

    // Paints one frame's widgets and ad overlays and prepares them for drawing, before the scene
    // is drawn (WidgetRenderer::Prepare). `mouse` is in window points, `size` the window in
    // points, `drawable` in pixels.
    void Prepare(Engine& engine, const WidgetList& widgets, const PointerInput& pointers,
                 const AdOverlay& overlay, glm::vec2 mouse, bool mouseInside, glm::vec2 size,
                 glm::ivec2 drawable);
    // Draws what Prepare painted, over the scene.
    void Draw();

    // The host's ImGui platform backend, called before each ImGui frame (display size, input).
    std::function<void()> platformNewFrame;
    // ImGui windows of the window's own (the controls card), drawn above the widgets.
    std::function<void(const CanvasMapping&)> drawCards;

    [[nodiscard]] int drawCalls() const { return renderer_ ? renderer_->drawCalls() : 0; }
    void Release() { renderer_.reset(); }

    // Checking (WidgetRenderer::checkFrames): each frame is also painted whole and compared with
    // what was drawn. Once one differed, CheckFailure() names the frame, the first part that
    // differs (the widget's object, by name and path) and its pixel; empty until then.
    void CheckFrames(bool on);
    [[nodiscard]] const std::string& CheckFailure() const { return checkFailure_; }
    [[nodiscard]] long checkedFrames() const { return renderer_ ? renderer_->checkedFrames() : 0; }
    [[nodiscard]] const WidgetRenderer::Mismatch* mismatch() const {
        return renderer_ && renderer_->mismatch() ? &*renderer_->mismatch() : nullptr;
    }

private:
    Fonts fonts_;
    // While checking: what each part's key is, named as Prepare painted it.
    std::unordered_map<const void*, std::string> partNames_;
    std::string checkFailure_;
    std::unique_ptr<WidgetPainter> painter_;
    std::unique_ptr<WidgetRenderer> renderer_;
};

}  // namespace cl::frontend
