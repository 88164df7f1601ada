/*
 * Writes sky and fog straight into the shared current RenderSettings, keeping no earlier value
 * that could be restored.
 */
#include "game/services/Tools.h"

#include <utility>

#include "engine/render/RenderSettings.h"

namespace game {

void Tools::ChangeScenceSkyBox(std::string material) {
    th::RenderSettings::Current().skybox = std::move(material);
}

void Tools::ChangeScenceFog(bool isOpen, th::Color color) {
    th::RenderSettings& settings = th::RenderSettings::Current();
    settings.fog = isOpen;
    settings.fogColor = color;
}

}  // namespace game
