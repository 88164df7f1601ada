/*
 * Gives the schema the text names of the capsule axis and the rigidbody constraints, which the
 * component descriptions need for their enum fields. Each specialization is a constexpr table
 * pairing a name with its value.
 */
#pragma once

#include "engine/core/Schema.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace th {

// Serves the capsule's "direction" field, which takes one of these names.
template <>
struct EnumTraits<CapsuleDirection> {
    static constexpr EnumEntry<CapsuleDirection> entries[] = {
        {"X", CapsuleDirection::X},
        {"Y", CapsuleDirection::Y},
        {"Z", CapsuleDirection::Z},
    };
};

// Group names stand beside the single axes, so "FreezeRotation" can be written instead of its
// three axis names.
template <>
struct EnumTraits<RigidbodyConstraints> {
    static constexpr EnumEntry<RigidbodyConstraints> entries[] = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
};

}  // namespace th
