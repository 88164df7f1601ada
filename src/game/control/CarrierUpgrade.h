#pragma once

#include <string>

#include "engine/core/DocumentUpgrade.h"

namespace game {

/// Brings carriers of the first inline level form up to date as a file loads: a node with a `Player`, a
/// dynamic `Rigidbody` and no `CarrierGround` (the form where the carrier, a dynamic body with a solid
/// sphere, was shoved by and shoved its own crowd). Such a carrier gets what the carrier template has:
/// a `CarrierGround` (added last, so the JSON paths of its other components stay as written), its
/// `Rigidbody` made kinematic without gravity, and its colliders made triggers. A `Player` with no body
/// or a kinematic one is not of that form and is left as written. Such a
/// level then plays as one composed from today's templates: the carrier stands on its platform, finds
/// its first platform by the ground query, and cannot soft-lock the level by never touching one.
class CarrierUpgrade {
public:
    CarrierUpgrade() = delete;

    /// The step, as registered with the component registry.
    static th::DocumentUpgrade Step();
    /// Rewrites every such carrier in `doc` (a template or a scene file); what it changed, or "".
    static std::string Apply(th::Json& doc);
};

}  // namespace game
