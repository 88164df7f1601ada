/*
 * Registers the neighbour list as a template, so each platform kind can add it to its own schema.
 */
#pragma once

#include "engine/core/Schema.h"
#include "game/platforms/BasePlatform.h"

namespace game {

template <class T>
void BasePlatform::DescribeBase(th::Schema<T>& s) {
    s.Field("_platforms", &BasePlatform::_platforms)
        .DistinctOtherNodes()
        .Doc("可选择的跳远的平台: neighbours, in selection tie-break order");
}

}  // namespace game
