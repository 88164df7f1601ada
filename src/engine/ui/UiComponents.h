#pragma once

namespace th {

class ComponentRegistry;

/// Registers the UI layer's designer-visible components by class name: Canvas, RectTransform, Image,
/// Text, Button, EventSystem, GraphicRaycaster.
void RegisterUiComponents(ComponentRegistry& registry);

}  // namespace th
