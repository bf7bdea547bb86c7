/*
 * Gives each progression test a fresh headless game whose requests, hub calls and events end up in
 * plain containers that the test can inspect. SetUp installs the tables, the recording sender and
 * the hooks before it creates the player. From then on a request lands in sent with its callback,
 * and answer() plays the server by calling that callback. Derived fixtures can replace the tables
 * through setTables() or install another sender after SetUp.
 */
#pragma once
// A headless game with the progression records on a scripted server: requests are recorded
// instead of sent, and a test answers them; storage lives in a fresh temporary directory, the
// design tables are small fixtures set per test, and the hub hooks count their calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/start/Start.h"
#include "game/progression/ProgressionHooks.h"
#include "game/progression/heroData.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/progression/stageData.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/ui/Popups.h"
#include "platform/files/Files.h"
#include "platform/storage/Storage.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"

namespace game::progtest {

// One captured request. An empty body means that none was passed, which differs from a body
// holding a null Value. The callback is kept so that a test can answer late, out of order or not
// at all.
struct Sent {
    int id;
    std::optional<Value> body;
    ReplyCallback callback;
    bool keep;
};

class ProgressionTest : public platform::testing::HeadlessTest {
protected:
    // The base fixture comes first because the scene is built on it, and the tables are set before
    // the player exists. A derived SetUp has to call this one before it adds its own setup.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        log().expectError("stack traceback");
        scene = startScene();
        m_data = std::make_unique<platform::testing::TempDataDir>("progression");
        dataDir = m_data->root();
        start::resetForTest();
        G_event = eventMgr::getInstance();
        cfg.clear();
        setTables();
        // Body and callback are moved into sent and nothing is answered here, so the record stays
        // in its waiting state until the test calls answer().
        progression::setSenderForTest([this](int id, std::optional<Value> body, ReplyCallback cb, bool keep) {
            sent.push_back({id, std::move(body), std::move(cb), keep});
        });
        // The hooks capture this fixture and write to its members. Guide triggers and the three
        // click hooks share guideEvents, so a test can also check their order.
        progression::setHubHooks({
            .updatePower = [this] { ++calls["updatePower"]; },
            .openInfinitePower = [this](double s) { ++calls["openInfinitePower"]; infiniteSeconds = s; },
            .updateTopRes = [this] { ++calls["updateTopRes"]; },
            .updateStage = [this] { ++calls["updateStage"]; },
            .addActivity = [this](int, double) { ++calls["addActivity"]; },
            .triggerGuide = [this](const std::string& name) { guideEvents.push_back(name); },
            .guideClick = [this] { guideEvents.push_back("click_button"); },
            .guideClickFail = [this] { guideEvents.push_back("click_fail_button"); },
            .guideFunClick = [this] { guideEvents.push_back("fun_click_button"); },
            .powerImg = {},
        });
        // Code that reaches the player through qz needs this pointer, so it is set again whenever
        // the instance is replaced.
        qz.G_player = player::getInstance();
    }

    // start::resetForTest() runs while the temporary directory still exists, because m_data is
    // dropped only afterwards. Files::reset() undoes a resource root that a test has set, so it
    // does not leak into the next one.
    void TearDown() override
    {
        start::resetForTest();
        cfg.clear();
        m_data.reset();
        platform::Files::reset();
        HeadlessTest::TearDown();
    }

    /// The design tables of a test; the default is a few rows of each table the records read.
    virtual void setTables()
    {
        // Price1 joins a resource id and an amount, as in "101002_300". Limited is empty text in
        // some rows and a number in others, and the last row has only an id and a name.
        cfg.setTable(cfg.fileName.item, Value::parse(R"([
            {"Id": 201001, "Type": 1, "Name": 1, "Description": 2, "Price1": "101001_5", "Limited": ""},
            {"Id": 201002, "Type": 1, "Name": 1, "Description": 2, "Price1": "101001_20", "Limited": ""},
            {"Id": 202001, "Type": 2, "Name": 1, "Description": 2, "Price1": "101002_300", "Limited": ""},
            {"Id": 202002, "Type": 2, "Name": 1, "Description": 2, "Price1": "101002_500", "Limited": ""},
            {"Id": 204001, "Type": 4, "Name": 1, "Description": 2, "Price1": "", "Limited": 202001},
            {"Id": 205001, "Type": 5, "Name": 1, "Description": 2, "Price1": "", "Limited": 203001},
            {"Id": 206001, "Type": 6, "Name": 1, "Description": 2, "Price1": "101001_30", "Limited": 3600},
            {"Id": 209999, "Name": 1}
        ])"));
        // Unlock is the number 0 or a text such as "1:202001", and Gift may be empty, hold several
        // entries or be absent. Row 5 names item 202004, which the item table above does not have.
        cfg.setTable(cfg.fileName.level_all, Value::parse(R"([
            {"Id": 1, "CheckpointId": 11, "Type": 1, "Unlock": 0, "Gift": ""},
            {"Id": 2, "CheckpointId": 12, "Type": 3, "Unlock": "1:202001", "Gift": "1:202001_2|101001_5"},
            {"Id": 3, "CheckpointId": 13, "Type": 1, "Unlock": "3:203001", "Gift": "2:0"},
            {"Id": 4, "CheckpointId": 14, "Type": 1, "Unlock": "1:202002", "Gift": "1:202002_1,2:0"},
            {"Id": 5, "CheckpointId": 15, "Type": 1, "Unlock": "1:202004"},
            {"Id": 6, "CheckpointId": 16, "Type": 2, "Unlock": 0},
            {"Id": 7, "CheckpointId": 17, "Type": 1, "Unlock": 0}
        ])"));
        // Next links a level to the following row and -1 ends the line, while Group is shared by
        // all levels of a line. So 3001001 leads to 3002001 for 500 of resource 101002. 3001003
        // has a single level, and 3001006 is a hidden first level with no unlock row.
        cfg.setTable(cfg.fileName.cardConfig, Value::parse(R"([
            {"Id": 3001001, "Level": 1, "Show": 1, "Group": 3001001, "SkillId": 101, "Next": 3002001, "Limit_Num": "101002_500", "Name": 1, "Describe": 2, "Display": 6001},
            {"Id": 3002001, "Level": 2, "Show": 0, "Group": 3001001, "SkillId": 102, "Next": -1, "Limit_Num": "", "Name": 1, "Describe": 2, "Display": 6001},
            {"Id": 3001002, "Level": 1, "Show": 1, "Group": 3001002, "SkillId": 101, "Next": 3002002, "Limit_Num": "101002_500", "Name": 1, "Describe": 2, "Display": 6002},
            {"Id": 3002002, "Level": 2, "Show": 0, "Group": 3001002, "SkillId": 102, "Next": -1, "Limit_Num": "", "Name": 1, "Describe": 2, "Display": 6002},
            {"Id": 3001003, "Level": 1, "Show": 1, "Group": 3001003, "SkillId": 101, "Next": -1, "Limit_Num": "", "Name": 1, "Describe": 2, "Display": 6003},
            {"Id": 3001006, "Level": 1, "Show": 0, "Group": 3001006, "SkillId": 101, "Next": -1, "Limit_Num": "", "Name": 1, "Describe": 2, "Display": 6006}
        ])"));
        cfg.setTable(cfg.fileName.cardSkills, Value::parse(R"([
            {"Id": 101, "Skill": "1:30_10_0", "Describe": 3},
            {"Id": 102, "Skill": "4:35_2", "Describe": 4}
        ])"));
        cfg.setTable(cfg.fileName.cardUnlock, Value::parse(R"([
            {"Id": 1, "CardId": 3001001, "Unlock": "101007_0"},
            {"Id": 2, "CardId": 3001002, "Unlock": "101007_30"},
            {"Id": 3, "CardId": 3001003, "Unlock": "101007_40"}
        ])"));
        cfg.setTable(cfg.fileName.gameRes, Value::parse(R"([{"Id": 101001, "Type": 1, "Name": 5, "Description": 6}])"));
    }

    /// Requests of an id sent so far.
    std::vector<Sent*> sentOf(int id)
    {
        std::vector<Sent*> out;
        for (auto& s : sent) {
            if (s.id == id)
                out.push_back(&s);
        }
        return out;
    }

    /// Answers a recorded request.
    static void answer(const Sent& s, int status, Value result = Value::object())
    {
        ASSERT_TRUE(s.callback) << "request " << s.id << " has no callback";
        s.callback(Value{{"retStatus", status}, {"retResult", std::move(result)}}, std::to_string(s.id));
    }

    /// Every send of an event, with its first argument (null when it had none).
    std::shared_ptr<std::vector<Value>> recordEvent(const std::string& name)
    {
        auto got = std::make_shared<std::vector<Value>>();
        G_event->add(name, [got](const EventArgs& a) {
            // An argument passed as a Value is copied as it is; any other present argument is read
            // as a number and kept as a double.
            if (const Value* v = a.get<Value>(0))
                got->push_back(*v);
            else if (a.has(0))
                got->push_back(a.num<double>(0));
            else
                got->push_back(Value());
        });
        return got;
    }

    static platform::Storage& store() { return platform::Storage::getInstance(); }

    std::shared_ptr<platform::Scene> scene;
    /// The data directory; tests also keep files of their own in it.
    std::filesystem::path dataDir;
    std::vector<Sent> sent;
    std::map<std::string, int> calls;
    // Stays empty until the infinite power hook is called, so a test can tell "never opened" from
    // "opened with 0 seconds".
    std::optional<double> infiniteSeconds;
    std::vector<std::string> guideEvents;

private:
    std::unique_ptr<platform::testing::TempDataDir> m_data;
};

} // namespace game::progtest
