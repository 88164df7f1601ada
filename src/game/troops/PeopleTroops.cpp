#include "game/troops/PeopleTroops.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Schema.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "game/core/Data.h"
#include "game/core/GameRandom.h"
#include "game/encounters/FightSystem.h"
#include "game/services/DevKeys.h"
#include "game/troops/AnimatorContrl.h"
#include "game/troops/Layering.h"

namespace game {
namespace {

// Both ends included, as designers read "within r of the centre".
float UniformInclusive(float lo, float hi) {
    std::uniform_real_distribution<float> dist(lo, std::nextafter(hi, std::numeric_limits<float>::max()));
    return dist(GameRandom::Engine());
}

// The spacing when the crowd has nobody to measure, m.
constexpr float kDefaultSpacing = 0.32f;

// New soldiers switched on and placed in the frame they join, and in each frame after it while more wait:
// a thousand new soldiers take a few frames to appear, none of them costing a spike.
constexpr size_t kArrivalsPerFrame = 200;
// Soldiers expected are made within this many frames (a jump lasts 60), at least this many a frame.
constexpr int kReserveFrames = 40;
constexpr int kReserveLeast = 4;

// Crowd sizes are 32-bit signed values; their difference wraps rather than being undefined.
int32_t WrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void PeopleTroops::Describe(th::Schema<PeopleTroops>& s) {
    s.Field("peoplePerfab", &PeopleTroops::peoplePerfab).Doc("soldier template; carries People");
    s.Field("creatCount", &PeopleTroops::creatCount).Min(0).Doc("soldiers the debug key P creates");
}

void PeopleTroops::Awake() {
    // Room for the largest crowd: growing it in play allocates nothing per frame.
    peoples.reserve(static_cast<size_t>(Data::CROWD_LIMIT));
    _formation.Reserve(static_cast<size_t>(Data::CROWD_LIMIT));
    std::vector<People*> found;
    GetNode().GetComponentsInChildren<People>(found);
    for (People* people : found) {
        Adopt(people);
    }
}

void PeopleTroops::Start() {
    if (FightSystem* fight = FightSystem::Instance()) {
        fight->peopleTroops = this;
    }
}

void PeopleTroops::Update() {
    if (DevKeys::KeyDown(GetScene().GetInput(), th::Key::P)) {
        Creat(creatCount);
    }
    if (Arrive(kArrivalsPerFrame) > 0) {
        Place();
    }
    _reserve.Fill(GetScene(), peoplePerfab, GetNode());
}

void PeopleTroops::Expect(int32_t total) {
    const int32_t goal = std::min(total, Data::CROWD_LIMIT) - GetBaseCount();
    _reserve.SetGoal(goal > 0 ? static_cast<size_t>(goal) : 0u, kReserveFrames, kReserveLeast);
}

void PeopleTroops::FixedUpdate() {
    if (!_isRiding) {
        _formation.Step(peoples, _footing, th::PhysicsWorld::kFixedStep);
    }
}

void PeopleTroops::Adopt(People* people) {
    peoples.emplace_back(people);
    people->_peopleTroops = this;
    people->SetInFormation(true);
    people->SetCarried(_isRiding);
}

void PeopleTroops::SetRiding(bool riding) {
    _isRiding = riding;
    if (riding) {
        _footing = Footing();
    }
    for (size_t i = 0; i < peoples.size(); ++i) {
        if (People* people = peoples[i].Get()) {
            people->SetCarried(riding);
        }
    }
}

void PeopleTroops::AutoSetRadis(int32_t count) {
    if (count <= 3) {
        _radis = 0.3f;
    } else {
        _radis = std::min(1.0f, 0.3f + 0.01f * static_cast<float>(count - 4));
    }
}

void PeopleTroops::Creat(int32_t num) {
    if (num > Data::CROWD_LIMIT - GetBaseCount()) {
        th::Log::Warning("PeopleTroops '" + GetNode().Name() + "': " + std::to_string(num) +
                         " more soldiers would pass the crowd limit of " + std::to_string(Data::CROWD_LIMIT));
        num = std::max(0, Data::CROWD_LIMIT - GetBaseCount());
    }
    AutoSetRadis(num);
    const glm::vec3 p = GetTransform().Position();
    // A crowd larger than its footing's top stands in layers (see `Formation`): each new soldier takes
    // the free spot of its own layer nearest to its random point, so no two bodies appear in one place
    // and a packed crowd does not search the whole platform for room.
    float footRadius = 0.0f;
    for (const th::Ref<People>& ref : peoples) {
        if (const People* people = ref.Get()) {
            footRadius = std::max(footRadius, people->FootRadius());
        }
    }
    // The crowd as it will stand once they have joined: its size and layers (see `Layering`).
    const Layering layering(_footing, footRadius > 0.0f ? footRadius : 0.5f * kDefaultSpacing,
                            peoples.size() + static_cast<size_t>(std::max(num, 0)));
    if (num > 0) {
        // Soldiers still waiting to appear take their spots before any new one looks for room.
        Arrive(SIZE_MAX);
        // Room for the spots is taken when first needed: a crowd that never grows holds none.
        _spots.Reserve(peoples.size() + static_cast<size_t>(num));
        _spots.Reset(layering.Spacing());
        for (size_t i = 0; i < peoples.size(); ++i) {
            if (const People* people = peoples[i].Get()) {
                const glm::vec3 at = people->GetTransform().Position();
                _spots.Add(glm::vec2(at.x, at.z), layering.LayerOf(i));
            }
        }
        _arrivals.reserve(static_cast<size_t>(num));
        _arrivalHeight = layering.LayerHeight();
        _arrivalY = p.y;
    }
    for (int32_t i = 0; i < num; ++i) {
        const float x = UniformInclusive(p.x - _radis, p.x + _radis);
        const float z = UniformInclusive(p.z - _radis, p.z + _radis);
        const int32_t layer = layering.LayerOf(peoples.size());
        th::Node* node = _reserve.Take();
        if (!node) {
            node = CreatPeople(glm::vec3(x, p.y, z), &GetNode());
            if (node) {
                node->SetActive(false);  // switched on where it stands, with the others
            }
        }
        if (!node) {
            break;  // The template is missing; every further copy would fail the same way.
        }
        People* people = node->GetComponent<People>();
        if (!people) {
            th::Log::Error("PeopleTroops '" + GetNode().Name() + "': soldier template '" +
                           peoplePerfab.Path() + "' has no People component");
            GetScene().Destroy(node);
            break;
        }
        Adopt(people);
        _arrivals.push_back({people, glm::vec2(x, z), layer});
    }
    // The count is right at once; the soldiers appear at their spots now, a large group over a few
    // frames (their spots are the same either way: each is found in joining order).
    Arrive(kArrivalsPerFrame);
    Place();
    AssembleToCenter();
}

void PeopleTroops::Place() {
    // Soldiers that joined or left stand on what is under them in this very frame: nobody appears in
    // the air or stays standing on a soldier who is gone.
    if (!_isRiding) {
        _formation.Stand(peoples, _footing);
    }
}

size_t PeopleTroops::Arrive(size_t most) {
    if (_nextArrival >= _arrivals.size()) {
        return 0;
    }
    const float surface = _footing.Valid() ? _footing.SurfaceHeight() : _arrivalY;
    // Placed where a copy made now would stand: the world point, no world rotation.
    const glm::mat4 toLocal = GetTransform().WorldToLocal();
    const glm::quat unturned = glm::inverse(GetTransform().Rotation()) * glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    size_t placed = 0;
    while (_nextArrival < _arrivals.size() && placed < most) {
        const Arrival& a = _arrivals[_nextArrival++];
        ++placed;
        const glm::vec2 spot = _spots.Nearest(a.want, a.layer);
        _spots.Add(spot, a.layer);
        People* people = a.people.Get();
        if (!people || !people->IsLive() || people->GetNode().IsDestroying()) {
            continue;  // gone, or killed before it appeared
        }
        const float y = a.layer > 0 ? surface + _arrivalHeight * static_cast<float>(a.layer) : _arrivalY;
        th::Transform& t = people->GetTransform();
        t.SetLocalPosition(glm::vec3(toLocal * glm::vec4(spot.x, y, spot.y, 1.0f)));
        t.SetLocalRotation(unturned);
        people->GetNode().SetActive(true);
    }
    if (_nextArrival >= _arrivals.size()) {
        _arrivals.clear();  // keeps its room
        _nextArrival = 0;
    }
    return placed;
}

th::Node* PeopleTroops::CreatPeople(const glm::vec3& pos, th::Node* parent) {
    if (!peoplePerfab) {
        th::Log::Error("PeopleTroops '" + GetNode().Name() + "': no soldier template (peoplePerfab)");
        return nullptr;
    }
    return peoplePerfab.Instantiate(GetScene(), pos, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
}

void PeopleTroops::MultiplePeople(int32_t total) {
    const int32_t base = GetBaseCount();
    th::Log::Info("peopleTroop-->" + std::to_string(total) + ":-基本->" + std::to_string(base));
    if (total < base) {
        Kill(WrappingSub(base, total));
    } else {
        Creat(WrappingSub(total, base));
    }
}

void PeopleTroops::Kill(int32_t num) {
    if (num <= 0) {
        return;  // also keeps `n - 1` below from overflowing at INT32_MIN
    }
    const int32_t n = std::min(num, GetBaseCount());
    for (int32_t i = n - 1; i >= 0; --i) {
        if (static_cast<size_t>(i) >= peoples.size()) {
            continue;
        }
        People* people = peoples[static_cast<size_t>(i)].Get();
        if (people) {
            people->Kill();
        }
        // A soldier that was gone, or dead without having left the list, still goes: the crowd must end
        // with exactly count - n soldiers.
        if (static_cast<size_t>(i) < peoples.size() && peoples[static_cast<size_t>(i)].Get() == people) {
            peoples.erase(peoples.begin() + i);
        }
    }
    Place();
}

void PeopleTroops::AssembleToCenter() {
    const glm::vec3 centre = GetTransform().Position();
    for (size_t i = 0; i < peoples.size(); ++i) {
        if (People* people = peoples[i].Get()) {
            people->MoveToTargetPos(centre);
        }
    }
}

void PeopleTroops::JumpWaitting(bool isWait) {
    for (size_t i = 0; i < peoples.size(); ++i) {
        People* people = peoples[i].Get();
        if (AnimatorContrl* a = people ? people->_animator.Get() : nullptr) {
            a->WaittingJump(isWait);
        }
    }
}

void PeopleTroops::Jump() {
    for (size_t i = 0; i < peoples.size(); ++i) {
        People* people = peoples[i].Get();
        if (AnimatorContrl* a = people ? people->_animator.Get() : nullptr) {
            a->Jump();
        }
    }
}

void PeopleTroops::Idle() {
    for (size_t i = 0; i < peoples.size(); ++i) {
        People* people = peoples[i].Get();
        if (AnimatorContrl* a = people ? people->_animator.Get() : nullptr) {
            a->Idle();
        }
    }
}

void PeopleTroops::Attack(th::Node* target) {
    for (size_t i = 0; i < peoples.size(); ++i) {
        if (People* people = peoples[i].Get()) {
            people->Attack(target);
        }
    }
}

void PeopleTroops::DropWater() {
    for (size_t i = 0; i < peoples.size(); ++i) {
        if (People* people = peoples[i].Get()) {
            people->Drop();
        }
    }
}

void PeopleTroops::RemovePeople(People* people) {
    auto it = std::find_if(peoples.begin(), peoples.end(),
                           [people](const th::Ref<People>& p) { return p.Get() == people; });
    if (it != peoples.end()) {
        peoples.erase(it);
    }
}

}  // namespace game
