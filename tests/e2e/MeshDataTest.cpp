/*
 * Checks the generated meshes as plain vertex and index data. Each test builds its own meshes and
 * shares no state with the others. ExpectWellFormed carries the checks common to the drawn shapes
 * and the figures, and its callers then add what is particular to a mesh: size, triangle count or
 * body parts. The built-in shapes go through their own loop, which tests indices, normals and
 * bounds but not winding.
 */
#include "engine/render/MeshData.h"

#include "engine/render/FigureMesh.h"

#include <cmath>
#include <string>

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
        // An empty index list would pass everything up to the bounds checks, since 0 % 3 is 0 and
        // the loop over it never runs.
        ASSERT_FALSE(m.indices.empty()) << row.name;
        EXPECT_EQ(m.indices.size() % 3, 0u) << row.name;
        for (uint32_t i : m.indices) {
            ASSERT_LT(i, m.vertices.size()) << row.name;
        }
        for (const MeshData::Vertex& v : m.vertices) {
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << row.name;
        }
        // The difference of the bounds is the size and their sum is twice the centre. A capsule
        // from y = -1 to 1 gives 2 and 0.
        const glm::vec3 lo = m.BoundsMin(), hi = m.BoundsMax();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis] - lo[axis], row.size[axis], 1e-4f) << row.name << " axis " << axis;
            EXPECT_NEAR(hi[axis] + lo[axis], 0.0f, 1e-4f) << row.name << " is centred, axis " << axis;
        }
    }
}

TEST(MeshDataTest, UnknownNamesAreEmpty) {
    EXPECT_TRUE(MeshData::Builtin("soldier").vertices.empty());
    // With no vertices the bounds must come out as exactly zero, not as the starting extreme of a
    // search.
    EXPECT_EQ(MeshData::Builtin("soldier").BoundsMax(), glm::vec3(0.0f));
}

/// Every index in range, unit normals, and every triangle wound counter-clockwise seen from where its
/// corners' normals point: the renderer culls the back faces of closed meshes, so a wrong winding
/// would cut holes into them.
void ExpectWellFormed(const MeshData& m, const std::string& name) {
    // A failed ASSERT returns from this helper only; the calling test carries on with the same
    // mesh.
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    for (uint32_t i : m.indices) {
        ASSERT_LT(i, m.vertices.size()) << name;
    }
    for (const MeshData::Vertex& v : m.vertices) {
        ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
    }
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshData::Vertex& a = m.vertices[m.indices[t]];
        const MeshData::Vertex& b = m.vertices[m.indices[t + 1]];
        const MeshData::Vertex& c = m.vertices[m.indices[t + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise. Corners
        // (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and with normals along +z the dot product is 3;
        // swapping two corners makes it -3. A triangle without area gives 0 and fails too.
        const glm::vec3 facing = glm::cross(b.position - a.position, c.position - a.position);
        EXPECT_GT(glm::dot(facing, a.normal + b.normal + c.normal), 0.0f) << name << " triangle " << t / 3;
    }
}

TEST(MeshDataTest, DrawnShapesAreClosedOutwardAndAsLargeAsDocumented) {
    const struct {
        const char* name;
        MeshData mesh;
        size_t triangles;
        glm::vec3 size;
    } table[] = {
        {"gem", MeshData::Gem(), 48, {1, 1, 1}},
        {"ball", MeshData::Ball(), 20, {1, 1, 1}},
    };
    for (const auto& row : table) {
        ExpectWellFormed(row.mesh, row.name);
        EXPECT_EQ(row.mesh.TriangleCount(), row.triangles) << row.name;
        const glm::vec3 size = row.mesh.BoundsMax() - row.mesh.BoundsMin();
        for (int axis = 0; axis < 3; ++axis) {
            // An icosahedron's corners do not lie on the axes: it spans 0.85 of its 1 m width there.
            EXPECT_NEAR(size[axis], row.size[axis], 0.16f) << row.name << " axis " << axis;
        }
    }
    const MeshData grid = MeshData::Grid(8);
    // 8 x 8 cells of two triangles make 128, and neighbouring cells share their corners, hence 81
    // vertices.
    EXPECT_EQ(grid.TriangleCount(), 2u * 8 * 8);
    EXPECT_EQ(grid.vertices.size(), 9u * 9);
}

TEST(MeshDataTest, FiguresAreLowPolyPeopleWhosePartsAreNamed) {
    for (const auto style :
         {FigureMesh::Style::Soldier, FigureMesh::Style::Boss, FigureMesh::Style::SoldierFar}) {
        const MeshData m = FigureMesh::Build(style);
        const std::string name = style == FigureMesh::Style::Soldier ? "soldier"
                                 : style == FigureMesh::Style::Boss  ? "boss"
                                                                     : "far soldier";
        ExpectWellFormed(m, name);
        // Standing on y = 0, about as tall as the soldier's collider (0.66 m), horns aside.
        EXPECT_NEAR(m.BoundsMin().y, 0.0f, 1e-4f) << name;
        EXPECT_NEAR(m.BoundsMax().y, 0.7f, 0.1f) << name;
        bool seen[6] = {};
        for (const MeshData::Vertex& v : m.vertices) {
            const int part = static_cast<int>(v.part);
            // The part is stored as a float, so casting back rejects fractions: 2.5 becomes 2 and
            // no longer matches. This must stop the test before `seen` is indexed out of range.
            ASSERT_TRUE(part >= 0 && part < 6 && static_cast<float>(part) == v.part) << name;
            seen[part] = true;
            // Legs hang below the hips; arms hang from the shoulders.
            if (part == FigureMesh::kLeftLeg || part == FigureMesh::kRightLeg) {
                EXPECT_LE(v.position.y, FigureMesh::kHipHeight + 0.02f) << name;
            }
            if (part == FigureMesh::kLeftArm || part == FigureMesh::kRightArm) {
                EXPECT_LE(v.position.y, FigureMesh::kShoulderHeight + 0.02f) << name;
                // Comparing two truths tests both sides at once: left arm vertices need x below 0,
                // right arm vertices x of 0 or more.
                EXPECT_EQ(v.position.x < 0.0f, part == FigureMesh::kLeftArm) << name;
            }
        }
        for (int part = 0; part < 6; ++part) {
            EXPECT_TRUE(seen[part]) << name << " has no part " << part;
        }
    }
    EXPECT_LE(FigureMesh::Build(FigureMesh::Style::Soldier).TriangleCount(), 200u);
    EXPECT_LE(FigureMesh::Build(FigureMesh::Style::SoldierFar).TriangleCount(), 80u);
}

}  // namespace
}  // namespace th
