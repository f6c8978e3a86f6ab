#include "widgets/WidgetExport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/SceneBuilders.h"
#include "gl/SceneWalk.h"
#include "play/Session.h"
#include "support/EngineFixture.h"

namespace cl::frontend {
namespace {

// The main menu as the browser tests see it in a phone's landscape viewport: a tap at the centre
// of the exported PLAY rectangle lands on the PLAY button.
TEST(WidgetExportTest, TheMainMenusButtonsAreWhereATapFindsThem) {
    testing::TempDir dir;
    play::SessionOptions so;
    so.dataDir = dir.path().string();
    so.startScene = "MainMenu";
    play::Session session(so);
    std::string error;
    ASSERT_TRUE(session.Boot(error)) << error;
    for (int i = 0; i < 60; ++i) {
        session.engine().Step(1.0f / 60.0f);
    }
    SceneWalk walk;
    walk.Collect(session.engine());
    WidgetList widgets;
    widgets.Collect(walk.canvases);
    const CanvasMapping phone = CanvasMapping::ForWindow(844.0f, 390.0f);

    const nlohmann::json out = ExportWidgets(widgets, phone);
    ASSERT_EQ(out.size(), widgets.entries().size());
    const nlohmann::json* play = nullptr;
    for (const nlohmann::json& w : out) {
        if (w["name"] == content::names::kPlayButton) {
            play = &w;
        }
    }
    ASSERT_NE(play, nullptr) << out.dump(1);
    EXPECT_EQ((*play)["kind"], "button");
    EXPECT_TRUE((*play)["interactable"].get<bool>());
    const nlohmann::json& r = (*play)["rect"];
    const glm::vec2 centre{r["x"].get<float>() + r["w"].get<float>() / 2,
                           r["y"].get<float>() + r["h"].get<float>() / 2};
    EXPECT_GT(r["w"].get<float>(), 0.0f);
    EXPECT_LE(r["x"].get<float>() + r["w"].get<float>(), 844.0f);
    EXPECT_LE(r["y"].get<float>() + r["h"].get<float>(), 390.0f);
    const WidgetHit hit = widgets.HitTest(phone.ToReference(centre));
    ASSERT_NE(hit.button, nullptr);
    EXPECT_EQ(hit.button->gameObject().name(), content::names::kPlayButton);
}

}  // namespace
}  // namespace cl::frontend
