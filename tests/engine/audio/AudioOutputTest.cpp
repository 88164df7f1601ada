/*
 * Drives AudioOutput against a SilentAudioBackend, which records starts, stops and ends and lists
 * the voices now sounding, so that sound can be checked as plain data. The fixture installs the
 * backend in AudioServices before any output wakes, and running scene frames moves the backend's
 * clock, which is how voices reach their end. The last two tests leave the fixture aside: one
 * drives the backend directly, the other loads an output from JSON and checks which field values
 * are refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClipRegistry.h"
#include "engine/audio/AudioComponents.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioServices.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"

namespace th {
namespace {

using Kind = SilentAudioBackend::EventKind;

/// A silent clip of `seconds` (mono, 1 kHz: the length is all these tests need).
std::shared_ptr<const AudioClip> Clip(std::string name, double seconds) {
    // The vector is filled with zeros, one sample for each millisecond: 2.0 s gives 2000 samples.
    return std::make_shared<const AudioClip>(std::move(name), 1000, 1,
                                             std::vector<int16_t>(static_cast<size_t>(seconds * 1000)));
}

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioServices::SetBackend(&backend);
        scene.MakeActive();
    }
    void TearDown() override { AudioServices::SetBackend(nullptr); }

    /// An output on a new node, with its fields set before it wakes.
    AudioOutput* MakeOutput(std::shared_ptr<const AudioClip> clip, bool loop, bool playOnAwake) {
        // Waking is held back until EndBuild, so AddComponent cannot wake the output while its
        // clip and playOnAwake are still unset.
        scene.BeginBuild();
        Node* node = scene.CreateNode("Speaker");
        auto* output = node->AddComponent<AudioOutput>();
        output->clip = std::move(clip);
        output->loop = loop;
        output->playOnAwake = playOnAwake;
        scene.EndBuild(node);
        return output;
    }

    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const auto& e : backend.Events()) {
            kinds.push_back(e.kind);
        }
        return kinds;
    }

    // Declared before the scene so that it outlives it: members are destroyed in reverse order,
    // and outputs still in the scene may have voices here.
    SilentAudioBackend backend;
    Scene scene;
};

TEST_F(AudioOutputTest, PlayOnAwakeStartsTheMainVoiceAndTheRecordSaysWhatWouldSound) {
    AudioOutput* output = MakeOutput(Clip("theme", 2.0), true, true);
    ASSERT_TRUE(output->IsPlaying());
    ASSERT_EQ(backend.Events().size(), 1u);
    const auto& e = backend.Events().front();
    EXPECT_EQ(e.kind, Kind::Start);
    EXPECT_EQ(e.clip, "theme");
    EXPECT_EQ(e.volume, 1.0f);
    EXPECT_TRUE(e.loop);
    EXPECT_FALSE(e.oneShot);

    AudioOutput* quiet = MakeOutput(Clip("theme", 2.0), true, false);
    EXPECT_FALSE(quiet->IsPlaying());
    AudioOutput* empty = MakeOutput(nullptr, true, true);
    empty->Play();
    EXPECT_FALSE(empty->IsPlaying());
    EXPECT_EQ(backend.Playing().size(), 1u) << "no clip, or not on awake: nothing starts";
}

TEST_F(AudioOutputTest, OneShotsOverlapEachOtherAndTheMainVoice) {
    AudioOutput* output = MakeOutput(Clip("theme", 2.0), true, true);
    const auto click = Clip("click", 0.04);
    output->PlayOneShot(click);
    output->PlayOneShot(click, 0.5f);
    output->PlayOneShot(Clip("pop", 0.1), 3.0f);

    // One main voice and three one-shots. Playing() keeps the order of starting, so index 0 is the
    // theme, 1 and 2 are the clicks and 3 is the pop.
    ASSERT_EQ(backend.Playing().size(), 4u);
    EXPECT_TRUE(output->IsPlaying());
    const auto& voices = backend.Playing();
    EXPECT_EQ(voices[1].clip->Name(), "click");
    EXPECT_TRUE(voices[1].oneShot);
    EXPECT_FALSE(voices[1].loop);
    EXPECT_EQ(voices[1].volume, 1.0f);
    EXPECT_EQ(voices[2].volume, 0.5f);
    EXPECT_EQ(voices[3].volume, 1.0f) << "the scale is clamped to 1";

    output->Play();
    EXPECT_EQ(backend.Playing().size(), 4u) << "restarting the main voice leaves the one-shots sounding";
    // The first four starts are the theme and the three one-shots. Play() on a sounding output
    // then stops the old main voice before it starts the new one, which gives the final Stop and
    // Start.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::Start, Kind::Start, Kind::Start, Kind::Start, Kind::Stop,
                                          Kind::Start}));
}

TEST_F(AudioOutputTest, LoopingMainVoiceKeepsPlayingWhileClipsThatDoNotLoopEnd) {
    for (const bool loop : {true, false}) {
        SCOPED_TRACE(loop);
        AudioOutput* output = MakeOutput(Clip("theme", 0.5), loop, true);
        output->PlayOneShot(Clip("click", 0.2));
        // Time scale 0 does not hold sound: it runs in real time.
        scene.GetTime().SetTimeScale(0.0);
        // Thirteen frames have to last longer than the click's 0.2 s but less than the theme's 0.5
        // s; at 60 frames a second they take about 0.217 s.
        scene.RunFrames(13);
        EXPECT_TRUE(output->IsPlaying());
        ASSERT_EQ(backend.Playing().size(), 1u) << "the one-shot has ended after 0.2 s";
        EXPECT_EQ(backend.Playing().front().clip->Name(), "theme");
        scene.RunFrames(60);
        // After 73 frames in all the 0.5 s theme has run out, so it is still sounding only in the
        // pass where it loops.
        EXPECT_EQ(output->IsPlaying(), loop);
        EXPECT_EQ(backend.Playing().size(), loop ? 1u : 0u);

        // The output is destroyed and a frame is run so that its voice is gone before the next
        // pass. A looping theme left over from the first pass would break the count of one voice
        // in the second.
        scene.Destroy(&output->GetNode());
        scene.RunFrames(1);
        backend.ClearEvents();
    }
}

TEST_F(AudioOutputTest, VolumeReachesTheSoundingVoicesAtOnce) {
    AudioOutput* output = MakeOutput(Clip("theme", 2.0), true, true);
    output->PlayOneShot(Clip("click", 1.0), 0.5f);

    struct Case {
        float set;
        float main;
    };
    // Values are clamped to the range 0 to 1, and NaN becomes 0 instead of reaching the backend.
    // The last row returns to 1 to show that the voices recover after being silenced.
    const Case cases[] = {{0.0f, 0.0f},
                          {0.8f, 0.8f},
                          {2.0f, 1.0f},
                          {-1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        output->SetVolume(c.set);
        EXPECT_EQ(output->Volume(), c.main);
        ASSERT_EQ(backend.Playing().size(), 2u) << "volume 0 silences without stopping";
        EXPECT_EQ(backend.Playing()[0].volume, c.main);
        // The one-shot keeps its own scale of 0.5 apart from the output's volume, and the two are
        // multiplied: 0.8 gives 0.4. Because the scale is stored and not folded into the volume,
        // it survives a spell at 0.
        EXPECT_EQ(backend.Playing()[1].volume, c.main * 0.5f);
    }
    output->SetVolume(0.0f);
    output->PlayOneShot(Clip("pop", 1.0));
    EXPECT_EQ(backend.Playing().back().volume, 0.0f) << "a new one-shot starts at the output's volume";
}

TEST_F(AudioOutputTest, SwitchedOffOutputIsSilentAndPlayOnAwakeResumesIt) {
    AudioOutput* output = MakeOutput(Clip("theme", 2.0), true, true);
    output->PlayOneShot(Clip("click", 1.0));
    Node& node = output->GetNode();

    node.SetActive(false);
    EXPECT_TRUE(backend.Playing().empty());
    output->Play();
    output->PlayOneShot(Clip("click", 1.0));
    EXPECT_TRUE(backend.Playing().empty()) << "a switched-off output plays nothing";

    node.SetActive(true);
    // Only the main voice comes back, started afresh by playOnAwake. The one-shot that was cut off
    // and the calls made while the node was off are not made up for.
    ASSERT_EQ(backend.Playing().size(), 1u);
    EXPECT_EQ(backend.Playing().front().clip->Name(), "theme");

    output->playOnAwake = false;
    node.SetActive(false);
    node.SetActive(true);
    EXPECT_TRUE(backend.Playing().empty());

    output->Play();
    scene.Destroy(&node);
    scene.RunFrames(1);
    EXPECT_TRUE(backend.Playing().empty()) << "a destroyed output stops its voices";
}

TEST(SilentAudioBackendTest, IgnoresVoicesItDoesNotKnow) {
    SilentAudioBackend backend;
    // The braces give clip, volume, loop and oneShot, in that order.
    const VoiceId voice = backend.Start({Clip("click", 0.1), 0.7f, false, true});
    // Advancing by exactly the clip's length is enough to end the voice. That leaves a Start and
    // an End in the record, and the calls below must add nothing to it.
    backend.Advance(0.1);
    EXPECT_FALSE(backend.IsPlaying(voice));
    backend.Stop(voice);
    backend.SetVolume(voice, 0.2f);
    backend.Stop(0);
    EXPECT_FALSE(backend.IsPlaying(0));
    ASSERT_EQ(backend.Events().size(), 2u) << "ended, stopped and unknown voices record nothing more";
    EXPECT_EQ(backend.Events()[1].kind, Kind::End);
    EXPECT_EQ(backend.Events()[1].time, 0.1);
    // A request without a clip is refused with id 0, which is therefore never the id of a real
    // voice.
    EXPECT_EQ(backend.Start({nullptr, 1.0f, false, false}), 0u);
}

TEST(AudioOutputSchemaTest, DesignerFilesNameRegisteredClips) {
    ComponentRegistry registry;
    RegisterAudioComponents(registry);
    TemplateLibrary library{".", registry};
    // The clip has to be registered before the file is loaded, because a name the registry does
    // not know is a load error, as the first bad case below shows.
    AudioClipRegistry::Register(Clip("test-chime", 0.5));
    // Wraps the given fields in the smallest document that holds one AudioOutput. A refused
    // document gives a reference that tests false, with the reasons in `errors`.
    auto load = [&](const std::string& fields, std::vector<std::string>& errors) {
        return library.LoadText(
            "speaker.json", R"({"name": "Speaker", "components": [{"type": "AudioOutput", )" + fields + "}]}",
            false, errors);
    };

    std::vector<std::string> errors;
    TemplateRef t =
        load(R"("clip": "test-chime", "volume": 0.25, "loop": true, "playOnAwake": false)", errors);
    ASSERT_TRUE(t) << (errors.empty() ? "" : errors.front());
    SilentAudioBackend backend;
    // With a backend in place, the false IsPlaying() below comes from playOnAwake and not from a
    // lack of sound output.
    AudioServices::SetBackend(&backend);
    Scene scene;
    auto* output = t.Instantiate(scene)->GetComponent<AudioOutput>();
    ASSERT_NE(output->clip, nullptr);
    EXPECT_EQ(output->clip->Name(), "test-chime");
    EXPECT_EQ(output->Volume(), 0.25f);
    EXPECT_TRUE(output->loop);
    EXPECT_FALSE(output->IsPlaying());
    // There is no fixture here to do this, and AudioServices must not keep a pointer to a local
    // backend that is about to go.
    AudioServices::SetBackend(nullptr);

    // Each row pairs the fields with the path its single error must name. A volume of 1.5 is an
    // error in a file, although SetVolume clamps such a value at run time.
    const std::pair<const char*, const char*> bad[] = {
        {R"("clip": "no-such-clip")", "/components/0/clip"},
        {R"("clip": 3)", "/components/0/clip"},
        {R"("volume": 1.5)", "/components/0/volume"},
    };
    for (const auto& [fields, path] : bad) {
        SCOPED_TRACE(fields);
        errors.clear();
        EXPECT_FALSE(load(fields, errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors.front().find(path), std::string::npos) << errors.front();
    }
}

}  // namespace
}  // namespace th
