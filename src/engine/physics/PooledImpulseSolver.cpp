/*
 * Reserves room in the solver's scratch arrays before passing each group on to Bullet unchanged,
 * so Bullet's own sizing finds the capacity already there.
 */
#include "engine/physics/PooledImpulseSolver.h"

#include <algorithm>

namespace th {
namespace {

// Raises capacity only; size and contents stay. From a capacity of 100, a need of 101 reserves
// 200, while a need of 500 reserves exactly 500.
template <class T>
void Headroom(btAlignedObjectArray<T>& array, int needed) {
    if (array.capacity() < needed) {
        array.reserve(std::max(needed, 2 * array.capacity()));
    }
}

}  // namespace

btScalar PooledImpulseSolver::solveGroup(btCollisionObject** bodies, int numBodies,
                                         btPersistentManifold** manifolds, int numManifolds,
                                         btTypedConstraint** constraints, int numConstraints,
                                         const btContactSolverInfo& info, btIDebugDraw* debugDrawer,
                                         btDispatcher* dispatcher) {
    // A manifold holds at most 4 contacts, each with up to 2 friction directions.
    const int contacts = 4 * numManifolds;
    // One entry beyond the bodies, for the solver body Bullet shares among static objects.
    Headroom(m_tmpSolverBodyPool, numBodies + 1);
    Headroom(m_orderTmpConstraintPool, contacts);
    // 10 manifolds give 40 contact entries and 80 friction entries.
    Headroom(m_orderFrictionConstraintPool, 2 * contacts);
    Headroom(m_tmpConstraintSizesPool, numConstraints);
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds,
                                                           constraints, numConstraints, info, debugDrawer,
                                                           dispatcher);
}

}  // namespace th
