/*
 * Holds the GLSL ES text for the scene's instanced surfaces and assembles it per stage and
 * pattern. The pattern is fixed when a program is compiled, while uMode picks the pass at run
 * time. The vertex stage poses, places, lights and fogs; the fragment stage only cuts shapes and
 * sets alpha, taking vLocal, vColor and vPhase from it, so those declarations must agree in both.
 * The members of the Frame block must keep the order and sizes of SceneFrameBlock, since std140
 * fixes their offsets.
 */
#include "engine/render/SceneShader.h"

namespace th {

namespace {

// Shared by both stages; a block's members must match in precision, hence highp in the fragment stage.
const char* const kFrameBlock = R"(
layout(std140) uniform Frame {
    highp mat4 uViewProjection;
    highp vec4 uEye;
    highp vec4 uLight;
    highp vec4 uAmbient;
    highp vec4 uSky;
    highp vec4 uFogColor;
    highp vec4 uFogParams;
    highp vec4 uViewport;
};
uniform highp int uMode;
)";

}  // namespace

// Puts the version line first, as GLSL ES requires, then the pattern, the shared block and the
// stage body. The line break that opens kFrameBlock is what ends the #define line: pattern 3 gives
// "#define PATTERN 3" and the block starts below it. Without that break the block's first line
// would become part of the macro. Both stages of a program need the same pattern, because water
// passes its wave height in vLocal.x where the others pass the local position.
std::string SceneShader::Source(const char* stage, int pattern) {
    // The precision line comes first: the block below is declared under it.
    return std::string("#version 300 es\nprecision highp float;\n#define PATTERN ") +
           std::to_string(pattern) + kFrameBlock + stage;
}

// Parts 0 and 1 are legs, 2 and 3 torso and head, 4 and 5 arms; a negative part skips posing. Pose
// pairs are cosine and sine, so (1, 0) means no turn, and normals turn about height 0 because they
// are directions. Water slopes are height differences over 0.5 m, hence the factor 2. The outline
// offset is multiplied by clip.w to cancel the later perspective divide: 3 pixels on a 750 pixel
// width are 6 / 750 in clip units. The 1e-4 floor keeps linear fog from dividing by zero when
// start equals end.
const char* const SceneShader::kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aPart;
layout(location = 3) in vec4 aTint;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iEmission;
layout(location = 10) in vec4 iPose0;
layout(location = 11) in vec4 iPose1;
layout(location = 12) in vec4 iPose2;
out vec3 vLocal;
out vec4 vColor;
out float vPhase;

// A turn about the X axis through height `pivot`, by the angle of cosine cs.x and sine cs.y.
vec3 Pitch(vec3 p, float pivot, vec2 cs) {
    vec2 d = vec2(p.y - pivot, p.z);
    return vec3(p.x, pivot + cs.x * d.x - cs.y * d.y, cs.y * d.x + cs.x * d.y);
}

// Lit per vertex: the figures are a few pixels tall and the faces flat, so per-pixel light would cost
// a software rasteriser most of its frame for no visible gain.
vec3 Light(vec3 world, vec3 normal, vec3 base, vec3 emission) {
    vec3 n = normalize(normal);
    vec3 toEye = normalize(uEye.xyz - world);
    // Two-sided: a surface is lit on the face the camera sees, whatever its winding or mirroring.
    if (dot(n, toEye) < 0.0) { n = -n; }
    vec3 l = uLight.xyz;
    // Wrapped diffuse and light from the sky keep shaded sides bright, as a casual game looks.
    float diffuse = clamp((dot(n, l) + 0.3) / 1.3, 0.0, 1.0);
    float skyward = 0.5 + 0.5 * n.y;
#if PATTERN == 3
    float shine = 0.7;
    float gloss = 40.0;
#elif PATTERN == 4
    float shine = 1.4;
    float gloss = 24.0;
#else
    float shine = 0.12;
#endif
    vec3 h = normalize(l + toEye);
    float facing = max(dot(n, h), 0.0);
#if PATTERN == 3 || PATTERN == 4
    float specular = shine * pow(facing, gloss);
#else
    // The 16th power by squaring: a software rasteriser shades every vertex of a crowd, and pow is
    // a logarithm and an exponential.
    float f2 = facing * facing;
    float f4 = f2 * f2;
    float f8 = f4 * f4;
    float specular = shine * f8 * f8;
#endif
    float away = 1.0 - max(dot(n, toEye), 0.0);
    float rim = away * away * away * 0.25;
    vec3 lit = base * (uAmbient.rgb + uSky.rgb * skyward + vec3(0.75) * diffuse) + vec3(specular + rim) + emission;
    float distance = length(world - uEye.xyz);
    // One exponential serves both exponential modes (a software rasteriser evaluates every branch).
    int fogMode = int(uFogColor.w + 0.5);
    float d = uFogParams.z * distance;
    float curve = 1.0 - exp(-(fogMode == 3 ? d * d : d));
    float linear = clamp((distance - uFogParams.x) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
    float fog = fogMode == 1 ? linear : (fogMode >= 2 ? curve : 0.0);
    return mix(lit, uFogColor.rgb, fog);
}

float Wave(vec2 xz, float t) {
    return 0.07 * sin(0.45 * xz.x + 1.3 * t) + 0.05 * sin(0.6 * xz.y - 1.1 * t + 0.3 * xz.x);
}

void main() {
    vec3 p = aPosition;
    vec3 n = aNormal;
    if (aPart > -0.5) {
        // Without branches (vertices of different parts share a SIMD batch): a leg turns at the hip;
        // an arm at the shoulder and then with the torso; the torso and head with the torso only.
        float part = aPart;
        bool leg = part < 1.5;
        bool arm = part > 3.5;
        vec2 legTurn = part < 0.5 ? iPose0.xy : iPose0.zw;
        vec2 armTurn = part < 4.5 ? iPose1.xy : iPose1.zw;
        vec2 first = leg ? legTurn : (arm ? armTurn : vec2(1.0, 0.0));
        float pivot = leg ? 0.25 : 0.48;
        vec2 second = leg ? vec2(1.0, 0.0) : iPose2.xy;
        p = Pitch(Pitch(p, pivot, first), 0.25, second);
        n = Pitch(Pitch(n, 0.0, first), 0.0, second);
        p.y += iPose2.z;
    }
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat3 linear = mat3(model);
    // The cofactor matrix is the inverse transpose up to a factor, which normalising removes; the sign
    // of the determinant keeps mirrored nodes' normals pointing out.
    mat3 cofactor = mat3(cross(linear[1], linear[2]), cross(linear[2], linear[0]), cross(linear[0], linear[1]));
    float det = dot(linear[0], cofactor[0]);
    vec3 worldNormal = cofactor * n * (det < 0.0 ? -1.0 : 1.0);
    vec4 world = model * vec4(p, 1.0);
#if PATTERN == 3
    {
        float t = uEye.w;
        float h = Wave(world.xz, t);
        float dx = Wave(world.xz + vec2(0.5, 0.0), t) - h;
        float dz = Wave(world.xz + vec2(0.0, 0.5), t) - h;
        world.y += h;
        worldNormal = vec3(-dx * 2.0, 1.0, -dz * 2.0);
        vLocal = vec3(h, 0.0, 0.0);
    }
#else
    vLocal = p;
#endif
    vec4 clip = uViewProjection * world;
    if (uMode == 2) {
        vec2 d = (uViewProjection * vec4(worldNormal, 0.0)).xy;
        if (dot(d, d) > 1e-12) {
            clip.xy += normalize(d) * uViewport.z * 2.0 / uViewport.xy * clip.w;
        }
    }
    gl_Position = clip;
    vec3 base = aTint.a > 0.5 ? aTint.rgb : iColor.rgb * aTint.rgb;
    if (uMode != 0) {
        vColor = vec4(base, 1.0);
    } else if (PATTERN == 5) {
        vColor = iColor;
    } else {
#if PATTERN == 3
        // Crests lighter than troughs.
        base = mix(base * 0.8, base * 1.25 + vec3(0.05), clamp(vLocal.x * 6.0 + 0.5, 0.0, 1.0));
#endif
        vColor = vec4(Light(world.xyz, worldNormal, base, iEmission.rgb), iColor.a);
    }
    vPhase = fract(dot(iModel3.xz, vec2(0.131, 0.173)));
}
)";

// Shapes are cut in local coordinates, where a plane reaches 0.5 from its centre. A ripple at age
// 0.5 has radius 0.4 and half strength; the second ring runs half a cycle later, and vPhase, taken
// from the instance's position, staggers separate ripples. The arrow's shaft is 0.2 wide up to z =
// 0.1, where the head starts 0.8 wide and narrows to a point at 0.5. The blob shadow doubles the
// radius so that its rim lies at 1. The discards also run in the mask and outline passes, so
// cut-away pixels stay out of those too.
const char* const SceneShader::kFragment = R"(
in vec3 vLocal;
in vec4 vColor;
in float vPhase;
out vec4 fragColor;
void main() {
    float alpha = vColor.a;
#if PATTERN == 1
    {
        // Two rings that swell from the platform's edge outwards and fade as they go.
        float r = length(vLocal.xz);
        float ring = 0.0;
        for (int k = 0; k < 2; ++k) {
            float age = fract(uEye.w * 0.45 + vPhase + float(k) * 0.5);
            float radius = 0.3 + 0.2 * age;
            ring = max(ring, clamp(1.0 - abs(r - radius) * 22.0, 0.0, 1.0) * (1.0 - age));
        }
        alpha *= ring;
        if (alpha <= 0.01) { discard; }
    }
#elif PATTERN == 5
    {
        // Dense under the feet, nothing at the rim.
        float r = length(vLocal.xz) * 2.0;
        alpha *= 1.0 - smoothstep(0.35, 1.0, r);
        if (alpha <= 0.01) { discard; }
    }
#elif PATTERN == 2
    {
        float x = abs(vLocal.x);
        bool shaft = x < 0.1 && vLocal.z < 0.1 && vLocal.z > -0.5;
        bool head = vLocal.z >= 0.1 && x < (0.5 - vLocal.z);
        if (!shaft && !head) { discard; }
    }
#endif
    fragColor = vec4(vColor.rgb, uMode != 0 ? 1.0 : alpha);
}
)";

}  // namespace th
