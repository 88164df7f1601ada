# Cheaper builds with the same targets, sources and tests.
#
# TIDEHOP_UNITY: compiles each large target's sources in batches, so the heavy headers that nearly every
# source includes (nlohmann/json, GLM and much of the standard library through engine/core/Schema.h,
# GoogleTest in the tests) and the templates they instantiate are compiled once per batch instead of
# once per file. Names local to a source file (anonymous namespaces, `static`) share a batch with those
# of other files of the target, and which files share a batch shifts as files are added: of two files
# of a target that define the same local name, one is listed below to compile on its own (or one of the
# names is renamed). Off by default because a changed source rebuilds its whole batch; scripts/test
# turns it on.
option(TIDEHOP_UNITY "Compile the large targets' sources in batches (unity build)" OFF)
set(TIDEHOP_UNITY_BATCH 8 CACHE STRING "Sources per batch when TIDEHOP_UNITY is on")

# Sources that define a file-local name another source of the same target defines too.
set(tidehop_unity_alone
    tidehop_engine src/engine/platform/Services.cpp
    tidehop_engine src/engine/audio/AudioClipRegistry.cpp
    tidehop_engine src/engine/physics/PhysicsConfig.cpp
    tidehop_engine src/engine/platform/SqlitePrefs.cpp
    tidehop_engine src/engine/audio/SilentAudioBackend.cpp
    tidehop_engine src/engine/render/GlUiRenderer.cpp
    tidehop_game src/game/encounters/MultipleAddByUI.cpp
    tidehop_app src/app/SolveCommand.cpp
    engine_tests tests/engine/anim/AnimatorControllerLoadTest.cpp
    engine_tests tests/engine/audio/SdlMixerBackendTest.cpp
    engine_tests tests/engine/platform/SqlitePrefsTest.cpp
    engine_tests tests/engine/ui/RectTransformTest.cpp
    engine_tests tests/engine/render/CameraTest.cpp
    engine_tests tests/engine/audio/AudioOutputTest.cpp
    engine_tests tests/engine/platform/RecordingVibrationBridgeTest.cpp
    engine_tests tests/engine/ui/PointerHandlersTest.cpp
    engine_tests tests/engine/ui/ButtonTest.cpp
    engine_tests tests/engine/platform/FilePrefsTest.cpp
    engine_tests tests/engine/render/RenderTemplateTest.cpp
    engine_tests tests/engine/physics/RigidbodyTest.cpp
    game_tests tests/game/services/AudioPlayersTest.cpp
    game_tests tests/game/services/VibratorManagerTest.cpp
    game_tests tests/game/control/PointerTest.cpp
    app_tests tests/app/RunCommandTest.cpp
    app_tests tests/app/SaveProtectionTest.cpp
    app_tests tests/app/SolveChildrenTest.cpp
    app_tests tests/app/CrowdTest.cpp
    app_tests tests/app/RulesVersusPlayTest.cpp
    app_tests tests/app/ShippedLevelsTest.cpp)

# tidehop_build_speed(TARGET): compiles TARGET in batches when TIDEHOP_UNITY is on.
function(tidehop_build_speed target)
    if(TIDEHOP_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TIDEHOP_UNITY_BATCH})
        set(pairs ${tidehop_unity_alone})
        while(pairs)
            list(POP_FRONT pairs owner file)
            if(owner STREQUAL target)
                set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endwhile()
    endif()
endfunction()
