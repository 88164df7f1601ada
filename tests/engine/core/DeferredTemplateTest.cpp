/*
 * Tests template references marked LoadWhenUsed: loading the holder checks that the named file
 * exists inside the assets folder, but the file is not read until a reference is first used.
 * LoadHolder builds a holder from text and Copy instantiates it, so several copies can be
 * compared. The tests rewrite the file between these steps to show when it is read, and the log
 * sink shows when problems are reported. What is read, or the failure to read it, is remembered
 * from the first use on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Scene.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/platform/Log.h"
#include "support/TempDir.h"

namespace th {
namespace {

class Shelf : public Component {
public:
    TemplateRef later;
    std::vector<TemplateRef> many;
    static void Describe(Schema<Shelf>& s) {
        // The mark works for a single reference and, on the next field, for a list of them.
        s.Field("later", &Shelf::later).LoadWhenUsed();
        s.Field("many", &Shelf::many).LoadWhenUsed();
    }
};

class Counted : public Component {
public:
    int32_t count = 0;
    // The lower limit is what makes the count of -1 in kBadField an error.
    static void Describe(Schema<Counted>& s) { s.Field("count", &Counted::count).Min(0); }
};

class DeferredTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry.Register<Shelf>("Shelf");
        registry.Register<Counted>("Counted");
        std::filesystem::create_directories(dir / "levels");
        library = std::make_unique<TemplateLibrary>(dir.string(), registry);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
    /// The Shelf of a fresh copy of a holder whose `later` names `file`.
    TemplateRef LoadHolder(const std::string& file, std::vector<std::string>& errors) {
        // `many` always names levels/good.json, so a test must write that file before calling this
        // if the holder is to load: a missing file is refused even when its reading is deferred.
        const std::string text =
            R"({"name": "Holder", "components": [{"type": "Shelf", "later": "template:)" + file +
            R"(", "many": ["template:levels/good.json", null]}]})";
        return library->LoadText("holder.json", text, false, errors);
    }
    // Every call adds another node to the scene. The Shelf belongs to that node, so the reference
    // is good only while the node exists.
    Shelf& Copy(const TemplateRef& holder) { return *holder.Instantiate(scene)->GetComponent<Shelf>(); }

    ComponentRegistry registry;
    // Must stay above `dir`, which is initialised from it; members are initialised in the order
    // they are declared.
    th::test::TempDir temp;
    std::filesystem::path dir = temp.Path();
    std::unique_ptr<TemplateLibrary> library;
    Scene scene;
    MemoryLogSink log;
};

constexpr const char* kGood = R"({"name": "Good", "components": [{"type": "Counted", "count": 4}]})";
constexpr const char* kBadField = R"({"name": "Bad", "components": [{"type": "Counted", "count": -1}]})";

TEST_F(DeferredTemplateTest, TheFileIsReadAtFirstUseOnceForEveryCopy) {
    Write("levels/good.json", kGood);
    // The text is not valid JSON, yet the holder loads, which shows that the file's content is not
    // looked at yet.
    Write("levels/later.json", "{ not json");
    std::vector<std::string> errors;
    const TemplateRef holder = LoadHolder("levels/later.json", errors);
    ASSERT_TRUE(holder) << (errors.empty() ? "" : errors.front());
    const TemplateRef first = Copy(holder).later;
    const TemplateRef second = Copy(holder).later;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first.Loaded()) << "nothing is read at load";
    EXPECT_EQ(first.Path(), "levels/later.json");
    EXPECT_EQ(Copy(holder).many.size(), 2u);
    // A null in the list stays as an empty reference, so the list keeps both entries and their
    // positions.
    EXPECT_FALSE(Copy(holder).many[1]);

    Write("levels/later.json", R"({"name": "Later"})");
    Node* made = first.Instantiate(scene);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "Later");
    // The file is broken again after the first use, so if `second`, which comes from another copy,
    // read it anew it would fail. Getting the same object proves there was one read.
    Write("levels/later.json", "{ broken again");
    EXPECT_TRUE(second.Loaded()) << "copies share what was read";
    ASSERT_NE(second.Get(), nullptr);
    EXPECT_EQ(second.Get(), first.Get());
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(DeferredTemplateTest, AFileThatFailsAtFirstUseIsLoggedOnceAndGivesNothing) {
    struct Case {
        const char* name;
        const char* text;  ///< null: the library is gone before the first use
        const char* expected;
    };
    const Case cases[] = {
        {"malformed", "{ not json", "levels/later.json: "},
        {"bad field", kBadField, "levels/later.json: /components/0/count: "},
        {"library gone", nullptr, "the library that named it is gone"},
    };
    Write("levels/good.json", kGood);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh library for each case keeps what an earlier case read from the same path, or
        // failed to read, out of this one.
        library = std::make_unique<TemplateLibrary>(dir.string(), registry);
        Write("levels/later.json", c.text ? c.text : kGood);
        std::vector<std::string> errors;
        const TemplateRef holder = LoadHolder("levels/later.json", errors);
        ASSERT_TRUE(holder) << (errors.empty() ? "" : errors.front());
        const TemplateRef later = Copy(holder).later;
        // The library goes after the holder was loaded and copied but before the first use. The
        // reference outlives it and has to report the loss, not reach for the library.
        if (!c.text) {
            library.reset();
        }
        // Dropping earlier messages means that the checks below see only what the first use logs.
        log.Clear();
        // Counted before the attempt to show that a failed Instantiate leaves no partly built node
        // in the scene.
        const size_t nodes = scene.NodeCount();
        EXPECT_EQ(later.Instantiate(scene), nullptr);
        EXPECT_EQ(scene.NodeCount(), nodes);
        EXPECT_TRUE(log.HasPart(c.expected));
        EXPECT_TRUE(log.HasPart("template 'levels/later.json' cannot be loaded"));
        const size_t lines = log.Entries().size();
        // The second use gives null again but adds no log line, so the failed read is remembered
        // and not repeated.
        EXPECT_EQ(later.Get(), nullptr);
        EXPECT_EQ(log.Entries().size(), lines) << "the problems are told once";
    }
}

TEST_F(DeferredTemplateTest, WhatCannotBeDeferredIsRefusedAtLoad) {
    struct Case {
        const char* name;
        const char* file;
        bool deferring;
        const char* expected;
    };
    const Case cases[] = {
        {"missing file", "levels/none.json", true,
         "/components/0/later: cannot load template 'levels/none.json': "
         "no such file in the assets folder"},
        {"outside the assets", "../later.json", true, "must not leave the assets folder"},
        {"checked now when deferring is off", "levels/later.json", false,
         "levels/later.json: /components/0/count: "},
    };
    Write("levels/good.json", kGood);
    Write("levels/later.json", kBadField);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set on every pass because all the cases share one library. With deferring off, marked
        // fields are read at load as well, so the bad count inside levels/later.json already
        // refuses the holder; with it on, the same file would go unnoticed until its first use.
        library->SetDeferring(c.deferring);
        std::vector<std::string> errors;
        EXPECT_FALSE(LoadHolder(c.file, errors));
        std::string all;
        for (const std::string& e : errors) {
            // The messages are joined because the expected text may be in any one of them.
            all += e + "\n";
        }
        EXPECT_NE(all.find(c.expected), std::string::npos) << all;
    }
}

}  // namespace
}  // namespace th
