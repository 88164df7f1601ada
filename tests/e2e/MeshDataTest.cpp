#include "engine/render/MeshData.h"

#include <cmath>

#include <gtest/gtest.h>

namespace th {
namespace {

TEST(MeshDataTest, BuiltinShapesHaveTheirDocumentedSizes) {
    const struct {
        const char* name;
        glm::vec3 size;
    } table[] = {
        {"cube", {1, 1, 1}},    {"cylinder", {1, 1, 1}}, {"sphere", {1, 1, 1}},
        {"capsule", {1, 2, 1}}, {"plane", {1, 0, 1}},
    };
    for (const auto& row : table) {
        const MeshData m = MeshData::Builtin(row.name);
        ASSERT_FALSE(m.indices.empty()) << row.name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << row.name;
        for (uint32_t i : m.indices) {
            ASSERT_LT(i, m.vertices.size()) << row.name;
        }
        for (const MeshData::Vertex& v : m.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << row.name;
        }
        const glm::vec3 lo = m.BoundsMin(), hi = m.BoundsMax();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis] - lo[axis], row.size[axis], 1e-4f) << row.name << " axis " << axis;
            EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-4f) << row.name << " is centred, axis " << axis;
        }
    }
}

TEST(MeshDataTest, UnknownNamesAreEmpty) {
    EXPECT_TRUE(MeshData::Builtin("soldier").vertices.empty());
    EXPECT_EQ(MeshData::Builtin("soldier").BoundsMax(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace th
