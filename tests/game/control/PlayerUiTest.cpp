#include <gtest/gtest.h>

#include "game/control/Player.h"
#include "game/core/FlowFixture.h"

namespace game::testing {
namespace {

/// The real scene's UI in front of a level's carrier.
class PlayerUiTest : public FlowFixture {
protected:
    void SetUp() override {
        FlowFixture::SetUp();
        Build({Level("L0")}, Level("Guide"));
        Frames(1);
        player = scene.FindFirst<Player>();
        ASSERT_NE(player, nullptr);
        // As after a first landing.
        player->isCanOperated = true;
    }

    Player* player = nullptr;
};

TEST_F(PlayerUiTest, APressOnTheUiNeverStartsAnAim) {
    // The guide tap starts the level; being over the UI, it is no press for the carrier.
    input.Press(kGuideAt);
    Frames(1);
    ASSERT_TRUE(GameState::IsStateStart());
    EXPECT_FALSE(player->GetInputDown());
    // Held and dragged off the element, it is still not seen.
    input.MoveTo(kNoUiAt);
    Frames(2);
    EXPECT_FALSE(player->GetInputDown());
    input.Release();
    Frames(1);

    input.Press(kNoUiAt);
    Frames(1);
    EXPECT_TRUE(player->GetInputDown()) << "a press outside the UI is held";
    input.Release();
    Frames(1);
    EXPECT_FALSE(player->GetInputDown());
}

}  // namespace
}  // namespace game::testing
