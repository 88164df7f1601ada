#pragma once

#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace th {

/// Bullet's sequential impulse solver, with its per-step scratch arrays grown by doubling. Bullet sizes
/// some of them to exactly the count of the moment, so a crowd whose contact count creeps up to new highs
/// would reallocate now and then in the middle of play; doubling makes that a handful of times overall.
class PooledImpulseSolver final : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                        btDispatcher* dispatcher) override;
};

}  // namespace th
