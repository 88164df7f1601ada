/*
 * Fills the caller's registry with the game's component types, each under a hand-written string
 * equal to its class name. Two lines break the pattern: CarrierUpgrade supplies an upgrade step,
 * and Jump registers without being handed the registry.
 */
#include "game/GameComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/control/CameraFollow.h"
#include "game/control/CarrierGround.h"
#include "game/control/CarrierUpgrade.h"
#include "game/control/Guide.h"
#include "game/control/GuideUI.h"
#include "game/control/Player.h"
#include "game/control/Pointer.h"
#include "game/control/ShootPoint.h"
#include "game/core/GameManager.h"
#include "game/core/LevelItem.h"
#include "game/core/LevelManager.h"
#include "game/encounters/Boss.h"
#include "game/encounters/CoinCollect.h"
#include "game/encounters/Diamond.h"
#include "game/encounters/DieEffect.h"
#include "game/encounters/EnemyGroup.h"
#include "game/encounters/FightSystem.h"
#include "game/encounters/HitFlash.h"
#include "game/encounters/MultipleAddByUI.h"
#include "game/encounters/MultipleArea.h"
#include "game/encounters/MultipleUI.h"
#include "game/platforms/BossPlatfrom.h"
#include "game/platforms/Platform.h"
#include "game/services/AudioManager.h"
#include "game/services/BGMManager.h"
#include "game/services/DragObject.h"
#include "game/services/DragUI.h"
#include "game/services/Jietu.h"
#include "game/services/PoolMananger.h"
#include "game/services/SFXManager.h"
#include "game/services/SlideGesture.h"
#include "game/services/SoundBtnUI.h"
#include "game/services/Tools.h"
#include "game/services/VibratorBtnUI.h"
#include "game/services/VibratorManager.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/Jump.h"
#include "game/troops/People.h"
#include "game/troops/PeopleTroops.h"
#include "game/ui/BossHealthBar.h"
#include "game/ui/CoverPanel.h"
#include "game/ui/EffectSet.h"
#include "game/ui/GateSign.h"
#include "game/ui/HudLayout.h"
#include "game/ui/LiveCountLabel.h"
#include "game/ui/ShowText.h"
#include "game/ui/TextModeEffect.h"
#include "game/ui/UIManager.h"

namespace game {

void RegisterGameComponents(th::ComponentRegistry& registry) {
    // The unusual spelling is part of the name, as with AnimatorContrl and BossPlatfrom below: a
    // different string here would register a different name.
    registry.Register<PoolMananger>("PoolMananger");
    registry.Register<CarrierGround>("CarrierGround");
    // Passes on the value Step() returns, with neither a type nor a name, so this line makes no
    // CarrierUpgrade component available by name.
    registry.AddUpgrade(CarrierUpgrade::Step());
    registry.Register<VibratorManager>("VibratorManager");
    registry.Register<AudioManager>("AudioManager");
    registry.Register<BGMManager>("BGMManager");
    registry.Register<SFXManager>("SFXManager");
    registry.Register<SoundBtnUI>("SoundBtnUI");
    registry.Register<Jietu>("Jietu");
    registry.Register<DragObject>("DragObject");
    registry.Register<DragUI>("DragUI");
    registry.Register<SlideGesture>("SlideGesture");
    registry.Register<Tools>("Tools");
    registry.Register<GameManager>("GameManager");
    registry.Register<LevelManager>("LevelManager");
    registry.Register<LevelItem>("LevelItem");
    // Needs a Camera on the same node, else Awake logs an error. Update does nothing until Init
    // has given it a target.
    registry.Register<CameraFollow>("CameraFollow");
    registry.Register<UIManager>("UIManager");
    registry.Register<ShowText>("ShowText");
    registry.Register<TextModeEffect>("TextModeEffect");
    registry.Register<GateSign>("GateSign");
    registry.Register<LiveCountLabel>("LiveCountLabel");
    registry.Register<BossHealthBar>("BossHealthBar");
    // CameraFollow::Init collects these panels once, so one created afterwards does not narrow the
    // camera's safe area until the next Init.
    registry.Register<CoverPanel>("CoverPanel");
    registry.Register<HudLayout>("HudLayout");
    registry.Register<EffectSet>("EffectSet");
    registry.Register<HitFlash>("HitFlash");
    registry.Register<VibratorBtnUI>("VibratorBtnUI");
    registry.Register<AnimatorContrl>("AnimatorContrl");
    // CameraFollow stops its search for labels at a node with this component, so text placed on or
    // under a soldier does not affect the framing.
    registry.Register<People>("People");
    registry.Register<PeopleTroops>("PeopleTroops");
    Jump::Register();
    registry.Register<Boss>("Boss");
    registry.Register<CoinCollect>("CoinCollect");
    registry.Register<Diamond>("Diamond");
    registry.Register<DieEffect>("DieEffect");
    registry.Register<EnemyGroup>("EnemyGroup");
    registry.Register<FightSystem>("FightSystem");
    registry.Register<MultipleArea>("MultipleArea");
    registry.Register<MultipleUI>("MultipleUI");
    registry.Register<MultipleAddByUI>("MultipleAddByUI");
    // CameraFollow looks for this on its target's own node; without it there is nothing to frame
    // and the target is followed at the plain offset.
    registry.Register<Player>("Player");
    registry.Register<Pointer>("Pointer");
    registry.Register<ShootPoint>("ShootPoint");
    registry.Register<Guide>("Guide");
    registry.Register<GuideUI>("GuideUI");
    // For a platform of type Boss, CameraFollow casts to this class to reach the boss node. If the
    // cast fails or the node is gone, only the platform's centre is framed.
    registry.Register<BossPlatfrom>("BossPlatfrom");
    registry.Register<Platform>("Platform");
}

}  // namespace game
