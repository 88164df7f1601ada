/*
 * Checks the texts that float in the world, and the boss's bar, against the game objects they
 * describe: a gate's sign, the counts over the crowd and the enemies, and the boss's health. Tests
 * change plain fields such as isDie and hp, run a frame, and read what the labels wrote, so the
 * labels are expected to look at their source as frames go by. The gate's sign differs: it is
 * written when the gate is switched on. BossHealthBarTest extends the common fixture with a bar
 * and one boss.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/encounters/Boss.h"
#include "game/encounters/EnemyGroup.h"
#include "game/encounters/MultipleArea.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/BossHealthBar.h"
#include "game/ui/GateSign.h"
#include "game/ui/LiveCountLabel.h"

namespace game {
namespace {

class WorldLabelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeActive();
        // The switch is static, so TearDown turns it back on for the tests that follow.
        th::Log::SetStderrEnabled(false);
    }
    void TearDown() override { th::Log::SetStderrEnabled(true); }

    /// A soldier as far as counting goes: a People on a bare node under `parent`.
    People* Soldier(th::Node* parent) { return scene.CreateNode("Soldier", parent)->AddComponent<People>(); }

    th::Scene scene;
};

TEST(GateSignText, ReadsAsWhatTheGateDoesToTheCrowd) {
    // The sign shows the effect, not the stored number, so taking away -4 reads "+4". The smallest
    // 32-bit value has no positive twin in 32 bits, as the largest is 2147483647, so showing it as
    // "+2147483648" needs a wider type.
    const struct {
        MultipleType type;
        int32_t value;
        const char* shown;
    } cases[] = {
        {MultipleType::Add, 5, "+5"},
        {MultipleType::Sub, 8, "-8"},
        {MultipleType::Multiply, 2, "x2"},
        {MultipleType::Add, 0, "+0"},
        {MultipleType::Add, -3, "-3"},
        {MultipleType::Sub, -4, "+4"},
        {MultipleType::Multiply, 0, "x0"},
        {MultipleType::Sub, INT32_MIN, "+2147483648"},
        {MultipleType::Add, INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GateSign::SignText(c.type, c.value), c.shown);
    }
}

TEST_F(WorldLabelsTest, AGateSignIsAWorldTextWrittenFromItsGate) {
    th::Node* gateNode = scene.CreateNode("Gate");
    gateNode->SetActive(false);
    auto* gate = gateNode->AddComponent<MultipleArea>();
    // Type and value are set while the gate is off, because the sign is checked straight after it
    // is switched on, with no frame in between.
    gate->multipleType = MultipleType::Multiply;
    gate->value = 3;
    th::Node* board = scene.CreateNode("GateText", gateNode);
    th::Node* signNode = scene.CreateNode("Sign", board);
    auto* text = signNode->AddComponent<th::Text>();
    text->fontSize = 30;
    signNode->AddComponent<GateSign>();
    gateNode->SetActive(true);

    EXPECT_EQ(text->text, "x3");
    EXPECT_TRUE(text->IsWorldSpace());
    // World text gets 0.02 units of line height for each point of font size here, so 30 gives 0.6.
    EXPECT_FLOAT_EQ(text->WorldLineHeight(), 0.6f);

    th::MemoryLogSink log;
    scene.CreateNode("Loose")->AddComponent<GateSign>();
    EXPECT_TRUE(log.HasPart("GateSign on 'Loose'"));
}

TEST_F(WorldLabelsTest, CrowdAndEnemyLabelsCountTheLivingAndClearAtNone) {
    th::Node* carrier = scene.CreateNode("Carrier");
    carrier->SetActive(false);
    auto* troops = carrier->AddComponent<PeopleTroops>();
    // The carrier's soldiers are put below it while it is off, and the size check further down
    // confirms that it found both.
    People* a = Soldier(carrier);
    People* b = Soldier(carrier);
    th::Node* crowdNode = scene.CreateNode("CrowdCount", carrier);
    auto* crowdText = crowdNode->AddComponent<th::Text>();
    auto* crowd = crowdNode->AddComponent<LiveCountLabel>();
    carrier->SetActive(true);

    th::Node* enemies = scene.CreateNode("Enemies");
    enemies->SetActive(false);
    People* e1 = Soldier(enemies);
    People* e2 = Soldier(enemies);
    Soldier(enemies);
    enemies->AddComponent<EnemyGroup>();
    th::Node* enemyNode = scene.CreateNode("EnemyCount", enemies);
    auto* enemyText = enemyNode->AddComponent<th::Text>();
    auto* enemy = enemyNode->AddComponent<LiveCountLabel>();
    enemies->SetActive(true);

    scene.RunFrames(1);
    ASSERT_EQ(troops->peoples.size(), 2u);
    EXPECT_EQ(crowdText->text, "2");
    EXPECT_EQ(enemyText->text, "3");

    a->isDie = true;
    e1->isDie = true;
    scene.RunFrames(1);
    EXPECT_EQ(crowdText->text, "1");
    EXPECT_EQ(enemyText->text, "2") << "a group's count drops as its enemies die";

    // A text the label did not change is left alone: the label writes only on a new count.
    enemyText->text = "kept";
    scene.RunFrames(1);
    EXPECT_EQ(enemyText->text, "kept");

    b->isDie = true;
    e2->isDie = true;
    // The third enemy was made without keeping a pointer, so it is reached through its group; the
    // other two are the ones already marked dead.
    enemies->GetComponent<EnemyGroup>()->Peoples()[2]->isDie = true;
    scene.RunFrames(1);
    // A count of zero clears the text instead of writing "0", while Shown still returns 0.
    EXPECT_EQ(crowdText->text, "");
    EXPECT_EQ(enemyText->text, "");
    EXPECT_EQ(crowd->Shown(), 0);
    EXPECT_EQ(enemy->Shown(), 0);
}

class BossHealthBarTest : public WorldLabelsTest {
protected:
    void SetUp() override {
        WorldLabelsTest::SetUp();
        th::Node* barNode = scene.CreateNode("BossBar");
        barNode->SetActive(false);
        frame = scene.CreateNode("Frame", barNode);
        fill = scene.CreateNode("Fill", frame)->AddComponent<th::Image>();
        title = scene.CreateNode("Title", frame)->AddComponent<th::Text>();
        bar = barNode->AddComponent<BossHealthBar>();
        bar->frame = frame;
        bar->fill = fill;
        bar->title = title;
        barNode->SetActive(true);
        // The boss is made apart from the bar and is not handed to it, so the bar has to find it
        // in the scene by itself.
        boss = scene.CreateNode("Boss")->AddComponent<Boss>();
        boss->hp = 4.0f;
    }

    th::Node* frame = nullptr;
    th::Image* fill = nullptr;
    th::Text* title = nullptr;
    BossHealthBar* bar = nullptr;
    Boss* boss = nullptr;
};

TEST_F(BossHealthBarTest, TheBarShowsFromTheFirstContactAndShrinksWithEveryHit) {
    // Several frames pass with a boss present but not fighting, which shows that its presence
    // alone does not open the bar.
    scene.RunFrames(5);
    EXPECT_FALSE(frame->ActiveSelf()) << "no bar before the fight";

    boss->isAttack = true;
    scene.RunFrames(1);
    EXPECT_TRUE(frame->ActiveSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    EXPECT_EQ(title->text, "BOSS 4/4");

    float last = fill->fillAmount;
    for (int hit = 1; hit <= 3; ++hit) {
        // One point of four per hit, so the fill goes 0.75, 0.5, 0.25 and the title counts 3/4,
        // 2/4, 1/4.
        boss->hp -= 1.0f;
        scene.RunFrames(1);
        EXPECT_LT(fill->fillAmount, last) << "hit " << hit;
        EXPECT_EQ(title->text, "BOSS " + std::to_string(4 - hit) + "/4");
        last = fill->fillAmount;
    }
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);

    boss->hp = 0.0f;
    // Death is a separate flag from the health, and the title changes to "DEFEATED" in the frame
    // that sees it set.
    boss->isDie = true;
    scene.RunFrames(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.0f);
    EXPECT_EQ(title->text, "DEFEATED");
    EXPECT_TRUE(frame->ActiveSelf()) << "the empty bar stays while the boss falls";

    scene.Destroy(&boss->GetNode());
    scene.RunFrames(2);
    EXPECT_FALSE(frame->ActiveSelf()) << "gone with its boss";
}

TEST_F(BossHealthBarTest, TheNextLevelsBossGetsAFullBarAndItsOwnTitle) {
    // The first boss is beaten at once, which leaves an empty fill and "DEFEATED" behind for the
    // next boss to replace.
    boss->isAttack = true;
    boss->isDie = true;
    boss->hp = 0.0f;
    scene.RunFrames(1);
    scene.Destroy(&boss->GetNode());
    scene.RunFrames(1);

    Boss* next = scene.CreateNode("NextBoss")->AddComponent<Boss>();
    next->hp = 10.0f;
    next->isAttack = true;
    // The new boss is not expected on the bar in the very next frame; the bar has 31 frames to
    // find it and take 10 as its full health.
    scene.RunFrames(31);
    EXPECT_TRUE(frame->ActiveSelf());
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
    EXPECT_EQ(title->text, "BOSS 10/10");
}

// The number over the boss is the one on its bar: whole health points left, rounded up, and nothing
// once the boss is dead or gone.
TEST_F(BossHealthBarTest, TheHealthOverTheBossIsTheBarsNumberAndGoesWithTheBoss) {
    // The label sits below the boss's own node and uses the same component as the crowd and enemy
    // counts; here it shows health instead of heads.
    th::Node* labelNode = scene.CreateNode("Health", &boss->GetNode());
    auto* text = labelNode->AddComponent<th::Text>();
    labelNode->AddComponent<LiveCountLabel>();
    struct {
        float hp;
        const char* shown;
    } cases[] = {{4.0f, "4"}, {2.5f, "3"}, {1.0f, "1"}, {0.0f, ""}, {-3.0f, ""}, {3e10f, "2147483520"}};
    for (const auto& c : cases) {
        boss->hp = c.hp;
        scene.RunFrames(1);
        EXPECT_EQ(text->text, c.shown) << c.hp;
    }
    // Health is already down to 3 when the fight starts, yet the title reads 3/4: the full value
    // is not taken at first contact, and the huge last row did not raise it.
    boss->hp = 3.0f;
    boss->isAttack = true;
    scene.RunFrames(1);
    EXPECT_EQ(text->text, "3");
    EXPECT_EQ(title->text, "BOSS 3/4");
    // Health stays at 3 here, so the label must go blank because of the flag alone.
    boss->isDie = true;
    scene.RunFrames(1);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(title->text, "DEFEATED");
}

}  // namespace
}  // namespace game
